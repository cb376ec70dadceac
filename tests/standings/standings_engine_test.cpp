#include "presentation/standings/logic/standings_engine.h"

#include <gtest/gtest.h>

#include <limits>

// Lines are written with designated initializers naming only the counters a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace tessaly;

namespace {

DateTime at(const char *text) { return *DateTime::parse(QString::fromUtf8(text)); }

Game game(qint64 id, qint64 teamId, const char *date, const char *opponent,
          std::optional<qint64> our, std::optional<qint64> their,
          std::optional<QString> competition = QStringLiteral("Liga")) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.date = at(date);
    g.opponent = QString::fromUtf8(opponent);
    g.competition = std::move(competition);
    g.status = QStringLiteral("finished");
    g.ourScore = our;
    g.opponentScore = their;
    return g;
}

Team team(qint64 id, const char *name) { return Team{id, QString::fromUtf8(name), std::nullopt}; }

// "NAME P W L D woW woL PF PA PTS" for a compact comparison with hand-made tables.
QStringList tableOf(const StandingsData &d) {
    QStringList out;
    for (const StandingsRow &r : d.rows)
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                       .arg(r.name)
                       .arg(r.played)
                       .arg(r.wins)
                       .arg(r.losses)
                       .arg(r.draws)
                       .arg(r.woWins)
                       .arg(r.woLosses)
                       .arg(r.pointsFor)
                       .arg(r.pointsAgainst)
                       .arg(r.points));
    return out;
}

StandingsData tableFor(const QList<Game> &games, const QList<Team> &teams,
                       std::optional<DateTime> from = std::nullopt,
                       std::optional<DateTime> to = std::nullopt) {
    return buildStandings(games, {}, {}, teams, QStringLiteral("liga"), from, to);
}

} // namespace

