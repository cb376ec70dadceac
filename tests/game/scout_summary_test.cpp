// Saving periods, the game summary's tables and the saved-period cards, computed from a real
// state; the scoresheet input and the finish texts.
#include "core/app_state/app_state_notifier.h"
#include "presentation/scout/logic/game_summary.h"
#include "presentation/scout/logic/period_saving.h"
#include "presentation/scout/logic/sumula_export_data.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::scout;
using namespace tessaly::test;

namespace {

// Builds the app state over a TestContext and waits for it to load before each test, so every test
// starts from a loaded state.
struct Fixture : ::testing::Test {
    Fixture() {
        n().build();
        runTask(n().whenLoaded());
    }
    AppStateNotifier &n() { return ctx.context->state(); }
    const AppState &s() { return n().state(); }

    // A game of Leões (roster A..G) against Tigres, selected and in progress.
    qint64 setUpGame() {
        teamId = runTask(n().createTeam(QStringLiteral("Leões")));
        const QStringList names = {QStringLiteral("ana clara"), QStringLiteral("Bia"),
                                   QStringLiteral("Cris"),      QStringLiteral("Duda"),
                                   QStringLiteral("Eva"),       QStringLiteral("Fê"),
                                   QStringLiteral("Gabi")};
        for (int i = 0; i < names.size(); ++i)
            runTask(n().createPlayer(i + 1, names[i], std::nullopt, teamId));
        // The tests use ids[0]..ids[6] as players A..G, which relies on state listing the players
        // in the order they were created.
        for (const Player &p : s().players) ids.append(p.id);
        n().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"),
                       teamId);
        return *s().selectedGameId;
    }
    // Adds each event type the given number of times for one player, in the order listed.
    void events(qint64 player, std::initializer_list<std::pair<EventType, int>> counts) {
        for (auto [type, count] : counts)
            for (int i = 0; i < count; ++i) n().addEvent(type, player);
    }

    TestContext ctx{QStringLiteral("http://127.0.0.1:9")};
    qint64 teamId = 0;
    QList<qint64> ids;
};

// Display names of the lines, in the order the model gives them.
QStringList names(const QList<StatsLine> &lines) {
    QStringList out;
    for (const StatsLine &l : lines) out.append(l.name);
    return out;
}

} // namespace

// Periods 1–4 are quarters of 600 s; from period 5 on they are overtimes of 300 s, numbered from 1
// in labels.
TEST(PeriodRules, LengthsLabelsAndTexts) {
    struct Case {
        qint64 period, length;
        const char *label, *heading;
    } cases[] = {{1, 600, "quarto 1", "Quarto 1"},
                 {4, 600, "quarto 4", "Quarto 4"},
                 {5, 300, "prorrogação 1", "Prorrogação 1"},
                 {7, 300, "prorrogação 3", "Prorrogação 3"}};
    for (const Case &c : cases) {
        EXPECT_EQ(periodLength(c.period), c.length);
        EXPECT_EQ(periodSentenceLabel(c.period), QString::fromUtf8(c.label));
        EXPECT_EQ(periodHeading(c.period), QString::fromUtf8(c.heading));
    }
    // playedSeconds takes the period's length minus the remaining time, kept within 0..length: 600
    // − 175 = 425 ("07:05"), 300 − 600 becomes 0, and 300 − (−3) becomes 300.
    EXPECT_EQ(playedSeconds(1, 175), 425);
    EXPECT_EQ(formatClock(playedSeconds(1, 175)), QStringLiteral("07:05"));
    EXPECT_EQ(playedSeconds(5, 600), 0);
    EXPECT_EQ(playedSeconds(5, -3), 300);
    EXPECT_EQ(saveDialogTitle(2), QStringLiteral("Salvar quarto 2?"));
    EXPECT_EQ(saveDialogNotice(425, 12, 9),
              QStringLiteral("Tempo jogado no período: 07:05 · placar 12 × 9"));
    // The overtime label goes into the sentence, but the question keeps the word "quarto".
    EXPECT_EQ(timeUpText(5), QStringLiteral("O tempo do prorrogação 1 chegou ao fim.\n\nDeseja "
                                            "salvar o quarto e avançar para o próximo?"));
    EXPECT_EQ(timeUpConfirm(3), QStringLiteral("Sim, salvar quarto 3"));
    // The periods before the current one count as saved, and the current one too when the flag is
    // true: (3, false) gives 1 and 2, (4, true) gives 1..4, and (1, false) gives none.
    EXPECT_EQ(restoredSavedPeriods(3, false), QList<qint64>({1, 2}));
    EXPECT_EQ(restoredSavedPeriods(4, true), QList<qint64>({1, 2, 3, 4}));
    EXPECT_TRUE(restoredSavedPeriods(1, false).isEmpty());
    // The singular "período salvo" appears only for 1; both 0 and 3 take the plural.
    EXPECT_EQ(finishConfirmLine(54, 48, 0),
              QStringLiteral("Placar final: 54 × 48 · 0 períodos salvos"));
    EXPECT_EQ(finishConfirmLine(54, 48, 1),
              QStringLiteral("Placar final: 54 × 48 · 1 período salvo"));
    EXPECT_EQ(finishConfirmLine(5, 8, 3),
              QStringLiteral("Placar final: 5 × 8 · 3 períodos salvos"));
}

