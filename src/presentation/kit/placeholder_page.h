#pragma once

#include "core/navigation/app_nav_dest.h"
#include "presentation/kit/screen_background.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tessaly {

// Stand-in content for an area whose screens are built later: a centred title and message,
// with an optional button. Keeps the neighbouring screens reachable and testable meanwhile.
QWidget *buildPlaceholderBody(const QString &title, const QString &message,
                              const QString &actionLabel = {}, std::function<void()> onAction = {});

// A full page for such an area: its backdrop, the shell bar with a back button and the body.
QWidget *buildPlaceholderPage(const QString &title, AppNavDest current, AppScreenBg bg,
                              QWidget *body, QWidget *pageParent = nullptr);

} // namespace tessaly