TEST(StandingsKey, FoldsAccentsCaseAndPunctuation) {
    const std::pair<const char *, const char *> cases[] = {
        {"  São José-EC  ", "sao jose ec"},
        {"A.D. Vôlei / Base", "ad volei base"},
        {"O’Neil", "oneil"},
        {"O'Neil", "oneil"},
        {"...", ""},
        {"Tigres_SP", "tigres sp"},
        {"ÇAÑÓN  Ýÿ", "canon yy"},
        {"e\u0301quipe", "equipe"},
        {"Åsa & Ø (B)", "asa & ø (b)"},
        {"Straße 1", "straße 1"},
    };
    for (const auto &[name, key] : cases)
        EXPECT_EQ(standingsKey(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;
}

TEST(StandingsTable, ScoresWinsDrawsWalkoversAndMergesMirroredRecords) {
    const QList<Team> teams{team(1, "Leões"), team(2, "Tigres")};
    QList<Game> games{
        game(1, 1, "2024-03-09T20:00:00", "Tigres", 71, 64),
        // The Tigres' record of the same game, later in the day: merged.
        game(2, 2, "2024-03-09T21:00:00", "LEOES", 64, 71),
        game(3, 1, "2024-03-10T10:00:00", "Águias", 50, 50),
        game(4, 1, "2024-03-11T10:00:00", "Corvos", 20, 0),
        game(5, 2, "2024-03-12T10:00:00", "Águias", 60, 70),
        game(6, 2, "2024-03-13T10:00:00", "Corvos", 0, 0),
        game(7, 1, "2024-03-14T10:00:00", "leões", 10, 5),       // same key on both sides
        game(8, 1, "2024-03-15T10:00:00", "X", std::nullopt, 3), // no score
        game(9, 99, "2024-03-16T10:00:00", "Y", 10, 5),          // owner deleted
        game(10, 1, "2024-03-17T10:00:00", "Tigres", 10, 5, QStringLiteral("Copa")),
        game(11, 1, "2024-03-18T10:00:00", "Tigres", 10, 5),
    };
    games[3].woOpponentPlayers = 3;
    games[5].woOurPlayers = 4;
    games[5].woOpponentPlayers = 2;
    games[10].status = QStringLiteral("in_progress");

    const StandingsData d = tableFor(games, teams);
    EXPECT_EQ(tableOf(d), (QStringList{
                              QStringLiteral("LEÕES 3 2 0 1 1 0 141 114 5"),
                              QStringLiteral("ÁGUIAS 2 1 0 1 0 0 120 110 3"),
                              QStringLiteral("TIGRES 3 0 3 0 0 1 124 141 2"),
                              QStringLiteral("CORVOS 2 0 2 0 0 2 0 20 0"),
                          }));
    EXPECT_EQ(d.countedGames, 5);
    EXPECT_EQ(d.duplicateGames, 1);
    EXPECT_EQ(d.skippedGames, 3);
    EXPECT_TRUE(d.hasDraws());
    EXPECT_TRUE(d.hasWalkovers());
    ASSERT_EQ(d.rows.size(), 4);
    EXPECT_EQ(d.rows[0].teamId, 1);
    EXPECT_TRUE(d.rows[0].isOwn);
    EXPECT_EQ(d.rows[1].teamId, std::nullopt);
    EXPECT_FALSE(d.rows[1].isOwn);
    EXPECT_EQ(d.competition.label, u"Liga");

    // The same two records on different days are two games; a second record of the same
    // team's game is never taken for a mirror.
    games[1].date = at("2024-03-10T10:00:00");
    EXPECT_EQ(tableFor(games, teams).duplicateGames, 0);
    games[1] = game(2, 1, "2024-03-09T21:00:00", "Tigres", 71, 64);
    EXPECT_EQ(tableFor(games, teams).countedGames, 6);

    // A period of one day takes that day's games whatever their time.
    const StandingsData day = tableFor(games, teams, at("2024-03-10T23:00:00"), at("2024-03-10"));
    EXPECT_EQ(tableOf(day), (QStringList{QStringLiteral("LEÕES 1 0 0 1 0 0 50 50 1"),
                                         QStringLiteral("ÁGUIAS 1 0 0 1 0 0 50 50 1")}));
    EXPECT_FALSE(day.hasWalkovers());
}

TEST(StandingsTable, BreaksTiesHeadToHeadOnlyWhenEveryoneMet) {
    const QList<Team> teams{team(1, "A"), team(2, "B"), team(3, "C"), team(4, "D"),
                            team(5, "P"), team(6, "Q"), team(7, "S"), team(8, "T")};
    struct Case {
        const char *what;
        QList<Game> games;
        QStringList order;
    };
    const Case cases[] = {
        // A, B and C all have 5 points; overall difference says B, C, A, but among
        // themselves A won twice and B once.
        {"three-way mini-table",
         {game(1, 1, "2024-01-01", "B", 51, 50), game(2, 1, "2024-01-02", "C", 51, 50),
          game(3, 2, "2024-01-03", "C", 51, 50), game(4, 1, "2024-01-04", "D", 0, 100),
          game(5, 2, "2024-01-05", "D", 100, 0), game(6, 3, "2024-01-06", "D", 100, 0),
          game(7, 3, "2024-01-07", "D", 0, 1)},
         {"D", "A", "B", "C"}},
        // A, B and C have 3 points, but C met neither: the overall order B, C, A stays.
        {"one of three met nobody",
         {game(1, 1, "2024-01-01", "B", 60, 50), game(2, 1, "2024-01-02", "D", 0, 50),
          game(3, 2, "2024-01-03", "D", 70, 0), game(4, 3, "2024-01-04", "D", 5, 5),
          game(5, 3, "2024-01-05", "D", 1, 0)},
         {"D", "B", "C", "A"}},
        // P and Q have 3 points; P's difference is better but Q won their game.
        {"two-way",
         {game(1, 6, "2024-01-01", "P", 51, 50), game(2, 5, "2024-01-02", "S", 100, 0),
          game(3, 6, "2024-01-03", "S", 0, 1), game(4, 7, "2024-01-04", "T", 10, 0)},
         {"S", "Q", "P", "T"}},
        // Both tables at once: A, B, C and S level on 5 points, but S met none of the others,
        // so the four keep the overall order; Q and P, level on 3, are still split by their
        // own game.
        {"two groups in one table",
         {game(1, 1, "2024-01-01", "B", 51, 50), game(2, 1, "2024-01-02", "C", 51, 50),
          game(3, 2, "2024-01-03", "C", 51, 50), game(4, 1, "2024-01-04", "D", 0, 100),
          game(5, 2, "2024-01-05", "D", 100, 0), game(6, 3, "2024-01-06", "D", 100, 0),
          game(7, 3, "2024-01-07", "D", 0, 1), game(11, 6, "2024-01-01", "P", 51, 50),
          game(12, 5, "2024-01-02", "S", 100, 0), game(13, 6, "2024-01-03", "S", 0, 1),
          game(14, 7, "2024-01-04", "T", 10, 0)},
         {"D", "B", "C", "S", "A", "Q", "P", "T"}},
        // A game kept by both teams counts once in the mini-table too: A and B split their
        // games and B's bigger win puts B first, although A is better overall and a doubled
        // record of A's win would put A first.
        {"mirrored records in a mini-table",
         {game(1, 1, "2024-01-01", "B", 70, 50), game(2, 2, "2024-01-01", "A", 50, 70),
          game(3, 2, "2024-01-02", "A", 80, 50), game(4, 1, "2024-01-03", "C", 99, 100),
          game(5, 2, "2024-01-04", "C", 0, 100), game(6, 3, "2024-01-05", "D", 1, 0)},
         {"C", "B", "A", "D"}},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const StandingsRow &r : tableFor(c.games, teams).rows) names.append(r.name);
        EXPECT_EQ(names, c.order) << c.what;
    }
}

TEST(StandingsTable, NamesTeamsByTheirApplicationNameOrMostUsedSpelling) {
    // Two application teams fold to one key: the smaller id names the row.
    const QList<Team> teams{team(5, "Leões"), team(3, "Leoes")};
    const QList<Game> games{game(1, 5, "2024-05-01", "Tigres-SP", 10, 0),
                            game(2, 5, "2024-06-01", "Tigres SP", 10, 0),
                            game(3, 5, "2024-04-01", "Pumas", 10, 0)};
    const StandingsData d = tableFor(games, teams);
    ASSERT_EQ(d.rows.size(), 3);
    EXPECT_EQ(d.rows[0].name, u"LEOES");
    EXPECT_EQ(d.rows[0].teamId, 3);
    // One use each: the latest spelling wins.
    EXPECT_EQ(d.rows[1].name, u"TIGRES SP");

    const QList<DatedText> twiceHyphen{{at("2024-05-01"), QStringLiteral("Tigres-SP")},
                                       {at("2024-06-01"), QStringLiteral("Tigres SP")},
                                       {at("2024-04-01"), QStringLiteral(" Tigres-SP ")}};
    EXPECT_EQ(mostUsedSpelling(twiceHyphen), u"Tigres-SP");
    EXPECT_EQ(mostUsedSpelling({{at("2024-05-01"), QStringLiteral("  ")}}), QString());
}

TEST(Competitions, OneOptionPerFoldedNameLatestFirst) {
    QList<Game> games{
        game(1, 1, "2024-01-01", "X", 1, 0, QStringLiteral("Copa Verão")),
        game(2, 1, "2024-02-01", "X", 1, 0, QStringLiteral("copa verao")),
        game(3, 1, "2024-03-01", "X", 1, 0, QStringLiteral("COPA VERÃO")),
        game(4, 1, "2024-01-15", "X", 1, 0, QStringLiteral("copa verao")),
        game(5, 1, "2024-02-10", "X", 1, 0, std::nullopt),
        game(6, 1, "2024-02-11", "X", 1, 0, QStringLiteral("   ")),
        game(7, 1, "2024-02-11", "X", 1, 0, QStringLiteral("Amistoso")),
        game(8, 1, "2025-01-01", "X", 1, 0, QStringLiteral("Copa Verão")),
        game(9, 1, "2025-01-01", "X", 1, 0, QStringLiteral("Outra")),
    };
    games[7].status = QStringLiteral("in_progress");
    games[8].status = QStringLiteral("draft");
    const QList<CompetitionOption> options = listCompetitions(games);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0],
              (CompetitionOption{QStringLiteral("copa verao"), QStringLiteral("copa verao"),
                                 at("2024-01-01"), at("2024-03-01")}));
    // Equal last dates: by label.
    EXPECT_EQ(options[1].label, u"Amistoso");
    EXPECT_EQ(options[2].key, QString());
    EXPECT_EQ(options[2].label, u"Sem campeonato");

    // A competition that lost its games is labelled by its key and dated at the epoch.
    const StandingsData empty =
        buildStandings(games, {}, {}, {}, QStringLiteral("liga x"), std::nullopt, std::nullopt);
    EXPECT_EQ(empty.competition.label, u"liga x");
    EXPECT_EQ(empty.competition.lastDate.microsSinceEpoch(), 0);
    EXPECT_TRUE(empty.rows.isEmpty());
}

