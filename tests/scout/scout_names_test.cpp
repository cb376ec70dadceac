// The live scouting screen of a new coach with names that are hard to show: two clubs that
// differ in their last letter, an opponent of 200 characters, athletes who share their
// names and one without a shirt number, at window widths of 800, 1280 and 1920.
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/scout/scout_lineup.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"
#include "support/state_samples.h"
#include "support/test_context.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;
using namespace tessaly::scout;
using namespace tessaly::test;

namespace {

constexpr qint64 kNamesGame = 950;
constexpr qint64 kNamesTeam = 9;
constexpr qint64 kUnnumbered = 904;

const QString kClubA = QStringLiteral("Associação Atlética Vila Nova A");
const QString kClubB = QStringLiteral("Associação Atlética Vila Nova B");

QString twoHundredCharacterClub() {
    return QStringLiteral("Associação Atlética Recreativa, Esportiva e Cultural dos Amigos do "
                          "Basquete do Bairro de Vila Nova, da Cidade de São José dos Campos, no "
                          "Vale do Paraíba Paulista, Fundada em Mil Novecentos e Cinquenta e Dois")
        .left(200);
}

const QSize kWindowSizes[] = {QSize(800, 700), QSize(1280, 800), QSize(1920, 1080)};

class ScoutNamesTest : public WindowTest {
protected:
    void SetUp() override { openOffline(); }

    static void settle() { settleEvents(4); }

    // Club A against `opponent`, both teams scouted, the opponent three points up, no own
    // event yet (the five can still change).
    void seed(const QString &opponent) {
        AppState s = state();
        s.teams = {Team{kNamesTeam, kClubA, std::nullopt}};
        s.players = {
            Player{901, kNamesTeam, QStringLiteral("Conceição Conceição"), 4, std::nullopt},
            Player{902, kNamesTeam, QStringLiteral("Conceição Gonçalves"), 5, std::nullopt},
            Player{903, kNamesTeam, QStringLiteral("Maria da Conceição Gonçalves Pereira"), 6,
                   std::nullopt},
            Player{kUnnumbered, kNamesTeam, QStringLiteral("Duda Ferreira"), std::nullopt,
                   std::nullopt},
            Player{905, kNamesTeam, QStringLiteral("Ana Souza"), 8, std::nullopt},
            Player{906, kNamesTeam, QStringLiteral("Bia Lima"), 9, std::nullopt}};
        s.games = {samples::gameAgainst(kNamesGame, kNamesTeam, opponent)};
        s.selectedGameId = kNamesGame;
        s.gameStarters.insert(kNamesGame, {901, 902, 903, kUnnumbered, 905});
        s.gameOpponentStatsEnabled.insert(kNamesGame, true);
        for (qint64 k = 0; k < 6; ++k)
            s.opponentPlayers.append(
                OpponentPlayer{960 + k, kNamesGame, 4 + k, QStringLiteral("Rival %1").arg(k)});
        s.opponentEvents.append(
            OpponentEvent{1, kNamesGame, 960, EventType::fg3Made, 1, DateTime::now()});
        notifier().publish(s);
        notifier().setOpponentStarters(kNamesGame, {960, 961, 962, 963, 964});
    }

    ScoutScreen *open(QSize size) {
        window->resize(size);
        auto *screen = new ScoutScreen(*ctx->context, kNamesGame);
        window->pushPage(screen);
        settle();
        return screen;
    }