TEST(SummaryCells, ColourRulesAgainstTheTeam) {
    const QList<StatKey> all = {StatKey::pts,        StatKey::fg2, StatKey::ft,  StatKey::tsPercent,
                                StatKey::efgPercent, StatKey::ast, StatKey::tov, StatKey::oreb};
    // Each case is judged against a team total of 50 points shared by 5 players unless the case
    // sets another team total.
    auto cells = [&](StatsLineCounts c, qint64 team = 50, qint64 players = 5) {
        return statsCells(c, team, players, all);
    };
    using T = CellTone;
    struct Case {
        const char *name;
        StatsLineCounts counts;
        qint64 team;
        QStringList texts;
        QList<T> tones;
    } cases[] = {
        {"no event",
         {},
         50,
         {"0", "—", "—", "—", "—", "0", "0", "0"},
         {T::bad, T::normal, T::normal, T::normal, T::normal, T::normal, T::normal, T::normal}},
        {"two free throws only",
         {.points = 2, .ftMade = 2},
         50,
         {"2", "—", "2/2", "114%", "—", "0", "0", "0"},
         {T::bad, T::normal, T::good, T::normal, T::normal, T::normal, T::normal, T::normal}},
        {"4 of 10",
         {.points = 8, .fg2Made = 4, .fg2Miss = 6},
         50,
         {"8", "4/10", "—", "40%", "40%", "0", "0", "0"},
         {T::normal, T::normal, T::normal, T::bad, T::normal, T::normal, T::normal, T::normal}},
        {"3 of 10",
         {.points = 6, .fg2Made = 3, .fg2Miss = 7},
         50,
         {"6", "3/10", "—", "30%", "30%", "0", "0", "0"},
         {T::normal, T::bad, T::normal, T::bad, T::bad, T::normal, T::normal, T::normal}},
        {"13 points, 5 of 10, counts",
         {.points = 13,
          .fg2Made = 5,
          .fg2Miss = 5,
          .ftMade = 3,
          .ftMiss = 2,
          .assist = 2,
          .turnover = 2,
          .oreb = 1,
          .dreb = 2},
         50,
         {"13", "5/10", "3/5", "53%", "50%", "2", "2", "3"},
         {T::good, T::good, T::normal, T::normal, T::good, T::good, T::bad, T::good}},
        {"2 of 5 free throws",
         {.points = 2, .fg2Miss = 1, .ftMade = 2, .ftMiss = 3},
         50,
         {"2", "0/1", "2/5", "31%", "0%", "0", "0", "0"},
         {T::bad, T::normal, T::bad, T::bad, T::normal, T::normal, T::normal, T::normal}},
        {"12 points is average-ish",
         {.points = 12, .fg3Made = 4, .fg3Miss = 4},
         50,
         {"12", "4/8", "—", "75%", "75%", "0", "0", "0"},
         {T::normal, T::good, T::normal, T::good, T::good, T::normal, T::normal, T::normal}},
        {"nobody scored",
         {},
         0,
         {"0", "—", "—", "—", "—", "0", "0", "0"},
         {T::normal, T::normal, T::normal, T::normal, T::normal, T::normal, T::normal, T::normal}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<StatsCell> got = cells(c.counts, c.team);
        ASSERT_EQ(got.size(), 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(got[i].text, c.texts[i]) << i;
            EXPECT_EQ(got[i].tone, c.tones[i]) << i;
        }
    }
    // With the default team, 8 points give weight 700 and 7 points give 500.
    EXPECT_EQ(cells({.points = 8}).first().weight, 700);
    EXPECT_EQ(cells({.points = 7}).first().weight, 500);

    // With true, only pts, fg2, ast and oreb remain; with false the kept keys are put back in the
    // order pts before ast.
    EXPECT_EQ(summaryColumns(all, true),
              QList<StatKey>({StatKey::pts, StatKey::fg2, StatKey::ast, StatKey::oreb}));
    EXPECT_EQ(summaryColumns({StatKey::ast, StatKey::pts}, false),
              QList<StatKey>({StatKey::pts, StatKey::ast}));
    EXPECT_EQ(summaryColumnLabel(StatKey::oreb), QStringLiteral("REB"));
}

TEST_F(Fixture, PeriodsSaveThroughOvertimeWithTheirPlayedSeconds) {
    const qint64 game = setUpGame();
    struct Step {
        qint64 played;
        qint64 next, clock;
    } steps[] = {{425, 2, 600}, {600, 3, 600}, {0, 4, 600}, {598, 5, 300}, {300, 6, 300}};
    qint64 period = 1;
    for (const Step &st : steps) {
        period = savePeriodAndAdvance(n(), game, period, st.played);
        EXPECT_EQ(period, st.next);
        EXPECT_EQ(s().currentPeriod, st.next);
        EXPECT_EQ(s().gameCurrentPeriod.value(game), st.next);
        EXPECT_EQ(s().scoutTimerSeconds, st.clock);
    }
    const PeriodMap durations = s().gameQuarterDurations.value(game);
    EXPECT_EQ(durations.value(1, -1), 425);
    EXPECT_EQ(durations.value(2, -1), 600);
    // A period saved with 0 seconds played stores no duration.
    EXPECT_FALSE(durations.contains(3)); // saved before the clock ran
    EXPECT_EQ(durations.value(4, -1), 598);
    EXPECT_EQ(durations.value(5, -1), 300);

    // Reopened from the data file, the stored period rebuilds the saved cards.
    n().flushAndDrain();
    auto reopened = ctx.reopen();
    reopened->state().build();
    runTask(reopened->state().whenLoaded());
    const AppState &again = reopened->state().state();
    EXPECT_EQ(restoredSavedPeriods(again.gameCurrentPeriod.value(game), false),
              QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(again.gameQuarterDurations.value(game).value(4, -1), 598);
}

TEST_F(Fixture, SummaryAndCardsForASmallFixedGame) {
    const qint64 game = setUpGame();
    const qint64 A = ids[0], B = ids[1], C = ids[2], D = ids[3], E = ids[4], F = ids[5], G = ids[6];
    n().setGameStarters(game, {A, B, C, D, E});
    // Period 1: A scores 13, F comes in for B.
    events(A, {{EventType::fg2Made, 5},
               {EventType::fg2Miss, 5},
               {EventType::ftMade, 3},
               {EventType::ftMiss, 2},
               {EventType::assist, 2},
               {EventType::turnover, 2},
               {EventType::oreb, 1},
               {EventType::dreb, 2}});
    events(B, {{EventType::fg3Made, 1}});
    // F replaces B, the first substitution that involves B.
    n().addSubstitution(F, B);
    n().addSubstitution(G, B); // B is no longer on court: not B's label
    // Period 1 total: A 13 + B 3 + F 4 = 20, the card's score below.
    events(F, {{EventType::fg2Made, 2}});
    n().setGameOpponentStatsEnabled(game, true);
    // Opponent #9 has a blank name and shows as "Jogador #9"; #4 gets no events, so neither table
    // lists them.
    runTask(n().addOpponentPlayer(game, 9, QStringLiteral("  ")));
    runTask(n().addOpponentPlayer(game, 4, QStringLiteral("Zeca")));
    const qint64 opp9 = s().opponentPlayers[0].id;
    // Two threes by #9 give the opponent's 6.
    n().setOpponentEventCount(EventType::fg3Made, 2, opp9);
    savePeriodAndAdvance(n(), game, 1, 600);
    // Period 2: D scores, G comes in for F.
    events(D, {{EventType::bandMade, 1}});
    n().addSubstitution(G, F);

    const QList<StatKey> quarter = {StatKey::pts, StatKey::fg2, StatKey::ft, StatKey::ast};
    const std::optional<GameSummaryModel> summary = buildGameSummary(s(), game, quarter);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->title, QStringLiteral("Resumo até agora"));
    EXPECT_EQ(summary->subtitle.whole(), QStringLiteral("LEÕES 22 × 6 TIGRES"));
    // The summary drops ft from the requested columns, while the saved cards keep all four.
    EXPECT_EQ(summary->columns, QList<StatKey>({StatKey::pts, StatKey::fg2, StatKey::ast}));
    EXPECT_EQ(summary->ours.title.whole(), QStringLiteral("LEÕES · Jogo inteiro"));
    EXPECT_EQ(summary->ours.total, 22);
    // Starters, then the players who came in, sorted by points (ties in list order).
    EXPECT_EQ(names(summary->ours.lines),
              QStringList({QStringLiteral("Ana Clara"), QStringLiteral("Fê"), QStringLiteral("Bia"),
                           QStringLiteral("Duda"), QStringLiteral("Cris"), QStringLiteral("Eva"),
                           QStringLiteral("Gabi")}));
    // Rows in summary order: points, the fg2 column as made/attempts, then assists; Bia's three
    // and Duda's bandMade each show as "1/1" here.
    struct Row {
        QStringList cells;
    } expected[] = {{{"13", "5/10", "2"}}, {{"4", "2/2", "0"}}, {{"3", "1/1", "0"}},
                    {{"2", "1/1", "0"}},   {{"0", "—", "0"}},   {{"0", "—", "0"}},
                    {{"0", "—", "0"}}};
    for (int i = 0; i < 7; ++i) {
        QStringList got;
        for (const StatsCell &c : summary->ours.lines[i].cells) got.append(c.text);
        EXPECT_EQ(got, expected[i].cells) << i;
    }
    ASSERT_TRUE(summary->opponent);
    EXPECT_EQ(summary->opponent->total, 6);
    EXPECT_EQ(names(summary->opponent->lines), QStringList({QStringLiteral("Jogador #9")}));

    // The card of period 1: the five who started, then those who came in; B's label is the
    // first substitution; the opponent table lists only players with events.
    auto card = buildSavedPeriodCard(s(), game, 1, false, quarter);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Quarto 1"));
    // Only period 1 events count, so D's later 2 points are left out.
    EXPECT_EQ(card->ourPoints, 20);
    EXPECT_EQ(card->opponentPoints, 6);
    EXPECT_EQ(names(card->ours),
              QStringList({QStringLiteral("Ana Clara"), QStringLiteral("Bia"),
                           QStringLiteral("Cris"), QStringLiteral("Duda"), QStringLiteral("Eva"),
                           QStringLiteral("Fê"), QStringLiteral("Gabi")}));
    // B's label names F, the first substitution for B, and not G.
    EXPECT_EQ(card->ours[1].substitutionLabel, std::optional<QString>(QStringLiteral("↔ Fê")));
    EXPECT_EQ(card->ours[0].substitutionLabel, std::nullopt);
    EXPECT_EQ(names(card->theirs), QStringList({QStringLiteral("Jogador #9")}));

    // Period 2 starts with F in B's slot (G replaced F, not B, in period 1 order).
    card = buildSavedPeriodCard(s(), game, 2, true, quarter);
    EXPECT_EQ(
        names(card->ours).mid(0, 6),
        QStringList({QStringLiteral("Ana Clara"), QStringLiteral("Fê"), QStringLiteral("Cris"),
                     QStringLiteral("Duda"), QStringLiteral("Eva"), QStringLiteral("Gabi")}));
    // F's slot now carries the period 2 substitution, G for F.
    EXPECT_EQ(card->ours[1].substitutionLabel, std::optional<QString>(QStringLiteral("↔ Gabi")));
    EXPECT_EQ(card->ourPoints, 2);
    EXPECT_EQ(card->columns, quarter);
    // The opponent had no events in period 2, so their table is empty.
    EXPECT_TRUE(card->theirs.isEmpty());

    // Opponent scouting off: the typed points and no opponent table.
    n().setGameOpponentStatsEnabled(game, false);
    // With opponent scouting off, the card uses the typed score of 5 instead of counting the
    // opponent's events.
    n().incrementOpponentScore(5);
    card = buildSavedPeriodCard(s(), game, 2, true, quarter);
    EXPECT_FALSE(card->opponentEnabled);
    EXPECT_EQ(card->opponentPoints, 5);
    EXPECT_FALSE(buildGameSummary(s(), game, quarter)->opponent);
}

TEST_F(Fixture, ScoresheetInputAndOfferTexts) {
    const qint64 game = setUpGame();
    events(ids[0], {{EventType::fg2Made, 1}});
    // The export data caps the period at 10, so 12 becomes 10.
    n().setPeriod(12);
    const std::optional<SumulaExportData> data = buildSumulaExportData(s(), game);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->team.id, teamId);
    EXPECT_EQ(data->players.size(), 7);
    EXPECT_EQ(data->events.size(), 1);
    EXPECT_EQ(data->currentPeriod, 10);
    // No starters were set for this game, so the list is empty.
    EXPECT_TRUE(data->starters.isEmpty());
    // An id with no game gives no export data.
    EXPECT_FALSE(buildSumulaExportData(s(), game + 1));
    // Nothing is in the save queue, so the game is not waiting.
    EXPECT_FALSE(isGameQueued(s(), game));

    EXPECT_EQ(sumulaOfferText(false, false).title, QStringLiteral("Exportar súmula"));
    // (true, true) gives the same sentence the offline finish test expects under "Jogo salvo!".
    EXPECT_EQ(
        sumulaOfferText(true, true).subtitle,
        QStringLiteral("O jogo está guardado neste aparelho e sobe assim que você reconectar. "
                       "Quer a súmula em PDF?"));
    EXPECT_TRUE(
        sumulaOfferText(true, false).subtitle.endsWith(QStringLiteral("Quer a súmula em PDF?")));
    EXPECT_EQ(sumulaOfferNotice(QStringLiteral("LEÕES"), QStringLiteral("TIGRES")).whole(),
              QStringLiteral("LEÕES × TIGRES — a súmula em PDF inclui os dois times e o placar por "
                             "período."));
}