TEST(StandingsLeaders, RankTotalsThenAveragesThenNames) {
    const QList<Team> teams{team(1, "Leões"), team(2, "Tigres")};
    QList<Player> players{{1, 1, QStringLiteral("ana"), 4, std::nullopt},
                          {2, 1, QStringLiteral("bia"), std::nullopt, std::nullopt},
                          {3, 9, QStringLiteral("cris"), std::nullopt, std::nullopt},
                          {4, 1, QStringLiteral("  "), std::nullopt, std::nullopt},
                          {5, 2, QStringLiteral("duda"), std::nullopt, std::nullopt}};
    QList<Game> games{game(1, 1, "2024-01-01", "Tigres", 50, 40),
                      game(2, 1, "2024-01-02", "Tigres", 50, 40),
                      game(3, 1, "2024-01-03", "Tigres", 20, 0)};
    games[2].woOurPlayers = 5; // any walkover count keeps a game out of the leaders
    const QList<PlayerGameStats> stats{
        {.playerId = 1, .gameId = 1, .fg2Made = 10},
        {.playerId = 2, .gameId = 1, .fg2Made = 5},
        {.playerId = 2, .gameId = 2, .fg2Made = 5},
        {.playerId = 5, .gameId = 1, .ftMade = 20},
        {.playerId = 3, .gameId = 2, .ast = 2},
        {.playerId = 4, .gameId = 1, .ast = 5},
        {.playerId = 2, .gameId = 3, .ast = 9},
        {.playerId = 1, .gameId = 2, .didPlay = false, .ast = 7},
        {.playerId = 66, .gameId = 1, .ast = 4},
    };
    const StandingsData d =
        buildStandings(games, players, stats, teams, QStringLiteral("liga"), {}, {});
    const auto names = [](const QList<StandingsLeader> &list) {
        QStringList out;
        for (const StandingsLeader &l : list)
            out.append(QStringLiteral("%1 %2/%3").arg(l.name).arg(l.value).arg(l.games));
        return out;
    };
    EXPECT_EQ(names(d.leadersOf(LeaderStat::pts)),
              (QStringList{QStringLiteral("Ana 20/1"), QStringLiteral("Duda 20/1"),
                           QStringLiteral("Bia 20/2")}));
    EXPECT_TRUE(d.leadersOf(LeaderStat::reb).isEmpty());
    ASSERT_EQ(d.leadersOf(LeaderStat::ast).size(), 1);
    const StandingsLeader &cris = d.leadersOf(LeaderStat::ast)[0];
    EXPECT_EQ(cris, (StandingsLeader{3, QStringLiteral("Cris"), std::nullopt, QString(), 2, 1}));
    EXPECT_EQ(d.leadersOf(LeaderStat::pts)[1].teamName, u"TIGRES");
    EXPECT_EQ(names(d.allPlayers),
              (QStringList{QStringLiteral("Ana 20/1"), QStringLiteral("Bia 20/2"),
                           QStringLiteral("Cris 0/1"), QStringLiteral("Duda 20/1")}));

    // A category lists at most 500 players.
    QList<PlayerGameStats> many;
    for (qint64 p = 100; p < 700; ++p) {
        players.append({p, 1, QStringLiteral("Atleta %1").arg(p), std::nullopt, std::nullopt});
        many.append({.playerId = p, .gameId = 1, .steal = 1});
    }
    const StandingsData big =
        buildStandings(games, players, many, teams, QStringLiteral("liga"), {}, {});
    EXPECT_EQ(big.leadersOf(LeaderStat::stl).size(), 500);
    EXPECT_EQ(big.allPlayers.size(), 600);
}