    QWidget *topDialog() {
        settle();
        const QList<AppModalRoute *> open = window->openModals();
        return open.isEmpty() ? nullptr : open.last()->dialog();
    }
    void closeDialogs() {
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        settle();
        ASSERT_TRUE(noDialogOpen());
    }
    static void tap(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    void choose(ScoutScreen *screen, const char *entry) {
        tap(screen->findChild<QWidget *>(QStringLiteral("moreButton")));
        QWidget *menu = topDialog();
        ASSERT_NE(menu, nullptr);
        tap(menu->findChild<QWidget *>(QString::fromLatin1(entry)));
    }
    // What a crest shows of its club, painted.
    static FittedTextNote crestName(Crest *crest) {
        auto *name = crest->findChild<AppText *>();
        name->repaint();
        const QList<FittedTextNote> notes = fittedTextNotes(name);
        return notes.isEmpty() ? FittedTextNote{} : notes.first();
    }
};

qsizetype lettersShown(const QString &shown) { return shown.size() - shown.count(kEllipsis); }

} // namespace

// The wide scoreboard's larger type gives way to the club's name: "ASSOCIAÇÃO ATLÉTICA VILA
// NOVA A" is whole at every width, and a name of 200 characters shows no less in a wide
// window than in a narrow one, cut between words.
TEST_F(ScoutNamesTest, TheScoreboardShowsAsMuchOfAClubInAWideWindowAsInANarrowOne) {
    for (const QString &opponent : {kClubB, twoHundredCharacterClub()}) {
        SCOPED_TRACE(opponent.toStdString());
        seed(opponent);
        qsizetype narrowLetters = 0;
        for (const QSize size : kWindowSizes) {
            SCOPED_TRACE(size.width());
            ScoutScreen *screen = open(size);
            Scoreboard *board = screen->scoreboard();
            const FittedTextNote ours = crestName(board->ourCrest());
            const FittedTextNote theirs = crestName(board->opponentCrest());
            EXPECT_EQ(ours.shown, kClubA.toUpper());
            for (Crest *crest : {board->ourCrest(), board->opponentCrest()}) {
                auto *name = crest->findChild<AppText *>();
                EXPECT_LE(name->shownLines(name->width()).size(), 2);
                EXPECT_LE(name->width(), crest->width());
                EXPECT_GE(name->height(), name->heightForWidth(name->width()));
            }
            if (opponent == kClubB) {
                EXPECT_EQ(theirs.shown, kClubB.toUpper());
            } else {
                ASSERT_EQ(theirs.shown.count(kEllipsis), 1) << theirs.shown.toStdString();
                const qsizetype at = theirs.shown.indexOf(kEllipsis);
                EXPECT_TRUE(theirs.whole.startsWith(theirs.shown.left(at) + u' '));
                EXPECT_TRUE(theirs.whole.endsWith(u' ' + theirs.shown.mid(at + 1)));
                EXPECT_EQ(board->opponentCrest()->findChild<AppText *>()->toolTip(), theirs.whole);
                if (size.width() < 900)
                    narrowLetters = lettersShown(theirs.shown);
                else
                    EXPECT_GE(lettersShown(theirs.shown), narrowLetters);
            }
            EXPECT_EQ(textsCutWithoutTrace(board).join(u'\n').toStdString(), "");
            window->popToFirst();
            settle();
        }
    }
}

// Every dialog of the scouting screen against a club of 200 characters stays within 440 px,
// its title and subtitle on two lines at most, nothing cut without a trace; the line-up
// dialogs too.
TEST_F(ScoutNamesTest, DialogsAgainstALongClubKeepTheirWidthAndTwoLineTitles) {
    seed(twoHundredCharacterClub());
    struct Entry {
        const char *dialog;
        std::function<void(ScoutScreen *)> open;
        bool wideOnly; // a bottom sheet in a narrow window
    };
    const Entry entries[] = {
        {"opponentRosterDialog",
         [&](ScoutScreen *s) { tap(s->findChild<QWidget *>(QStringLiteral("twoTeamButton"))); },
         false},
        {"scoutOnlyOurTeam",
         [&](ScoutScreen *s) {
             tap(s->findChild<QWidget *>(QStringLiteral("twoTeamButton")));
             tap(topDialog()->findChild<QWidget *>(QStringLiteral("rosterLeft")));
         },
         false},
        {"gameSummary", [&](ScoutScreen *s) { choose(s, "menuSummary"); }, false},
        {"startersDialog", [&](ScoutScreen *s) { choose(s, "menuStarters"); }, false},
        {"sumulaOffer", [&](ScoutScreen *s) { choose(s, "menuSumula"); }, false},
        {"savePeriodDialog", [&](ScoutScreen *s) { choose(s, "menuSavePeriod"); }, false},
        {"opponentStartersDialog",
         [&](ScoutScreen *s) {
             auto shown = showOpponentStartersDialog(s, s->view().opponentPlayers);
             Q_UNUSED(shown);
         },
         false},
        {"substitutionSheet",
         [&](ScoutScreen *s) { tap(s->cardFor(kUnnumbered)->substituteButton()); }, true},
        {"resetPlayerDialog",
         [&](ScoutScreen *s) {
             tap(s->cardFor(903)->findChild<QWidget *>(QStringLiteral("resetButton")));
         },
         false},
        {"exitScoutDialog",
         [&](ScoutScreen *s) { tap(s->findChild<QWidget *>(QStringLiteral("scoutBack"))); }, false},
    };
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        ScoutScreen *screen = open(size);
        for (const Entry &e : entries) {
            if (e.wideOnly && size.width() < 900) continue;
            SCOPED_TRACE(e.dialog);
            e.open(screen);
            QWidget *dialog = topDialog();
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), QString::fromLatin1(e.dialog));
            EXPECT_LE(dialog->width(), 440);
            EXPECT_GE(dialog->height(), dialog->heightForWidth(dialog->width()));
            for (AppModalTitle *heading : dialog->findChildren<AppModalTitle *>()) {
                for (AppText *text : {heading->titleText(), heading->subtitleText()}) {
                    if (!text) continue;
                    SCOPED_TRACE(text->text().toStdString());
                    EXPECT_LE(text->shownLines(text->width()).size(), 2);
                    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
                }
            }
            EXPECT_EQ(textsCutWithoutTrace(dialog).join(u'\n').toStdString(), "");
            closeDialogs();
        }
        window->popToFirst();
        settle();
    }
}

// A player without a number is asked for by name, one with a number by it; in a narrow
// window the bench's rows stay within the sheet.
TEST_F(ScoutNamesTest, TheSubstitutionQuestionNamesThePlayerWithoutANumber) {
    seed(kClubB);
    for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
        SCOPED_TRACE(size.width());
        ScoutScreen *screen = open(size);
        const struct {
            qint64 player;
            QString question;
        } cases[] = {
            {kUnnumbered, QStringLiteral("Quem entra no lugar de Duda Ferreira? As estatísticas "
                                         "já marcadas ficam com quem saiu.")},
            {905, QStringLiteral("Quem entra no lugar do nº 8? As estatísticas já marcadas ficam "
                                 "com quem saiu.")},
        };
        for (const auto &c : cases) {
            tap(screen->cardFor(c.player)->substituteButton());
            QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("substitutionSheet"));
            ASSERT_NE(sheet, nullptr);
            QStringList texts;
            for (AppText *t : sheet->findChildren<AppText *>()) texts.append(t->text());
            EXPECT_TRUE(texts.contains(c.question)) << texts.join(u'|').toStdString();
            QWidget *surface = window->openModals().last()->dialog();
            for (PickerOption *option : sheet->findChildren<PickerOption *>()) {
                const QRect r(option->mapTo(surface, QPoint()), option->size());
                EXPECT_TRUE(surface->rect().contains(r)) << option->objectName().toStdString();
            }
            closeDialogs();
        }
        window->popToFirst();
        settle();
    }
}
