/*
 * Builds the team report, the athlete report and the scoresheet from small hand-made inputs, reads
 * the PDFs back through readPdf or pageTexts, and checks the extracted text, the page count and
 * the fonts. leoes() is the shared fixture, and joao() reuses its games and stat lines, so an
 * athlete's figures can be checked against the same team totals. The helpers teamReportSummary,
 * playedLinesOldestFirst, sumulaFiguresOf and the file-name functions are also checked directly,
 * without drawing a document.
 */
#include "pdf_reader.h"
#include "presentation/reports/logic/player_report_document.h"
#include "presentation/reports/logic/team_report_document.h"
#include "presentation/scout/logic/sumula_document.h"
#include "reports/report_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tessaly;
using tessaly::test::flattened;
using tessaly::test::readPdf;
using tessaly::testing::finishedGame;
using tessaly::testing::localAt;

namespace {

// Every fixture game is in the same competition, which the scoresheet prints as "Campeonato: Liga
// Paulista".
Game game(qint64 id, qint64 teamId, const char *date, const char *opponent,
          std::optional<qint64> our, std::optional<qint64> their) {
    return finishedGame(id, teamId, date, opponent, our, their, QStringLiteral("Liga Paulista"));
}

// The Leões: three games (a win, a loss without our scout, a draw), two athletes and one
// line of a player no longer in the squad.
TeamReportDocumentInput leoes() {
    TeamReportDocumentInput in;
    in.team = {1, QStringLiteral("Leões da Serra"), std::nullopt};
    in.data.teams = {in.team, {2, QStringLiteral("Tigres"), std::nullopt}};
    // Names are stored in odd case and come out title-cased ("João Pedro", "Ana"). Only player 11
    // has a jersey, so only he is printed with "(#7)".
    in.data.players = {{11, 1, QStringLiteral("joão PEDRO"), 7, std::nullopt},
                       {12, 1, QStringLiteral("ana"), std::nullopt, std::nullopt}};
    // Game 2 belongs to team 2, the Tigres, with the Leões as its opponent, so its 65 x 70 is from
    // the Tigres' side and counts as a 70 x 65 win for the Leões. With game 1 (80 x 70) and the 60
    // x 60 draw, that makes 2 wins and 1 draw over 3 scored games, which is 67%.
    in.games = {game(3, 1, "2025-03-20T19:00:00", "Águias", 60, 60),
                game(2, 2, "2025-03-10T19:00:00", "Leões da Serra", 65, 70),
                game(1, 1, "2025-03-01T19:00:00", "Tigres", 80, 70)};
    // Game 1 has 10 two-pointers and 2 threes, 26 points; game 3 has 6 two-pointers, 2 free throws
    // and 1 more free throw, 15 points. That gives 41 over the 2 scouted games, or 20.5. Player 11
    // alone scores 20 + 14 = 34, or 17.0 a game. Player 99 is not in data.players, so the ranking
    // names him by nicknameSnapshot.
    in.teamStats = {{.playerId = 11, .gameId = 1, .fg2Made = 10, .fg2Miss = 5, .ast = 2},
                    {.playerId = 12, .gameId = 1, .fg3Made = 2, .ast = 6, .dreb = 4},
                    {.playerId = 11, .gameId = 3, .fg2Made = 6, .ftMade = 2, .ast = 1},
                    {.playerId = 99,
                     .gameId = 3,
                     .nicknameSnapshot = QStringLiteral("Zé Antigo"),
                     .ftMade = 1}};
    // The averages table prints PTS, AST, TS% regardless of the order of this list.
    in.metrics = {StatKey::ast, StatKey::pts, StatKey::tsPercent};
    // The date is printed as given, in "Gerado em 21/03/2025".
    in.today = QStringLiteral("21/03/2025");
    return in;
}

} // namespace

