// The new-game form, its statistics dialog and the team picker, driven through their widgets
// against a real state and tessaly-server.
#include "game/game_fixture.h"

#include "core/server/server_data_service.h"
#include "presentation/game/logic/new_game_rules.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/kit/app_date_picker.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/game_stats_dialog.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/scout/scout_screen.h"
#include "support/state_samples.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QScrollArea>
#include <QScrollBar>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Every helper looks up widgets by object name on whatever page is on top of the window's stack,
// so they reach the form only while it is the top page; once the form is popped or replaced they
// search the new top page instead.
class NewGameForm : public GameScreenTest {
protected:
    // The factory turns the id of a created game into the scouting screen that follows the form,
    // and settle() runs after the push so the form has laid out and read the state before any
    // assertion looks at its widgets.
    NewGameWizardScreen *openForm(std::optional<qint64> selectedTeamId) {
        AppContext &context = *ctx->context;
        auto *form = new NewGameWizardScreen(context, selectedTeamId, [&context](qint64 gameId) {
            return new ScoutScreen(context, gameId);
        });
        window->pushPage(form);
        settle();
        return form;
    }
    QWidget *button(const QString &name) { return child(window->topPage(), name); }
    QLineEdit *field(const QString &name) { return child<QLineEdit>(window->topPage(), name); }
    QString text(QWidget *parent, const QString &name) {
        auto *t = child<AppText>(parent, name);
        return t ? t->text() : QStringLiteral("<none>");
    }
};

TEST_F(NewGameForm, ANewGameReplacesTheUnfinishedOneAndOpensScouting) {
    addTeam(QStringLiteral("Águias"));
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    // An in-progress game against another club already exists for this team, so creating a new one
    // must go through the discard prompt; its id is kept to prove later that the created game is a
    // different one.
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Ursos"),
                          lions);
    const qint64 oldGame = *state().selectedGameId;

    // The form opens on the team it was given.
    NewGameWizardScreen *form = openForm(lions);
    // The form shows the chosen team's name in upper case.
    EXPECT_EQ(text(form, QStringLiteral("ownTeamName")), QStringLiteral("LEÕES"));
    // With nothing stored, the summary reports the default selection: 13 statistics per player and
    // 8 in the per-quarter summary.
    EXPECT_EQ(text(form, QStringLiteral("statsSummary")),
              QStringLiteral("13 por atleta · 8 no resumo por quarto"));

    // A blank opponent and then the own team's name are refused under the field.
    tap(button(QStringLiteral("mainButton")));
    // With the opponent still blank the form refuses twice: a general toast and a message under
    // the offending field.
    EXPECT_EQ(toastAfter(), QStringLiteral("Confira os campos destacados em vermelho."));
    EXPECT_EQ(text(form, QStringLiteral("opponentError")), QStringLiteral("Informe o adversário"));
    // Surrounding spaces and lower case do not get past the check, so the comparison with the own
    // team's name is made on the trimmed text regardless of case.
    type(field(QStringLiteral("opponentField")), QStringLiteral(" leões "));
    tap(button(QStringLiteral("mainButton")));
    EXPECT_EQ(text(form, QStringLiteral("opponentError")),
              QStringLiteral("O adversário não pode ser o mesmo que seu time"));

    // The opponent typed, the place filled, the competition left blank, a date picked.
    type(field(QStringLiteral("opponentField")), QStringLiteral("Tigres"));
    // opponent() follows the field as it is typed, before any submit.
    EXPECT_EQ(form->opponent(), QStringLiteral("Tigres"));
    // The surrounding spaces are expected to be gone in the stored game's location.
    type(field(QStringLiteral("placeField")), QStringLiteral("  Ginásio Municipal "));
    tap(button(QStringLiteral("dateBox")));
    QWidget *picker = dialog(QStringLiteral("datePickerDialog"));
    ASSERT_NE(picker, nullptr);
    auto *calendar = child<AppMonthCalendar>(picker, QStringLiteral("monthCalendar"));
    ASSERT_NE(calendar, nullptr);
    // Moving the calendar to March 2026 first puts the 14th on screen, and settle() lets the new
    // month lay out before dayRect() is read.
    calendar->showMonth(QDate(2026, 3, 1));
    settle();
    const QRect day = calendar->dayRect(QDate(2026, 3, 14));
    // Clicking the day cell's centre selects it; the dialog stays open until dateConfirm is
    // tapped.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, day.center());
    tap(child(picker, QStringLiteral("dateConfirm")));
    ASSERT_TRUE(noDialogOpen());
    // The chosen day is shown as day/month/year.
    EXPECT_EQ(text(form, QStringLiteral("dateText")), QStringLiteral("14/03/2026"));

    // Cancelling the discard prompt creates and deletes nothing.
    tap(button(QStringLiteral("mainButton")));
    // Because an unfinished game exists, the main button asks before creating anything instead of
    // submitting straight away.
    QWidget *prompt = dialog(QStringLiteral("discardDialog"));
    ASSERT_NE(prompt, nullptr);
    // The prompt names the unfinished game's opponent, in upper case, inside its sentence.
    EXPECT_EQ(text(prompt, QStringLiteral("discardBody")),
              QStringLiteral("Ao criar este jogo, o scout em andamento (URSOS) será apagado "
                             "permanentemente. Deseja continuar?"));
    tap(child(prompt, QStringLiteral("discardCancel")));
    ASSERT_TRUE(noDialogOpen());
    // Only the old game remains and the form is still on top, so cancelling touched neither the
    // state nor the page stack.
    EXPECT_EQ(state().games.size(), 1);
    EXPECT_EQ(window->topPage(), form);

    // The same submit again, this time confirmed.
    tap(button(QStringLiteral("mainButton")));
    prompt = dialog(QStringLiteral("discardDialog"));
    ASSERT_NE(prompt, nullptr);
    tap(child(prompt, QStringLiteral("discardConfirm")));
    // Creation involves the server, so the wait allows up to 20 seconds for the scouting screen to
    // reach the top.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<ScoutScreen *>(window->topPage()); }, 20000));
    EXPECT_EQ(toastAfter(), QStringLiteral("Jogo criado."));
    // Two pages, the first page and the scouting screen, means the form was replaced by the
    // scouting screen rather than left beneath it.
    EXPECT_EQ(window->pageCount(), 2);

    // Still a single game: the old one was deleted when the new one was added.
    ASSERT_EQ(state().games.size(), 1);
    const Game &created = state().games.first();
    EXPECT_NE(created.id, oldGame);
    EXPECT_EQ(created.teamId, lions);
    EXPECT_EQ(created.opponent, QStringLiteral("Tigres"));
    // The place is stored trimmed, and the blank competition below is stored as no value at all,
    // not as an empty string.
    EXPECT_EQ(created.location, std::optional<QString>(QStringLiteral("Ginásio Municipal")));
    EXPECT_EQ(created.competition, std::nullopt);
    EXPECT_EQ(created.status, QStringLiteral("in_progress"));
    // A picked date carries no time, so the game starts at midnight of that day.
    EXPECT_EQ(created.date.toQDateTime(), QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    EXPECT_EQ(static_cast<ScoutScreen *>(window->topPage())->selectedGameId(), created.id);
    EXPECT_EQ(state().selectedGameId, created.id);
}

