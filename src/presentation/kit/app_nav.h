#pragma once

#include "core/navigation/app_nav_dest.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tessaly {

// From a pushed page: leaves `dest` in the window's pending-destination holder and pops
// back to the first page (closing any dialog), where the home screen acts on it.
void requestAppNav(QWidget *from, AppNavDest dest);

// The home screen's side of it: whenever a destination arrives, the holder is reset at
// once and `goTo` runs after the current frame, if `home` is still shown on the top page.
// The connection lives as long as `home`.
void listenPendingNavDest(QWidget *home, std::function<void(AppNavDest)> goTo);

// The "Ir para" dialog: one row per destination, `current` marked; yields the chosen one,
// or none when closed with "Fechar", the close button, Escape or a tap on the veil.
QCoro::Task<std::optional<AppNavDest>> showAppNavSheet(QWidget *context, AppNavDest current);

} // namespace tessaly
