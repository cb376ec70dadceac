#pragma once

#include <QEvent>

namespace tessaly {

// The event every widget receives once a theme is in effect (see installAppTheme); widgets
// that keep colours derived from the tokens refresh them when it arrives.
QEvent::Type appThemeChangeEvent();

} // namespace tessaly
