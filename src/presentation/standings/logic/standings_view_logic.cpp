/*
 * Turns built standings into what the standings view shows: column order, labels, tooltips, sort
 * values and cell text for the team table; width fitting and scroll snapping for the numeric
 * columns; the Portuguese texts for scope, period and notes; and the mapping between leader
 * categories and player columns. Both layout functions share fitStandingsColumns for the case
 * where every column fits. StandingsPlayersModel takes a shared StandingsData through setData,
 * which builds one row per player with folded name and team keys and clears the cached keys.
 * ranking and tableRows then hand back their last list while their inputs match, and tableRows
 * sorts the whole list once per order and only filters it when the query changes.
 */
#include "presentation/standings/logic/standings_view_logic.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace tessaly {

// ---- The standings table ----

QList<StandingsColumn> standingsColumns(bool showDraws) {
    // Points lead and the draws column joins only when asked for, so the column count, and with it
    // every layout width, depends on showDraws.
    QList<StandingsColumn> out{StandingsColumn::points, StandingsColumn::games,
                               StandingsColumn::wins, StandingsColumn::losses};
    if (showDraws) out.append(StandingsColumn::draws);
    out << StandingsColumn::pointsFor << StandingsColumn::pointsAgainst << StandingsColumn::diff;
    return out;
}

// The return after the switch is reached only for a value outside the enum and gives an empty
// label.
QString standingsColumnLabel(StandingsColumn column) {
    switch (column) {
    case StandingsColumn::points:
        return QStringLiteral("P");
    case StandingsColumn::games:
        return QStringLiteral("J");
    case StandingsColumn::wins:
        return QStringLiteral("V");
    case StandingsColumn::losses:
        return QStringLiteral("D");
    case StandingsColumn::draws:
        return QStringLiteral("E");
    case StandingsColumn::diff:
        return QStringLiteral("SP");
    case StandingsColumn::pointsFor:
        return QStringLiteral("PP");
    case StandingsColumn::pointsAgainst:
        return QStringLiteral("PC");
    }
    return {};
}

QString standingsColumnTooltip(StandingsColumn column) {
    switch (column) {
    case StandingsColumn::points:
        return QStringLiteral("Pontos na tabela: vitória 2 · derrota 1 · derrota por W.O. 0");
    case StandingsColumn::games:
        return QStringLiteral("Jogos disputados");
    case StandingsColumn::wins:
        return QStringLiteral("Vitórias");
    case StandingsColumn::losses:
        return QStringLiteral("Derrotas");
    case StandingsColumn::draws:
        return QStringLiteral("Empates");
    case StandingsColumn::diff:
        return QStringLiteral("Saldo de pontos (PP − PC)");
    case StandingsColumn::pointsFor:
        return QStringLiteral("Pontos pró: o que o time marcou");
    case StandingsColumn::pointsAgainst:
        return QStringLiteral("Pontos contra: o que o time sofreu");
    }
    return {};
}

// The difference comes from StandingsRow::difference, which saturates, so sorting by it never
// overflows; for example, 80 for and 95 against gives -15.
qint64 standingsColumnSortValue(StandingsColumn column, const StandingsRow &row) {
    switch (column) {
    case StandingsColumn::points:
        return row.points;
    case StandingsColumn::games:
        return row.played;
    case StandingsColumn::wins:
        return row.wins;
    case StandingsColumn::losses:
        return row.losses;
    case StandingsColumn::draws:
        return row.draws;
    case StandingsColumn::diff:
        return row.difference();
    case StandingsColumn::pointsFor:
        return row.pointsFor;
    case StandingsColumn::pointsAgainst:
        return row.pointsAgainst;
    }
    return 0;
}

// Only positive numbers gain a plus: 12 gives "+12", 0 gives "0" and -3 keeps its own minus as
// "-3".
QString standingsSigned(qint64 n) {
    return n > 0 ? QStringLiteral("+") + QString::number(n) : QString::number(n);
}

QString standingsColumnText(StandingsColumn column, const StandingsRow &row) {
    const qint64 v = standingsColumnSortValue(column, row);
    // Only the difference column is signed; every other column is the plain number.
    return column == StandingsColumn::diff ? standingsSigned(v) : QString::number(v);
}

