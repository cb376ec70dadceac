// The live scouting screen of a new coach with names that are hard to show: two clubs that
// differ in their last letter, an opponent of 200 characters, athletes who share their
// names and one without a shirt number, at window widths from 300 to 1920.
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/scout/scout_game_dialogs.h"
#include "presentation/scout/scout_lineup.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"
#include "support/state_samples.h"
#include "support/test_context.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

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

enum class Scouting { oneTeam, twoTeams, twoTeamsWithoutRoster };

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

    // Club A against the long club in the second period, the first saved: 102 points of ours
    // against 99 of theirs, typed period by period (one team scouted) or scouted (both).
    void seedScores(Scouting mode) {
        seed(twoHundredCharacterClub());
        AppState s = state();
        s.events = {};
        s.opponentEvents = {};
        for (qint64 k = 0; k < 51; ++k)
            s.events.append(
                samples::event(100 + k, kNamesGame, 901, EventType::fg2Made, k < 20 ? 1 : 2));
        s.gameCurrentPeriod.insert(kNamesGame, 2);
        s.currentPeriod = 2;
        switch (mode) {
        case Scouting::oneTeam:
            s.gameOpponentStatsEnabled.insert(kNamesGame, false);
            s.opponentManualQuarterScores.insert(kNamesGame, PeriodMap{{1, 40}, {2, 59}});
            break;
        case Scouting::twoTeams:
            for (qint64 k = 0; k < 33; ++k)
                s.opponentEvents.append(samples::opponentEvent(200 + k, kNamesGame, 960 + k % 5,
                                                               EventType::fg3Made, k < 13 ? 1 : 2));
            break;
        case Scouting::twoTeamsWithoutRoster:
            s.opponentPlayers.clear();
            break;
        }
        notifier().publish(s);
    }
};

// Whatever of `root` shows `club` on its own (crests, the team switch, table headings): cut
// between words if cut at all. Lists what is wrong. The team switch's tabs in a window of
// 300 or 360 px hold not one whole word of the club beside the points (about 70 px): there
// the club is cut between letters, as any text whose room takes no word.
QStringList clubCutFaults(QWidget *root, const QString &club, bool tabsHoldWords) {
    QStringList faults = textsCutWithoutTrace(root);
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root)) continue;
        if (!tabsHoldWords && w->objectName() == QStringLiteral("teamSwitch")) continue;
        for (const FittedTextNote &note : fittedTextNotes(w))
            if (note.whole == club)
                if (const QString fault = middleCutFault(club, note.shown); !fault.isEmpty())
                    faults << QString::fromLatin1(w->metaObject()->className()) + u' ' + fault;
    }
    return faults;
}

bool inside(QWidget *outer, QWidget *inner) {
    const QRect r(inner->mapTo(outer, QPoint()), inner->size());
    return inner->isVisibleTo(outer) && outer->rect().contains(r);
}

} // namespace