TEST(StandingsTable, SumsOfHugeScoresStopAtTheLimitsInsteadOfOverflowing) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const QList<Team> teams{team(1, "Leões")};
    const QList<Game> games{game(1, 1, "2024-01-01", "Tigres", kMax, kMin),
                            game(2, 1, "2024-01-02", "Tigres", kMax, kMin),
                            game(3, 1, "2024-01-03", "Águias", 5, 3)};
    const QList<Player> players{{1, 1, QStringLiteral("ana"), 4, std::nullopt}};
    const QList<PlayerGameStats> stats{
        {.playerId = 1, .gameId = 1, .fg3Made = kMax / 2, .oreb = kMax, .dreb = kMax},
        {.playerId = 1, .gameId = 2, .fg3Made = kMax / 2, .oreb = kMax}};
    const StandingsData d =
        buildStandings(games, players, stats, teams, QStringLiteral("liga"), {}, {});
    ASSERT_EQ(d.rows.size(), 3);
    const StandingsRow &leoes = d.rows[0];
    EXPECT_EQ(leoes.name, u"LEÕES");
    EXPECT_EQ(leoes.pointsFor, kMax);
    EXPECT_EQ(leoes.pointsAgainst, kMin + 3);
    EXPECT_EQ(leoes.difference(), kMax);
    const StandingsRow &tigres = d.rows[1];
    EXPECT_EQ(tigres.name, u"TIGRES");
    EXPECT_EQ(tigres.pointsFor, kMin);
    EXPECT_EQ(tigres.pointsAgainst, kMax);
    EXPECT_EQ(tigres.difference(), kMin);
    EXPECT_EQ(d.leadersOf(LeaderStat::pts).value(0).value, kMax);
    EXPECT_EQ(d.leadersOf(LeaderStat::reb).value(0).value, kMax);
    EXPECT_EQ(d.leadersOf(LeaderStat::fg3).value(0).value, kMax - 1);
}

