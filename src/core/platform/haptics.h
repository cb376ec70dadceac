#pragma once

namespace tessaly {

// The selection-click haptic feedback of the platform. Desktops have none, so it does
// nothing there; the user's setting stays stored for the machines that have it.
void playSelectionClickHaptic();

} // namespace tessaly
