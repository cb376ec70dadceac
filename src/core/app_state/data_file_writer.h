#pragma once

#include "core/app_state/app_state.h"

#include <QByteArray>

namespace tessaly {

// The data file's text of a state: the compact JSON of AppState::toJson, written straight
// from the records.
QByteArray encodeDataFile(const AppState &state);

} // namespace tessaly
