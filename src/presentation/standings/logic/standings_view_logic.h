#pragma once

#include "presentation/standings/logic/standings_engine.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace tessaly {

// ---- The standings table ----

enum class StandingsColumn { points, games, wins, losses, draws, diff, pointsFor, pointsAgainst };

// The columns on show: P J V D, E only with a draw in the table, PP PC SP.
QList<StandingsColumn> standingsColumns(bool showDraws);
QString standingsColumnLabel(StandingsColumn column);
QString standingsColumnTooltip(StandingsColumn column);
qint64 standingsColumnSortValue(StandingsColumn column, const StandingsRow &row);
QString standingsColumnText(StandingsColumn column, const StandingsRow &row);
// "+12", "0", "-7".
QString standingsSigned(qint64 n);

// The rows as shown: the engine's ranked order for points descending (head-to-head kept),
// otherwise sorted on the column's value alone, ties in ranked order.
QList<StandingsRow> standingsRowsInOrder(const QList<StandingsRow> &rows, StandingsColumn column,
                                         bool descending);

struct StandingsColumnFit {
    double colWidth = 0;
    double nameWidth = 0;
    double sidePad = 0;
};

// Shares a table's width between its name column, its numeric columns and a margin on both
// sides; only used when the table fits at its minimum widths.
StandingsColumnFit fitStandingsColumns(int columnCount, double width, double minColWidth,
                                       double nameMax, double nameMin, double reserved,
                                       double colFill = 0, double colMax = 0,
                                       bool growColumns = false);

// Where a released horizontal block of numeric columns comes to rest: 0.15 s of the fling
// ahead, on the nearest column boundary, within the scroll extent. None when the edge
// behaviour decides (moving out of an end it already sits at).
std::optional<double> standingsSnapTarget(double offset, double velocity, double colWidth,
                                          double minExtent, double maxExtent);

// How the standings table lays itself out in the width offered to it.
struct StandingsTableLayout {
    bool wide = false;
    double posWidth = 0;
    double colWidth = 0;
    double rowHeight = 0;
    double headerHeight = 0;
    double nameWidth = 0;
    double sidePad = 0;
    double numeric = 0;  // every numeric column
    double viewport = 0; // the part of them on show
    bool frozen = false;
    bool crests = false;
};
StandingsTableLayout standingsTableLayout(double width, double textScale, int columnCount);

// ---- Texts of the view ----

// "12 jogos · de 03/02/2024 a 28/04/2024", "1 jogo · em 10/03/2024", "0 jogos no período".
QString standingsScopeSummary(const CompetitionOption &option, int countedGames,
                              bool periodInForce);
// "01/03/24 – 31/03/24".
QString standingsPeriodLabel(const DateTime &from, const DateTime &to);
// The points rule, then the notes on games left out.
QStringList standingsTableNotes(int skippedGames, int duplicateGames, bool hasDraws);
QString standingsSkippedNote(int skippedGames);
QString standingsDuplicateNote(int duplicateGames);
// One decimal, a point as separator.
QString standingsOneDecimal(double value);
// "1 jogo", "3 jogos".
QString standingsGamesText(qint64 games);

// ---- Leaders and the players table ----

QString leaderStatCode(LeaderStat stat);  // "PTS", "REB", …, "3PTS"
QString leaderStatTitle(LeaderStat stat); // "Cestinha", "Rebotes", …
// The categories whose leaders list is not empty, in their order.
QList<LeaderStat> leaderStatsOnShow(const StandingsData &data);

enum class PlayerColumn { name, games, pts, reb, ast, stl, blk, fg3 };
QString playerColumnLabel(PlayerColumn column);
QString playerColumnWord(PlayerColumn column);
std::optional<LeaderStat> playerColumnStat(PlayerColumn column);
PlayerColumn playerColumnOf(LeaderStat stat);
// J, then one column per category on show.
QList<PlayerColumn> playerColumnsFor(const QList<LeaderStat> &stats);

struct PlayerRow {
    StandingsLeader leader;
    QString nameKey;
    QString teamKey;
    std::array<qint64, kLeaderStatCount> totals{};
    qint64 total(LeaderStat stat) const { return totals[size_t(stat)]; }
    double average(LeaderStat stat) const {
        return leader.games == 0 ? 0.0 : double(total(stat)) / double(leader.games);
    }
};

struct RankedLeader {
    int rank = 0;
    StandingsLeader leader;
};

// Whether a name or team key holds the folded query; an empty key matches everybody.
bool standingsSearchMatches(const QString &queryKey, const QString &nameKey,
                            const QString &teamKey);

struct PlayersTableLayout {
    bool wide = false;
    double colWidth = 0;
    double nameWidth = 0;
    double sidePad = 0;
    double numeric = 0;
    double visible = 0;
    double rowHeight = 0;
    double headerHeight = 0;
    bool frozen = false;
};
PlayersTableLayout playersTableLayout(double width, double textScale, int columnCount);

// "12 atletas com scout…", "3 de 12 atletas com scout…".
QString playersTableSubtitle(qsizetype matching, qsizetype all);

// The leaders panel's lists, remembered so that a keystroke or a scroll does not re-rank:
// the rows are made once per data object and each ranking or table order once per
// (data, query, sort, per-game).
class StandingsPlayersModel final {
public:
    void setData(std::shared_ptr<const StandingsData> data);
    const std::shared_ptr<const StandingsData> &data() const { return m_data; }
    const QList<PlayerRow> &allRows() const { return m_rows; }
    const QList<RankedLeader> &ranking(LeaderStat stat, const QString &query);
    const QList<PlayerRow> &tableRows(const QString &query, PlayerColumn sort, bool descending,
                                      bool perGame);

private:
    std::shared_ptr<const StandingsData> m_data;
    QList<PlayerRow> m_rows;

    struct RankingKey {
        LeaderStat stat = LeaderStat::pts;
        QString queryKey;
    };
    std::optional<RankingKey> m_rankingKey;
    QList<RankedLeader> m_ranking;

    struct TableKey {
        QString queryKey;
        PlayerColumn sort = PlayerColumn::pts;
        bool descending = true;
        bool perGame = false;
    };
    std::optional<TableKey> m_tableKey;
    QList<PlayerRow> m_table;
    // Sorting by name or by a total does not change with the query: the filtered list is
    // the sorted one, filtered.
    std::optional<TableKey> m_sortedKey;
    QList<int> m_sorted;
};

} // namespace tessaly