QList<StandingsRow> standingsRowsInOrder(const QList<StandingsRow> &rows, StandingsColumn column,
                                         bool descending) {
    // Points descending returns the rows exactly as built, so their incoming order counts as the
    // table order. Any other order is a stable sort, so rows with equal values keep that built
    // order.
    if (column == StandingsColumn::points && descending) return rows;
    QList<StandingsRow> out = rows;
    std::stable_sort(out.begin(), out.end(), [&](const StandingsRow &a, const StandingsRow &b) {
        const qint64 va = standingsColumnSortValue(column, a);
        const qint64 vb = standingsColumnSortValue(column, b);
        return descending ? va > vb : va < vb;
    });
    return out;
}

// Starts from the space left after the reserved width, the minimum name and minimum columns, then
// grows in four steps: the name up to 190 (or nameMax if smaller), each column up to colMax, the
// name up to nameMax, each column up to colFill. What remains is split into two side pads. Example
// with 5 columns, width 800, minCol 46, name 132 to 260, colMax 64, colFill 88: free 438, name 190
// (free 380), columns 64 (free 290), name 260 (free 220), columns 88 (free 100), side pads 50.
StandingsColumnFit fitStandingsColumns(int columnCount, double width, double minColWidth,
                                       double nameMax, double nameMin, double reserved,
                                       double colFill, double colMax, bool growColumns) {
    const double n = columnCount;
    double free = width - reserved - nameMin - n * minColWidth;
    // With no room beyond the minimums, everything stays at its minimum and there is no padding.
    if (free <= 0) return {minColWidth, nameMin, 0};
    double col = minColWidth, name = nameMin;
    double g = std::min(std::min(nameMax, 190.0) - name, free);
    if (g > 0) {
        name += g;
        free -= g;
    }
    if (growColumns && n > 0) {
        g = std::min(colMax - col, free / n);
        // The g > 0 checks mean a step never shrinks a width, for instance when colFill is below
        // the width already reached.
        if (g > 0) {
            col += g;
            free -= g * n;
        }
    }
    g = std::min(nameMax - name, free);
    if (g > 0) {
        name += g;
        free -= g;
    }
    if (growColumns && n > 0) {
        g = std::min(colFill - col, free / n);
        if (g > 0) {
            col += g;
            free -= g * n;
        }
    }
    return {col, name, std::max(free / 2, 0.0)};
}

std::optional<double> standingsSnapTarget(double offset, double velocity, double colWidth,
                                          double minExtent, double maxExtent) {
    // Already at or past an edge and moving further out, or not moving, there is no target, so the
    // edge holds.
    if ((velocity <= 0 && offset <= minExtent) || (velocity >= 0 && offset >= maxExtent))
        return std::nullopt;
    // A zero or negative column width would divide by zero, so the offset is kept as it is.
    if (colWidth <= 0) return offset;
    // The velocity projects 0.15 of its value ahead: offset 100, velocity 200, column 44 gives 130
    // / 44 = 2.95, which rounds to 3, so the target is 132 before clamping.
    const double q = std::round((offset + velocity * 0.15) / colWidth); // halves away from 0
    return std::clamp(q * colWidth, minExtent, maxExtent);
}

// Heights scale with the text but never fall below their base and stop at 88 and 62.
StandingsTableLayout standingsTableLayout(double width, double textScale, int columnCount) {
    StandingsTableLayout l;
    l.wide = width >= 600;
    l.posWidth = l.wide ? 34 : 26;
    l.colWidth = l.wide ? 44 : 40;
    const double rowBase = l.wide ? 52 : 50, headerBase = l.wide ? 26 : 24;
    l.rowHeight = std::clamp(rowBase * textScale, rowBase, 88.0);
    l.headerHeight = std::clamp(headerBase * textScale, headerBase, 62.0);
    l.numeric = columnCount * l.colWidth;
    // When the position, a 136 name and every column fit, all columns show and the name takes the
    // rest up to 900. Only the side padding comes from the fit.
    if (width >= l.posWidth + 136 + l.numeric) {
        const StandingsColumnFit fit =
            fitStandingsColumns(columnCount, width, l.colWidth, 900, 136, l.posWidth);
        l.nameWidth = std::min(900.0, width - l.posWidth - l.numeric);
        l.sidePad = fit.sidePad;
        l.viewport = l.numeric;
    } else {
        // Otherwise as many whole columns as leave 136 for the name, but at least two. Example:
        // width 400, narrow, 8 columns of 40: floor((400 - 26 - 136) / 40) = 5, so the viewport is
        // 200 and the name gets 174.
        const int visible = std::max(2, int(std::floor((width - l.posWidth - 136) / l.colWidth)));
        l.viewport = std::min(l.numeric, visible * l.colWidth);
        // Narrower than two columns and the position leaves the name no room: it shrinks
        // to nothing rather than below.
        l.nameWidth = std::max(0.0, width - l.posWidth - l.viewport);
        l.sidePad = 0;
    }
    // The half-point margin keeps a viewport equal to the numeric width from reading as frozen
    // through rounding.
    l.frozen = l.viewport < l.numeric - 0.5;
    l.crests = l.nameWidth >= 80;
    return l;
}