TEST(TeamReportDocument, HoldsEverySectionWithTheRightFigures) {
    const PdfFontSet fonts = loadPdfFontSet();
    TeamReportDocumentInput in = leoes();
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-team-dark.jpg"));
    const auto pdf = readPdf(buildTeamReportDocument(in, fonts));
    const QString text = flattened(pdf.text);
    for (const char *expected :
         {"Relatório do Time", "LEÕES DA SERRA", "Gerado em 21/03/2025",
          // Game 2 was scouted by the Tigres: it counts in the campaign, not in averages.
          "LEÕES DA SERRA disputou 3 jogos, com 2 vitórias, 0 derrotas e 1 empate, resultando "
          "em um aproveitamento de 67% sobre os 3 jogos com placar.",
          "O time marcou em média 20.5 pontos por jogo.",
          "As médias por jogo saem dos 2 jogos com scout; os outros 1 (W.O. ou scout feito "
          "pelo adversário)",
          "João Pedro (#7) foi o maior pontuador (17.0 pts/jogo), Ana liderou em "
          "assistências (6.0/jogo), Ana liderou em rebotes (4.0/jogo).",
          "Médias por jogo", "Destaques individuais", "Últimos jogos",
          "20/03/2025 ÁGUIAS 60 x 60 Empate", "10/03/2025 TIGRES 70 x 65 Vitória",
          "LEÕES DA SERRA — Todos os jogos", "Média", "LEÕES DA SERRA — Ranking do elenco",
          "Zé Antigo"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    // Averages per scouted game: PTS 41 / 2, AST 9 / 2, TS% 41 / (2 × (23 + 0.44 × 3)).
    EXPECT_TRUE(text.contains(QStringLiteral("PTS AST TS% 20.5 4.5 84.3%"))) << text.toStdString();
    // The walkover-like game shows zeros and a dash.
    EXPECT_TRUE(text.contains(QStringLiteral("10/03/25 TIGRES 70 x 65 0 0 -")));
    // This report has four pages. The test without games, which has no cover and no ranking, has
    // two.
    EXPECT_TRUE(pdf.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4"))));
    EXPECT_TRUE(pdf.fonts.contains(QStringLiteral("Archivo")));
    // No line of the font listing may read "no no no", which is how pdffonts marks a font that is
    // not embedded, not subset and has no Unicode map.
    EXPECT_FALSE(pdf.fonts.contains(QRegularExpression(QStringLiteral("\\bno\\s+no\\s+no\\b"))))
        << pdf.fonts.toStdString();
}

TEST(TeamReportDocument, WithoutGamesStatesZerosAndLeavesTheRankingOut) {
    TeamReportDocumentInput in = leoes();
    in.games.clear();
    in.teamStats.clear();
    // With no games, the draw clause is dropped. The percentage becomes "-" because no game has a
    // score, and the average prints as a bare 0.
    EXPECT_EQ(teamReportSummary(in),
              QStringLiteral("LEÕES DA SERRA disputou 0 jogos, com 0 vitórias, 0 derrotas, "
                             "resultando em um aproveitamento de -% sobre os 0 jogos com placar. "
                             "O time marcou em média 0 pontos por jogo."));
    const auto pdf = readPdf(buildTeamReportDocument(in, loadPdfFontSet()));
    EXPECT_FALSE(pdf.text.contains(QStringLiteral("Ranking do elenco")));
    EXPECT_TRUE(pdf.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
}

TEST(TeamReportDocument, LongHistoriesRepeatTheTableHeaderOnEveryPage) {
    TeamReportDocumentInput in = leoes();
    in.games.clear();
    // The 120 games share one date and opponent, with scores of 50 to 52 against 51, so the games
    // table alone must run over several pages.
    for (int i = 0; i < 120; ++i)
        in.games.append(game(100 + i, 1, "2025-01-01T10:00:00", "Corvos", 50 + i % 3, 51));
    const auto pdf = readPdf(buildTeamReportDocument(in, loadPdfFontSet()));
    // The short list of recent games leaves the rest to the full table, and this line counts how
    // many of the 120 that is.
    EXPECT_TRUE(flattened(pdf.text).contains(QStringLiteral("+ 112 jogos na tabela completa")));
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdf.info).captured(1).toInt();
    EXPECT_GE(pages, 5);
    // Every page of the games flow opens with its header and the column names.
    EXPECT_GE(pdf.text.count(QStringLiteral("Todos os jogos")), 3);
    EXPECT_GE(
        pdf.text.count(QRegularExpression(QStringLiteral("Data\\s+Adversário\\s+Placar\\s+PTS"))),
        3);
}

namespace {

PlayerReportDocumentInput joao(PdfComparisonMode mode) {
    const TeamReportDocumentInput team = leoes();
    PlayerReportDocumentInput in;
    // The team played 3 games and João 2 of them, which gives "participou de 2 dos 3 jogos".
    in.teamGameCount = 3;
    // The whole team's four lines, over games 1 and 3, are the vsTeam baseline. His 17.0 PTS beats
    // 10.25, and his (2 + 1) / 2 = 1.5 AST falls short of 2.25.
    in.teamStats = team.teamStats;
    in.mode = mode;
    in.metrics = {StatKey::pts, StatKey::ast, StatKey::fouls, StatKey::efgPercent};
    // games[0] and games[2] are games 3 and 1, the two he has lines for. Game 2 is reachable only
    // through gamesById.
    in.playerGames = {team.games[0], team.games[2]};
    for (const Game &g : team.games) in.gamesById.insert(g.id, g);
    in.playerName = QStringLiteral("João Pedro");
    in.jersey = 7;
    in.playerStats = {team.teamStats[0], team.teamStats[2]};
    in.teamId = 1;
    in.teamName = QStringLiteral("LEÕES DA SERRA");
    in.teams = team.data.teams;
    in.today = QStringLiteral("21/03/2025");
    return in;
}

} // namespace

TEST(PlayerReportDocument, HoldsTheSummaryTotalsHighlightsAndComparison) {
    PlayerReportDocumentInput in = joao(PdfComparisonMode::vsTeam);
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-player-dark.jpg"));
    const auto pdf = readPdf(buildPlayerReportDocument(in, loadPdfFontSet()));
    const QString text = flattened(pdf.text);
    for (const char *expected :
         {"Relatório do Atleta", "João Pedro (#7)", "Time: LEÕES DA SERRA | Gerado em 21/03/2025",
          "João Pedro (#7) participou de 2 dos 3 jogos do LEÕES DA SERRA no período, com 1 "
          "vitória e 0 derrotas e 1 empate nos 2 jogos com placar (50% de aproveitamento).",
          "Nos jogos em que atuou, o atleta teve média de 17.0 pontos por jogo.",
          "Sua melhor atuação foi contra TIGRES em 01/03/2025, quando marcou 20 pontos.",
          // Team average per athlete and game: PTS 41 / 4 = 10.25, AST 9 / 4 = 2.25.
          "Se destaca positivamente em PTS comparado à média do time.", "Pode melhorar em AST.",
          "Médias por jogo (2 jogos)", "Totais acumulados", "PTS AST Faltas C 34 3 0",
          "Melhor jogo: 20 pts vs TIGRES (01/03/2025)", "Comparação com a média do time",
          "João Pedro (#7) — Jogos detalhados", "* = não entrou em quadra"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Pior jogo")));
    // The file name keeps the accent and turns the space into an underscore.
    EXPECT_EQ(playerReportFileName(in.playerName), QStringLiteral("relatorio_João_Pedro.pdf"));
}

// With every metric chosen the comparison runs onto a second page: that page names the athlete
// above the table's header, as the band does on the first, and the first page keeps the band
// alone.
TEST(PlayerReportDocument, TheComparisonsSecondPageNamesTheAthlete) {
    PlayerReportDocumentInput in = joao(PdfComparisonMode::vsTeam);
    in.cover = loadPdfCover(QStringLiteral("cover-pdf-player-dark.jpg"));
    // With every metric chosen, the comparison table is long enough to run onto a second page.
    const auto &all = allStatKeys();
    in.metrics = QList<StatKey>(all.begin(), all.end());
    const QByteArray bytes = buildPlayerReportDocument(in, loadPdfFontSet());
    test::keepPdf(bytes, QStringLiteral("player-report-every-metric"));
    const QStringList pages = test::pageTexts(bytes);
    const QString name = QStringLiteral("João Pedro (#7) — Relatório do Atleta");
    const QString date = QStringLiteral("21/03/2025");
    const QString columns = QStringLiteral("Métrica Jogador Média time");
    QMap<QString, int> rows; // the comparison's rows, by metric
    // Index of the comparison's first page. It stays -1, and pages are skipped, until the section
    // title is found.
    qsizetype first = -1;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString page = flattened(pages[p]);
        if (page.contains(QStringLiteral("Comparação com a média do time"))) first = p;
        if (first < 0 || page.contains(QStringLiteral("Jogos detalhados"))) continue;
        // Rows are read only below the table's column header, so the band or running header above
        // it is never counted as a metric.
        const qsizetype header = pages[p].indexOf(columns);
        ASSERT_GE(header, 0) << "page " << p + 1;
        // A metric line ends in two values, the player's and the team's, each either "-" or a
        // number with one decimal and an optional %.
        static const QRegularExpression row(
            QStringLiteral("^(.+) (?:-|\\d+\\.\\d%?) (?:-|\\d+\\.\\d%?)$"),
            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(pages[p].mid(header)); it.hasNext();)
            ++rows[it.next().captured(1)];
        if (p == first) {
            EXPECT_FALSE(page.contains(name));
            continue;
        }
        // The running header, and nothing else, above the table's.
        const QString above = flattened(pages[p].left(header));
        // The date and the name may be extracted in either order, so both orders are accepted. Any
        // other text above the header fails the check.
        EXPECT_TRUE(above == date + u' ' + name || above == name + u' ' + date)
            << "page " << p + 1 << ": " << above.toStdString();
    }
    // Page 0 is the cover, so the comparison opens on page 1 or later.
    ASSERT_GE(first, 1);
    EXPECT_LT(first + 1, pages.size());
    EXPECT_FALSE(flattened(pages[first + 1]).contains(QStringLiteral("Jogos detalhados")))
        << "the table goes on over two pages";
    // Across both pages, each chosen metric appears exactly once: none is lost at the break and
    // none is repeated.
    EXPECT_EQ(rows.size(), in.metrics.size());
    for (StatKey key : in.metrics)
        EXPECT_EQ(rows.value(pdfStatCode(key)), 1) << pdfStatCode(key).toStdString();
}

TEST(PlayerReportDocument, HalvesPutLinesWithoutTheirGameLast) {
    // vsSelf compares the athlete's older games with his recent ones instead of the team average.
    PlayerReportDocumentInput in = joao(PdfComparisonMode::vsSelf);
    // The lines of games 1, 2 and 3 come out by date, oldest first, whatever their order here. The
    // lines for 404 and 405 have no game in gamesById, so they follow in input order, 9 then 8.
    in.playerStats = {{.playerId = 11, .gameId = 3, .ast = 3},
                      {.playerId = 11, .gameId = 404, .ast = 9}, // its game is gone
                      {.playerId = 11, .gameId = 1, .ast = 1},
                      {.playerId = 11, .gameId = 2, .ast = 2},
                      {.playerId = 11, .gameId = 405, .ast = 8}};
    QList<qint64> order;
    for (const PlayerGameStats &l : playedLinesOldestFirst(in)) order.append(l.ast);
    EXPECT_EQ(order, (QList<qint64>{1, 2, 3, 9, 8}));
    // Five played lines: the three oldest against the two newest.
    const QString text = flattened(readPdf(buildPlayerReportDocument(in, loadPdfFontSet())).text);
    EXPECT_TRUE(text.contains(QStringLiteral("Evolução individual (1ª metade vs recente)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Métrica Recente 1ª metade")));
    // Recent AST is (9 + 8) / 2 = 8.5 against (1 + 2 + 3) / 3 = 2 for the first half, hence the
    // "melhorando" line.
    EXPECT_TRUE(text.contains(QStringLiteral("Nos jogos recentes, vem melhorando em AST.")));
}

namespace {

SumulaExportData sampleGame() {
    SumulaExportData d;
    // No final score is set, so the period and total figures come only from the events and the
    // typed quarter scores.
    d.game = game(50, 1, "2024-03-09T19:30:00", "Tigres SP", std::nullopt, std::nullopt);
    d.game.location = QStringLiteral("Ginásio Municipal");
    d.team = {1, QStringLiteral("Leões"), std::nullopt};
    d.players = {{11, 1, QStringLiteral("joão pedro"), 7, std::nullopt},
                 {12, 1, QStringLiteral("ana"), 4, std::nullopt},
                 {13, 1, QStringLiteral("bia"), std::nullopt, std::nullopt}};
    // Opponent players are given as id, game, jersey and name. The one without a name is printed
    // as "Jogador #9".
    d.opponentPlayers = {{1, 50, 23, QStringLiteral("Carlos")}, {2, 50, 9, std::nullopt}};
    qint64 id = 1;
    // ev shares the counter id, so each event takes the next id in order.
    const auto ev = [&](qint64 player, EventType type, qint64 period) {
        return GameEvent{id++, 50, player, type, period, localAt("2024-03-09T19:40:00")};
    };
    // Period 5 is the first overtime, OT1 on the sheet. Our points are 2 in Q1 and 3 + 1 in Q2; Q3
    // holds only a foul and Q4 only a miss; OT1 adds 2, for 8 in all.
    d.events = {ev(11, EventType::fg2Made, 1), ev(11, EventType::fg3Made, 2),
                ev(12, EventType::ftMade, 2),  ev(12, EventType::foulCommitted, 3),
                ev(11, EventType::fg2Made, 5), ev(12, EventType::fg2Miss, 4)};
    d.opponentEvents = {{1, 50, 1, EventType::fg3Made, 1, localAt("2024-03-09T19:40:00")},
                        {2, 50, 2, EventType::foulCommitted, 2, localAt("2024-03-09T19:41:00")}};
    d.opponentStatsEnabled = true;
    // These are typed opponent points for game 50: 9 in Q2 and 4 in Q3.
    d.opponentManualQuarterScores.insert(50, PeriodMap{{2, 9}, {3, 4}});
    // The events reach period 5, and with currentPeriod 5 the sheet shows five periods.
    d.currentPeriod = 5;
    return d;
}

} // namespace

TEST(SumulaDocument, HoldsBothRostersTheScoreByPeriodAndTheTotals) {
    const SumulaExportData d = sampleGame();
    const SumulaFigures f = sumulaFiguresOf(d);
    EXPECT_EQ(f.periods, 5);
    EXPECT_EQ(f.ourPeriodPoints, (QList<qint64>{2, 4, 0, 0, 2}));
    // A period with any opponent event takes its points from the events (a foul in Q2 makes
    // Q2 0); the others take the typed points.
    EXPECT_EQ(f.opponentPeriodPoints, (QList<qint64>{3, 0, 4, 0, 0}));
    EXPECT_EQ(f.ourTotal, 8);
    EXPECT_EQ(f.opponentTotal, 7);
    // The file name joins team and opponent with "_vs_", turns spaces into underscores and writes
    // the date as day-month-year.
    EXPECT_EQ(sumulaFileName(d), QStringLiteral("sumula_Leões_vs_Tigres_SP_09-03-2024__nosso.pdf"));

    const auto pdf = readPdf(buildSumulaDocument(d, loadPdfFontSet()));
    const QString text = flattened(pdf.text);
    // Roster rows read jersey, name, points per period, total and fouls. Ana's 1 point in Q2 is
    // her free throw and her 1 foul is from Q3. Bia has no jersey, so she shows "-".
    for (const char *expected :
         {"SÚMULA DO JOGO", "Campeonato: Liga Paulista", "Data: 09/03/2024", "Hora: 19:30",
          "Local: Ginásio Municipal", "Placar por período", "Q1 Q2 Q3 Q4 OT1 Total",
          "Leões 2 4 0 0 2 8", "Tigres SP 3 0 4 0 0 7", "7 João Pedro 2 3 0 0 2 7 0",
          "4 Ana 0 1 0 0 0 1 1", "- Bia 0 0 0 0 0 0 0", "23 Carlos 3 0 0 0 0 3 0",
          "9 Jogador #9 0 0 0 0 0 0 1", "Tempos técnicos (Leões)", "Assinaturas",
          "Cronometrista"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_TRUE(pdf.fonts.contains(QStringLiteral("Archivo")));
}

TEST(SumulaDocument, RosterAndPeriodRules) {
    SumulaExportData d = sampleGame();
    d.events.clear();
    d.opponentEvents.clear();
    d.opponentManualQuarterScores = GameMap<PeriodMap>();
    // With no events or typed scores, the count does not follow currentPeriod directly: 6 gives
    // four periods and 0 gives one.
    d.currentPeriod = 6;
    EXPECT_EQ(sumulaFiguresOf(d).periods, 4);
    d.currentPeriod = 0;
    EXPECT_EQ(sumulaFiguresOf(d).periods, 1);

    // Five starters and one substitute: starters by number, then the substitute, then
    // anyone else with an event.
    d = sampleGame();
    // Starters are sorted by jersey: a 1, b 2, d 5, e 30, then c, who has none. Sub gets in
    // through the substitution and scorer through his free throw. Bench has neither and is left
    // out.
    d.players = {{21, 1, QStringLiteral("e"), 30, std::nullopt},
                 {22, 1, QStringLiteral("d"), 5, std::nullopt},
                 {23, 1, QStringLiteral("c"), std::nullopt, std::nullopt},
                 {24, 1, QStringLiteral("b"), 2, std::nullopt},
                 {25, 1, QStringLiteral("a"), 1, std::nullopt},
                 {26, 1, QStringLiteral("sub"), 3, std::nullopt},
                 {27, 1, QStringLiteral("bench"), 0, std::nullopt},
                 {28, 1, QStringLiteral("scorer"), 99, std::nullopt}};
    d.starters = {21, 22, 23, 24, 25};
    d.substitutions = {{1, 50, 1, 21, 26, localAt("2024-03-09T19:45:00")}};
    d.events = {GameEvent{1, 50, 28, EventType::ftMade, 1, localAt("2024-03-09T19:40:00")}};
    QStringList names;
    for (const SumulaRosterRow &r : sumulaFiguresOf(d).ourRows) names.append(r.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"),
                                  QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("Sub"),
                                  QStringLiteral("Scorer")}));
    // With opponent scouting off every opponent column is 0.
    d.opponentStatsEnabled = false;
    for (const SumulaRosterRow &r : sumulaFiguresOf(d).opponentRows) EXPECT_EQ(r.points, 0);
}
