// The player report: comparison rules as tables, and the report of a small season driven
// on the offscreen platform (cards in both comparison modes, summary, radar, picker, PDF).
#include "report_fixture.h"

#include "core/theme/app_icons.h"
#include "domain/text.h"
#include "presentation/home/report_training.h"
#include "presentation/kit/app_text.h"
#include "presentation/reports/logic/player_report_model.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_player_tab.h"
#include "support/text_fit_check.h"

#include <QLineEdit>

namespace tessaly::test {
namespace {

// classifyRatio returns +1 at 1.15 times the reference and -1 at 0.75 times; 1.149 and 0.751 stay
// 0, a zero reference gives 0 (5/0), and a zero value against 1.2 gives -1.
TEST(PlayerComparison, RatiosHalvesOrderAndSearch) {
    struct Case {
        double value, reference;
        int trend;
    };
    for (const Case &c : {Case{1.15, 1, 1}, Case{0.75, 1, -1}, Case{1.149, 1, 0}, Case{0.751, 1, 0},
                          Case{5, 0, 0}, Case{0, 1.2, -1}})
        EXPECT_EQ(classifyRatio(c.value, c.reference), c.trend) << c.value << "/" << c.reference;

    QList<PlayerGameStats> lines;
    // Seven stat lines for games 0 to 6; halvesOf over the first n gives 3 → 0/0, 4 → 2/2, 5 → 3/2
    // (the odd line goes to the first half) and 7 → 4/3.
    for (int i = 0; i < 7; ++i) lines << Season::line(i, Season::ana, i, 0, 0);
    for (auto [n, first, second] :
         {std::tuple{3, 0, 0}, std::tuple{4, 2, 2}, std::tuple{5, 3, 2}, std::tuple{7, 4, 3}}) {
        const LineHalves h = halvesOf(lines.mid(0, n));
        EXPECT_EQ(h.first.size(), first);
        EXPECT_EQ(h.second.size(), second);
    }

    const auto p = [](const char *nick, std::optional<qint64> n) {
        return Player{0, 1, nick, n, std::nullopt};
    };
    QList<Player> players{p("Bruno", std::nullopt), p("x", 12), p("ana", std::nullopt), p("y", 4)};
    // playerBefore puts numbered players first by number (y 4, x 12), then the unnumbered ones by
    // name regardless of case (ana before Bruno).
    std::stable_sort(players.begin(), players.end(), playerBefore);
    QStringList order;
    for (const Player &pl : players) order << pl.nickname;
    EXPECT_EQ(order, QStringList({"y", "x", "ana", "Bruno"}));

    // A query matches part of the nickname ("Mariana" has "ana") or the number read as text ("21"
    // has "1", "22" does not), and an empty query matches anyone.
    EXPECT_TRUE(playerMatchesSearch(p("Mariana", std::nullopt), "ana"));
    EXPECT_TRUE(playerMatchesSearch(p("Zé", 21), "1"));
    EXPECT_FALSE(playerMatchesSearch(p("Zé", 22), "1"));
    EXPECT_TRUE(playerMatchesSearch(p("Zé", 22), ""));
}

TEST(PlayerComparison, RadarValuesAgainstTheSquad) {
    using K = StatKey;
    const QList<PlayerGameStats> player{Season::line(1, Season::ana, 8, 0, 0, 4)};
    const QList<PlayerGameStats> team{Season::line(1, Season::ana, 8, 0, 0, 4),
                                      Season::line(1, Season::bia, 0, 0, 2, 0)};
    const QList<RadarAxis> axes = radarAxesFor({K::pts, K::ast, K::oreb, K::fouls, K::tsPercent},
                                               player, team, ComparisonMode::vsTeam, {});
    ASSERT_EQ(axes.size(), 4); // percentages are no axes
    // PTS 16 against 8: twice the reference, the outer ring; AST 0 against 1: the centre;
    // OREB 0 against 0: the reference ring; fouls 4 against 2 (less is better): the centre.
    EXPECT_EQ(axes,
              QList<RadarAxis>({{"PTS", 1.0}, {"AST", 0.0}, {"OREB", 0.5}, {"Faltas C", 0.0}}));
    // With tsPercent dropped, only two axes remain, and radarAxesFor then returns none at all.
    EXPECT_TRUE(
        radarAxesFor({K::pts, K::ast, K::tsPercent}, player, team, ComparisonMode::vsTeam, {})
            .isEmpty());
}

class PlayerReportPage : public ReportFixture {
protected:
    void open(qint64 player = Season::ana, bool fourth = false) {
        boot(QStringLiteral("http://127.0.0.1:9"));
        AppState s = Season::state(state());
        // The extra game gives Ana four scouted games, enough for the vsSelf comparison; with
        // three, the report falls back to the team.
        if (fourth) {
            s.games.append(Season::game(106, Season::leoes, "Ursos", QDate(2025, 3, 22), 25, 10));
            s.cachedStats.append(Season::line(106, Season::ana, 4, 4, 6));
        }
        // Starters for the first game and a substitution in a period no game has: play time
        // counts four quarters and ends.
        s.gameStarters.insert(Season::g1, {Season::ana, Season::bia, 31, 32, 33});
        Substitution broken;
        broken.id = 1;
        broken.gameId = Season::g1;
        broken.period = 1000000000;
        broken.playerOutId = Season::bia;
        broken.playerInId = Season::caio;
        s.substitutions.append(broken);
        // Hook that lets a test change the seeded state before it is published.
        if (beforeOpening) beforeOpening(s);
        notifier().publish(s);
        screen = new ReportsScreen(context(), reportTrainingFactory(), Season::leoes, player);
        window->pushPage(screen);
        settle();
    }
    // Each card as "LABEL=value caption" with the label upper-cased, e.g. "PTS/JOGO=16.0 acima do
    // time".
    QStringList cards() {
        QStringList out;
        for (ReportStatCard *c : screen->tab()->metricCards())
            out << c->label().toUpper() + "=" + c->value() + " " + c->captionText();
        return out;
    }
    ReportsScreen *screen = nullptr;
    std::function<void(AppState &)> beforeOpening;
};

// In the narrowest windows the header keeps both switches inside the window and gives the
// athlete's long name and the line under it the band's width, whole.
TEST_F(PlayerReportPage, TheHeaderFitsTheNarrowestWindows) {
    const QString name = QStringLiteral("Maria da Conceição Gonçalves Pereira");
    // Gives Ana a long nickname and a position, so the header has the longest text to fit.
    beforeOpening = [&](AppState &s) {
        for (Player &p : s.players)
            if (p.id == Season::ana) {
                p.nickname = name;
                p.position = QStringLiteral("Ala-pivô");
            }
    };
    open();
    ReportsPlayerTab *tab = screen->tab();
    ASSERT_TRUE(tab);
    for (const int width : {300, 360}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        for (QWidget *button : {tab->pickPlayerButton(), tab->pickTeamButton()}) {
            // The button's rectangle in window coordinates, so both of its edges can be checked
            // against the window width.
            const QRect at(button->mapTo(window.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(at.left() >= 0 && at.right() < width) << at.right();
        }
        QWidget *header = tab->pickTeamButton()->parentWidget();
        // An empty joined string means no header text is cut without a visible sign.
        EXPECT_EQ(textsCutWithoutTrace(header).join("\n").toStdString(), "");
        QStringList shown;
        for (AppText *text : header->findChildren<AppText *>())
            shown << text->shownLines(text->width()).join(u' ');
        EXPECT_TRUE(shown.contains(capitalizeWords(name))) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("#7 · Ala-pivô · 3 jogos com scout")))
            << shown.join(" | ").toStdString();
    }
}

TEST_F(PlayerReportPage, ComparedWithTheTeam) {
    open();
    ReportsPlayerTab *tab = screen->tab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->titleText(), "Ana Souza");
    EXPECT_EQ(tab->subtitleText(), "#7 · 3 jogos com scout");
    EXPECT_EQ(cards(), QStringList({"JOGOS=3 com scout do atleta", "PTS/JOGO=16.0 acima do time",
                                    "AST/JOGO=2.0 abaixo do time", "OREB/JOGO=0.0 na média",
                                    "DREB/JOGO=0.0 na média", "TS%=61.5% na média"}));
    // Ana starts the first game, and the four quarters give her 40 minutes.
    EXPECT_EQ(tab->summaryText(), "40m total · 40m/jogo em 1 jogo\n"
                                  "Melhor jogo: 20 pts vs TIGRES\n"
                                  "Desempenho acima da média em: PTS\n"
                                  "Pode melhorar em: AST");
    ASSERT_TRUE(tab->radar());
    EXPECT_EQ(tab->radar()->axes().size(), 4);
    EXPECT_DOUBLE_EQ(tab->radar()->axes()[0].value, 0.625);
    // The game-by-game section has to be expanded before its rows exist to read.
    tab->section("Jogo a jogo")->header()->click();
    settle();
    const auto rows = screen->tab()->gameRows();
    ASSERT_EQ(rows.size(), 4);
    // Four rows, the first a walkover with its "W.O." badge.
    EXPECT_EQ(rows[0]->badge()->label(), "W.O.");
    EXPECT_EQ(rows[3]->detailsText(), "01/03 · PTS 20 · TS% 66.7% · AST 2 · OREB 0 · DREB 0");
}

TEST_F(PlayerReportPage, ComparedWithHerEarlierGames) {
    open(Season::ana, true);
    screen->actionButton("Comparação")->click();
    settle();
    QWidget *dialog = window->openModals().last()->dialog();
    ASSERT_EQ(dialog->objectName(), "ComparisonModeDialog");
    for (auto *b : dialog->findChildren<AppTappable *>())
        if (b->text() == "Evolução individual") b->click();
    // Waits up to 20 seconds for the choice to close the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
    settle();
    EXPECT_EQ(screen->comparisonMode(), ComparisonMode::vsSelf);
    // Against her own earlier games the captions become trends: PTS falls, AST rises, the rest
    // hold steady.
    EXPECT_EQ(cards(), QStringList({"JOGOS=4 com scout do atleta", "PTS/JOGO=14.0 caindo",
                                    "AST/JOGO=3.0 subindo", "OREB/JOGO=0.0 estável",
                                    "DREB/JOGO=0.0 estável", "TS%=59.6% estável"}));
    EXPECT_TRUE(screen->tab()->summaryText().contains("Melhorando em: AST"));
    EXPECT_TRUE(screen->tab()->summaryText().contains("Caindo em: PTS"));
}

TEST_F(PlayerReportPage, FewGamesForSelfComparisonFallBackToTheTeam) {
    open();
    // Only three scouted games: halvesOf gives empty halves, so the report keeps the team
    // comparison and says why.
    screen->setPlayer(Season::ana, ComparisonMode::vsSelf);
    settle();
    EXPECT_TRUE(cards()[1].endsWith("acima do time"));
    EXPECT_TRUE(screen->tab()->summaryText().startsWith("Poucos jogos para evolução individual"));
}

// An open report follows edits that keep a game's entry where it was: a period length and
// the starters given new values.
TEST_F(PlayerReportPage, ChangedPeriodLengthsAndStartersShowAtOnce) {
    open();
    auto minutesLine = [&] { return screen->tab()->summaryText().section(u'\n', 0, 0); };
    ASSERT_EQ(minutesLine(), "40m total · 40m/jogo em 1 jogo");
    // 600 seconds leaves the total at 40m; this is the length already counted for the first
    // quarter.
    notifier().setQuarterDuration(Season::g1, 1, 600);
    settle();
    ASSERT_EQ(minutesLine(), "40m total · 40m/jogo em 1 jogo");
    // 300 seconds takes five minutes off: 40 − (600 − 300)/60 = 35m.
    notifier().setQuarterDuration(Season::g1, 1, 300);
    const QString shorter = "35m total · 35m/jogo em 1 jogo";
    EXPECT_TRUE(QTest::qWaitFor([&] { return minutesLine() == shorter; }, 20000))
        << minutesLine().toStdString();
    // Starters without Ana change her minutes away from 35m; putting her back restores them.
    notifier().setGameStarters(Season::g1, {Season::bia, 31, 32, 33, 34});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !minutesLine().contains("35m"); }, 20000))
        << minutesLine().toStdString();
    notifier().setGameStarters(Season::g1, {Season::ana, Season::bia, 31, 32, 33});
    EXPECT_TRUE(QTest::qWaitFor([&] { return minutesLine() == shorter; }, 20000))
        << minutesLine().toStdString();
}

