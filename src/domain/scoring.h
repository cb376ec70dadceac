#pragma once

#include "domain/event_type.h"
#include "domain/saturating.h"

#include <QtGlobal>

namespace tessaly {

// The only rules for points: 2 per layup, 2 per two, 3 per three, 1 per free throw.
// Counts read from a file or a server may be huge: the total stops at the 64-bit bounds.
constexpr qint64 scoreForMade(qint64 bandMade, qint64 fg2Made, qint64 fg3Made, qint64 ftMade) {
    qint64 total = saturatingMul<qint64>(2, bandMade);
    total = saturatingAdd(total, saturatingMul<qint64>(2, fg2Made));
    total = saturatingAdd(total, saturatingMul<qint64>(3, fg3Made));
    return saturatingAdd(total, ftMade);
}

template <typename Range>
qint64 scoreForEventTypes(const Range &types) {
    qint64 total = 0;
    for (EventType t : types) total += eventTypePoints(t);
    return total;
}

} // namespace tessaly
