/*
 * Implements the fixed scouting rules: a static table of 21 statistic rows tied to stat keys and
 * event types, a display order that the keyboard walks over enabled rows only, the line-up rebuilt
 * from starters and substitutions, period names and lengths, and a pausable count-down. Row
 * lookups clamp a row outside the table, while isRowEnabled rejects it, so navigation never leaves
 * the table. PeriodClock stores the remaining time only while paused and otherwise derives it from
 * an anchor reading, so start, pause and remainingSeconds must all be given readings of the same
 * clock.
 */
#include "presentation/scout/logic/scout_rules.h"

#include <algorithm>

namespace tessaly::scout {

const std::array<ScoutRowKind, kRowCount> &scoutRows() {
    // The first field of each entry equals its position, since the table is indexed by row number;
    // only the four shot rows have a missed type.
    static const std::array<ScoutRowKind, kRowCount> rows = {{
        {0, QStringLiteral("Bandeja"), StatKey::band, EventType::bandMade, EventType::bandMiss},
        {1, QStringLiteral("Arremesso de 2"), StatKey::fg2, EventType::fg2Made, EventType::fg2Miss},
        {2, QStringLiteral("Arremesso de 3"), StatKey::fg3, EventType::fg3Made, EventType::fg3Miss},
        {3, QStringLiteral("Lance livre"), StatKey::ft, EventType::ftMade, EventType::ftMiss},
        {4, QStringLiteral("Assistência"), StatKey::ast, EventType::assist, std::nullopt},
        {5, QStringLiteral("Bola perdida"), StatKey::tov, EventType::turnover, std::nullopt},
        {6, QStringLiteral("Rebote ofensivo"), StatKey::oreb, EventType::oreb, std::nullopt},
        {7, QStringLiteral("Rebote defensivo"), StatKey::dreb, EventType::dreb, std::nullopt},
        {8, QStringLiteral("Falta cometida"), StatKey::fouls, EventType::foulCommitted,
         std::nullopt},
        {9, QStringLiteral("Falta sofrida"), StatKey::foulsDrawn, EventType::foulDrawn,
         std::nullopt},
        {10, QStringLiteral("Bloqueio"), StatKey::block, EventType::block, std::nullopt},
        {11, QStringLiteral("Interceptação"), StatKey::intercept, EventType::intercept,
         std::nullopt},
        {12, QStringLiteral("Bola recuperada"), StatKey::recoveredBall, EventType::recoveredBall,
         std::nullopt},
        {13, QStringLiteral("Passe errado"), StatKey::badPass, EventType::badPass, std::nullopt},
        {14, QStringLiteral("Corte permitido"), StatKey::cutAllowed, EventType::cutAllowed,
         std::nullopt},
        {15, QStringLiteral("Ajuda defensiva"), StatKey::defHelp, EventType::defHelp, std::nullopt},
        {16, QStringLiteral("Ataque isolado"), StatKey::isoAtt, EventType::iso, std::nullopt},
        {17, QStringLiteral("Violação"), StatKey::violation, EventType::violation, std::nullopt},
        {18, QStringLiteral("Decisão forçada"), StatKey::forcedDecision, EventType::forcedDecision,
         std::nullopt},
        {19, QStringLiteral("Leitura errada"), StatKey::badRead, EventType::badRead, std::nullopt},
        {20, QStringLiteral("Roubo de bola"), StatKey::steal, EventType::steal, std::nullopt},
    }};
    return rows;
}

const std::array<int, kRowCount> &rowDisplayOrder() {
    // Row 20 is shown right after row 5; each of the 21 rows appears exactly once, which
    // positionOf relies on to find a single position.
    static const std::array<int, kRowCount> order = {0,  1,  2,  3,  4,  5,  20, 6,  7,  8, 9,
                                                     10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    return order;
}

// A row out of range is clamped: -1 reads row 0 and 25 reads row 20, so at() is never given a bad
// index.
StatKey statKeyForRow(int row) { return scoutRows().at(std::clamp(row, 0, kRowCount - 1)).statKey; }

EventType eventTypeForStat(int row, int cell) {
    const ScoutRowKind &look = scoutRows().at(std::clamp(row, 0, kRowCount - 1));
    // Only cell 1 of a row with a missed type gives the miss: row 1 with cell 1 gives fg2Miss,
    // while row 4 with cell 1 still gives assist.
    return cell == 1 && look.missed ? *look.missed : look.made;
}

bool isRowEnabled(int row, const QList<StatKey> &enabledStats) {
    // The range is checked before the lookup because statKeyForRow clamps and would otherwise
    // report the key of row 0 or row 20 for an invalid row.
    return row >= 0 && row < kRowCount && enabledStats.contains(statKeyForRow(row));
}

namespace {
int positionOf(int row) {
    const auto &order = rowDisplayOrder();
    const auto it = std::find(order.begin(), order.end(), row);
    // A row absent from the order counts as position 0, so a forward walk then starts at position
    // 1 and a backward walk finds nothing.
    return it == order.end() ? 0 : int(it - order.begin());
}
} // namespace

int firstEnabledRow(const QList<StatKey> &enabledStats) {
    for (int row : rowDisplayOrder())
        if (isRowEnabled(row, enabledStats)) return row;
    // With no row enabled at all, row 0 is returned even though it is disabled.
    return 0;
}

// Walks forward in display order, so from row 5 the next candidate is 20, not 6. When no later row
// is enabled the row itself comes back, and the cursor stops at the end instead of wrapping.
int nextEnabledRow(int row, const QList<StatKey> &enabledStats) {
    const auto &order = rowDisplayOrder();
    for (int i = positionOf(row) + 1; i < kRowCount; ++i)
        if (isRowEnabled(order.at(i), enabledStats)) return order.at(i);
    return row;
}

// The backward mirror of nextEnabledRow: from row 6 the first candidate is 20.
int previousEnabledRow(int row, const QList<StatKey> &enabledStats) {
    const auto &order = rowDisplayOrder();
    for (int i = positionOf(row) - 1; i >= 0; --i)
        if (isRowEnabled(order.at(i), enabledStats)) return order.at(i);
    return row;
}

QList<qint64> currentLineup(qint64 period, const QList<qint64> &starters,
                            const QList<Substitution> &gameSubstitutions) {
    if (starters.size() != 5) return {};
    QList<qint64> lineup = starters;
    // Clamping to 1..kMaxPeriod keeps a corrupt stored period from driving a very long loop.
    const qint64 last = sanePeriod(period);
    // One pass in stored order per period, as the line-up of each period starts from the
    // one the previous period left.
    for (qint64 c = 1; c <= last; ++c)
        for (const Substitution &sub : gameSubstitutions) {
            if (sub.period != c) continue;
            const qsizetype at = lineup.indexOf(sub.playerOutId);
            // An outgoing id not on court leaves the line-up as it is. Example: starters
            // {1,2,3,4,5}, 3 out for 7 in period 1, then 7 out for 9 in period 2; period 2 yields
            // {1,2,9,4,5}, period 1 yields {1,2,7,4,5}.
            if (at >= 0) lineup[at] = sub.playerInId;
        }
    return lineup;
}

qint64 sanePeriod(qint64 stored) { return std::clamp<qint64>(stored, 1, kMaxPeriod); }

QString periodTitle(qint64 period) {
    if (period <= 4) return QStringLiteral("Quarto ") + QString::number(period);
    // Periods from 5 on are numbered as overtime from 1, so period 6 becomes "Prorrogação 2".
    return QStringLiteral("Prorrogação ") + QString::number(period - 4);
}

QString periodLabel(qint64 period) {
    if (period <= 4) return QStringLiteral("quarto ") + QString::number(period);
    return QStringLiteral("prorrogação ") + QString::number(period - 4);
}

QString periodShortCode(qint64 period) {
    if (period <= 4) return QStringLiteral("Q") + QString::number(period);
    return QStringLiteral("PR") + QString::number(period - 4);
}

qint64 fullPeriodSeconds(qint64 period) { return period <= 4 ? 600 : 300; }

qint64 restoredClockSeconds(qint64 storedSeconds, qint64 period) {
    const qint64 full = fullPeriodSeconds(period);
    // Zero, negative or over-length values fall back to a full period: 0 in quarter 2 gives 600,
    // 250 in period 5 stays 250, 400 in period 5 gives 300.
    return storedSeconds < 1 || storedSeconds > full ? full : storedSeconds;
}

QString formatClock(qint64 seconds) {
    // A negative input shows 00:00; 200 gives 03:20. Minutes are not capped, so 6000 gives 100:00.
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

void PeriodClock::reset(qint64 seconds) {
    // A negative input is stored as 0; reset always leaves the clock paused and drops any running
    // anchor.
    m_remainingMs = std::max<qint64>(0, seconds) * 1000;
    m_running = false;
}

void PeriodClock::start(qint64 nowMs) {
    // Starting an already running clock keeps its first anchor, so the time already elapsed is not
    // lost.
    if (m_running) return;
    m_anchorMs = nowMs;
    m_running = true;
}

void PeriodClock::pause(qint64 nowMs) {
    if (!m_running) return;
    // The time since the anchor is taken off the remaining milliseconds; a reading earlier than
    // the anchor counts as nothing elapsed rather than adding time.
    m_remainingMs = std::max<qint64>(0, m_remainingMs - std::max<qint64>(0, nowMs - m_anchorMs));
    m_running = false;
}

qint64 PeriodClock::remainingSeconds(qint64 nowMs) const {
    qint64 ms = m_remainingMs;
    if (m_running) ms -= std::max<qint64>(0, nowMs - m_anchorMs);
    if (ms <= 0) return 0;
    // Rounds up: 59001 ms left reads 60 s, so the clock shows 0 only once no time remains.
    return (ms + 999) / 1000;
}

} // namespace tessaly::scout
