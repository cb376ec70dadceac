#pragma once

#include "domain/date_time.h"
#include "domain/models.h"
#include "domain/saturating.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly {

// The comparison key of team and competition names: trimmed, lower case, accents folded,
// full stops and apostrophes dropped, hyphens, slashes and underscores read as blanks, one
// blank between words. Two spellings of one team meet under one key.
QString standingsKey(const QString &name);

// Calendar days only; both bounds inclusive, an absent bound does not limit.
bool standingsInDateRange(const DateTime &date, const std::optional<DateTime> &from,
                          const std::optional<DateTime> &to);

// One selectable competition; the empty key stands for the games without a competition.
struct CompetitionOption {
    QString key;
    QString label;
    DateTime firstDate;
    DateTime lastDate;
    friend bool operator==(const CompetitionOption &, const CompetitionOption &) = default;
};

enum class LeaderStat { pts, reb, ast, stl, blk, fg3 };
inline constexpr int kLeaderStatCount = 6;
const std::array<LeaderStat, kLeaderStatCount> &allLeaderStats();

struct StandingsLeader {
    qint64 playerId = 0;
    QString name;
    std::optional<qint64> teamId; // none when the team no longer exists
    QString teamName;             // upper case; empty when the team no longer exists
    qint64 value = 0;
    qint64 games = 0;
    friend bool operator==(const StandingsLeader &, const StandingsLeader &) = default;
};

struct StandingsRow {
    QString key;
    QString name; // upper case
    std::optional<qint64> teamId;
    bool isOwn = false;
    qint64 played = 0;
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 draws = 0;
    qint64 woWins = 0;
    qint64 woLosses = 0;
    qint64 pointsFor = 0;
    qint64 pointsAgainst = 0;
    qint64 points = 0;

    // Points for less points against; the sums may be huge, so it stops at the 64-bit bounds.
    qint64 difference() const { return saturatingSub(pointsFor, pointsAgainst); }
};

struct StandingsData {
    CompetitionOption competition;
    QList<StandingsRow> rows;
    std::array<QList<StandingsLeader>, kLeaderStatCount> leaders; // indexed by LeaderStat
    QList<StandingsLeader> allPlayers;
    // Beside each of `allPlayers`, its totals in every category (indexed by LeaderStat).
    QList<std::array<qint64, kLeaderStatCount>> allPlayerTotals;
    int countedGames = 0;
    int skippedGames = 0;
    int duplicateGames = 0;

    const QList<StandingsLeader> &leadersOf(LeaderStat stat) const { return leaders[size_t(stat)]; }
    bool hasDraws() const;
    bool hasWalkovers() const;
};

// The competitions of the finished games, latest last game first.
QList<CompetitionOption> listCompetitions(const QList<Game> &games);

// The table and leaders of one competition over an optional period.
StandingsData buildStandings(const QList<Game> &games, const QList<Player> &players,
                             const QList<PlayerGameStats> &stats, const QList<Team> &teams,
                             const QString &competitionKey, const std::optional<DateTime> &from,
                             const std::optional<DateTime> &to);

// The display spelling among dated spellings: the most used, then the most recently used.
struct DatedText {
    DateTime date;
    QString text;
};
QString mostUsedSpelling(const QList<DatedText> &pairs);

// The standings view recomputes whenever the state changes. This keeps, while the lists are
// the same shared lists, the games grouped by competition with their local days and folded
// opponent names, the lines grouped by competition and the player of each line, so a table
// costs what its competition's games cost, not the whole history; and it hands back the last
// table and competition list while nothing they read has changed.
class StandingsCache final {
public:
    StandingsCache();
    ~StandingsCache();
    StandingsCache(const StandingsCache &) = delete;
    StandingsCache &operator=(const StandingsCache &) = delete;

    const QList<CompetitionOption> &competitions(const QList<Game> &games);
    const StandingsData &standings(const QList<Game> &games, const QList<Player> &players,
                                   const QList<PlayerGameStats> &stats, const QList<Team> &teams,
                                   const QString &competitionKey,
                                   const std::optional<DateTime> &from,
                                   const std::optional<DateTime> &to);

private:
    struct Competition;
    struct CompetitionLines;
    struct Names;
    struct LeaderTotals;
    struct LeaderTotals;
    void indexGames(const QList<Game> &games);
    void indexStats(const QList<PlayerGameStats> &stats);
    void indexPlayers(const QList<Player> &players);
    const Competition &competition(const QString &key);
    const CompetitionLines &competitionLines(const QString &key, const Competition &competition);
    const QList<int> &lineLeaders();
    const QString &capitalizedName(int player);
    const QList<int> &nameRanks();
    const Names &names(const QString &key, const Competition &competition,
                       const QList<Team> &teams);
    QList<bool> table(const Competition &competition, const Names &names,
                      const std::optional<DateTime> &from, const std::optional<DateTime> &to);
    std::vector<LeaderTotals> leaderTotals(const CompetitionLines &lines,
                                           const QList<bool> &leaderSlots);
    void leaders(const CompetitionLines &lines, const QList<bool> &leaderSlots, const Names &names);

    QList<Game> m_games;
    bool m_gamesIndexed = false;
    QHash<QString, QList<int>> m_finishedByCompetition; // key -> game indexes by id
    QList<QString> m_competitionOrder;                  // keys in order of first appearance
    QSet<qint64> m_owningTeamIds;
    std::optional<QList<CompetitionOption>> m_competitions;
    QHash<QString, std::shared_ptr<const Competition>> m_prepared;
    std::shared_ptr<const Names> m_names;

    QList<PlayerGameStats> m_stats;
    bool m_statsIndexed = false;
    QHash<QString, std::shared_ptr<const CompetitionLines>> m_preparedLines;

    QList<Player> m_players;
    bool m_playersIndexed = false;
    std::optional<QList<int>> m_lineLeader;      // per line: index in m_players, or -1
    QList<std::optional<QString>> m_capitalized; // per player, once asked for
    std::optional<QList<int>> m_nameRanks;       // per player: place of the name, ties equal

    struct Request {
        QList<Team> teams;
        QString key;
        std::optional<DateTime> from;
        std::optional<DateTime> to;
    };
    std::optional<Request> m_lastRequest;
    StandingsData m_last;
};

} // namespace tessaly
