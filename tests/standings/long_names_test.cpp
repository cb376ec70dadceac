// Long Portuguese club names on real screens at a narrow and a wide window: every shown
// text is whole or marked with "…", and clubs that share their first words stay apart.
#include "presentation/home/report_pages.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_tab.h"
#include "reports/report_fixture.h"
#include "support/text_fit_check.h"

#include <QComboBox>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Two names that differ only in their last word, so a cut from the end would make them read alike.
const QString kAzul = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO AZUL");
const QString kVerde = QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO VERDE");
// Two more names that share their first three words.
const QString kFlamengo = QStringLiteral("CLUBE DE REGATAS FLAMENGO");
const QString kVasco = QStringLiteral("CLUBE DE REGATAS VASCO DA GAMA");
const QString kCompetition = QStringLiteral("Campeonato Paulista Sub-17");

// Four clubs of the app that played each other in one competition, with scouted players.
AppState clubs(AppState base) {
    // Everything that could hold other clubs is cleared, so the pages show only these four.
    const QStringList names{kAzul, kVerde, kFlamengo, kVasco};
    base.teams.clear();
    base.players.clear();
    base.games.clear();
    base.cachedStats.clear();
    for (int t = 0; t < names.size(); ++t) {
        // Team ids run 1 to 4 in the order of names. Each team gets one player, id 100 + t, whose
        // long name ends in t, so the players stay apart too.
        base.teams.append(Team{t + 1, names[t], std::nullopt});
        base.players.append(
            Player{100 + t, t + 1,
                   QStringLiteral("Maria Eduarda Albuquerque dos Santos ") + QString::number(t),
                   10 + t, std::nullopt});
    }
    qint64 id = 1;
    // Every ordered pair of different teams plays once: 4 × 3 = 12 finished games, with ids 1 to
    // 12.
    for (int t = 0; t < names.size(); ++t)
        for (int o = 0; o < names.size(); ++o) {
            if (o == t) continue;
            Game g;
            g.id = id++;
            g.teamId = t + 1;
            g.opponent = names[o];
            // id has already been incremented, so game 1 falls on day 2 and game 12 on day 13, one
            // game per day.
            g.date = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, int(id)), QTime(19, 0)));
            g.competition = kCompetition;
            g.status = QStringLiteral("finished");
            // Team t scores 60 + 7t against 58 + 5o; for example, team index 0 against opponent
            // index 1 ends 60 to 63.
            g.ourScore = 60 + 7 * t;
            g.opponentScore = 58 + 5 * o;
            base.games.append(g);
            // One stat line per game for the team's only player, with 4 + t + o two-pointers and
            // two assists, so the leaders list and the players' table have rows for every club.
            PlayerGameStats line;
            line.gameId = g.id;
            line.playerId = 100 + t;
            line.didPlay = true;
            line.fg2Made = 4 + t + o;
            line.ast = 2;
            base.cachedStats.append(line);
        }
    return base;
}

// What the notes of `root` show for `whole`.
QStringList shownFor(QWidget *root, const QString &whole) {
    // Looks at root and every descendant visible relative to root. It collects the shown text of
    // each fitted-text note whose whole text equals whole, ignoring case, so a name shown in
    // several places gives several entries.
    QStringList out;
    QList<QWidget *> all{root};
    all += root->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (w->isVisibleTo(root))
            for (const FittedTextNote &n : fittedTextNotes(w))
                if (n.whole.compare(whole, Qt::CaseInsensitive) == 0) out << n.shown;
    return out;
}

class LongNames : public ReportFixture {
protected:
    // Boots the report fixture at size, then replaces its state with the four clubs and settles
    // before any page is pushed.
    void openAt(QSize size) {
        boot(QStringLiteral("http://127.0.0.1:9"), size);
        notifier().publish(clubs(state()));
        settle();
    }
};

} // namespace