// Two games under way, one against a club of 200 characters: the discard question keeps
// the clubs to two lines of its sentence, cut in their middle and whole in the tooltip, and
// its buttons in view, at every window width.
TEST_F(NewGameForm, TheDiscardQuestionKeepsLongClubsToTwoLines) {
    // The name is cut to at most 200 characters, the same length limit the opponent field
    // enforces.
    const QString longClub =
        QStringLiteral("Associação Atlética Recreativa, Esportiva e Cultural dos Amigos do "
                       "Basquete do Bairro de Vila Nova, da Cidade de São José dos Campos, no "
                       "Vale do Paraíba Paulista, Fundada em Mil Novecentos e Cinquenta e Dois")
            .left(200);
    // Two games against different clubs are added for the same team, so the prompt has to name
    // both and uses its plural sentence, checked below.
    const qint64 club = addTeam(QStringLiteral("Associação Atlética Vila Nova A"));
    AppState s = state();
    s.games.append(
        samples::gameAgainst(8001, club, QStringLiteral("Associação Atlética Vila Nova B")));
    s.games.append(samples::gameAgainst(8002, club, longClub));
    // Publishing the edited copy replaces the whole state the form observes.
    notifier().publish(s);
    NewGameWizardScreen *form = openForm(club);
    type(field(QStringLiteral("opponentField")), QStringLiteral("Tigres"));
    ASSERT_EQ(form->opponent(), QStringLiteral("Tigres"));
    const QString sentenceStart = QStringLiteral("Ao criar este jogo, os scouts em andamento (");
    // Each width opens the prompt afresh and cancels it at the end, so every size measures a newly
    // laid out dialog.
    for (const QSize size : {QSize(800, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        tap(button(QStringLiteral("mainButton")));
        QWidget *prompt = dialog(QStringLiteral("discardDialog"));
        ASSERT_NE(prompt, nullptr);
        // The dialog stays at most 440 pixels wide, even in a 1920-pixel window.
        EXPECT_LE(prompt->width(), 440);
        auto *body = child<AppText>(prompt, QStringLiteral("discardBody"));
        ASSERT_NE(body, nullptr);
        // The body is painted before its lines are read, so the lines reflect its current width.
        body->repaint();
        // The text itself holds the whole upper-cased long name; only the displayed lines may cut
        // it.
        EXPECT_TRUE(body->text().contains(longClub.toUpper()));
        // The tooltip repeats the full text, so any name cut on screen can still be read whole.
        EXPECT_EQ(body->toolTip(), body->text());
        const QStringList lines = body->shownLines(body->width());
        const QString shown = lines.join(u' ');
        // The fixed start and end of the sentence must both survive, so any cut falls inside the
        // club names.
        EXPECT_TRUE(shown.startsWith(sentenceStart)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(") serão apagados permanentemente. Deseja "
                                                  "continuar?")));
        // The sentence alone takes about two lines; the clubs two more at most.
        EXPECT_LE(lines.size(), 5) << lines.join(u'|').toStdString();
        // A height below heightForWidth would clip the last line.
        EXPECT_GE(body->height(), body->heightForWidth(body->width()));
        QWidget *confirm = child(prompt, QStringLiteral("discardConfirm"));
        // The confirm button's rectangle, mapped into the dialog, must lie wholly inside it, so it
        // is never pushed out of view by the text.
        EXPECT_TRUE(
            prompt->rect().contains(QRect(confirm->mapTo(prompt, QPoint()), confirm->size())));
        tap(child(prompt, QStringLiteral("discardCancel")));
        ASSERT_TRUE(noDialogOpen());
    }
}

// Opened without a team, the form shows a notice in place of the team card and refuses to submit.
TEST_F(NewGameForm, MissingTeamOrPlayersAreRefused) {
    NewGameWizardScreen *form = openForm(std::nullopt);
    EXPECT_TRUE(child(form, QStringLiteral("noTeamNotice"))->isVisible());
    EXPECT_FALSE(child(form, QStringLiteral("ownTeamCard"))->isVisible());
    type(field(QStringLiteral("opponentField")), QStringLiteral("Tigres"));
    tap(button(QStringLiteral("mainButton")));
    EXPECT_EQ(toastAfter(),
              QStringLiteral("Selecione um time ou crie um primeiro em Times e elenco."));

    // A team arriving while the form is open is taken; it has no player yet.
    addTeam(QStringLiteral("Leões"), false);
    // settle() lets the open form react to the state change and take the new team.
    settle();
    EXPECT_TRUE(child(form, QStringLiteral("ownTeamCard"))->isVisible());
    // The previous toast is dropped first, so toastAfter() reads only the one the next tap
    // produces.
    dropToast();
    tap(button(QStringLiteral("mainButton")));
    EXPECT_EQ(toastAfter(),
              QStringLiteral("Cadastre pelo menos um atleta no time antes de criar o jogo."));
    // Neither refusal created a game.
    EXPECT_TRUE(state().games.isEmpty());

    // Over-long names are cut at the field.
    type(field(QStringLiteral("competitionField")), QString(120, QLatin1Char('x')));
    // Typing 120 characters leaves at most 80 in the competition field.
    EXPECT_LE(field(QStringLiteral("competitionField"))->text().size(), 80);
}

TEST_F(NewGameForm, OpponentFromSuggestionsChipsAndThePicker) {
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    addTeam(QStringLiteral("Águias"));
    AppState s = state();
    // Three finished games against this team: "Tigres" on 1 January (id 101), "TIGRES" on the 3rd
    // (id 103) and "Bravos" on the 2nd (id 102).
    for (const auto &[name, day] : {std::pair{QStringLiteral("Tigres"), 1},
                                    {QStringLiteral("TIGRES"), 3},
                                    {QStringLiteral("Bravos"), 2}}) {
        Game g;
        g.id = 100 + day;
        g.teamId = lions;
        g.opponent = name;
        g.status = QStringLiteral("finished");
        g.date = DateTime::fromQDateTime(QDateTime(QDate(2026, 1, day), QTime(20, 0)));
        s.games.append(g);
    }
    notifier().publish(s);
    NewGameWizardScreen *form = openForm(lions);

    QStringList chips;
    for (AppChoiceChip *chip : form->findChildren<AppChoiceChip *>(QStringLiteral("recentChip")))
        chips.append(chip->text());
    // "Tigres" and "TIGRES" fold into one chip that keeps the newest spelling, and chips run
    // newest first: TIGRES (3 January), then Bravos (2 January).
    EXPECT_EQ(chips, QStringList({QStringLiteral("TIGRES"), QStringLiteral("Bravos")}));
    // Suggestions mix earlier opponents with the user's other teams, here "Águias".
    EXPECT_TRUE(form->suggestions().contains(QStringLiteral("Tigres")));
    EXPECT_TRUE(form->suggestions().contains(QStringLiteral("Águias")));

    // Tapping the second chip fills the field with "Bravos" and marks that chip selected.
    tap(form->findChildren<AppChoiceChip *>(QStringLiteral("recentChip")).at(1));
    EXPECT_EQ(field(QStringLiteral("opponentField"))->text(), QStringLiteral("Bravos"));
    EXPECT_TRUE(
        form->findChildren<AppChoiceChip *>(QStringLiteral("recentChip")).at(1)->isSelected());

    // Typing narrows the list; Enter takes the highlighted row.
    QLineEdit *opponent = field(QStringLiteral("opponentField"));
    // "ti" narrows the completer to two rows.
    type(opponent, QStringLiteral("ti"));
    // The completer may be attached to the field or only owned by the form, so both places are
    // tried.
    QCompleter *completer =
        opponent->completer() ? opponent->completer() : form->findChild<QCompleter *>();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->model()->rowCount(), 2);
    // The popup appears asynchronously after typing, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 20000));
    // The first Down highlights the first row and Return takes it, giving "Tigres".
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    settle();
    EXPECT_EQ(form->opponent(), QStringLiteral("Tigres"));

    // "Escolher time" takes one of the user's teams as the opponent.
    tap(button(QStringLiteral("chooseOpponent")));
    QWidget *picker = dialog(QStringLiteral("teamPickerDialog"));
    ASSERT_NE(picker, nullptr);
    // Tiles are matched by accessible name; the picker closes as soon as one is tapped.
    for (auto *tile : picker->findChildren<detail::TeamPickerTile *>())
        if (tile->accessibleName() == QStringLiteral("Águias")) tap(tile);
    ASSERT_TRUE(noDialogOpen());
    EXPECT_EQ(form->opponent(), QStringLiteral("Águias"));
    // Picking an opponent from the user's teams leaves the form's own team unchanged.
    EXPECT_EQ(form->team()->id, lions);
}

