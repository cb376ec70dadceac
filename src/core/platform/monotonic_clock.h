#pragma once

#include <QtGlobal>

namespace tessaly {

// Milliseconds of a clock that never goes back and, where the system offers it, keeps
// counting while the machine sleeps, since a game on court does not stop for a laptop lid.
qint64 monotonicMillis();

} // namespace tessaly
