/*
 * Builds the small texts and tables the report screens show around their statistics: the
 * active-filter chips and the filter with one chip taken off, result seals, the depth of scroll
 * fades, the summary of chosen metrics, which statistics have any data, and per-statistic
 * breakdowns. buildStatBreakdown sums one key over a set of lines, as made/attempts for the shot
 * kinds and as component totals for TS% and eFG%. gameDetailTables calls it for each metric in key
 * order and splits the rows into a percentage table and a full-data table that holds each label
 * once. statAggregateLines instead groups lines by game to give the average, best and worst game.
 */
#include "presentation/reports/logic/report_kit_logic.h"

#include "presentation/kit/logic/short_labels.h"
#include "presentation/reports/logic/report_stats.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// With no attempts the percentage reads "—" rather than dividing by zero; 3 made of 8 attempts
// gives "3/8 (37.5%)".
QString madeOfAttempts(qint64 made, qint64 attempts) {
    const QString pct = attempts < 1 ? QStringLiteral("—")
                                     : oneDecimal(static_cast<double>(made) / attempts * 100.0);
    return QStringLiteral("%1/%2 (%3%)").arg(made).arg(attempts).arg(pct);
}

} // namespace

// Chips come in the fixed order last games, dates, opponent, competition. A date chip needs both
// bounds, and an empty opponent or competition gives no chip. The singular "jogo" is used only
// when the count is exactly 1.
QList<FilterChipText> activeFilterChipTexts(const ReportsFilterState &f) {
    QList<FilterChipText> out;
    if (f.lastGames) {
        const qint64 n = *f.lastGames;
        out.append({FilterChipKind::lastGames,
                    QStringLiteral("Últimos ") + QString::number(n) +
                        (n == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos"))});
    }
    if (f.from && f.to)
        out.append({FilterChipKind::dates, shortPeriodText(dayOf(*f.from), dayOf(*f.to))});
    if (f.opponent && !f.opponent->isEmpty())
        out.append({FilterChipKind::opponent, QStringLiteral("vs ") + *f.opponent});
    if (f.competition && !f.competition->isEmpty())
        out.append({FilterChipKind::competition, *f.competition});
    return out;
}

// Each chip kind sets exactly one Clear flag, and copyWith applies it to a copy, so the filter
// passed in is left as it was.
ReportsFilterState withoutFilterChip(const ReportsFilterState &filter, FilterChipKind kind) {
    ReportsFilterState::Clear c;
    switch (kind) {
    case FilterChipKind::lastGames:
        c.clearLastGames = true;
        break;
    case FilterChipKind::dates:
        c.clearDates = true;
        break;
    case FilterChipKind::opponent:
        c.clearOpponent = true;
        break;
    case FilterChipKind::competition:
        c.clearCompetition = true;
        break;
    }
    return filter.copyWith(c);
}

// An exact, case-sensitive match on the three result words that GamePerspective::resultLabel
// produces. Anything else, including the empty label of a game without both scores, gets the "—"
// seal in muted colours.
ResultSealLook resultSealLook(const QString &result) {
    if (result == u"Vitória")
        return {QStringLiteral("V"), AppColor::successSoft, AppColor::success};
    if (result == u"Derrota") return {QStringLiteral("D"), AppColor::dangerSoft, AppColor::danger};
    if (result == u"Empate")
        return {QStringLiteral("E"), AppColor::subtleFill, AppColor::textMuted};
    return {QStringLiteral("—"), AppColor::subtleFill, AppColor::textMuted};
}

// The negated test also sends NaN to the 0.4 fallback. The fade is 18 px deep: a height of 90
// gives 0.2, while a height of 30 would give 0.6 and is clamped to 0.4, so every area shorter than
// 45 px gets 0.4.
double fadingScrollFraction(double height) {
    if (!(height > 0)) return 0.4;
    return std::clamp(18.0 / height, 0.0, 0.4);
}

// An empty `available` list treats the chosen keys as the whole set, which gives "Todas as N", or
// "Nenhuma disponível" when both lists are empty. Otherwise only chosen keys that are also
// available count: with 6 available and 5 of them chosen plus one other key, the text is "5 de 6
// marcadas".
QString metricsSummaryText(const QList<StatKey> &available, const QList<StatKey> &chosen) {
    const qsizetype total = available.isEmpty() ? chosen.size() : available.size();
    qsizetype marked = chosen.size();
    if (!available.isEmpty()) {
        marked = 0;
        for (StatKey k : chosen)
            if (available.contains(k)) ++marked;
    }
    if (total == 0) return QStringLiteral("Nenhuma disponível");
    if (marked < total) return QStringLiteral("%1 de %2 marcadas").arg(marked).arg(total);
    return QStringLiteral("Todas as ") + QString::number(total);
}

// Percentage keys count as available when the lines hold any field-goal attempts at all; free
// throws alone do not count. Every other key needs some line with a non-zero value. The result
// follows the order of allStatKeys, and empty input gives an empty list.
QList<StatKey> detectAvailableMetrics(const QList<PlayerGameStats> &lines) {
    QList<StatKey> out;
    if (lines.isEmpty()) return out;
    qint64 fga = 0;
    for (const PlayerGameStats &l : lines) fga += l.fieldGoalAttempts();
    for (StatKey key : allStatKeys()) {
        bool has = false;
        if (isPercentStat(key)) {
            has = fga > 0;
        } else {
            for (const PlayerGameStats &l : lines)
                if (statValueOf(l, key) != 0) {
                    has = true;
                    break;
                }
        }
        if (has) out.append(key);
    }
    return out;
}

QString statCodeOf(StatKey key) {
    const QString code = statsGlossary(key).code;
    return code.isEmpty() ? statKeyName(key) : code;
}

// Empty input gives no rows rather than rows of zeros. For each shot kind, attempts are made plus
// missed, summed over all lines: lines of 2 made/1 missed and 1 made/3 missed give "3/7 (42.9%)".
// TS% and eFG% list their component totals first and then the percentage under the key's own code,
// which percentText shows as "—" when there is nothing to divide by.
QList<StatBreakdownLine> buildStatBreakdown(StatKey key, const QList<PlayerGameStats> &lines) {
    if (lines.isEmpty()) return {};
    const QString own = statCodeOf(key);
    qint64 made = 0, att = 0;
    switch (key) {
    case StatKey::pts:
        return {{own, QString::number(statSumOf(lines, StatKey::pts)) + QStringLiteral(" pts")}};
    case StatKey::band:
        for (const auto &l : lines) made += l.bandMade, att += l.bandMade + l.bandMiss;
        return {{own, madeOfAttempts(made, att)}};
    case StatKey::fg2:
        for (const auto &l : lines) made += l.fg2Made, att += l.fg2Made + l.fg2Miss;
        return {{own, madeOfAttempts(made, att)}};
    case StatKey::fg3:
        for (const auto &l : lines) made += l.fg3Made, att += l.fg3Made + l.fg3Miss;
        return {{own, madeOfAttempts(made, att)}};
    case StatKey::ft:
        for (const auto &l : lines) made += l.ftMade, att += l.ftMade + l.ftMiss;
        return {{own, madeOfAttempts(made, att)}};
    case StatKey::tsPercent: {
        ShootingTotals t;
        for (const auto &l : lines) t.add(l);
        return {{QStringLiteral("PTS"), QString::number(t.points)},
                {QStringLiteral("FGA"), QString::number(t.fieldGoalAttempts)},
                {QStringLiteral("FTA"), QString::number(t.freeThrowAttempts)},
                {own, percentText(t.trueShooting())}};
    }
    case StatKey::efgPercent: {
        ShootingTotals t;
        for (const auto &l : lines) t.add(l);
        return {{QStringLiteral("FGM"), QString::number(t.fieldGoalsMade)},
                {QStringLiteral("3PM"), QString::number(t.threesMade)},
                {QStringLiteral("FGA"), QString::number(t.fieldGoalAttempts)},
                {own, percentText(t.effectiveFieldGoal())}};
    }
    // Every counting statistic falls through to a plain sum over the lines.
    default:
        return {{own, QString::number(statSumOf(lines, key))}};
    }
}

// The shot kinds and the percentages get no aggregate rows. Lines are grouped by gameId in the
// order each game is first seen, and several lines of the same game are summed. Fewer than two
// distinct games gives nothing.
QList<StatBreakdownLine> statAggregateLines(StatKey key, const QList<PlayerGameStats> &lines) {
    switch (key) {
    case StatKey::tsPercent:
    case StatKey::efgPercent:
    case StatKey::band:
    case StatKey::fg2:
    case StatKey::fg3:
    case StatKey::ft:
        return {};
    default:
        break;
    }
    QList<qint64> order;
    QHash<qint64, qint64> totals;
    for (const PlayerGameStats &l : lines) {
        if (!totals.contains(l.gameId)) order.append(l.gameId);
        totals[l.gameId] += statValueOf(l, key);
    }
    if (order.size() < 2) return {};
    qint64 sum = 0, hi = totals[order.first()], lo = hi;
    for (qint64 id : order) {
        const qint64 v = totals[id];
        sum += v;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    const double avg = static_cast<double>(sum) / order.size();
    // The average is shown with a decimal comma: game totals of 12, 8 and 7 give 27 / 3 = 9.0,
    // shown as "9,0".
    const QString avgText = oneDecimal(avg).replace(QLatin1Char('.'), QLatin1Char(','));
    // For negative statistics such as fouls, the lowest game total is reported as the best game
    // and the highest as the worst.
    const bool lessIsBetter = isNegativeStat(key);
    return {{QStringLiteral("Média por jogo"), avgText},
            {QStringLiteral("Melhor jogo"), QString::number(lessIsBetter ? lo : hi)},
            {QStringLiteral("Pior jogo"), QString::number(lessIsBetter ? hi : lo)}};
}

GameDetailTables gameDetailTables(const QList<StatKey> &metrics,
                                  const QList<PlayerGameStats> &lines) {
    // Sorting by StatKey makes both tables follow key order, whatever order the metrics were
    // chosen in.
    QList<StatKey> ordered = metrics;
    std::sort(ordered.begin(), ordered.end());
    QList<StatBreakdownLine> collected;
    GameDetailTables out;
    for (StatKey key : ordered) {
        const QList<StatBreakdownLine> part = buildStatBreakdown(key, lines);
        collected.append(part);
        // From a percentage key, only the row labelled with the key's own code goes to the
        // percentages table. Its component rows, such as FGA, stay in `collected`.
        if (isPercentStat(key))
            for (const StatBreakdownLine &l : part)
                if (l.label == statCodeOf(key)) out.percentages.append(l);
    }
    // The full-data table drops the labels already in the percentage table and keeps only the
    // first row of each other label. For example, FGA, which both TS% and eFG% produce, appears
    // once.
    QSet<QString> percentLabels, seen;
    for (const StatBreakdownLine &l : out.percentages) percentLabels.insert(l.label);
    for (const StatBreakdownLine &l : collected) {
        if (percentLabels.contains(l.label) || seen.contains(l.label)) continue;
        seen.insert(l.label);
        out.fullData.append(l);
    }
    return out;
}

} // namespace tessaly