// The suggestions in the narrowest window: a box within the window under the field, one row
// per club; two clubs that differ only at their end stay apart, each cut between words when cut.
TEST_F(NewGameForm, SuggestionsKeepTheEndsOfLongClubsApartInANarrowWindow) {
    // The two clubs differ only in their last character, so a cut at the end would make them look
    // identical.
    const QString clubA = QStringLiteral("Associação Atlética Vila Nova A");
    const QString clubB = QStringLiteral("Associação Atlética Vila Nova B");
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    // Added as teams, both clubs become suggestions without having been played.
    addTeam(clubA, false);
    addTeam(clubB, false);
    // The window is narrowed before the form opens, so the popup is first laid out at 300 pixels.
    window->resize(300, 700);
    NewGameWizardScreen *form = openForm(lions);
    QLineEdit *opponent = field(QStringLiteral("opponentField"));
    // "vila" matches both clubs.
    type(opponent, QStringLiteral("vila"));
    QCompleter *completer = form->findChild<QCompleter *>();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView *list = completer->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 20000));
    EXPECT_EQ(list->objectName(), QStringLiteral("opponentSuggestions"));
    // The popup's top-left corner goes through global coordinates into the window's, so both
    // rectangles are compared in one system.
    const QRect inWindow(window->mapFromGlobal(list->mapToGlobal(QPoint())), list->size());
    EXPECT_TRUE(window->rect().contains(inWindow));
    EXPECT_LE(list->height(), 200);
    list->viewport()->repaint();
    QStringList shown;
    for (const FittedTextNote &note : fittedTextNotes(list->viewport())) {
        SCOPED_TRACE(note.whole.toStdString());
        // middleCutFault yields an empty string when the displayed text is the whole name or a cut
        // between words; any other result fails with its own explanation.
        EXPECT_EQ(middleCutFault(note.whole, note.shown).toStdString(), "");
        EXPECT_LE(note.shownWidth, note.room.width());
        shown.append(note.shown);
    }
    // Exactly one note per row: two clubs, two rows.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Nova A"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("Nova B"))) << shown[1].toStdString();
    // At 300 pixels the first name no longer fits, so it is shown cut, yet it keeps its final "A".
    EXPECT_TRUE(shown[0].contains(kEllipsis));
    // A row is taken as before.
    QTest::keyClick(list, Qt::Key_Down);
    // Two Downs reach the second row, so Return takes club B.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_EQ(form->opponent(), clubB);
}