// The scoreboard from the narrowest window to a wide one, against a club of 200 characters,
// scouting one team (the stepper beside the score) or both: both scores whole within the
// board, the clubs in type of at least 14 px on at most two lines and cut between words,
// as are the team switch and the saved period's headings; the empty opponent column gives
// the club two lines of its sentence.
TEST_F(ScoutNamesTest, TheScoreboardIsReadableAtEveryWidthInBothScoutingModes) {
    const QString club = twoHundredCharacterClub().toUpper();
    const struct {
        Scouting mode;
        const char *name;
        QString score;
    } modes[] = {
        {Scouting::oneTeam, "one team", QStringLiteral("102 × 99")},
        {Scouting::twoTeams, "two teams", QStringLiteral("102 × 99")},
        {Scouting::twoTeamsWithoutRoster, "two teams, no roster yet", QStringLiteral("102 × 0")}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        seedScores(m.mode);
        for (const QSize size : {QSize(300, 700), QSize(360, 700), QSize(800, 700),
                                 QSize(1280, 800), QSize(1920, 1080)}) {
            SCOPED_TRACE(size.width());
            ScoutScreen *screen = open(size);
            ASSERT_EQ(window->width(), size.width());
            Scoreboard *board = screen->scoreboard();
            ASSERT_TRUE(inside(window.get(), board));
            EXPECT_EQ(board->scoreText(), m.score);
            // Scaled down only where the line needs it.
            if (size.width() >= 1280) {
                EXPECT_EQ(board->scoreScale(), 1.0);
            }
            for (AppText *score : {board->ourScore(), board->opponentScore()}) {
                score->repaint();
                const QList<FittedTextNote> notes = fittedTextNotes(score);
                ASSERT_EQ(notes.size(), 1);
                EXPECT_EQ(notes[0].shown, score->text());
                EXPECT_TRUE(inside(board, score));
            }
            EXPECT_EQ(board->stepper()->isVisibleTo(board), m.mode == Scouting::oneTeam);
            if (m.mode == Scouting::oneTeam) {
                for (QWidget *button : board->stepper()->findChildren<QWidget *>())
                    EXPECT_TRUE(inside(board, button)) << button->objectName().toStdString();
            }
            for (const bool ours : {true, false}) {
                AppText *name = board->nameText(ours);
                SCOPED_TRACE(name->objectName().toStdString());
                ASSERT_TRUE(inside(board, name));
                EXPECT_GE(name->font().pixelSize(), 14);
                EXPECT_LE(name->shownLines(name->width()).size(), 2);
                EXPECT_GE(name->height(), name->heightForWidth(name->width()));
                name->repaint();
                const QList<FittedTextNote> notes = fittedTextNotes(name);
                ASSERT_EQ(notes.size(), 1);
                EXPECT_EQ(middleCutFault(notes[0].whole, notes[0].shown).toStdString(), "");
                if (!ours) {
                    EXPECT_EQ(name->toolTip(), club);
                }
            }
            if (m.mode == Scouting::twoTeams) {
                ASSERT_EQ(screen->savedPeriodCards().size(), 1);
                screen->savedPeriodCards().first()->setExpanded(true);
                settle();
            }
            if (m.mode == Scouting::twoTeamsWithoutRoster) {
                if (QWidget *tabs = screen->findChild<QWidget *>(QStringLiteral("teamSwitch")))
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                                      QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
                settle();
                auto *ask = screen->findChild<AppText *>(QStringLiteral("opponentRosterAsk"));
                ASSERT_NE(ask, nullptr);
                ASSERT_TRUE(ask->isVisibleTo(screen));
                // The empty column stands within the window, its button too.
                for (const char *part : {"opponentColumn", "addOpponentPlayers"})
                    EXPECT_TRUE(
                        inside(screen, screen->findChild<QWidget *>(QString::fromLatin1(part))))
                        << part;
                const QStringList lines = ask->shownLines(ask->width());
                const NamedText asked = NamedText(QStringLiteral("Cadastre o elenco de "))
                                            .withName(club)
                                            .with(QStringLiteral(" para registrar as "
                                                                 "estatísticas dele."));
                EXPECT_LE(lines.size(), namelessLineCount(asked, ask->font(), ask->width()) + 2)
                    << lines.join(u'|').toStdString();
                ask->repaint();
                const QList<FittedTextNote> notes = fittedTextNotes(ask);
                ASSERT_EQ(notes.size(), 1);
                const QString &shown = notes[0].shown;
                const QString start = asked.runs().first().text;
                const QString end = asked.runs().last().text;
                ASSERT_TRUE(shown.startsWith(start) && shown.endsWith(end)) << shown.toStdString();
                EXPECT_EQ(middleCutFault(club, shown.mid(start.size(),
                                                         shown.size() - start.size() - end.size()))
                              .toStdString(),
                          "");
            }
            EXPECT_EQ(clubCutFaults(screen, club, size.width() >= 800).join(u'\n').toStdString(),
                      "");
            window->popToFirst();
            settle();
        }
    }
}

