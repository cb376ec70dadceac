#pragma once

#include "domain/event_type.h"

#include <QtGlobal>

namespace tessaly {

// The only rules for points: 2 per layup, 2 per two, 3 per three, 1 per free throw.
constexpr qint64 scoreForMade(qint64 bandMade, qint64 fg2Made, qint64 fg3Made, qint64 ftMade) {
    return 2 * bandMade + 2 * fg2Made + 3 * fg3Made + ftMade;
}

template <typename Range>
qint64 scoreForEventTypes(const Range &types) {
    qint64 total = 0;
    for (EventType t : types) total += eventTypePoints(t);
    return total;
}

} // namespace tessaly
