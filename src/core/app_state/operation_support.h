#pragma once

#include "core/app_state/app_state.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// Small pieces that the notifier's operations of several areas share.
namespace tessaly::ops {

// Waits for one write-through call and drops its failure: a failed edit is not retried or
// reported here, the next synchronisation sends every team and player again.
QCoro::Task<> sendIgnoringFailure(QCoro::Task<> call);

// The text trimmed, or none when it is none or blank.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text);

// How a team name and a game's opponent are compared: trimmed, letter case ignored.
QString nameKey(const QString &name);

// Calls fn(index, record) for every record in order, a chunk at a time.
template <typename T, typename Fn>
void forEachIndexed(const ChunkedList<T> &list, Fn fn) {
    qsizetype i = 0;
    for (const QList<T> &chunk : list.chunks())
        for (const T &record : chunk) fn(i++, record);
}

// Points of every event of the game, over all periods and players.
qint64 pointsOfGame(const ChunkedList<GameEvent> &events, qint64 gameId);
qint64 pointsOfGame(const ChunkedList<OpponentEvent> &events, qint64 gameId);

} // namespace tessaly::ops