// ---- Texts of the view ----

namespace {
// Formats through QDateTime with the given pattern.
QString dayText(const DateTime &d, const QString &pattern) {
    return d.toQDateTime().toString(pattern);
}
} // namespace

QString standingsGamesText(qint64 games) {
    // Only exactly one takes the singular; zero reads "0 jogos".
    return QString::number(games) +
           (games == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos"));
}

// With a period in force only the count shows. Otherwise the competition's first and last days are
// added and merged into one day when both format alike.
QString standingsScopeSummary(const CompetitionOption &option, int countedGames,
                              bool periodInForce) {
    const QString head = standingsGamesText(countedGames);
    if (periodInForce) return head + QStringLiteral(" no período");
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    const QString first = dayText(option.firstDate, pattern);
    const QString last = dayText(option.lastDate, pattern);
    if (first == last) return head + QStringLiteral(" · em ") + last;
    return head + QStringLiteral(" · de ") + first + QStringLiteral(" a ") + last;
}

QString standingsPeriodLabel(const DateTime &from, const DateTime &to) {
    const QString pattern = QStringLiteral("dd/MM/yy");
    return dayText(from, pattern) + QStringLiteral(" – ") + dayText(to, pattern);
}

QString standingsSkippedNote(int n) {
    // Each word that agrees with the count switches between singular and plural.
    return QString::number(n) +
           (n == 1 ? QStringLiteral(" jogo incompleto") : QStringLiteral(" jogos incompletos")) +
           QStringLiteral(" (sem placar ou com um dos lados sem nome) ") +
           (n == 1 ? QStringLiteral("não entrou") : QStringLiteral("não entraram")) +
           QStringLiteral(" na tabela.");
}

QString standingsDuplicateNote(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" jogo") : QStringLiteral(" jogos")) +
           QStringLiteral(" já ") +
           (n == 1 ? QStringLiteral("contado") : QStringLiteral("contados")) +
           QStringLiteral(" pelo outro time ") +
           (n == 1 ? QStringLiteral("não entrou") : QStringLiteral("não entraram")) +
           QStringLiteral(" de novo.");
}

QStringList standingsTableNotes(int skippedGames, int duplicateGames, bool hasDraws) {
    QStringList out;
    // The points rule line always comes first, in its draw form when the table has draws; the two
    // notes follow only for positive counts.
    out << (hasDraws ? QStringLiteral("Pontos: vitória 2 · empate 1 · derrota 1 · derrota por "
                                      "W.O. 0")
                     : QStringLiteral("Pontos: vitória 2 · derrota 1 · derrota por W.O. 0"));
    if (skippedGames > 0) out << standingsSkippedNote(skippedGames);
    if (duplicateGames > 0) out << standingsDuplicateNote(duplicateGames);
    return out;
}

// Always one decimal place: 7 gives "7.0" and 12.34 gives "12.3".
QString standingsOneDecimal(double value) { return QString::number(value, 'f', 1); }

// ---- Leaders and the players table ----

QString leaderStatCode(LeaderStat stat) { return playerColumnLabel(playerColumnOf(stat)); }

QString leaderStatTitle(LeaderStat stat) {
    switch (stat) {
    case LeaderStat::pts:
        return QStringLiteral("Cestinha");
    case LeaderStat::reb:
        return QStringLiteral("Rebotes");
    case LeaderStat::ast:
        return QStringLiteral("Assistências");
    case LeaderStat::stl:
        return QStringLiteral("Roubos");
    case LeaderStat::blk:
        return QStringLiteral("Tocos");
    case LeaderStat::fg3:
        return QStringLiteral("Bolas de 3");
    }
    return {};
}

// Keeps the allLeaderStats order and drops categories with no leaders.
QList<LeaderStat> leaderStatsOnShow(const StandingsData &data) {
    QList<LeaderStat> out;
    for (LeaderStat s : allLeaderStats())
        if (!data.leadersOf(s).isEmpty()) out.append(s);
    return out;
}

