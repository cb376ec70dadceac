/*
 * Does nothing: desktops have no selection-click feedback to play.
 */
#include "core/platform/haptics.h"

namespace tessaly {

void playSelectionClickHaptic() {}

} // namespace tessaly