// "Finalizar o jogo?" keeps its line as close to its buttons in a narrow window as in a wide
// one: the dialog's 20 px under its content, whether the buttons stand side by side or
// stacked.
TEST_F(ScoutNamesTest, TheFinishQuestionKeepsItsButtonsUnderItsLine) {
    seed(twoHundredCharacterClub());
    for (const QSize size : {QSize(300, 700), QSize(420, 700), QSize(800, 700)}) {
        SCOPED_TRACE(size.width());
        ScoutScreen *screen = open(size);
        tap(screen->findChild<QWidget *>(QStringLiteral("finishButton")));
        QWidget *dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("finishDialog"));
        auto *line = dialog->findChild<AppText *>(QStringLiteral("finishLine"));
        ASSERT_NE(line, nullptr);
        const int lineBottom =
            line->mapTo(dialog, QPoint()).y() + line->heightForWidth(line->width());
        int buttonsTop = dialog->height();
        for (const char *name : {"answerNo", "answerYes"}) {
            QWidget *button = dialog->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(inside(dialog, button)) << name;
            buttonsTop = std::min(buttonsTop, button->mapTo(dialog, QPoint()).y());
        }
        EXPECT_EQ(buttonsTop - lineBottom, 20);
        closeDialogs();
        window->popToFirst();
        settle();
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

// The opponent roster's two fields line up at every width, their captions whole over them,
// though "NOME (OPCIONAL)" takes two lines beside the number's fixed width in a narrow window.
TEST_F(ScoutNamesTest, TheRosterDialogLinesUpItsTwoFields) {
    seed(kClubB);
    for (const int width : {300, 360, 520, 800}) {
        SCOPED_TRACE(width);
        ScoutScreen *screen = open(QSize(width, 700));
        tap(screen->findChild<QWidget *>(QStringLiteral("twoTeamButton")));
        QWidget *dialog = topDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("opponentRosterDialog"));
        const auto top = [&](QWidget *w) { return w->mapTo(dialog, QPoint()).y(); };
        QWidget *number = dialog->findChild<QWidget *>(QStringLiteral("rosterNumber"));
        QWidget *name = dialog->findChild<QWidget *>(QStringLiteral("rosterName"));
        ASSERT_TRUE(number && name);
        EXPECT_EQ(top(number), top(name));
        const QList<AppFieldLabel *> captions = dialog->findChildren<AppFieldLabel *>();
        ASSERT_EQ(captions.size(), 2);
        const auto bottom = [&](AppFieldLabel *c) {
            return top(c) + c->heightForWidth(c->width());
        };
        for (AppFieldLabel *caption : captions) {
            SCOPED_TRACE(caption->text().toStdString());
            EXPECT_TRUE(inside(dialog, caption));
            EXPECT_EQ(caption->shownLines(caption->width()).join(u' '), caption->text());
            EXPECT_EQ(bottom(caption), bottom(captions.first()))
                << "each caption sits on its field";
            EXPECT_LE(bottom(caption), top(number));
        }
        for (QWidget *field : {number, name}) EXPECT_TRUE(inside(dialog, field));
        closeDialogs();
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

// The open card's shot rows in the narrowest windows: "Arremesso de 2" and "Arremesso de 3"
// differ only in their last figure, and a click on the wrong row scores wrong points, so a
// label too long for its room loses its middle and keeps its end; the section's caption stays
// whole; the counters stay within the card.
TEST_F(ScoutNamesTest, TheShotRowsKeepTheFigureThatTellsThemApart) {
    seed(kClubB);
    for (const int width : {300, 310, 360, 800}) {
        SCOPED_TRACE(width);
        ScoutScreen *screen = open(QSize(width, 700));
        PlayerCard *card = screen->cardFor(901);
        ASSERT_NE(card, nullptr);
        tap(card->findChild<QWidget *>(QStringLiteral("cardHeader")));
        card = screen->cardFor(901);
        ASSERT_TRUE(card && card->content());
        PlayerStatsContent *content = card->content();
        QStringList shown;
        for (const auto &[row, end] :
             {std::pair{1, QStringLiteral("de 2")}, std::pair{2, QStringLiteral("de 3")}}) {
            QWidget *rowWidget = content->rowWidget(row);
            ASSERT_NE(rowWidget, nullptr);
            auto *label = rowWidget->findChild<AppText *>(QStringLiteral("shotLabel"));
            ASSERT_NE(label, nullptr);
            label->repaint();
            const QList<FittedTextNote> notes = fittedTextNotes(label);
            ASSERT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes[0].shown.endsWith(end)) << notes[0].shown.toStdString();
            shown.append(notes[0].shown);
            for (int cell : {0, 1})
                EXPECT_TRUE(inside(card, content->shotCell(row, cell))) << row << ' ' << cell;
        }
        EXPECT_NE(shown[0], shown[1]);
        auto *caption = content->findChild<AppText *>(QStringLiteral("sectionCaption"));
        ASSERT_NE(caption, nullptr);
        caption->repaint();
        ASSERT_EQ(fittedTextNotes(caption).size(), 1);
        EXPECT_EQ(fittedTextNotes(caption)[0].shown, QStringLiteral("ARREMESSOS"));
        EXPECT_EQ(textsCutWithoutTrace(card).join(u'\n').toStdString(), "");
        window->popToFirst();
        settle();
    }
}

// Between the narrow scoreboard, with the clubs under its row, and the one with the clubs
// under their crests, a wider window never shows less of a club: each stays whole.
TEST_F(ScoutNamesTest, AWiderWindowNeverShowsLessOfTheClubs) {
    seed(kClubB);
    for (const int width : {400, 440, 480, 500, 520, 560, 640, 800}) {
        SCOPED_TRACE(width);
        ScoutScreen *screen = open(QSize(width, 700));
        for (const bool ours : {true, false}) {
            AppText *name = screen->scoreboard()->nameText(ours);
            name->repaint();
            const QList<FittedTextNote> notes = fittedTextNotes(name);
            ASSERT_EQ(notes.size(), 1);
            EXPECT_EQ(notes[0].shown, notes[0].whole);
            EXPECT_LE(name->shownLines(name->width()).size(), 2);
            EXPECT_GE(name->height(), name->heightForWidth(name->width()));
        }
        window->popToFirst();
        settle();
    }
}

// The game summary and a saved period's card in the narrowest windows: the statistics give
// the athletes' column what they can spare, so "Conceição Conceição" and "Conceição
// Gonçalves" keep apart in a form a coach reads (a shortened name, not a word cut to its first
// letters), and nothing is cut without a trace; the summary's subtitle cuts its clubs between
// words.
TEST_F(ScoutNamesTest, TheTablesGiveTheAthletesTheRoomTheFiguresSpare) {
    seed(kClubB);
    AppState s = state();
    for (const auto &[id, player, type] :
         {std::tuple{1, 901, EventType::fg2Made}, std::tuple{2, 901, EventType::fg2Miss},
          std::tuple{3, 902, EventType::fg3Made}})
        s.events.append(samples::event(id, kNamesGame, player, type, 1));
    s.gameCurrentPeriod.insert(kNamesGame, 2);
    s.currentPeriod = 2;
    notifier().publish(s);
    const struct {
        const char *what;
        std::function<QWidget *(ScoutScreen *)> open;
    } tables[] = {
        {"summary",
         [&](ScoutScreen *screen) -> QWidget * {
             choose(screen, "menuSummary");
             QWidget *summary = topDialog();
             EXPECT_TRUE(summary && summary->objectName() == QStringLiteral("gameSummary"));
             // The subtitle's clubs, cut between words where whole words fit.
             if (AppText *sub =
                     summary ? summary->findChild<AppModalTitle *>()->subtitleText() : nullptr) {
                 sub->repaint();
                 const QStringList clubs = fittedTextNotes(sub).value(0).shown.split(
                     QRegularExpression(QStringLiteral(" \\d+ × \\d+ ")));
                 EXPECT_EQ(clubs.size(), 2);
                 EXPECT_EQ(middleCutFault(kClubA.toUpper(), clubs.value(0)).toStdString(), "");
                 EXPECT_EQ(middleCutFault(kClubB.toUpper(), clubs.value(1)).toStdString(), "");
             }
             return summary ? summary->findChild<QWidget *>(QStringLiteral("ownSection")) : nullptr;
         }},
        {"saved period",
         [&](ScoutScreen *screen) -> QWidget * {
             if (screen->savedPeriodCards().isEmpty()) return nullptr;
             SavedPeriodCard *card = screen->savedPeriodCards().first();
             card->setExpanded(true);
             settle();
             return card;
         }},
    };
    for (const auto &table : tables) {
        for (const int width : {300, 360}) {
            SCOPED_TRACE(std::string(table.what) + " " + std::to_string(width));
            ScoutScreen *screen = open(QSize(width, 700));
            QWidget *root = table.open(screen);
            ASSERT_NE(root, nullptr);
            QStringList shown;
            for (QWidget *line : root->findChildren<QWidget *>(QStringLiteral("statsLine"))) {
                if (!line->accessibleName().startsWith(QStringLiteral("Conceição "))) continue;
                line->repaint();
                const QList<FittedTextNote> notes = fittedTextNotes(line);
                ASSERT_FALSE(notes.isEmpty());
                SCOPED_TRACE(notes[0].shown.toStdString());
                EXPECT_TRUE(personNameForms(notes[0].whole).contains(notes[0].shown) ||
                            notes[0].shown == notes[0].whole);
                shown.append(notes[0].shown);
            }
            ASSERT_EQ(shown.size(), 2);
            EXPECT_NE(shown[0], shown[1]);
            EXPECT_EQ(textsCutWithoutTrace(root).join(u'\n').toStdString(), "");
            closeDialogs();
            window->popToFirst();
            settle();
        }
    }
}

// The team switch of a 300 px window: the name takes the tab but its
// points, so a short club reads whole and a long one keeps the end that tells it apart.
TEST(ScoutTeamSwitch, ANarrowTabGivesTheClubAllButItsPoints) {
    const struct {
        const char *ours;
        const char *theirs;
        qint64 ourPoints, theirPoints;
        const char *theirShown;
    } cases[] = {
        {"LEÕES DO NORTE", "TIGRES", 2, 0, "TIGRES"},
        {"LEÕES DO NORTE", "TIGRES", 104, 99, "TIGRES"},
        {"ASSOCIAÇÃO ATLÉTICA VILA NOVA A", "ASSOCIAÇÃO ATLÉTICA VILA NOVA B", 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ours) + " " + std::to_string(c.ourPoints));
        TeamSwitch tabs(false, QString::fromUtf8(c.ours), QString::fromUtf8(c.theirs), c.ourPoints,
                        c.theirPoints, {});
        tabs.resize(256, 52);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        tabs.repaint();
        const QList<FittedTextNote> notes = fittedTextNotes(&tabs);
        ASSERT_EQ(notes.size(), 2);
        if (c.theirShown) {
            EXPECT_EQ(notes[1].shown.toStdString(), c.theirShown);
        }
        // Two clubs of one family keep the letter that tells them apart.
        EXPECT_EQ(notes[0].shown.back(), notes[0].whole.back());
        EXPECT_EQ(notes[1].shown.back(), notes[1].whole.back());
        EXPECT_NE(notes[0].shown, notes[1].shown);
        for (const FittedTextNote &n : notes) EXPECT_LE(n.shownWidth, n.room.width() + 0.5);
    }
}
