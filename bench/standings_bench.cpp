// Cost of the standings view's computations on a long history: 10 000 finished games over
// 40 competitions, 40 teams and 600 players, 30 000 statistics lines; and the cost of one
// keystroke in the leaders search when one competition holds 10 000 games and 3 000 players
// (the UI thread's budget is 16 ms).
#include "bench_support.h"
#include "presentation/kit/app_animations.h"
#include "presentation/standings/logic/standings_engine.h"
#include "presentation/standings/logic/standings_view_logic.h"
#include "presentation/standings/standings_leaders.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <random>

using namespace tessaly;

namespace {

struct History {
    QList<Team> teams;
    QList<Player> players;
    QList<Game> games;
    QList<PlayerGameStats> stats;
};

// Game `id` of a random one of `teams` teams against a random one of `rivals` rivals (named
// by `rival`), an hour after game `id - 1`, with a random score.
Game finishedGame(qint64 id, std::mt19937_64 &rng, int teams, const QString &rival, int rivals,
                  const QString &competition) {
    const qint64 base = 1700000000000;
    Game game;
    game.id = id;
    game.teamId = qint64(rng() % teams) + 1;
    game.date = DateTime::fromMicrosSinceEpoch((base + id * 3600000) * 1000, false);
    game.opponent = rival.arg(rng() % rivals);
    game.competition = competition;
    game.status = QStringLiteral("finished");
    game.ourScore = qint64(rng() % 40) + 50;
    game.opponentScore = qint64(rng() % 40) + 50;
    return game;
}

const History &history() {
    static const History h = [] {
        std::mt19937_64 rng(7);
        History h;
        for (qint64 t = 1; t <= 40; ++t)
            h.teams.append({t, QStringLiteral("Time %1").arg(t), std::nullopt});
        for (qint64 p = 1; p <= 600; ++p)
            h.players.append({1000 + p, (p - 1) / 15 + 1, QStringLiteral("Jogador %1").arg(p),
                              p % 15, std::nullopt});
        for (qint64 g = 1; g <= 10000; ++g) {
            const Game game = finishedGame(g, rng, 40, QStringLiteral("Adversário %1"), 60,
                                           QStringLiteral("Liga %1").arg(g % 40));
            h.games.append(game);
            for (int i = 0; i < 3; ++i) {
                PlayerGameStats line;
                line.gameId = g;
                line.playerId = 1000 + (game.teamId - 1) * 15 + 1 + qint64(rng() % 15);
                line.fg2Made = qint64(rng() % 8);
                line.ast = qint64(rng() % 5);
                line.dreb = qint64(rng() % 6);
                h.stats.append(line);
            }
        }
        return h;
    }();
    return h;
}

void BM_OneCompetitionTable(benchmark::State &st) {
    const History &h = history();
    StandingsCache cache;
    cache.competitions(h.games); // the view lists competitions first
    int key = 0;
    for (auto _ : st) {
        // A new period each time, so the table itself is computed, not handed back.
        const DateTime from = DateTime::fromMicrosSinceEpoch(qint64(key++ % 2) * 1000, false);
        benchmark::DoNotOptimize(cache.standings(h.games, h.players, h.stats, h.teams,
                                                 QStringLiteral("liga 7"), from, std::nullopt));
    }
}
BENCHMARK(BM_OneCompetitionTable)->Unit(benchmark::kMillisecond);

void BM_OneCompetitionTableUncached(benchmark::State &st) {
    const History &h = history();
    for (auto _ : st)
        benchmark::DoNotOptimize(
            buildStandings(h.games, h.players, h.stats, h.teams, QStringLiteral("liga 7"), {}, {}));
}
BENCHMARK(BM_OneCompetitionTableUncached)->Unit(benchmark::kMillisecond);

void BM_CompetitionList(benchmark::State &st) {
    const History &h = history();
    for (auto _ : st) benchmark::DoNotOptimize(listCompetitions(h.games));
}
BENCHMARK(BM_CompetitionList)->Unit(benchmark::kMillisecond);

// One competition of 10 000 games between 100 teams with 3 000 players, 60 000 lines.
const History &bigHistory() {
    static const History h = [] {
        std::mt19937_64 rng(11);
        History h;
        for (qint64 t = 1; t <= 100; ++t)
            h.teams.append({t, QStringLiteral("Clube %1").arg(t), std::nullopt});
        for (qint64 p = 1; p <= 3000; ++p)
            h.players.append({10000 + p, (p - 1) / 30 + 1, QStringLiteral("Atleta %1 Silva").arg(p),
                              p % 30, std::nullopt});
        for (qint64 g = 1; g <= 10000; ++g) {
            const Game game = finishedGame(g, rng, 100, QStringLiteral("Rival %1"), 80,
                                           QStringLiteral("Liga Grande"));
            h.games.append(game);
            for (int i = 0; i < 6; ++i) {
                PlayerGameStats line;
                line.gameId = g;
                line.playerId = 10000 + (game.teamId - 1) * 30 + 1 + qint64(rng() % 30);
                line.didPlay = true;
                line.fg2Made = qint64(rng() % 8);
                line.fg3Made = qint64(rng() % 3);
                line.ast = qint64(rng() % 5);
                line.dreb = qint64(rng() % 6);
                line.steal = qint64(rng() % 2);
                line.blkOrBadRebound = qint64(rng() % 2);
                h.stats.append(line);
            }
        }
        return h;
    }();
    return h;
}

const StandingsData &bigCompetition() {
    static const StandingsData data = [] {
        const History &h = bigHistory();
        return buildStandings(h.games, h.players, h.stats, h.teams, QStringLiteral("liga grande"),
                              {}, {});
    }();
    return data;
}

// One table of the 10 000 games of one competition, as the view asks for it when the period
// changes: the games and lines are indexed already, the table itself is computed.
void BM_TenThousandGamesTable(benchmark::State &st) {
    const History &h = bigHistory();
    StandingsCache cache;
    cache.competitions(h.games);
    int key = 0;
    for (auto _ : st) {
        const DateTime from = DateTime::fromMicrosSinceEpoch(qint64(key++ % 2) * 1000, false);
        benchmark::DoNotOptimize(cache.standings(h.games, h.players, h.stats, h.teams,
                                                 QStringLiteral("liga grande"), from,
                                                 std::nullopt));
    }
}
BENCHMARK(BM_TenThousandGamesTable)->Unit(benchmark::kMillisecond);

// The queries a coach types, one keystroke at a time.
const QStringList &keystrokes() {
    static const QStringList q{QStringLiteral("s"),        QStringLiteral("si"),
                               QStringLiteral("sil"),      QStringLiteral("silv"),
                               QStringLiteral("silva"),    QStringLiteral("silva 1"),
                               QStringLiteral("silva"),    QStringLiteral("clube 7"),
                               QStringLiteral("clube 77"), QString()};
    return q;
}

// The lists alone: rank and filter the leaders, filter (and once per order, sort) the table.
void BM_SearchKeystrokeLists(benchmark::State &st) {
    StandingsPlayersModel model;
    model.setData(std::make_shared<const StandingsData>(bigCompetition()));
    model.tableRows(QString(), PlayerColumn::pts, true, false);
    int i = 0;
    for (auto _ : st) {
        const QString &q = keystrokes()[i++ % keystrokes().size()];
        benchmark::DoNotOptimize(model.ranking(LeaderStat::pts, q));
        benchmark::DoNotOptimize(model.tableRows(q, PlayerColumn::pts, true, false));
    }
}
BENCHMARK(BM_SearchKeystrokeLists)->Unit(benchmark::kMillisecond);

// The panel as the view holds it: in a vertical scroll view of a 900 x 800 window.
struct ShownPanel {
    ShownPanel() {
        panel = new StandingsLeaders([](const StandingsLeader &) {});
        area.setWidgetResizable(true);
        area.setWidget(panel);
        area.resize(900, 800);
        panel->followScroll(area.verticalScrollBar());
        panel->setData(std::make_shared<const StandingsData>(bigCompetition()));
        area.show();
        QApplication::processEvents();
    }
    QScrollArea area;
    StandingsLeaders *panel;
};

// What the UI thread does for a keystroke in the real panel: the lists, then the pages of
// both cards built again, laid out and painted.
void BM_SearchKeystrokePanel(benchmark::State &st) {
    ShownPanel shown;
    shown.panel->openSearch();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : st) {
        shown.panel->_onQueryChanged(keystrokes()[i++ % keystrokes().size()]);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SearchKeystrokePanel)->Unit(benchmark::kMillisecond);

// A scroll step near the end of the view: ten more rows of the players table.
void BM_PlayersTableNextPage(benchmark::State &st) {
    ShownPanel shown;
    QScrollBar *bar = shown.area.verticalScrollBar();
    for (auto _ : st) {
        if (shown.panel->tableLimit() >= 200) {
            st.PauseTiming();
            shown.panel->_showLessTable();
            QApplication::processEvents();
            st.ResumeTiming();
        }
        bar->setValue(bar->maximum()); // grows the table by ten rows
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PlayersTableNextPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv, [] { setAppAnimationsEnabled(false); });
}