TEST_F(LongNames, StandingsShowEveryClubAndTheCompetitionReadablyAtEveryWidth) {
    for (const QSize size : {QSize(360, 700), QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        openAt(size);
        // The tab is pushed onto the window, and the test then waits up to 20 s for it to reach
        // its table content.
        auto *tab = new StandingsTab(context(), standingsReportPages(context()));
        window->pushPage(tab);
        ASSERT_TRUE(QTest::qWaitFor(
            [tab] { return tab->content() == StandingsTab::Content::table; }, 20000));
        settle();
        // Comparing the joined list with an empty string prints every cut text when the check
        // fails.
        EXPECT_EQ(textsCutWithoutTrace(window.get()).join(QLatin1Char('\n')).toStdString(), "");

        // The selector shows the competition whole or with "…", never "Sub-1".
        const QStringList selector = shownFor(tab->competitionField(), kCompetition);
        ASSERT_EQ(selector.size(), 1);
        EXPECT_TRUE(selector[0] == kCompetition || selector[0].contains(kEllipsis))
            << selector[0].toStdString();
        // At 1280 and wider the competition must fit whole.
        if (size.width() >= 1280) {
            EXPECT_EQ(selector[0], kCompetition);
        }

        // Clubs that differ only at the end still read differently in the table.
        const QStringList azul = shownFor(tab->table(), kAzul);
        const QStringList verde = shownFor(tab->table(), kVerde);
        ASSERT_FALSE(azul.isEmpty());
        ASSERT_FALSE(verde.isEmpty());
        EXPECT_NE(azul[0], verde[0]);
        EXPECT_TRUE(azul[0].endsWith(QStringLiteral("AZUL"))) << azul[0].toStdString();

        // So do the clubs under the athletes' names, among the leaders and in the players'
        // table.
        ASSERT_TRUE(tab->leaders());
        EXPECT_EQ(textsCutWithoutTrace(tab->leaders()).join(QLatin1Char('\n')).toStdString(), "");
        // Both the leader rows and the players' grid are checked; the cast gives the initializer
        // list a single element type.
        for (QWidget *list : {tab->leaders()->leaderRowsHost(),
                              static_cast<QWidget *>(tab->leaders()->playersGrid())}) {
            ASSERT_TRUE(list);
            const QStringList azulAthletes = shownFor(list, kAzul);
            const QStringList verdeAthletes = shownFor(list, kVerde);
            ASSERT_FALSE(azulAthletes.isEmpty());
            ASSERT_FALSE(verdeAthletes.isEmpty());
            EXPECT_TRUE(azulAthletes[0].endsWith(QStringLiteral("AZUL")))
                << azulAthletes[0].toStdString();
            EXPECT_TRUE(verdeAthletes[0].endsWith(QStringLiteral("VERDE")))
                << verdeAthletes[0].toStdString();
        }
        TearDown();
    }
}

TEST_F(LongNames, TheTeamPickerTellsClubsOfOneFamilyApart) {
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        openAt(size);
        // The outer optional stays empty until the dialog's task finishes. The inner one holds the
        // picked team id, or none when the dialog is closed without a choice.
        std::optional<std::optional<qint64>> result;
        auto run = [&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<qint64>> shown =
                showTeamPickerDialog(window->topPage(), context(), 1);
            result = co_await shown;
        };
        // running holds the started coroutine for the rest of the pass. The wait then polls for
        // the picker by its object name until it is visible.
        QCoro::Task<> running = run();
        QWidget *picker = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                picker = window->findChild<QWidget *>(QStringLiteral("teamPickerDialog"));
                return picker && picker->isVisible();
            },
            20000));
        settle();
        EXPECT_EQ(textsCutWithoutTrace(picker).join(QLatin1Char('\n')).toStdString(), "");
        const QStringList azul = shownFor(picker, kAzul);
        const QStringList verde = shownFor(picker, kVerde);
        const QStringList flamengo = shownFor(picker, kFlamengo);
        const QStringList vasco = shownFor(picker, kVasco);
        // Each club appears exactly once in the picker. The first two keep their last words, and
        // the other two, which share their opening words, must still read differently.
        ASSERT_EQ(azul.size(), 1);
        ASSERT_EQ(verde.size(), 1);
        EXPECT_TRUE(azul[0].endsWith(QStringLiteral("AZUL"))) << azul[0].toStdString();
        EXPECT_TRUE(verde[0].endsWith(QStringLiteral("VERDE"))) << verde[0].toStdString();
        ASSERT_EQ(flamengo.size(), 1);
        ASSERT_EQ(vasco.size(), 1);
        EXPECT_NE(flamengo[0], vasco[0]);
        // Closed without a choice, the picker hands back none.
        QTest::keyClick(picker, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        EXPECT_EQ(*result, std::nullopt);
        // Torn down so the next size opens a new window.
        TearDown();
    }
}