TEST_F(PlayerReportPage, PickerSwitchesPlayerAndPdfNeedsAnAthlete) {
    open();
    screen->tab()->pickPlayerButton()->click();
    settle();
    QWidget *picker = window->openModals().last()->dialog();
    ASSERT_EQ(picker->objectName(), "PlayerPicker");
    auto *search = picker->findChild<QLineEdit *>("PlayerSearch");
    ASSERT_TRUE(search);
    // The search field shows its magnifier where the text would start, and no empty slot.
    auto *magnifier = search->findChild<AppIcon *>();
    ASSERT_TRUE(magnifier);
    EXPECT_EQ(magnifier->glyph(), glyph::search);
    EXPECT_TRUE(magnifier->isVisible());
    EXPECT_TRUE(search->rect().contains(magnifier->geometry()));
    EXPECT_GE(search->textMargins().left(), magnifier->width());
    // No line-edit actions, so the magnifier is a child widget and not a leading action slot.
    EXPECT_TRUE(search->actions().isEmpty());
    // "bi" narrows the list, so only visible rows are searched for Bia.
    search->setText("bi");
    settle();
    QAbstractButton *bia = nullptr;
    for (auto *b : picker->findChildren<AppTappable *>())
        if (b->isVisible() && b->text() == "Bia") bia = b;
    ASSERT_TRUE(bia);
    bia->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
    settle();
    EXPECT_EQ(screen->playerId(), Season::bia);
    EXPECT_EQ(screen->tab()->titleText(), "Bia");

    // Tigres' own rival: a player of another team opens the team's first player.
    int calls = 0;
    // The exporter is replaced so the test can count calls and check the input: Bia's 2 games
    // against the team's 4.
    screen->setPdfExporter(
        [&calls](QWidget *, PlayerReportPdfInput in) -> QCoro::Task<PdfExportResult> {
            ++calls;
            EXPECT_EQ(in.playerName, "Bia");
            EXPECT_EQ(in.playerGames.size(), 2);
            EXPECT_EQ(in.teamGames.size(), 4);
            co_return PdfExportResult::done;
        });
    screen->actionButton("PDF")->click();
    // Waits until the export has ended and the exporter ran exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isExporting() && calls == 1; }, 20000));
    settle();
    EXPECT_EQ(toastText(), "PDF do relatório gerado.");
}

TEST_F(PlayerReportPage, ThePlayerOfAnotherTeamGivesTheFirstByNumber) {
    // A rival's player is not on this team's report, so the first player by number, Bia, opens
    // instead.
    open(Season::rival);
    EXPECT_EQ(screen->playerId(), Season::bia);
}

TEST_F(PlayerReportPage, TheTeamReportsAthleteOpensIt) {
    boot(QStringLiteral("http://127.0.0.1:9"));
    notifier().publish(Season::state(state()));
    auto *team = new TeamReportScreen(context(), reportTrainingFactory());
    window->pushPage(team);
    settle();
    // The first athlete shortcut on the team report pushes a ReportsScreen for Bia.
    team->tab()->athleteShortcuts()[0]->click();
    settle();
    auto *player = qobject_cast<ReportsScreen *>(window->topPage());
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->tab());
    EXPECT_EQ(player->tab()->titleText(), "Bia");
}

} // namespace
} // namespace tessaly::test