// The suggestions open under their field and follow it while the window changes size: under
// the field, exactly as wide as it, within the window, a single row without a scroll bar, and
// the long club cut in its middle so that its end stays.
TEST_F(NewGameForm, TheSuggestionsFollowTheirFieldWhenTheWindowChangesSize) {
    const QString club = QStringLiteral("Associação Esportiva Recreativa e Cultural dos Amigos do "
                                        "Basquete de Vila Nova, Fundada em Mil Novecentos e "
                                        "Cinquenta");
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    addTeam(club, false);
    NewGameWizardScreen *form = openForm(lions);
    QLineEdit *opponent = field(QStringLiteral("opponentField"));
    // The lower-case "cinquenta" matches only this club, so the list has a single row.
    type(opponent, QStringLiteral("cinquenta"));
    auto *completer = form->findChild<QCompleter *>();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView *list = completer->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 20000));
    ASSERT_EQ(completer->model()->rowCount(), 1);
    // The widths shrink to 360 and then return to 1280, so the popup must follow the field when it
    // widens as well as when it narrows.
    for (const int width : {1280, 800, 480, 360, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        const auto underField = [&] {
            return QRect(opponent->mapToGlobal(QPoint(0, opponent->height())),
                         QSize(opponent->width(), list->height()));
        };
        (void)QTest::qWaitFor([&] { return list->geometry() == underField(); }, 5000);
        // Rectangles are formatted as text so a failure prints both positions and sizes.
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3×%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        // The popup sits directly below the field, exactly as wide as it.
        EXPECT_EQ(text(list->geometry()).toStdString(), text(underField()).toStdString());
        EXPECT_TRUE(list->isVisible());
        const QRect windowBox(window->mapToGlobal(QPoint()), window->size());
        EXPECT_TRUE(windowBox.contains(list->geometry())) << list->width();
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        list->viewport()->repaint();
        const QList<FittedTextNote> notes = fittedTextNotes(list->viewport());
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0].shown.endsWith(QStringLiteral("Cinquenta")))
            << notes[0].shown.toStdString();
        // The row is either the exact name or a cut that contains the ellipsis, never a silently
        // shortened name.
        EXPECT_EQ(notes[0].shown == club, !notes[0].shown.contains(kEllipsis));
        EXPECT_LE(notes[0].shownWidth, notes[0].room.width());
    }
    // One Down highlights the single row, and Return takes it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_EQ(form->opponent(), club);
}