// The cache keeps the games' folded names, the teams' names and the players' ranks between
// tables; each kept part follows the list it was made from.
TEST(StandingsCache, AnswersAsAFreshTableWhenTeamsPlayersOrThePeriodChange) {
    QList<Team> teams{team(1, "Leões"), team(2, "Tigres")};
    const QList<Game> games{
        game(1, 1, "2024-01-01", "Tigres", 60, 50), game(2, 2, "2024-01-02", "Leões", 55, 50),
        game(3, 1, "2024-01-03", "Pumas", 40, 50), game(4, 2, "2024-01-04", "pumas", 40, 41)};
    const QList<PlayerGameStats> stats{{.playerId = 1, .gameId = 1, .fg2Made = 3},
                                       {.playerId = 2, .gameId = 2, .fg2Made = 3},
                                       {.playerId = 1, .gameId = 3, .fg2Made = 1},
                                       {.playerId = 2, .gameId = 4, .fg2Made = 1}};
    QList<Player> players{{1, 1, QStringLiteral("bia"), std::nullopt, std::nullopt},
                          {2, 2, QStringLiteral("ana"), std::nullopt, std::nullopt}};
    const auto leadersOf = [](const StandingsData &d) {
        QStringList out;
        for (const StandingsLeader &l : d.leadersOf(LeaderStat::pts))
            out.append(l.name + u' ' + l.teamName + u' ' + QString::number(l.value));
        return out;
    };
    StandingsCache cache;
    const auto check = [&](const char *what, std::optional<DateTime> from) {
        const StandingsData &kept =
            cache.standings(games, players, stats, teams, QStringLiteral("liga"), from, {});
        const StandingsData fresh =
            buildStandings(games, players, stats, teams, QStringLiteral("liga"), from, {});
        EXPECT_EQ(tableOf(kept), tableOf(fresh)) << what;
        EXPECT_EQ(leadersOf(kept), leadersOf(fresh)) << what;
        return tableOf(kept);
    };
    // All three level on 4 points; each met the other two, so their own games decide.
    EXPECT_EQ(check("first", {}),
              (QStringList{"PUMAS 2 2 0 0 0 0 91 80 4", "LEÕES 3 1 2 0 0 0 150 155 4",
                           "TIGRES 3 1 2 0 0 0 145 151 4"}));
    EXPECT_EQ(
        leadersOf(cache.standings(games, players, stats, teams, QStringLiteral("liga"), {}, {})),
        (QStringList{"Ana TIGRES 8", "Bia LEÕES 8"}));
    check("a period", at("2024-01-02T12:00:00"));
    // Ana and Bia tie on points and averages; the renamed player moves ahead by name.
    players[0].nickname = QStringLiteral("aaron");
    check("a player renamed", {});
    EXPECT_EQ(
        leadersOf(cache.standings(games, players, stats, teams, QStringLiteral("liga"), {}, {})),
        (QStringList{"Aaron LEÕES 8", "Ana TIGRES 8"}));
    // The old name of the team is only an opponent's now.
    teams[1].name = QStringLiteral("Onças");
    const QStringList renamed = check("a team renamed", {});
    EXPECT_EQ(renamed.size(), 4);
    EXPECT_TRUE(renamed.join(u'|').contains(u"ONÇAS 2")) << renamed.join(u'|').toStdString();
    EXPECT_TRUE(renamed.join(u'|').contains(u"TIGRES 1")) << renamed.join(u'|').toStdString();
}

