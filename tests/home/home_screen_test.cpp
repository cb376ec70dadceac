/*
 * Drives the real HomeScreen, in a shown window backed by a test server, through the dialogs a
 * coach would use, then checks what lands in the shared state and what the widgets show. Every
 * HomeScreenTest starts from a loaded context, a freshly registered account and a 1280 x 800
 * window with the home screen as its first page. Steps alternate a tap or typed text, a settle()
 * that lets events and deferred deletions run, and a look at a dialog, a toast or the state. Some
 * cases are set up by publishing state through the notifier, and the screen is expected to follow.
 * Layout tests resize the window and check fitted texts and widget positions at several widths.
 */
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/home/home_kit.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/home_views.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_translations.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/scout_screen.h"
#include "standings/standings_sample.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Adds to ServerWindowTest the home screen under test and small helpers for tapping, typing,
// reading texts and toasts, and writing picture files.
class HomeScreenTest : public ServerWindowTest {
protected:
    // The static counter gives each test its own numbered email, so successive tests in one run
    // register different accounts. A failed registration stops the test with the error the auth
    // service returned, before any screen is built.
    void SetUp() override {
        ctx = loadedContext(server->baseUrl());
        static int account = 0;
        const QString email = QStringLiteral("home%1@exemplo.com").arg(++account);
        const AuthResult registered = registerConfirmed(ctx->context->auth(), *server, email);
        ASSERT_TRUE(registered.success) << registered.error.value_or(QString()).toStdString();
        home = new HomeScreen(*ctx->context);
        window = shownWindow(QSize(1280, 800), home);
        settle();
    }

    // Looks only among the current view's descendants, so a widget of another view is not found;
    // gives null when the name is absent.
    template <typename T = QWidget>
    T *inView(const QString &name) {
        return home->currentViewWidget()->findChild<T *>(name);
    }
    // Records a failure and skips the click on a null widget. Otherwise the widget is treated as a
    // button, and the settle lets the dialogs and state changes caused by the click take effect.
    static void tap(QWidget *w) {
        ASSERT_NE(w, nullptr);
        static_cast<QAbstractButton *>(w)->click();
        settle();
    }
    // Typing key by key, rather than setting the text, lets the field's input filtering and change
    // handlers run, as the number field's dropping of letters shows.
    static void type(QWidget *dialog, const QString &field, const QString &text) {
        auto *edit = child<QLineEdit>(dialog, field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        typeLikeKeyboard(edit, text);
    }
    // Waits up to ten seconds for a toast on the window and returns its text.
    QString toastAfter() { return waitForToast(*window, 10000); }
    // Hides any toast still shown, so the next toastAfter() reports the next message rather than
    // the old one.
    void clearToast() {
        if (AppToast *t = currentAppToast(window.get())) t->hideToast();
        settle();
    }
    // Gives an empty string for a missing or hidden text, so a hidden error label compares equal
    // to QString().
    static QString shownText(QWidget *parent, const QString &name) {
        auto *t = child<AppText>(parent, name);
        return t && !t->isHidden() ? t->text() : QString();
    }
    // Writes a solid PNG of the given size into the test's folder and returns its path for a file
    // picker to hand back.
    QString pngFile(const QString &name, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40));
        const QString path = ctx->dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    HomeScreen *home = nullptr;
};

