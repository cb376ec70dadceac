/*
 * Estimates each player's time on court in one game by walking periods 1 to the last one with a
 * current lineup, which starts as the starting five. In a period without substitutions, everyone
 * on court gets its full length. In a period with substitutions, whoever went out and whoever came
 * in get half of it, and the lineup is updated for the next period.
 */
#include "core/utils/playtime_calculator.h"

#include <algorithm>

namespace tessaly {
namespace {

// Periods 1 to 4 default to 600 s, and later periods to 300 s.
qint64 defaultPeriodSeconds(qint64 period) { return period <= 4 ? 600 : 300; }

// A player missing from the map starts at 0.
void credit(OrderedMap<qint64, qint64> &seconds, qint64 playerId, qint64 amount) {
    seconds.insert(playerId, seconds.value(playerId, 0) + amount);
}

} // namespace

OrderedMap<qint64, qint64> calcPlaytimeSeconds(qint64 gameId,
                                               const GameMap<QList<qint64>> &starters,
                                               const GameMap<PeriodMap> &durations,
                                               const QList<Substitution> &substitutions,
                                               qint64 periodCount) {
    OrderedMap<qint64, qint64> seconds;
    const QList<qint64> firstFive = starters.value(gameId);
    if (firstFive.isEmpty()) return seconds;

    QList<Substitution> ofGame;
    // periodCount is clamped to 1..20, then raised to the highest period of any valid
    // substitution: 4 periods with a substitution in period 5 walk 5 periods.
    qint64 lastPeriod = std::clamp<qint64>(periodCount, 1, kMaxGamePeriods);
    for (const Substitution &s : substitutions) {
        if (s.gameId != gameId || s.period < 1 || s.period > kMaxGamePeriods) continue;
        ofGame.append(s);
        lastPeriod = std::max(lastPeriod, s.period);
    }
    const PeriodMap lengths = durations.value(gameId);

    QList<qint64> onCourt = firstFive;
    for (qint64 period = 1; period <= lastPeriod; ++period) {
        const qint64 stored = lengths.value(period, 0);
        // A stored length below 1 falls back to the default.
        const qint64 length = stored >= 1 ? stored : defaultPeriodSeconds(period);
        // Rounds down: 601 s gives 300 s.
        const qint64 half = length / 2;

        QList<const Substitution *> changes;
        for (const Substitution &s : ofGame)
            if (s.period == period) changes.append(&s);
        if (changes.isEmpty()) {
            for (qint64 player : std::as_const(onCourt)) credit(seconds, player, length);
            continue;
        }

        QList<qint64> next = onCourt;
        OrderedSet<qint64> wentOut;
        OrderedSet<qint64> cameIn;
        for (const Substitution *s : std::as_const(changes)) {
            const qsizetype at = next.indexOf(s->playerOutId);
            if (at >= 0) {
                next[at] = s->playerInId;
                wentOut.insert(s->playerOutId);
            } else if (!next.contains(s->playerInId)) {
                next.append(s->playerInId);
            }
            cameIn.insert(s->playerInId);
        }
        // A player who went out and came back in the same period gets half once, not twice.
        for (qint64 player : std::as_const(onCourt))
            credit(seconds, player, wentOut.contains(player) ? half : length);
        for (qint64 player : cameIn)
            if (!onCourt.contains(player)) credit(seconds, player, half);
        onCourt = next;
    }
    return seconds;
}

QString formatPlaytime(qint64 seconds) {
    // For example, 90 gives "1m 30s" and 0 or a negative value gives the dash.
    if (seconds < 1) return QStringLiteral("\u2014");
    const qint64 m = seconds / 60;
    const qint64 s = seconds % 60;
    if (m == 0) return QString::number(s) + u's';
    if (s == 0) return QString::number(m) + u'm';
    return QString::number(m) + QStringLiteral("m ") + QString::number(s) + u's';
}

} // namespace tessaly