TEST_F(NewGameForm, StatisticsDialogStoresTheChoiceWithItsDependencies) {
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    NewGameWizardScreen *form = openForm(lions);

    auto openDialog = [&] {
        tap(button(QStringLiteral("statsCard")));
        return dialog(QStringLiteral("gameStatsDialog"));
    };
    QWidget *d = openDialog();
    ASSERT_NE(d, nullptr);
    auto *body = child<GameStatsBody>(d, QStringLiteral("gameStatsBody"));
    ASSERT_NE(body, nullptr);
    // The dialog lists 21 tiles per player and 8 in the quarter summary.
    EXPECT_EQ(body->playerTiles().size(), 21);
    EXPECT_EQ(body->quarterTiles().size(), 8);

    // Free throws off: their quarter tile and true shooting go grey with their reasons.
    tap(body->tileFor(StatKey::ft, false));
    settle();
    // Turning free throws off per player disables the quarter's free throw tile and true shooting,
    // which depends on it, each with its own reason.
    for (auto [key, reason] :
         {std::pair{StatKey::ft, QStringLiteral("Ative \"Lances livres\" por atleta")},
          {StatKey::tsPercent, QStringLiteral("Requer arremesso de quadra + lances livres")}}) {
        StatToggleTile *tile = body->tileFor(key, true);
        EXPECT_FALSE(tile->isEnabled());
        EXPECT_FALSE(tile->isSelected());
        EXPECT_EQ(tile->disabledReason(), reason);
    }
    // Points per quarter do not depend on free throws and stay available.
    EXPECT_TRUE(body->tileFor(StatKey::pts, true)->isEnabled());

    // "Cancelar" stores nothing and leaves the card's counts.
    tap(child(d, QStringLiteral("statsCancel")));
    ASSERT_TRUE(noDialogOpen());
    // Cancelling wrote nothing to the state, and the form still counts its 13 default player
    // statistics.
    EXPECT_TRUE(state().enabledPlayerStats.isEmpty());
    EXPECT_EQ(form->playerStats().size(), 13);

    // "Limpar" then "Marcar tudo" per player: the 21 listed keys, pts gone; per quarter
    // "Marcar tudo" then turns every allowed key on.
    d = openDialog();
    // A reopened dialog is a new widget, so the body is looked up again rather than reusing the
    // old pointer.
    body = child<GameStatsBody>(d, QStringLiteral("gameStatsBody"));
    // Clearing the player section disables every quarter tile, since each quarter statistic needs
    // player statistics.
    tap(child(child(d, QStringLiteral("playerSection")), QStringLiteral("clear")));
    for (auto *tile : body->quarterTiles()) EXPECT_FALSE(tile->isEnabled());
    tap(child(child(d, QStringLiteral("playerSection")), QStringLiteral("selectAll")));
    tap(child(child(d, QStringLiteral("quarterSection")), QStringLiteral("selectAll")));
    // Assists are turned off after "Marcar tudo", leaving 20 of the 21 player keys.
    tap(body->tileFor(StatKey::ast, false));
    tap(child(d, QStringLiteral("statsSave")));
    ASSERT_TRUE(noDialogOpen());
    // 21 keys minus assists gives 20; points are not among the per-player keys.
    EXPECT_EQ(state().enabledPlayerStats.size(), 20);
    EXPECT_FALSE(state().enabledPlayerStats.contains(QStringLiteral("pts")));
    EXPECT_FALSE(state().enabledPlayerStats.contains(QStringLiteral("ast")));
    // Seven of the eight quarter tiles end up stored, in this order.
    EXPECT_EQ(state().enabledQuarterStats,
              QStringList({QStringLiteral("pts"), QStringLiteral("fg2"), QStringLiteral("ft"),
                           QStringLiteral("tsPercent"), QStringLiteral("efgPercent"),
                           QStringLiteral("tov"), QStringLiteral("oreb")}));
    // The card's summary is rebuilt from what was saved: 20 per player and 7 per quarter.
    EXPECT_EQ(child<AppText>(form, QStringLiteral("statsSummary"))->text(),
              QStringLiteral("20 por atleta · 7 no resumo por quarto"));

    // Leaving by the back button keeps the stored choice and creates nothing.
    tap(button(QStringLiteral("backButton")));
    // The back button pops the form and returns to the first page.
    EXPECT_EQ(window->topPage(), firstPage);
    EXPECT_EQ(state().enabledQuarterStats.size(), 7);
    EXPECT_TRUE(state().games.isEmpty());
}

TEST_F(NewGameForm, WalkoverIsRecordedOnceEvenWhenTheSessionExpires) {
    const qint64 lions = addTeam(QStringLiteral("Leões"), false);
    NewGameWizardScreen *form = openForm(lions);
    // QPointer becomes null if the form is deleted, so the test can tell whether it still exists
    // before touching it.
    QPointer<NewGameWizardScreen> stillThere(form); // it leaves once the game is recorded
    type(field(QStringLiteral("opponentField")), QStringLiteral("Tigres"));
    tap(button(QStringLiteral("walkoverSwitch")));
    EXPECT_TRUE(form->isWalkover());
    // A walkover records no statistics, so the statistics card is hidden.
    EXPECT_FALSE(child(form, QStringLiteral("statsCard"))->isVisible());
    // Our player count starts at its lowest value, with its minus button disabled, so the default
    // outcome is our loss with a default score of 20.
    EXPECT_EQ(text(form, QStringLiteral("walkoverOutcome")),
              QStringLiteral("Derrota de LEÕES por W.O."));
    EXPECT_EQ(field(QStringLiteral("walkoverScore"))->text(), QStringLiteral("20"));
    EXPECT_FALSE(child(form, QStringLiteral("ourPresentMinus"))->isEnabled());

    // Both complete: no walkover to record.
    for (int i = 0; i < 5; ++i) tap(button(QStringLiteral("ourPresentPlus")));
    tap(button(QStringLiteral("mainButton")));
    EXPECT_EQ(
        toastAfter(),
        QStringLiteral("Marque quantos atletas faltaram: com os dois times completos não há W.O."));

    // A win with a bad score, then a good one.
    tap(button(QStringLiteral("opponentPresentMinus")));
    EXPECT_EQ(text(form, QStringLiteral("walkoverOutcome")),
              QStringLiteral("Vitória de LEÕES por W.O."));
    type(field(QStringLiteral("walkoverScore")), QStringLiteral("0"));
    // A score of 0 is flagged under the field at once, and submitting it is refused with the 1 to
    // 999 range.
    EXPECT_EQ(text(form, QStringLiteral("walkoverScoreError")), QStringLiteral("Mínimo 1"));
    dropToast();
    tap(button(QStringLiteral("mainButton")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Placar do W.O. inválido: use um número de 1 a 999."));
    EXPECT_TRUE(state().games.isEmpty());
    // 25 is within range and becomes our score.
    type(field(QStringLiteral("walkoverScore")), QStringLiteral("25"));

    // The server no longer takes the session: the game is stored and queued, the form treats
    // it as recorded and leaves; a second submit stores nothing more.
    runTask(ctx->context->auth().replaceToken(QStringLiteral("expirado")));
    dropToast();
    tap(button(QStringLiteral("mainButton")));
    // The refused send does not undo the walkover: it is stored locally, queued, and the toast
    // says so.
    EXPECT_EQ(toastAfter(),
              QStringLiteral("W.O. registrado. Será enviado ao servidor quando houver conexão."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->topPage() == firstPage; }, 20000));
    // The form may already be gone; while it is not, a second submit changes nothing.
    if (stillThere) {
        (void)stillThere->submit();
        settle();
    }
    // One game and one queued push, whether or not the second submit could run.
    ASSERT_EQ(state().games.size(), 1);
    const Game &wo = state().games.first();
    EXPECT_EQ(wo.status, QStringLiteral("finished"));
    // The winner gets the typed score and the loser 0, with the player counts as set: 5 for us and
    // 4 for them.
    EXPECT_EQ(wo.ourScore, 25);
    EXPECT_EQ(wo.opponentScore, 0);
    EXPECT_EQ(wo.woOurPlayers, 5);
    EXPECT_EQ(wo.woOpponentPlayers, 4);
    EXPECT_EQ(state().pendingGamePushes.size(), 1);
}

TEST_F(NewGameForm, DoubleWalkoverIsSentWithoutAScore) {
    const qint64 lions = addTeam(QStringLiteral("Leões"), false);
    NewGameWizardScreen *form = openForm(lions);
    type(field(QStringLiteral("opponentField")), QStringLiteral("Tigres"));
    tap(button(QStringLiteral("walkoverSwitch")));
    // Both teams are now short of players, so it is a double walkover with no score.
    tap(button(QStringLiteral("opponentPresentMinus")));
    EXPECT_EQ(text(form, QStringLiteral("walkoverOutcome")),
              QStringLiteral("Duplo W.O.: nenhum time pontua (0 x 0)."));
    // The score row is hidden, and clearing the score field shows that an empty score does not
    // block the submit.
    EXPECT_FALSE(child(form, QStringLiteral("walkoverScoreRow"))->isVisible());
    type(field(QStringLiteral("walkoverScore")), QString());
    tap(button(QStringLiteral("mainButton")));
    // The plain toast, without the queued-sending note, shows the server accepted the game.
    EXPECT_EQ(toastAfter(), QStringLiteral("W.O. registrado."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->topPage() == firstPage; }, 20000));
    ASSERT_EQ(state().games.size(), 1);
    EXPECT_EQ(state().games.first().ourScore, 0);
    EXPECT_EQ(state().games.first().opponentScore, 0);

    // The server holds it.
    const ServerDataState data = runTask(ctx->context->serverData().fetch());
    ASSERT_EQ(data.games.size(), 1);
    EXPECT_EQ(data.games.first().opponent, QStringLiteral("Tigres"));
}

