#pragma once

#include "core/app_state/app_state.h"

#include <QList>
#include <QString>

namespace tessaly {

// No game has more periods than this (four quarters and sixteen overtimes). Periods above it
// come from a damaged file or answer and are ignored, so they cannot make the count run on.
inline constexpr qint64 kMaxGamePeriods = 20;

// Estimated seconds on court per player of the user's team in one game, from its starting
// five, its substitutions and the stored period lengths. Whole periods count in full; a
// player who went out or came in during a period gets half of it. Only players who were
// on court have an entry; an empty map means no starters were recorded for the game.
OrderedMap<qint64, qint64> calcPlaytimeSeconds(qint64 gameId,
                                               const GameMap<QList<qint64>> &starters,
                                               const GameMap<PeriodMap> &durations,
                                               const QList<Substitution> &substitutions,
                                               qint64 periodCount);

// "—" below one second, else "45s", "12m" or "12m 30s".
QString formatPlaytime(qint64 seconds);

} // namespace tessaly