// One long walk in which each step builds on the last: the team id, the players and the open
// dialogs carry over from step to step.
TEST_F(HomeScreenTest, TeamsAndPlayersAreCreatedEditedAndDeletedThroughTheDialogs) {
    auto *dashboard = qobject_cast<home::DashboardView *>(home->currentViewWidget());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->welcomeCard()->isVisible());
    // At 1280 px the dashboard has 5 columns, matching dashGridMetrics(1280) in the rules test.
    EXPECT_EQ(dashboard->gridColumns(), 5);

    home->goTo(AppNavDest::teams);
    settle();
    ASSERT_NE(inView(QStringLiteral("emptyTeams")), nullptr);
    // With no team yet, the view offers no team picker.
    EXPECT_EQ(inView(QStringLiteral("pickTeamButton")), nullptr);

    // A blank name is refused in place.
    tap(inView(QStringLiteral("newTeamButton")));
    QWidget *create = dialog(QStringLiteral("createTeamDialog"));
    ASSERT_NE(create, nullptr);
    type(create, QStringLiteral("teamName"), QStringLiteral("   "));
    tap(child(create, QStringLiteral("submit")));
    EXPECT_EQ(shownText(create, QStringLiteral("teamNameError")),
              QStringLiteral("Informe o nome do time."));
    // Typing again must clear the error label, and the leading and trailing spaces must not
    // survive into the stored name.
    type(create, QStringLiteral("teamName"), QStringLiteral(" Leões "));
    EXPECT_EQ(shownText(create, QStringLiteral("teamNameError")), QString()); // typing cleared it
    tap(child(create, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Time criado."));
    ASSERT_TRUE(noDialogOpen());
    ASSERT_EQ(state().teams.size(), 1);
    const qint64 teamId = state().teams.first().id;
    EXPECT_EQ(state().teams.first().name, QStringLiteral("Leões"));
    // The newly created team also becomes the selected one.
    EXPECT_EQ(state().selectedTeamId, teamId);
    settle();
    // The header shows the selected team's name upper-cased, with the singular-free zero counts
    // below it.
    EXPECT_EQ(shownText(home->currentViewWidget(), QStringLiteral("teamName")),
              QStringLiteral("LEÕES"));
    EXPECT_EQ(shownText(home->currentViewWidget(), QStringLiteral("teamSummary")),
              QStringLiteral("0 atletas · 0 jogos com scout"));
    ASSERT_NE(inView(QStringLiteral("emptyRoster")), nullptr);
    clearToast();

    // Renaming through the crest's editor.
    tap(inView(QStringLiteral("teamCrest")));
    QWidget *edit = dialog(QStringLiteral("editTeamDialog"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(child<QLineEdit>(edit, QStringLiteral("teamName"))->text(), QStringLiteral("Leões"));
    type(edit, QStringLiteral("teamName"), QStringLiteral("Leões B"));
    tap(child(edit, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Alterações salvas."));
    EXPECT_EQ(state().teams.first().name, QStringLiteral("Leões B"));
    clearToast();

    // A player, then the same number again.
    tap(inView(QStringLiteral("newPlayerButton")));
    QWidget *add = dialog(QStringLiteral("addPlayerDialog"));
    ASSERT_NE(add, nullptr);
    type(add, QStringLiteral("nickname"), QStringLiteral("Ana"));
    type(add, QStringLiteral("number"),
         QStringLiteral("7x1234")); // letters refused, three digits at most
    // Of 7x1234 the field keeps only digits, and at most three of them: 7, 1 and 2.
    EXPECT_EQ(child<QLineEdit>(add, QStringLiteral("number"))->text(), QStringLiteral("712"));
    type(add, QStringLiteral("number"), QStringLiteral("7"));
    type(add, QStringLiteral("position"), QStringLiteral("Ala"));
    tap(child(add, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Atleta adicionado."));
    ASSERT_EQ(state().players.size(), 1);
    EXPECT_EQ(state().players.first().nickname, QStringLiteral("Ana"));
    EXPECT_EQ(state().players.first().jerseyNumber, 7);
    EXPECT_EQ(state().players.first().position, QStringLiteral("Ala"));
    clearToast();
    settle();
    EXPECT_EQ(shownText(home->currentViewWidget(), QStringLiteral("rosterCount")),
              QStringLiteral("1 atleta"));

    tap(inView(QStringLiteral("newPlayerButton")));
    add = dialog(QStringLiteral("addPlayerDialog"));
    // In a fresh dialog 007 meets Ana's 7 through the dialog's own check, so the dialog stays open
    // with the error shown in place.
    type(add, QStringLiteral("number"), QStringLiteral("007"));
    tap(child(add, QStringLiteral("submit")));
    EXPECT_EQ(shownText(add, QStringLiteral("numberError")),
              QStringLiteral("Já existe um jogador com o número 007 neste time."));
    // A number taken elsewhere while the dialog is open is refused by the state, with the same sentence.
    runTask(notifier().createPlayer(9, QStringLiteral("Bia"), std::nullopt, teamId));
    type(add, QStringLiteral("number"), QStringLiteral("9"));
    tap(child(add, QStringLiteral("submit")));
    // This time the clash surfaces as a toast and the dialog closes; a count of 2 shows that no
    // second player with 9 was stored.
    EXPECT_EQ(toastAfter(), QStringLiteral("Já existe um jogador com o número 9 neste time."));
    EXPECT_EQ(state().players.size(), 2);
    ASSERT_TRUE(noDialogOpen());
    clearToast();

    // Editing the first player: new nickname, position emptied.
    settle();
    // The steps below rely on the first card being Ana's, as the later checks on
    // state().players.first() show.
    const auto cards =
        home->currentViewWidget()->findChildren<home::HoverLift *>(QStringLiteral("playerCard"));
    ASSERT_EQ(cards.size(), 2);
    tap(cards.first());
    QWidget *player = dialog(QStringLiteral("editPlayerDialog"));
    ASSERT_NE(player, nullptr);
    // Editing refuses another player's number, Bia's 9, in place.
    type(player, QStringLiteral("number"), QStringLiteral("9"));
    tap(child(player, QStringLiteral("submit")));
    EXPECT_EQ(shownText(player, QStringLiteral("numberError")),
              QStringLiteral("Já existe um jogador com o número 9 neste time."));
    // Her own 7 is accepted, because the player being edited is left out of the used numbers.
    type(player, QStringLiteral("number"), QStringLiteral("7"));
    type(player, QStringLiteral("nickname"), QStringLiteral("Aninha"));
    // An emptied position is stored as no position at all, not as an empty string.
    type(player, QStringLiteral("position"), QString());
    tap(child(player, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Alterações salvas."));
    EXPECT_EQ(state().players.first().nickname, QStringLiteral("Aninha"));
    EXPECT_FALSE(state().players.first().position.has_value());
    clearToast();

    // Deleting that player, after a first thought better of.
    settle();
    tap(home->currentViewWidget()
            ->findChildren<home::HoverLift *>(QStringLiteral("playerCard"))
            .first());
    player = dialog(QStringLiteral("editPlayerDialog"));
    tap(child(player, QStringLiteral("deletePlayer")));
    // Deleting from the editor goes through a separate confirm dialog carrying an AppModalTitle.
    QWidget *confirm = dialog(QStringLiteral("deleteConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->findChild<AppModalTitle *>(), nullptr);
    tap(child(confirm, QStringLiteral("confirmDelete")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Atleta excluído."));
    ASSERT_EQ(state().players.size(), 1);
    EXPECT_EQ(state().players.first().nickname, QStringLiteral("Bia"));
    clearToast();

    // Deleting the team, with a game on record.
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"),
                          teamId);
    settle();
    tap(inView(QStringLiteral("teamCrest")));
    edit = dialog(QStringLiteral("editTeamDialog"));
    tap(child(edit, QStringLiteral("deleteTeam")));
    confirm = dialog(QStringLiteral("deleteConfirm"));
    // One game gives the singular wording of deleteTeamNotice(1).
    EXPECT_EQ(shownText(confirm, QStringLiteral("deleteNotice")),
              QStringLiteral("Este time tem 1 jogo registrado. Todos os relatórios e dados de "
                             "scout serão perdidos."));
    tap(child(confirm, QStringLiteral("confirmDelete")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Time excluído."));
    // The team's remaining player goes with it.
    EXPECT_TRUE(state().teams.isEmpty());
    EXPECT_TRUE(state().players.isEmpty());
    settle();
    EXPECT_NE(inView(QStringLiteral("emptyTeams")), nullptr);
}

// The roster keeps its cards while nothing they show changes, and builds them again when a
// shown field does.
TEST_F(HomeScreenTest, TheRosterIsBuiltAgainOnlyWhenWhatItShowsChanges) {
    const qint64 teamId = runTask(notifier().createTeam(QStringLiteral("Leões")));
    notifier().selectTeam(teamId);
    runTask(notifier().createPlayer(4, QStringLiteral("Ana"), std::nullopt, teamId));
    home->goTo(AppNavDest::teams);
    settle();
    const auto rosterCards = [this] {
        return home->currentViewWidget()->findChildren<home::HoverLift *>(
            QStringLiteral("playerCard"));
    };
    ASSERT_EQ(rosterCards().size(), 1);
    QPointer<home::HoverLift> card = rosterCards().first();

    // A favourite flag changes the state but nothing the roster shows, so the card object
    // survives: the QPointer stays set and the list holds the same pointer.
    notifier().toggleFavoriteTeam(teamId);
    settle();
    EXPECT_FALSE(card.isNull());
    EXPECT_EQ(rosterCards(), QList<home::HoverLift *>{card.data()});

    const qint64 playerId = state().players.first().id;
    // A new position is something the card shows, so the old card is deleted, leaving the QPointer
    // null, and the new card carries the Ala text.
    runTask(
        notifier().updatePlayer(playerId, 4, QStringLiteral("Ana"), QStringLiteral("Ala"), teamId));
    settle();
    EXPECT_TRUE(card.isNull());
    ASSERT_EQ(rosterCards().size(), 1);
    EXPECT_NE(rosterCards().first()->findChild<AppText *>(), nullptr);
    QStringList texts;
    for (AppText *t : rosterCards().first()->findChildren<AppText *>()) texts << t->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ala"))) << texts.join(u'|').toStdString();
}

TEST_F(HomeScreenTest, ALogoFromAPngFileIsCroppedStoredAndShown) {
    QString chosen;
    // The picker is replaced by a coroutine that returns whatever path chosen holds when the
    // avatar is tapped, so each step sets chosen first.
    home->setPictureFilePicker([&chosen](QWidget *) -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(chosen);
    });
    home->goTo(AppNavDest::teams);
    settle();
    tap(inView(QStringLiteral("newTeamButton")));
    QWidget *create = dialog(QStringLiteral("createTeamDialog"));
    auto *avatar = child<home::PhotoAvatar>(create, QStringLiteral("logoAvatar"));
    ASSERT_NE(avatar, nullptr);
    // With no picture there is nothing to remove: the link is not offered.
    QWidget *remove = child(create, QStringLiteral("removeLogo"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isVisible());

    // A file that is not a picture: a toast, and nothing else changes.
    chosen = ctx->dir.filePath(QStringLiteral("notes.png"));
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    tap(avatar);
    tap(child(dialog(QStringLiteral("photoSourceDialog")), QStringLiteral("sourceFile")));
    EXPECT_EQ(toastAfter(), QString::fromUtf8(home::kNotAPictureMessage));
    // The refusal leaves the avatar empty and the create dialog still on top.
    EXPECT_TRUE(avatar->picture().isNull());
    EXPECT_EQ(dialog(QStringLiteral("createTeamDialog")), create);
    clearToast();

    chosen = pngFile(QStringLiteral("logo.png"), QSize(640, 480));
    tap(avatar);
    tap(child(dialog(QStringLiteral("photoSourceDialog")), QStringLiteral("sourceFile")));
    QWidget *crop = dialog(QStringLiteral("cropDialog"));
    ASSERT_NE(crop, nullptr);
    auto *view = child<home::CropView>(crop, QStringLiteral("cropView"));
    ASSERT_NE(view, nullptr);
    // At this window width the crop view is 360 wide, the upper bound of cropSide().
    EXPECT_EQ(view->width(), 360);
    // Decoding happens asynchronously; cropDone is tapped only once the view reports the picture
    // decoded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isDecoded(); }, 20000));
    tap(child(crop, QStringLiteral("cropDone")));
    // The cropped picture reaches the avatar asynchronously, after the crop dialog closes, so the
    // test polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->picture().isNull(); }, 20000));
    EXPECT_EQ(dialog(QStringLiteral("createTeamDialog")), create);
    EXPECT_TRUE(remove->isVisible());
    // Removed, the picture goes and so does the link; a second choice brings both back.
    tap(remove);
    EXPECT_TRUE(avatar->picture().isNull());
    EXPECT_FALSE(remove->isVisible());
    tap(avatar);
    tap(child(dialog(QStringLiteral("photoSourceDialog")), QStringLiteral("sourceFile")));
    crop = dialog(QStringLiteral("cropDialog"));
    ASSERT_NE(crop, nullptr);
    view = child<home::CropView>(crop, QStringLiteral("cropView"));
    ASSERT_TRUE(view && QTest::qWaitFor([&] { return view->isDecoded(); }, 20000));
    tap(child(crop, QStringLiteral("cropDone")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->picture().isNull(); }, 20000));
    EXPECT_TRUE(remove->isVisible());

    type(create, QStringLiteral("teamName"), QStringLiteral("Águias"));
    tap(child(create, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Time criado."));
    ASSERT_EQ(state().teams.size(), 1);
    const qint64 teamId = state().teams.first().id;
    // The stored path lies in the data folder's images folder and is named by teamLogoFileName,
    // team_<id>_<number>.png.
    const QString path = state().teamLogos.value(teamId);
    EXPECT_TRUE(path.startsWith(ctx->context->dataFolder() + QStringLiteral("/images/team_") +
                                QString::number(teamId) + QLatin1Char('_')))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    const QImage stored(path, "PNG");
    ASSERT_FALSE(stored.isNull());
    // Untouched, the crop area spans the shorter side of a 640 x 480 picture, cut at source pixels.
    EXPECT_EQ(stored.size(), QSize(480, 480));
    settle();
    auto *crest = inView(QStringLiteral("teamCrest"));
    ASSERT_NE(crest, nullptr);
    // Stored pictures are decoded on a worker and join the view when ready.
    EXPECT_TRUE(QTest::qWaitFor([&] { return crest->property("hasLogo").toBool(); }, 20000));
}

// The file dialog the application really shows: in Portuguese, in the pictures folder at
// first and then in the folder last used, and a picture typed into it reaches the crop view,
// the team and the teams hub.
TEST_F(HomeScreenTest, ALogoChosenInTheRealFileDialogIsStoredAndShown) {
    // The static runs the install once per test run; its result decides whether the Open button's
    // wording can be checked.
    static const bool translated = installStandardTexts(*QCoreApplication::instance());
    const QString picture = pngFile(QStringLiteral("escudo.png"), QSize(300, 200));
    home->goTo(AppNavDest::teams);
    settle();
    tap(inView(QStringLiteral("newTeamButton")));
    QWidget *create = dialog(QStringLiteral("createTeamDialog"));
    ASSERT_NE(create, nullptr);
    auto *avatar = child<home::PhotoAvatar>(create, QStringLiteral("logoAvatar"));
    ASSERT_NE(avatar, nullptr);

    // Opens the source choice, picks the file option and then polls the window's QFileDialog
    // children, keeping the last visible one. Gives null after 20 s if none appears.
    const auto openFileDialog = [&](QWidget *avatar) -> QFileDialog * {
        tap(avatar);
        tap(child(dialog(QStringLiteral("photoSourceDialog")), QStringLiteral("sourceFile")));
        QFileDialog *files = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QFileDialog *d : window->findChildren<QFileDialog *>())
                    if (d->isVisible()) files = d;
                return files != nullptr;
            },
            20000);
        return files;
    };
    QFileDialog *files = openFileDialog(avatar);
    ASSERT_NE(files, nullptr);
    // The expected first folder is the platform's pictures folder, or the home folder when that
    // does not exist. Canonical paths are compared, so symlinks and spelling differences do not
    // matter.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(pictures).isDir()) pictures = QDir::homePath();
    EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir(pictures).canonicalPath());
    EXPECT_TRUE(files->nameFilters().first().startsWith(QStringLiteral("Imagens (")));
    if (translated) {
        auto *buttons = files->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        // The mnemonic's & is removed before the text is compared.
        const QString open = buttons->button(QDialogButtonBox::Open)->text().remove(u'&');
        EXPECT_EQ(open, QStringLiteral("Abrir"));
    }

    // Typing the path and pressing Enter, as a coach would.
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Typing the full path and pressing Return accepts the dialog the way a keyboard user would.
    name->setText(picture);
    QTest::keyClick(name, Qt::Key_Return);
    QWidget *crop = dialog(QStringLiteral("cropDialog"));
    ASSERT_NE(crop, nullptr);
    auto *view = child<home::CropView>(crop, QStringLiteral("cropView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isDecoded(); }, 20000));
    tap(child(crop, QStringLiteral("cropDone")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->picture().isNull(); }, 20000));
    type(create, QStringLiteral("teamName"), QStringLiteral("Falcões"));
    tap(child(create, QStringLiteral("submit")));
    EXPECT_EQ(toastAfter(), QStringLiteral("Time criado."));
    ASSERT_EQ(state().teams.size(), 1);
    const qint64 teamId = state().teams.first().id;
    const QImage stored(state().teamLogos.value(teamId), "PNG");
    ASSERT_FALSE(stored.isNull());
    // Left untouched, a 300 x 200 picture is cropped to its shorter side, 200 x 200.
    EXPECT_EQ(stored.size(), QSize(200, 200));
    settle();
    auto *crest = inView(QStringLiteral("teamCrest"));
    ASSERT_NE(crest, nullptr);
    // Stored pictures are decoded on a worker and join the view when ready.
    EXPECT_TRUE(QTest::qWaitFor([&] { return crest->property("hasLogo").toBool(); }, 20000));
    clearToast();

    // The next dialog opens where the last picture came from; cancelling it changes nothing.
    tap(crest);
    QWidget *edit = dialog(QStringLiteral("editTeamDialog"));
    ASSERT_NE(edit, nullptr);
    auto *editAvatar = child<home::PhotoAvatar>(edit, QStringLiteral("logoAvatar"));
    files = openFileDialog(editAvatar);
    ASSERT_NE(files, nullptr);
    // The second dialog opens in the folder the last picture came from, the test's own folder.
    EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir(ctx->dir.path()).canonicalPath());
    // Rejecting the dialog must leave the editor open and its avatar still showing the stored
    // logo.
    files->reject();
    settle();
    EXPECT_EQ(dialog(QStringLiteral("editTeamDialog")), edit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editAvatar->picture().isNull(); }, 20000));
}

// Adding and editing a player show their fields alike: as wide as the dialog allows,
// whatever the length of the dialog's subtitle.
TEST_F(HomeScreenTest, BothPlayerDialogsFillTheirWidth) {
    const qint64 teamId = runTask(notifier().createTeam(QStringLiteral("Leões")));
    runTask(notifier().createPlayer(7, QStringLiteral("Ana"), std::nullopt, teamId));
    home->goTo(AppNavDest::teams);
    settle();
    // Returns the nickname field's width and the gap between its right edge and the dialog's;
    // right() is the last pixel column, hence the - 1. Gives 0 and 0 when the field is missing, so
    // the comparisons fail instead of crashing.
    const auto measure = [&](QWidget *dialog) {
        auto *field = child<QLineEdit>(dialog, QStringLiteral("nickname"));
        EXPECT_NE(field, nullptr);
        if (!field) return std::pair{0, 0};
        const QRect inDialog(field->mapTo(dialog, QPoint(0, 0)), field->size());
        return std::pair{field->width(), dialog->width() - inDialog.right() - 1};
    };
    tap(inView(QStringLiteral("newPlayerButton")));
    QWidget *add = dialog(QStringLiteral("addPlayerDialog"));
    ASSERT_NE(add, nullptr);
    const auto [addWidth, addGap] = measure(add);
    window->openModals().last()->dismiss();
    ASSERT_TRUE(noDialogOpen());
    // openPlayer opens the editor directly, without a card tap.
    home->openPlayer(state().players.first());
    QWidget *edit = dialog(QStringLiteral("editPlayerDialog"));
    ASSERT_NE(edit, nullptr);
    const auto [editWidth, editGap] = measure(edit);
    // Equal widths and gaps mean both dialogs lay the field out alike, whatever their subtitles.
    EXPECT_EQ(addWidth, editWidth);
    EXPECT_EQ(addGap, editGap);
    EXPECT_LT(addGap, 60); // the dialog's insets, not a strip of empty room
}

TEST_F(HomeScreenTest, ScoutingOffersToContinueTheNewestUnfinishedGame) {
    // Without an unfinished game the new-game form opens at once.
    tap(qobject_cast<home::DashboardView *>(home->currentViewWidget())->cards().first());
    ASSERT_NE(qobject_cast<NewGameWizardScreen *>(window->topPage()), nullptr);
    window->popPage();
    settle();

    const qint64 teamId = runTask(notifier().createTeam(QStringLiteral("Leões")));
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"),
                          teamId);
    const qint64 gameId = state().games.first().id;
    notifier().selectTeam(teamId); // clears the live game
    settle();

    home->goTo(AppNavDest::scout);
    QWidget *entry = dialog(QStringLiteral("scoutEntryDialog"));
    ASSERT_NE(entry, nullptr);
    auto *title = entry->findChild<AppModalTitle *>();
    ASSERT_NE(title, nullptr);
    QStringList texts;
    for (AppText *t : title->findChildren<AppText *>()) texts << t->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Scout em andamento")));
    // The summary may carry quarto 1 or not, depending on whether a current period is stored for
    // the new game.
    EXPECT_TRUE(texts.contains(QStringLiteral("LEÕES × TIGRES · quarto 1 · 0 × 0")) ||
                texts.contains(QStringLiteral("LEÕES × TIGRES · 0 × 0")))
        << texts.join(QStringLiteral(" | ")).toStdString();
    tap(child(entry, QStringLiteral("continueScout")));
    // The scout screen is pushed asynchronously; once it is there, both the screen and the state
    // point at the game created above.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<ScoutScreen *>(window->topPage()) != nullptr; }, 20000));
    EXPECT_EQ(qobject_cast<ScoutScreen *>(window->topPage())->selectedGameId(), gameId);
    EXPECT_EQ(state().selectedGameId, gameId);
    window->popPage();
    settle();

    // Starting a new game instead opens the form on the selected team.
    home->goTo(AppNavDest::scout);
    tap(child(dialog(QStringLiteral("scoutEntryDialog")), QStringLiteral("newScout")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<NewGameWizardScreen *>(window->topPage()) != nullptr; }, 20000));
    // The wizard opens on the team selected above.
    EXPECT_EQ(qobject_cast<NewGameWizardScreen *>(window->topPage())->selectedTeamId(), teamId);
    window->popPage();
    settle();

    // Closing the dialog does nothing.
    home->goTo(AppNavDest::scout);
    QWidget *again = dialog(QStringLiteral("scoutEntryDialog"));
    window->openModals().last()->dismiss();
    ASSERT_TRUE(noDialogOpen());
    // After the dismissal no page was pushed and the home screen is still on top.
    EXPECT_EQ(window->topPage(), home);
    (void)again;
}

// Club names of 100 characters do not widen "Scout em andamento": the summary keeps to two
// lines within the dialog's 430 px, the names cut in their middle and whole in the tooltip,
// and both option cards span the dialog from inset to inset.
TEST_F(HomeScreenTest, TheScoutEntryDialogKeepsItsWidthWithLongClubNames) {
    const QString ours = QStringLiteral(
        "Associação Atlética Recreativa e Cultural dos Amigos do Basquete de Vila Nova do Sul "
        "Sub-17 Feminino");
    const QString theirs = QStringLiteral(
        "Clube Esportivo e Recreativo dos Servidores Municipais de Araraquara e do Vale do "
        "Paraíba Sub-17 B 2");
    // Both names are exactly 100 characters long, the length the test is about.
    ASSERT_EQ(ours.size(), 100);
    ASSERT_EQ(theirs.size(), 100);
    const qint64 teamId = runTask(notifier().createTeam(ours));
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, theirs, teamId);
    settle();
    // The same checks run at three window sizes, each time with the dialog opened afresh.
    for (const QSize size : {QSize(800, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        home->goTo(AppNavDest::scout);
        QWidget *entry = dialog(QStringLiteral("scoutEntryDialog"));
        ASSERT_NE(entry, nullptr);
        // Whatever the window's width, the dialog stays at most 440 px wide.
        EXPECT_LE(entry->width(), 440);
        AppText *summary = entry->findChild<AppModalTitle *>()->subtitleText();
        ASSERT_NE(summary, nullptr);
        summary->repaint();
        const QStringList lines = summary->shownLines(summary->width());
        EXPECT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        // The shown lines contain the ellipsis and end with the score, so only the names were
        // shortened.
        EXPECT_TRUE(lines.join(u' ').contains(kEllipsis));
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("0 × 0")));
        // The tooltip carries the whole summary.
        EXPECT_EQ(summary->toolTip(), summary->text());
        // An empty join means textsCutWithoutTrace reported no text in the dialog.
        EXPECT_EQ(textsCutWithoutTrace(entry).join(QLatin1Char('\n')).toStdString(), "");
        QStringList texts;
        for (AppText *t : entry->findChildren<AppText *>()) texts << t->text();
        // The whole, uncut summary is still the text of one AppText; only its shown lines are
        // shortened.
        EXPECT_TRUE(texts.contains(ours.toUpper() + QStringLiteral(" × ") + theirs.toUpper() +
                                   QStringLiteral(" · quarto 1 · 0 × 0")) ||
                    texts.contains(ours.toUpper() + QStringLiteral(" × ") + theirs.toUpper() +
                                   QStringLiteral(" · 0 × 0")));
        for (const QString &name : {QStringLiteral("continueScout"), QStringLiteral("newScout")}) {
            QWidget *card = child(entry, name);
            ASSERT_NE(card, nullptr);
            const QRect inDialog(card->mapTo(entry, QPoint(0, 0)), card->size());
            // Each card starts and ends 22 px inside the dialog; right() is the last pixel column,
            // hence width - 1 - right().
            EXPECT_EQ(inDialog.left(), 22) << name.toStdString();
            EXPECT_EQ(entry->width() - 1 - inDialog.right(), 22) << name.toStdString();
        }
        window->openModals().last()->dismiss();
        ASSERT_TRUE(noDialogOpen());
    }
}

// "Scout em andamento" between two clubs that differ in their last letter, from the narrowest
// window to a wide one: the clubs keep the letter that tells them apart and, where the dialog
// is wide, take the summary's second line before losing a word's letters; the two choices lie
// within the dialog, and their titles and lines wrap whole.
TEST_F(HomeScreenTest, TheScoutEntryDialogFitsFromTheNarrowestWindow) {
    const QString clubA = QStringLiteral("Associação Atlética Vila Nova A");
    const QString clubB = QStringLiteral("Associação Atlética Vila Nova B");
    // A team with id 77 is published directly into the state, and the game below is created for
    // that id.
    AppState s = state();
    s.teams = {Team{77, clubA, std::nullopt}};
    notifier().publish(s);
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, clubB, 77);
    settle();
    const struct {
        int width;
        bool wordsWhole; // room for the clubs cut between words on two lines
    } sizes[] = {{300, false}, {360, false}, {800, true}, {1280, true}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        window->resize(size.width, 800);
        settle();
        home->goTo(AppNavDest::scout);
        QWidget *entry = dialog(QStringLiteral("scoutEntryDialog"));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(liesWhole(entry, window.get()));
        AppText *summary = entry->findChild<AppModalTitle *>()->subtitleText();
        ASSERT_NE(summary, nullptr);
        summary->repaint();
        EXPECT_LE(summary->shownLines(summary->width()).size(), 2);
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
        // There must be exactly one fitting note for the summary; its shown text is split at the ×
        // and the · to recover each club's shown part.
        ASSERT_EQ(fittedTextNotes(summary).size(), 1);
        const QString shown = fittedTextNotes(summary).first().shown;
        const QString ours = shown.section(QStringLiteral(" × "), 0, 0);
        const QString theirs =
            shown.section(QStringLiteral(" × "), 1).section(QStringLiteral(" · "), 0, 0);
        // Each club keeps its last letter, A or B, which is what tells the two apart.
        EXPECT_TRUE(ours.endsWith(QStringLiteral("NOVA A"))) << shown.toStdString();
        EXPECT_TRUE(theirs.endsWith(QStringLiteral("NOVA B"))) << shown.toStdString();
        if (size.wordsWhole) {
            EXPECT_EQ(middleCutFault(clubA.toUpper(), ours).toStdString(), "");
            EXPECT_EQ(middleCutFault(clubB.toUpper(), theirs).toStdString(), "");
        }
        for (const QString &name : {QStringLiteral("continueScout"), QStringLiteral("newScout")}) {
            QWidget *choice = child(entry, name);
            ASSERT_NE(choice, nullptr);
            EXPECT_TRUE(liesWhole(choice, entry)) << name.toStdString();
            const QList<AppText *> texts = choice->findChildren<AppText *>();
            // Each choice holds exactly two texts, its title and its line.
            ASSERT_EQ(texts.size(), 2);
            for (AppText *t : texts) {
                EXPECT_TRUE(liesWhole(t, choice)) << t->text().toStdString();
                EXPECT_GE(t->height(), t->heightForWidth(t->width())) << t->text().toStdString();
                // Joining the shown lines with spaces gives the text back only when no word was
                // broken or cut.
                EXPECT_EQ(t->shownLines(t->width()).join(u' '), t->text());
            }
        }
        EXPECT_EQ(textsCutWithoutTrace(entry).join(QLatin1Char('\n')).toStdString(), "");
        window->openModals().last()->dismiss();
        ASSERT_TRUE(noDialogOpen());
    }
}

TEST_F(HomeScreenTest, BannerAndPendingDestinationsFollowTheState) {
    EXPECT_TRUE(home->syncBanner()->isHidden());
    const auto top = [&](QWidget *w) { return w->mapTo(home, QPoint(0, 0)).y(); };
    // Without a banner the shell bar sits at the very top of the home screen.
    EXPECT_EQ(top(home->shellBar()), 0);
    AppState s = state();
    // Three pending saves bring up the warning banner with that count.
    s.pendingSaves = {Json::object(), Json::object(), Json::object()};
    notifier().publish(s);
    settle();
    EXPECT_FALSE(home->syncBanner()->isHidden());
    EXPECT_EQ(home->syncBanner()->form().text,
              QStringLiteral("3 jogo(s) aguardando sincronização"));
    // Waiting games hold a row of their own above the shell bar.
    EXPECT_EQ(top(home->syncBanner()), 0);
    EXPECT_GT(home->syncBanner()->height(), 0);
    // The banner takes the top row and pushes the shell bar down by its own height.
    EXPECT_EQ(top(home->shellBar()), home->syncBanner()->height());
    QSignalSpy spy(home, &HomeScreen::syncRequested);
    // A click on the banner emits syncRequested once; the waits that follow see the sync it
    // started pass through done and then back to idle, up to 15 s each.
    QTest::mouseClick(home->syncBanner(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    // The synchronisation it started runs to its end and settles back to idle.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state().syncStatus.phase == SyncPhase::done; }, 15000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state().syncStatus.phase == SyncPhase::idle; }, 15000));
    s = state();
    s.syncStatus = SyncStatus{SyncPhase::syncingTeams, 0.25, std::nullopt};
    notifier().publish(s);
    settle();
    EXPECT_EQ(home->syncBanner()->form().text, QStringLiteral("Sincronizando dados…"));
    // A running sync shows no action, so this click does not emit again and the count stays at 1.
    QTest::mouseClick(home->syncBanner(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    // A running or finished synchronisation holds the same row: it never lies over the
    // greeting, at any width.
    QPointer<AppText> greeting;
    for (AppText *text : home->currentViewWidget()->findChildren<AppText *>())
        if (text->text().endsWith(QStringLiteral(", treinador"))) greeting = text;
    const auto placed = [&](QWidget *w) { return QRect(w->mapTo(home, QPoint(0, 0)), w->size()); };
    for (const int width : {300, 1280})
        for (SyncPhase phase : {SyncPhase::syncingTeams, SyncPhase::done}) {
            SCOPED_TRACE(width);
            window->resize(width, 800);
            s = state();
            // Pending saves are cleared so that the phase alone decides the banner in each pass.
            s.pendingSaves.clear();
            s.syncStatus = SyncStatus{phase, 0.5, std::nullopt};
            notifier().publish(s);
            settle();
            ASSERT_FALSE(home->syncBanner()->isHidden());
            ASSERT_TRUE(greeting);
            EXPECT_EQ(top(home->syncBanner()), 0);
            EXPECT_EQ(top(home->shellBar()), home->syncBanner()->height());
            // The view starts directly below the shell bar.
            EXPECT_EQ(top(home->currentViewWidget()),
                      top(home->shellBar()) + home->shellBar()->height());
            EXPECT_FALSE(placed(home->syncBanner()).intersects(placed(greeting)));
        }
    window->resize(1280, 800);

    // A pushed page asks for the teams: the home screen switches after the frame.
    home->openReports();
    settle();
    ASSERT_NE(window->topPage(), home);
    // The destination is set before popping back to the first page; the home screen acts on it
    // only after the frame, hence the wait.
    window->pendingNavDest()->set(AppNavDest::teams);
    window->popToFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->view() == home::HomeView::teams; }, 20000));
    EXPECT_EQ(home->shellBar()->current(), AppNavDest::teams);
}

// "Dados sincronizados" goes while the coach aims at a card: the card stays where it was
// until the pointer leaves the screen or the view changes, and the row then goes.
TEST_F(HomeScreenTest, AGoneBannerLeavesItsRowUntilThePointerLeaves) {
    const auto top = [&](QWidget *w) { return w->mapTo(home, QPoint(0, 0)).y(); };
    const auto show = [&](SyncPhase phase) {
        AppState s = state();
        // Progress is 1.0 for done and 0.0 otherwise.
        s.syncStatus = SyncStatus{phase, phase == SyncPhase::done ? 1.0 : 0.0, std::nullopt};
        notifier().publish(s);
        settle();
    };
    const auto card = [&] {
        return qobject_cast<home::DashboardView *>(home->currentViewWidget())->cards().first();
    };
    // The pointer itself, so that the window hears it come and go as it would on a desktop.
    const auto aimAtCard = [&] {
        // Moves the real cursor, so the window gets enter and leave events; the wait confirms that
        // the home screen sees the pointer over it.
        QCursor::setPos(card()->mapToGlobal(card()->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->underMouse(); }, 5000));
    };
    show(SyncPhase::done);
    ASSERT_FALSE(home->syncBanner()->isHidden());
    // The banner's height is the row that the shell bar and the cards shift by.
    const int row = home->syncBanner()->height();
    ASSERT_GT(row, 0);
    // The card's top is recorded while the banner is still shown.
    const int aimedAt = top(card());
    aimAtCard();

    show(SyncPhase::idle);
    EXPECT_TRUE(home->syncBanner()->isHidden());
    // The banner is hidden but, with the pointer inside, its row stays: the shell bar is still one
    // row down and the card has not moved.
    EXPECT_EQ(top(card()), aimedAt) << "the card moved under the pointer";
    EXPECT_EQ(top(home->shellBar()), row);

    // The pointer leaves the window: the row goes and the shell bar moves up.
    QCursor::setPos(window->geometry().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->underMouse(); }, 5000));
    settle();
    EXPECT_EQ(top(home->shellBar()), 0);
    // Once the pointer leaves, everything moves up by exactly the banner's height.
    EXPECT_EQ(top(card()), aimedAt - row);

    // Back under the pointer, a banner that comes and goes again keeps its row until the view
    // changes, and the new view starts at the top.
    aimAtCard();
    show(SyncPhase::done);
    show(SyncPhase::idle);
    // The row is kept again while the pointer stays over the screen.
    EXPECT_EQ(top(home->shellBar()), row);
    home->goTo(AppNavDest::teams);
    settle();
    // A view change drops the row at once, pointer or not.
    EXPECT_EQ(top(home->shellBar()), 0);
    EXPECT_EQ(top(home->currentViewWidget()), home->shellBar()->height());
    // Moves the cursor out of the window again before the test ends.
    QCursor::setPos(window->geometry().bottomRight() + QPoint(40, 40));
}

// A club's name too long for two lines in "Times e elenco" loses its middle, between words,
// and keeps the end that tells it from the others, at every width.
TEST_F(HomeScreenTest, TheTeamsHubKeepsTheEndOfALongClub) {
    QString club = QStringLiteral("Associação Atlética");
    // Appends Metropolitana A, B and so on, cycling through 20 letters, until the name reaches at
    // least 190 characters, then adds the ending that tells it apart.
    for (int i = 0; club.size() < 190; ++i)
        club += QStringLiteral(" Metropolitana %1").arg(QChar(u'A' + i % 20));
    club += QStringLiteral(" Vila Nova - B");
    const qint64 teamId = runTask(notifier().createTeam(club));
    notifier().selectTeam(teamId);
    home->goTo(AppNavDest::teams);
    for (const int width : {300, 520, 1280, 1920}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        settle();
        auto *name = inView<AppText>(QStringLiteral("teamName"));
        ASSERT_NE(name, nullptr);
        name->repaint();
        // The fitted name stays within two lines and inside the height it asks for at its width.
        EXPECT_LE(name->shownLines(name->width()).size(), 2);
        EXPECT_GE(name->height(), name->heightForWidth(name->width()));
        ASSERT_EQ(fittedTextNotes(name).size(), 1);
        const QString shown = fittedTextNotes(name).first().shown;
        // The shown name always keeps its distinctive ending.
        EXPECT_TRUE(shown.endsWith(QStringLiteral("NOVA - B"))) << shown.toStdString();
        // At 300 px the club's first word and its end do not fit on one line together: the
        // first word is cut at its letters rather than the name broken at its "…".
        if (width > 300) {
            // Above 300 px the name must be cut between whole words.
            EXPECT_EQ(middleCutFault(club.toUpper(), shown).toStdString(), "");
        } else {
            // At 300 px the part before the ellipsis must still be the name's true beginning.
            EXPECT_TRUE(club.toUpper().startsWith(shown.left(shown.indexOf(u'…'))))
                << shown.toStdString();
        }
        // No shown line may begin or end with the ellipsis, so the cut sits inside a line rather
        // than at a break.
        for (const QString &line : name->shownLines(name->width()))
            EXPECT_FALSE(line.startsWith(u'…') || line.endsWith(u'…')) << line.toStdString();
        EXPECT_EQ(textsCutWithoutTrace(home->currentViewWidget()).join(u'\n').toStdString(), "");
    }
}

// In a light theme the backdrop's picture starts under the standings' own header: nothing
// of its dark scoreboard shows in the gap between that header and the table.
TEST_F(HomeScreenTest, NothingDarkOfTheBackdropShowsUnderTheStandingsHeader) {
    // Publishing the standings sample gives the standings view a table to show under its header.
    notifier().publish(standingsSample(state(), 8));
    window->setThemePreset(AppThemePreset::lightClean);
    home->setView(home::HomeView::standings);
    auto *backdrop = home->findChild<ScreenBackground *>();
    ASSERT_NE(backdrop, nullptr);
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QWidget *header = nullptr;
        // Polls, settling each time, until the header is visible and the backdrop reports itself
        // composed, since both follow the resize and the theme change.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                header = home->findChild<QWidget *>(QStringLiteral("standingsHeader"));
                return header && header->isVisible() && backdrop->isComposed();
            },
            20000));
        const QImage shot = window->grab().toImage();
        const int below = header->mapTo(window.get(), QPoint(0, header->height())).y();
        // Eleven rows just below the header, sampled in the middle column, must all have a
        // lightness above 170, so no dark part of the backdrop shows there.
        for (int y = below + 1; y < below + 12; ++y)
            EXPECT_GT(shot.pixelColor(shot.width() / 2, y).lightness(), 170) << y;
    }
}

} // namespace