QString playerColumnLabel(PlayerColumn column) {
    switch (column) {
    case PlayerColumn::name:
        return QStringLiteral("Atleta");
    case PlayerColumn::games:
        return QStringLiteral("J");
    case PlayerColumn::pts:
        return QStringLiteral("PTS");
    case PlayerColumn::reb:
        return QStringLiteral("REB");
    case PlayerColumn::ast:
        return QStringLiteral("AST");
    case PlayerColumn::stl:
        return QStringLiteral("STL");
    case PlayerColumn::blk:
        return QStringLiteral("BLK");
    case PlayerColumn::fg3:
        return QStringLiteral("3PTS");
    }
    return {};
}

QString playerColumnWord(PlayerColumn column) {
    switch (column) {
    case PlayerColumn::name:
        return QStringLiteral("atleta");
    case PlayerColumn::games:
        return QStringLiteral("jogos");
    case PlayerColumn::pts:
        return QStringLiteral("pontos");
    case PlayerColumn::reb:
        return QStringLiteral("rebotes");
    case PlayerColumn::ast:
        return QStringLiteral("assistências");
    case PlayerColumn::stl:
        return QStringLiteral("roubos");
    case PlayerColumn::blk:
        return QStringLiteral("tocos");
    case PlayerColumn::fg3:
        return QStringLiteral("bolas de 3");
    }
    return {};
}

std::optional<LeaderStat> playerColumnStat(PlayerColumn column) {
    switch (column) {
    case PlayerColumn::name:
    case PlayerColumn::games:
        return std::nullopt;
    case PlayerColumn::pts:
        return LeaderStat::pts;
    case PlayerColumn::reb:
        return LeaderStat::reb;
    case PlayerColumn::ast:
        return LeaderStat::ast;
    case PlayerColumn::stl:
        return LeaderStat::stl;
    case PlayerColumn::blk:
        return LeaderStat::blk;
    case PlayerColumn::fg3:
        return LeaderStat::fg3;
    }
    return std::nullopt;
}

PlayerColumn playerColumnOf(LeaderStat stat) {
    // Depends on PlayerColumn listing pts through fg3 in a row and in LeaderStat's order: reb, the
    // second stat, lands one past pts. playerColumnStat maps back and must agree with this.
    return PlayerColumn(int(PlayerColumn::pts) + int(stat));
}

QList<PlayerColumn> playerColumnsFor(const QList<LeaderStat> &stats) {
    // The games column always comes first, then one column per stat in the order given.
    QList<PlayerColumn> out{PlayerColumn::games};
    for (LeaderStat s : stats) out.append(playerColumnOf(s));
    return out;
}

bool standingsSearchMatches(const QString &queryKey, const QString &nameKey,
                            const QString &teamKey) {
    // An empty query matches everyone; otherwise it is a substring test on either key, so both
    // sides must already be folded by standingsKey.
    return queryKey.isEmpty() || nameKey.contains(queryKey) || teamKey.contains(queryKey);
}

PlayersTableLayout playersTableLayout(double width, double textScale, int columnCount) {
    PlayersTableLayout l;
    l.wide = width >= 600;
    const double minCol = l.wide ? 46 : 40;
    l.rowHeight = std::clamp(52 * textScale, 52.0, 96.0);
    l.headerHeight = std::clamp(26 * textScale, 26.0, 56.0);
    l.numeric = columnCount * minCol;
    // When the columns at minimum width and a 132 name do not fit, at least two columns show and
    // never more than all of them. Example: width 300, 7 columns of 40: floor(168 / 40) = 4, so
    // 160 shows and the name gets 140.
    if (width < l.numeric + 132) {
        const int k = int(std::floor((width - 132) / minCol));
        l.visible = std::min(l.numeric, std::max(k, 2) * minCol);
        l.nameWidth = std::max(0.0, width - l.visible);
        l.colWidth = minCol;
        l.sidePad = 0;
    } else {
        const StandingsColumnFit fit =
            fitStandingsColumns(columnCount, width, minCol, 260, 132, 0, 88, 64, true);
        l.colWidth = fit.colWidth;
        // Room the columns cannot use goes to the names rather than to blank margins: a
        // long Portuguese name then reads whole.
        l.nameWidth = fit.nameWidth + 2 * fit.sidePad;
        l.sidePad = 0;
        // The numeric width is recomputed from the grown column width, so visible equals it and
        // the table is not frozen.
        l.numeric = columnCount * l.colWidth;
        l.visible = l.numeric;
    }
    l.frozen = l.visible < l.numeric - 0.5;
    return l;
}

