// Cost of building the documents on a pool thread: the team report of a 400-game, 5 000-line
// history and the scoresheet of a 2 000-event game.
#include "bench_support.h"
#include "large_state.h"
#include "presentation/reports/logic/team_report_document.h"
#include "presentation/scout/logic/sumula_document.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// Every game is given to the first team and prepended, so in.games holds them in reverse order.
// Player ids fold onto 1001..1015: 1040 becomes 1001 + 39 % 15 = 1010.
TeamReportDocumentInput teamHistory() {
    const AppState &s = bench::largeState();
    TeamReportDocumentInput in;
    in.team = s.teams.first();
    in.data.teams = s.teams;
    in.data.players = s.players;
    for (Game g : s.games) {
        g.teamId = in.team.id;
        in.games.prepend(g);
    }
    for (PlayerGameStats line : s.cachedStats) {
        line.playerId = 1001 + (line.playerId - 1001) % 15;
        in.teamStats.append(line);
    }
    in.metrics = QList<StatKey>(allStatKeys().begin(), allStatKeys().end());
    // A fixed date keeps the document independent of the day the benchmark runs.
    in.today = QStringLiteral("01/01/2026");
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"));
    return in;
}

SumulaExportData longGame() {
    const AppState &s = bench::largeState();
    SumulaExportData d;
    d.game = s.games.first();
    d.team = s.teams.first();
    for (const Player &p : s.players)
        if (p.teamId == d.team.id) d.players.append(p);
    // The 2 000 events cycle through the first 375 of the history, renumbered 1..2000 and attached
    // to d.game.
    for (qint64 i = 0; i < 2000; ++i) {
        const GameEvent &e = s.events.at(i % 375);
        d.events.append(GameEvent{i + 1, d.game.id, e.playerId, e.type, e.period, e.timestamp});
    }
    // Twelve opponent players with ids and numbers 1..12.
    for (qint64 j = 1; j <= 12; ++j) d.opponentPlayers.append({j, d.game.id, j, std::nullopt});
    return d;
}

void BM_TeamReportDocument(benchmark::State &st) {
    const PdfFontSet fonts = loadPdfFontSet();
    const TeamReportDocumentInput in = teamHistory();
    qint64 bytes = 0;
    // Only the size of the last build is kept, for the kB counter.
    for (auto _ : st) bytes = buildTeamReportDocument(in, fonts).size();
    st.counters["kB"] = double(bytes) / 1024;
}
// Five fixed iterations are run, whatever time each document takes.
BENCHMARK(BM_TeamReportDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SumulaDocument(benchmark::State &st) {
    const PdfFontSet fonts = loadPdfFontSet();
    const SumulaExportData d = longGame();
    for (auto _ : st) benchmark::DoNotOptimize(buildSumulaDocument(d, fonts));
}
BENCHMARK(BM_SumulaDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // The fonts are registered with the font database, which needs a Gui application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