TEST_F(NewGameForm, TeamPickerSearchesAndKeepsFavourites) {
    const qint64 lions = addTeam(QStringLiteral("Leões"), false);
    addTeam(QStringLiteral("Leopardos"), false);
    const qint64 tigers = addTeam(QStringLiteral("Tigres"), false);
    QWidget *page = window->topPage();

    // The outer optional stays empty until the dialog finishes; an empty inner value means it
    // closed without a choice.
    std::optional<std::optional<qint64>> result;
    // A QCoro task starts running when called, so the dialog is already open when run() returns;
    // it resumes at co_await once the dialog ends.
    auto run = [&](std::optional<qint64> initial, bool forReport) -> QCoro::Task<> {
        QCoro::Task<std::optional<qint64>> shown =
            showTeamPickerDialog(page, *ctx->context, initial, forReport);
        result = co_await shown;
    };
    QCoro::Task<> running = run(lions, true);
    QWidget *d = dialog(QStringLiteral("teamPickerDialog"));
    ASSERT_NE(d, nullptr);
    auto tiles = [&] { return d->findChildren<detail::TeamPickerTile *>(); };
    auto names = [&] {
        QStringList n;
        for (auto *t : tiles())
            if (t->isVisible()) n.append(t->accessibleName());
        return n;
    };
    ASSERT_EQ(tiles().size(), 3);
    // Only the tile of the team passed as the initial value is marked current.
    for (auto *t : tiles()) EXPECT_EQ(t->isCurrent(), t->teamId() == lions);

    QLineEdit *search = child<QLineEdit>(d, QStringLiteral("teamSearch"));
    // "leõ" matches Leões but not Leopardos, because the accented letter must match.
    type(search, QStringLiteral("leõ"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("Leões")}));
    // The message quotes the search without its trailing space.
    type(search, QStringLiteral("zz "));
    EXPECT_EQ(child<AppText>(d, QStringLiteral("teamPickerEmpty"))->text(),
              QStringLiteral("Nenhum time encontrado para \"zz\"."));
    tap(child(d, QStringLiteral("teamSearchClear")));
    EXPECT_EQ(names().size(), 3);

    // Favourites: the tab starts empty; a star adds the team there and to the state at once.
    tap(child(d, QStringLiteral("tabFavorites")));
    // No team is a favourite yet, so the favourites tab shows only its empty message.
    EXPECT_TRUE(child<AppText>(d, QStringLiteral("teamPickerEmpty"))->isVisible());
    tap(child(d, QStringLiteral("tabTeams")));
    for (auto *t : tiles())
        if (t->teamId() == tigers) tap(t->starButton());
    settle();
    // Starring writes the favourite to the state at once, without waiting for the dialog to close.
    EXPECT_TRUE(state().favoriteTeamIds.contains(tigers));
    tap(child(d, QStringLiteral("tabFavorites")));
    EXPECT_EQ(names(), QStringList({QStringLiteral("Tigres")}));
    // Unstarring the only favourite removes it, leaving the tab empty with its hint.
    tiles().first()->starButton()->click();
    settle();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(child<AppText>(d, QStringLiteral("teamPickerEmpty"))->text(),
              QStringLiteral("Nenhum time favorito ainda. Use a estrela no bloco para marcar seus "
                             "favoritos."));
    tap(child(d, QStringLiteral("teamPickerClose")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    // Closing yields no team, and the removed favourite stays removed.
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_FALSE(state().favoriteTeamIds.contains(tigers));

    // Tapping the current team's tile yields its id.
    result.reset();
    // A second run starts from a cleared result, so the wait below cannot be satisfied by the
    // first run's value.
    QCoro::Task<> again = run(lions, false);
    d = dialog(QStringLiteral("teamPickerDialog"));
    ASSERT_NE(d, nullptr);
    // Tapping closes the dialog and deletes its tiles: stop at the tapped one.
    for (auto *t : tiles()) {
        if (t->teamId() != lions) continue;
        tap(t);
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    // The chosen tile returns its team's id even though it was already the current team.
    EXPECT_EQ(*result, std::optional<qint64>(lions));
}

// With no teams the picker returns no team at once, and no modal is left open.
TEST_F(NewGameForm, TeamPickerWithoutTeamsShowsNothing) {
    std::optional<std::optional<qint64>> result;
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<qint64>> shown =
            showTeamPickerDialog(firstPage, *ctx->context, std::nullopt);
        result = co_await shown;
    };
    QCoro::Task<> running = run();
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(window->openModals().isEmpty());
}

} // namespace

