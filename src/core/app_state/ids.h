#pragma once

#include "core/app_state/chunked_list.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace tessaly::ids {

// Events, substitutions and opponent players and events count up over all games: the
// largest id of their kind plus one, 1 for the first. A removed largest id is given again.
inline qint64 nextAfter(std::optional<qint64> largest) { return largest ? *largest + 1 : 1; }

template <typename Records>
qint64 nextId(const Records &records) {
    std::optional<qint64> largest;
    for (const auto &r : records)
        largest = largest ? std::max(*largest, qint64(r.id)) : qint64(r.id);
    return nextAfter(largest);
}

// The list already knows its largest id, so a click does not walk the whole history.
template <RecordWithId T>
qint64 nextId(const ChunkedList<T> &records) {
    return nextAfter(records.maxId());
}

// Teams, players and games: the creation time in whole milliseconds times 1000 plus a draw
// of 0 to 999, raised by one while a record of the same kind already has it. Only ids of
// that kind are compared: a team may share its id with a player or a game.
inline qint64 sharedEntityId(qint64 epochMillis, int draw, const QSet<qint64> &taken) {
    qint64 candidate = epochMillis * 1000 + draw;
    while (taken.contains(candidate)) ++candidate;
    return candidate;
}

// One generator for every new shared id of the run, seeded differently each run. The ids
// need to be distinct, not unpredictable.
inline QRandomGenerator &idRandom() {
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    return generator;
}

template <typename Records>
qint64 newSharedEntityId(const Records &records) {
    QSet<qint64> taken;
    taken.reserve(records.size());
    for (const auto &r : records) taken.insert(r.id);
    // The clock in whole milliseconds: the id is that count times 1000 plus the draw.
    const qint64 millis = QDateTime::currentMSecsSinceEpoch();
    return sharedEntityId(millis, int(idRandom().bounded(1000)), taken);
}

} // namespace tessaly::ids
