#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tessaly {

// The pixel extent at which to decode a logo or photo shown `logical` pixels wide: the
// logical size times the device pixel ratio, rounded, within 1..4096.
int imageCacheExtentForLogicalSize(double logical, double devicePixelRatio);
int imageCacheExtentForLogicalSize(const QWidget *context, double logical);

// Decodes a picture file to fit within `extent` x `extent` (keeping its aspect, shrinking
// only when it is larger, turned upright by its orientation tag). Pictures of absurd
// dimensions are refused rather than allocated. A null image means the file could not be
// read. Results are cached by path, extent and the file's size and time of change.
// Safe on any thread.
QImage decodeImageFile(const QString &path, int extent);
// The picture when it is decoded already at that extent, else a null image; never decodes.
QImage cachedImageFile(const QString &path, int extent);
// Decodes the picture on a worker thread and hands it to `ready` on `context`'s thread (at
// once when it is cached, or null when there is no such file); nothing when `context` is gone.
void prepareImageFile(const QString &path, int extent, QObject *context,
                      std::function<void(QImage)> ready);

} // namespace tessaly