// In the narrowest windows every text of the form that wraps has the height of its lines and
// lies within its card, in both of the walkover card's states: "Estatísticas deste jogo" and
// its summary, "Um dos times não completou 5 atletas.", the walkover's outcome and the score's
// hint.
TEST_F(NewGameForm, EveryTextOfTheFormTakesTheLinesItWrapsTo) {
    const qint64 club = addTeam(QStringLiteral("Associação Atlética Vila Nova A"));
    NewGameWizardScreen *form = openForm(club);
    QWidget *body = child(form, QStringLiteral("newGameForm"));
    ASSERT_NE(body, nullptr);
    // The walkover switch is turned on once, before the second pass; each pass then runs through
    // every width.
    for (const bool walkover : {false, true}) {
        if (walkover) tap(child(form, QStringLiteral("walkoverSwitch")));
        for (const int width : {300, 360, 800}) {
            SCOPED_TRACE(std::to_string(width) + (walkover ? " walkover" : ""));
            window->resize(width, 700);
            settle();
            int wrapped = 0;
            for (AppText *t : body->findChildren<AppText *>()) {
                // Only visible texts whose height depends on their width are checked; single-line
                // texts are skipped.
                if (!t->isVisibleTo(body) || !t->hasHeightForWidth()) continue;
                SCOPED_TRACE(t->text().toStdString());
                // Each text is at least as tall as its lines, lies wholly inside the form, and its
                // displayed lines joined by spaces give back its full text, so nothing is dropped.
                EXPECT_GE(t->height(), t->heightForWidth(t->width()));
                EXPECT_TRUE(liesWhole(t, body));
                EXPECT_EQ(t->shownLines(t->width()).join(u' '), t->text());
                if (t->shownLines(t->width()).size() > 1) ++wrapped;
            }
            // At 300 pixels at least one text must wrap, or the check would pass without testing
            // any wrapping.
            if (width == 300) {
                EXPECT_GT(wrapped, 0);
            }
            // Beside the score field where it has room, else under it: never a column of
            // single words.
            if (walkover) {
                auto *hint = child<AppText>(body, QStringLiteral("walkoverScoreHint"));
                ASSERT_NE(hint, nullptr);
                EXPECT_LE(hint->shownLines(hint->width()).size(), 3);
            }
            // Any text cut without an ellipsis or other visible sign is listed here and fails the
            // test.
            EXPECT_EQ(textsCutWithoutTrace(body).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

TEST_F(NewGameForm, ALongClubNameAndTheMainButtonStayReadableAtBothWidths) {
    const qint64 club = addTeam(QStringLiteral("ASSOCIAÇÃO DESPORTIVA RIO CLARO VERDE"));
    openForm(club);
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        // No text anywhere in the window is cut without a visible sign at either width.
        EXPECT_EQ(textsCutWithoutTrace(window.get()).join(QLatin1Char('\n')).toStdString(), "");
        const QList<FittedTextNote> main = fittedTextNotes(button(QStringLiteral("mainButton")));
        ASSERT_EQ(main.size(), 1);
        EXPECT_EQ(main[0].whole, QStringLiteral("Criar jogo e começar o scout"));
        // The main button's label is either whole or ends in an ellipsis; at 1280 pixels it must
        // fit whole.
        EXPECT_TRUE(main[0].shown == main[0].whole || main[0].shown.endsWith(kEllipsis));
        if (size.width() >= 1280) {
            EXPECT_EQ(main[0].shown, main[0].whole);
        }
    }
}

// A club name longer than the old 60-letter cap is kept whole, in the form, the game and on
// the server; at the field's limit (what the server keeps of a name) a note says so.
TEST_F(NewGameForm, ALongOpponentIsKeptWholeAndTheLimitIsShown) {
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    NewGameWizardScreen *form = openForm(lions);
    const QString club =
        QStringLiteral("Clube Atlético Recreativo e Cultural de Araraquara do Vale do Pará");
    // The name is at least 64 characters, longer than the former 60-character limit.
    ASSERT_GE(club.size(), 64);
    QLineEdit *opponent = field(QStringLiteral("opponentField"));
    type(opponent, club);
    EXPECT_EQ(opponent->text(), club);
    EXPECT_EQ(form->opponent(), club);
    // Below the field's limit the limit note stays hidden.
    EXPECT_TRUE(child<AppText>(form, QStringLiteral("opponentLimit"))->isHidden());

    tap(button(QStringLiteral("mainButton")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<ScoutScreen *>(window->topPage()); }, 20000));
    ASSERT_EQ(state().games.size(), 1);
    const qint64 gameId = state().games.first().id;
    EXPECT_EQ(state().games.first().opponent, club);
    // Finished, the game reaches the server with the whole name.
    notifier().addEvent(EventType::fg2Made, state().players.first().id);
    const FinishResult finished = runTask(notifier().saveCurrentGameToServer());
    ASSERT_TRUE(finished.success) << finished.message.toStdString();
    bool stored = false;
    // The game is found on the server by its id, and it must carry the whole name.
    for (const Game &g : runTask(ctx->context->serverData().fetch()).games)
        if (g.id == gameId) stored = g.opponent == club;
    EXPECT_TRUE(stored);

    // A pasted name beyond the limit is held at the limit, and the form says so.
    window->popPage();
    settle();
    form = openForm(lions);
    opponent = field(QStringLiteral("opponentField"));
    // Four copies of the name with spaces are well past the field's limit.
    const QString tooLong = (club + QStringLiteral(" ")).repeated(4);
    ASSERT_GT(tooLong.size(), game::kOpponentMaxLength);
    // Pasting with Ctrl+V, rather than setText, goes through the field's own input path, which
    // enforces the limit.
    QApplication::clipboard()->setText(tooLong);
    opponent->setFocus();
    QTest::keyClick(opponent, Qt::Key_V, Qt::ControlModifier);
    settle();
    // The pasted text is cut to exactly the limit, both in the field and in opponent().
    EXPECT_EQ(opponent->text(), tooLong.left(game::kOpponentMaxLength));
    EXPECT_EQ(form->opponent(), tooLong.left(game::kOpponentMaxLength));
    auto *note = child<AppText>(form, QStringLiteral("opponentLimit"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    // When the field reaches its limit the note appears, giving the 200-character maximum.
    EXPECT_EQ(note->text(),
              QStringLiteral("O nome do adversário chegou ao limite de 200 caracteres."));
    // One character below the limit, the note hides again.
    QTest::keyClick(opponent, Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(note->isHidden());
}

// Recent opponents with long names wrap under the field and shrink to fit: the form never
// becomes wider than its window, so it opens at its start with every chip whole or cut in
// the middle (its start and end shown, the whole name in its tooltip).
TEST_F(NewGameForm, LongRecentOpponentsOpenAtTheirStart) {
    const qint64 lions = addTeam(QStringLiteral("Leões"));
    const QStringList names{
        QStringLiteral("Clube Atlético Araraquara Sub-17 Feminino de Basquete do Interior Paulista "
                       "e do Vale do Paraíba"),
        QStringLiteral("Associação Desportiva Recreativa Cultural e Beneficente dos Servidores de "
                       "Vila Nova"),
        QStringLiteral("Sociedade Esportiva Palmeirinha do Bairro do Limão")};
    AppState s = state();
    for (int i = 0; i < names.size(); ++i) {
        Game g;
        g.id = 200 + i;
        g.teamId = lions;
        g.opponent = names[i];
        g.status = QStringLiteral("finished");
        // The games fall on 10, 9 and 8 January, so the names stay in list order from newest to
        // oldest.
        g.date = DateTime::fromQDateTime(QDateTime(QDate(2026, 1, 10 - i), QTime(20, 0)));
        s.games.append(g);
    }
    notifier().publish(s);
    NewGameWizardScreen *form = openForm(lions);
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("newGameScroll"));
    ASSERT_NE(scroll, nullptr);
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        // The opponent field gets focus before the chips are measured.
        field(QStringLiteral("opponentField"))->setFocus();
        settle();
        const QList<AppChoiceChip *> chips =
            form->findChildren<AppChoiceChip *>(QStringLiteral("recentChip"));
        // At 800 pixels only the two most recent chips appear; from 900 pixels on, all three.
        ASSERT_EQ(chips.size(), size.width() >= 900 ? 3 : 2);
        // The form opens scrolled to its start, and its content is never wider than the viewport,
        // so there is nothing to scroll sideways.
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        EXPECT_EQ(textsCutWithoutTrace(form).join(QLatin1Char('\n')).toStdString(), "");
        const QRect fieldBox(
            field(QStringLiteral("opponentField"))->mapTo(scroll->viewport(), QPoint()),
            field(QStringLiteral("opponentField"))->size());
        for (int i = 0; i < chips.size(); ++i) {
            AppChoiceChip *chip = chips[i];
            const QRect box(chip->mapTo(scroll->viewport(), QPoint()), chip->size());
            // Each chip stays within the left and right edges of the opponent field.
            EXPECT_GE(box.left(), fieldBox.left()) << i;
            EXPECT_LE(box.right(), fieldBox.right()) << i;
            const QList<FittedTextNote> notes = fittedTextNotes(chip);
            ASSERT_EQ(notes.size(), 1);
            EXPECT_EQ(notes[0].whole, names[i]);
            // The start of each name stays visible, so a cut falls in the middle, not at the
            // start.
            EXPECT_TRUE(notes[0].shown.startsWith(names[i].left(5)))
                << notes[0].shown.toStdString();
            // Half a pixel of tolerance absorbs fractional text widths.
            EXPECT_LE(notes[0].shownWidth, notes[0].room.width() + 0.5);
        }
    }
}
