#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace tessaly {

// The pictures the screens name by asset path ("assets/img/bg-login-dark.webp",
// "assets/img/tex-surface-light.webp", "assets/img/art-empty-teams.png", ...). A picture
// bundled as a resource under ":/<asset path>" is decoded from there; every other named
// picture is drawn by code (gradients, court lines, lights, noise from a fixed seed), so a
// real photograph can replace a drawing later without touching a screen.
//
// `size` is the decode size; an empty size gives the picture's natural size. Pictures are
// cached per path and size. An unknown name gives a null image.
QImage appAssetImage(const QString &assetPath, QSize size = {});
QSize appAssetNaturalSize(const QString &assetPath);

// The picture when it is already cached at that size, else a null image (no work done).
QImage cachedAppAssetImage(const QString &assetPath, QSize size = {});
// Decodes or draws the picture on a worker thread and calls `ready` on the UI thread once
// it is cached, unless `context` has gone by then; calls it at once when already cached.
void prepareAppAssetImage(const QString &assetPath, QSize size, QObject *context,
                          std::function<void()> ready);

} // namespace tessaly
