/*
 * Formats the cells of the report's PDF tables: a shooting percentage or "-", the average footer
 * row of a games table, and a tally of wins, losses and draws with its whole-percent win rate.
 */
#include "presentation/reports/logic/report_pdf_cells.h"

#include "presentation/documents/logic/pdf_kit.h"
#include "presentation/reports/logic/report_stats.h"

namespace tessaly {

// Gives "-" for no lines or when no percentage can be computed, for example with no attempts. A
// ratio of 0.523 at one decimal reads "52.3%".
QString pdfPct(const QList<PlayerGameStats> &lines, StatKey key, int decimals) {
    if (lines.isEmpty()) return QStringLiteral("-");
    const std::optional<double> ratio = shootingPercentOf(lines, key);
    if (!ratio) return QStringLiteral("-");
    return pdfFixed(*ratio * 100.0, decimals) + u'%';
}

// Counting keys are divided by `games`, not by the number of lines, so 42 points over 4 games
// gives "10.5". Percentage keys are whole percents over all the lines together.
std::optional<QStringList> avgFooterCells(const QList<StatKey> &keys,
                                          const QList<PlayerGameStats> &lines, qint64 games) {
    if (games == 0) return std::nullopt;
    QStringList cells{QString(), QStringLiteral("Média"), QString()};
    for (StatKey key : keys) {
        if (isPercentStat(key))
            cells.append(pdfPct(lines, key, 0));
        else
            cells.append(pdfFixed(double(statSumOf(lines, key)) / double(games), 1));
    }
    return cells;
}

// A game that lacks either score is left out of every count.
void WinRecord::add(std::optional<qint64> ownScore, std::optional<qint64> opponentScore) {
    if (!ownScore || !opponentScore) return;
    if (*ownScore > *opponentScore)
        ++wins;
    else if (*ownScore < *opponentScore)
        ++losses;
    else
        ++draws;
}

// Draws count in the divisor: 2 wins, 1 loss and 1 draw give 2 / 4 → "50".
QString WinRecord::winRate() const {
    const qint64 t = decided();
    return t == 0 ? QStringLiteral("-") : QString::number(double(wins) / double(t) * 100.0, 'f', 0);
}

} // namespace tessaly