TEST(StandingsCache, ReusesTheIndexAndTheLastTableWhileTheListsAreTheSame) {
    const QList<Team> teams{team(1, "Leões")};
    QList<Game> games{game(1, 1, "2024-01-01", "Tigres", 50, 40),
                      game(2, 1, "2024-01-02", "Pumas", 50, 40, QStringLiteral("Copa"))};
    const QList<PlayerGameStats> stats{{.playerId = 1, .gameId = 1, .ftMade = 3}};
    const QList<Player> players{{1, 1, QStringLiteral("ana"), std::nullopt, std::nullopt}};
    StandingsCache cache;
    const StandingsData *first =
        &cache.standings(games, players, stats, teams, QStringLiteral("liga"), {}, {});
    EXPECT_EQ(first->rows.size(), 2);
    EXPECT_EQ(first->leadersOf(LeaderStat::pts).size(), 1);
    EXPECT_EQ(cache.competitions(games).size(), 2);
    // Same inputs: the same table, as plain computation would give.
    const QList<Game> sameGames = games;
    const StandingsData &again =
        cache.standings(sameGames, players, stats, teams, QStringLiteral("liga"), {}, {});
    EXPECT_EQ(tableOf(again), tableOf(tableFor(games, teams)));
    // A new game list is read again.
    games.append(game(3, 1, "2024-01-03", "Corvos", 50, 40));
    EXPECT_EQ(
        cache.standings(games, players, stats, teams, QStringLiteral("liga"), {}, {}).rows.size(),
        3);
    EXPECT_EQ(cache.competitions(games).size(), 2);
}