QString playersTableSubtitle(qsizetype matching, qsizetype all) {
    const QString tail =
        QStringLiteral(" com scout neste campeonato. Toque no cabeçalho para ordenar.");
    if (matching == all)
        return QString::number(all) +
               (all == 1 ? QStringLiteral(" atleta") : QStringLiteral(" atletas")) + tail;
    return QString::number(matching) + QStringLiteral(" de ") + QString::number(all) +
           QStringLiteral(" atletas") + tail;
}

void StandingsPlayersModel::setData(std::shared_ptr<const StandingsData> data) {
    // The same pointer keeps every cache; a new one drops all three keys so the next ranking or
    // tableRows call rebuilds.
    if (data == m_data) return;
    m_data = std::move(data);
    m_rows.clear();
    m_rankingKey.reset();
    m_tableKey.reset();
    m_sortedKey.reset();
    if (!m_data) return;
    const StandingsData &d = *m_data;
    m_rows.reserve(d.allPlayers.size());
    for (qsizetype i = 0; i < d.allPlayers.size(); ++i) {
        PlayerRow row;
        row.leader = d.allPlayers[i];
        row.nameKey = standingsKey(row.leader.name);
        row.teamKey = standingsKey(row.leader.teamName);
        // Totals are copied only when allPlayerTotals has an entry at that index; otherwise the
        // row keeps its default totals.
        if (i < d.allPlayerTotals.size()) row.totals = d.allPlayerTotals[i];
        m_rows.append(row);
    }
}

// Cached on category and folded query. The rank is the place in the full leader list, so filtering
// keeps it: if the query matches only the third leader, that leader comes back ranked 3.
const QList<RankedLeader> &StandingsPlayersModel::ranking(LeaderStat stat, const QString &query) {
    const QString key = standingsKey(query);
    if (m_rankingKey && m_rankingKey->stat == stat && m_rankingKey->queryKey == key)
        return m_ranking;
    m_rankingKey = RankingKey{stat, key};
    m_ranking.clear();
    if (!m_data) return m_ranking;
    const QList<StandingsLeader> &list = m_data->leadersOf(stat);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const StandingsLeader &l = list[i];
        if (key.isEmpty() ||
            standingsSearchMatches(key, standingsKey(l.name), standingsKey(l.teamName)))
            m_ranking.append({int(i + 1), l});
    }
    return m_ranking;
}

const QList<PlayerRow> &StandingsPlayersModel::tableRows(const QString &query, PlayerColumn sort,
                                                         bool descending, bool perGame) {
    const QString key = standingsKey(query);
    // Per game only counts for stat columns, so sorting by name or games with perGame on reuses
    // the same sorted list.
    const bool byAverage = perGame && playerColumnStat(sort).has_value();
    if (m_tableKey && m_tableKey->queryKey == key && m_tableKey->sort == sort &&
        m_tableKey->descending == descending && m_tableKey->perGame == byAverage)
        return m_table;
    // The whole list is sorted once per order; a new query only filters it.
    if (!m_sortedKey || m_sortedKey->sort != sort || m_sortedKey->descending != descending ||
        m_sortedKey->perGame != byAverage) {
        // The sorted key holds an empty query because the order never depends on the query.
        m_sortedKey = TableKey{QString(), sort, descending, byAverage};
        m_sorted.resize(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i) m_sorted[i] = int(i);
        const std::optional<LeaderStat> stat = playerColumnStat(sort);
        const auto compare = [&](const PlayerRow &a, const PlayerRow &b) -> int {
            if (stat) {
                if (byAverage) {
                    const double x = a.average(*stat), y = b.average(*stat);
                    return x < y ? -1 : (x > y ? 1 : 0);
                }
                const qint64 x = a.total(*stat), y = b.total(*stat);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            if (sort == PlayerColumn::games)
                return a.leader.games < b.leader.games ? -1
                                                       : (a.leader.games > b.leader.games ? 1 : 0);
            return a.nameKey.compare(b.nameKey);
        };
        // Indexes into m_rows are sorted, leaving m_rows in built order. Descending flips the
        // comparison, but ties always fall back to the ascending name key.
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int ia, int ib) {
            const PlayerRow &a = m_rows[ia], &b = m_rows[ib];
            int c = compare(a, b);
            if (descending) c = -c;
            if (c != 0) return c < 0;
            return a.nameKey < b.nameKey;
        });
    }
    m_tableKey = TableKey{key, sort, descending, byAverage};
    m_table.clear();
    // Filtering walks the sorted indexes, so the matches keep the sorted order.
    for (int i : m_sorted) {
        const PlayerRow &r = m_rows[i];
        if (standingsSearchMatches(key, r.nameKey, r.teamKey)) m_table.append(r);
    }
    return m_table;
}

} // namespace tessaly
