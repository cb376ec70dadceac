/*
 * Drives the settings screen's account actions (changing the password, disconnecting and deleting
 * the account) through the real window, against a server process shared by the suite. Before each
 * test, SetUp registers and confirms a fresh account with a random address, and the notifier is
 * told of the login. The window is opened with a WatchingGate as its data folder's gate, so tests
 * can see which thread asked it and can stall the answer. Results are checked in three ways: the
 * window's modals and toast, the published AppState, and logins from a separate TestContext that
 * leave the screen's own session untouched.
 */
#include "settings/settings_fixture.h"

#include "core/auth/auth_service.h"
#include "core/platform/folder_write_gate.h"
#include "core/server/server_data_service.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/settings/account_dialogs.h"
#include "presentation/settings/notice_line.h"
#include "support/server_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace tessaly;
using namespace tessaly::test;
using tessaly::settings::ChangePasswordDialog;
using tessaly::settings::DeleteAccountDialog;

namespace {

// Every account made in SetUp uses this password; the password tests check that it stops working
// once changed.
const QString kPassword = QStringLiteral("segredo123");

// Builds a queued game save. Without an owner the accountEmail key is left out, and the deletion
// tests show that such an entry leaves with the account while another email's entry stays.
Json queued(int gameId, std::optional<QString> owner) {
    Json e = {{"game", {{"id", gameId}}}, {"stats", Json::array()}};
    if (owner) e["accountEmail"] = owner->toStdString();
    return e;
}

// The data folder's gate, as the application has one. It notes whether the window's thread
// asked it, which does no file work; a test can hold the questions of the other threads until
// it lets them go, and have it refuse.
class WatchingGate final : public FolderWriteGate {
public:
    // On the window thread it answers at once and only notes that it was asked. Any other thread
    // counts itself as waiting, blocks while hold() is in effect, and then returns whatever open
    // holds at release.
    bool mayWrite() override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            askedOnWindowThread = true;
            return open;
        }
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        // The predicate guards against spurious wakeups and lets a caller that arrives after
        // letGo() pass straight through.
        m_letGo.wait(lock, [this] { return !m_holding; });
        --m_waiting;
        return open;
    }
    void hold() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void letGo() {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        // Waiters are woken after the lock is released, so they do not immediately block again on
        // the mutex.
        m_letGo.notify_all();
    }
    // Read under the mutex so that a test polling it sees the count the waiters maintain.
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    // Atomic because the test thread sets these flags while worker threads read them without the
    // mutex.
    std::atomic<bool> open{true};
    std::atomic<bool> askedOnWindowThread{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_letGo;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace

class AccountActions : public SettingsFixture {
protected:
    // AccountPictures inherits these, so its suite starts and stops its own process through the
    // same static pointer.
    static void SetUpTestSuite() { server = new ServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->isRunning());
        open(server->baseUrl(), QSize(1000, 760), &gate);
        // Ten characters of a fresh UUID make each test's account new on the shared server.
        email = QStringLiteral("conta-%1@teste.com")
                    .arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
        const AuthResult ok = registerConfirmed(context().auth(), *server, email, kPassword);
        ASSERT_TRUE(ok.success) << ok.error.value_or(QString()).toStdString();
        notifier().onLoggedIn(email);
        settle();
    }
    void TearDown() override {
        // A write held at the gate would keep the context from closing.
        gate.letGo();
        SettingsFixture::TearDown();
    }

    // A logo and a photo in the data folder's pictures, named in the state.
    QStringList addPictures() {
        const QString images = QDir(context().dataFolder()).filePath(QStringLiteral("images"));
        EXPECT_TRUE(QDir().mkpath(images));
        const QString logo = images + QStringLiteral("/team_1_1000.png");
        const QString photo = images + QStringLiteral("/player_2_2000.png");
        for (const QString &path : {logo, photo}) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // A few bytes are enough, since only whether the files exist is checked later.
            f.write("png");
        }
        AppState s = state();
        s.teamLogos.insert(1, logo);
        s.playerAvatars.insert(2, photo);
        notifier().publish(s);
        return {logo, photo};
    }
    void confirmDeletion() {
        tap(QStringLiteral("Excluir conta"));
        auto *dialog = topDialog<DeleteAccountDialog>();
        ASSERT_NE(dialog, nullptr);
        // The deletion test shows the match ignores case and a trailing space, so this exact text
        // enables the button.
        QTest::keyClicks(dialog->confirmationField(), QStringLiteral("EXCLUIR"));
        dialog->deleteButton()->click();
    }

    // A login from a device of its own, so the screen's session stays as it is.
    static bool canLogIn(const QString &email, const QString &password) {
        TestContext other(server->baseUrl());
        return runTask(other.context->auth().login(email, password, false)).success;
    }

    ChangePasswordDialog *openPasswordDialog() {
        tap(QStringLiteral("Trocar senha"));
        auto *dialog = topDialog<ChangePasswordDialog>();
        // ASSERT_* cannot be used in a function that returns a pointer, so this only records the
        // failure and each caller asserts on the result.
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void fill(ChangePasswordDialog *d, const QString &current, const QString &next,
              const QString &repeat) {
        d->currentField()->lineEdit()->setText(current);
        d->newField()->lineEdit()->setText(next);
        d->repeatField()->lineEdit()->setText(repeat);
    }
    bool waitFor(const std::function<bool()> &condition, int ms = 15000) {
        // Events keep being processed while waiting, so network replies and UI updates still
        // arrive. The 15-second default allows for server round trips.
        return QTest::qWaitFor(condition, ms);
    }

    static inline ServerProcess *server = nullptr;
    WatchingGate gate;
    QString email;
};

TEST_F(AccountActions, ChangingThePasswordRefusesTheOldOneAndAcceptsTheNew) {
    ChangePasswordDialog *dialog = openPasswordDialog();
    ASSERT_NE(dialog, nullptr);
    // The password dialog cannot be dismissed by tapping outside it.
    EXPECT_FALSE(window->openModals().last()->isDismissible());
    fill(dialog, kPassword, QStringLiteral("novaSenha9"), QStringLiteral("novaSenha9"));
    QPointer<ChangePasswordDialog> watched(dialog);
    QTest::keyClick(dialog->repeatField()->lineEdit(), Qt::Key_Return); // Enter saves too
    const QString changed = QStringLiteral("Senha alterada. Entre de novo nos outros aparelhos.");
    ASSERT_TRUE(waitFor([&] { return toastText() == changed; }));
    EXPECT_FALSE(window->hasOpenModal());
    EXPECT_TRUE(state().loggedIn);
    // Logins from a separate context show that the old password now fails and the new one works.
    EXPECT_FALSE(canLogIn(email, kPassword));
    EXPECT_TRUE(canLogIn(email, QStringLiteral("novaSenha9")));
    // The session goes on under the token the server handed back.
    EXPECT_EQ(runTask(context().serverData().sessionStillValid()), std::optional<bool>(true));
}

TEST_F(AccountActions, AWrongCurrentPasswordKeepsTheDialogWithTheServersMessage) {
    ChangePasswordDialog *dialog = openPasswordDialog();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, QStringLiteral("errada999"), QStringLiteral("novaSenha9"),
         QStringLiteral("novaSenha9"));
    dialog->saveButton()->click();
    // The save is in flight, so the cancel and close clicks that follow must be ignored.
    EXPECT_TRUE(dialog->isBusy());
    // Nothing closes it while the request runs.
    dialog->cancelButton()->click();
    dialog->heading()->closeButton()->click();
    settle();
    EXPECT_TRUE(window->hasOpenModal());
    // After the refusal the dialog stays open, shows the server's message and keeps what was
    // typed, and the password is unchanged.
    ASSERT_TRUE(waitFor([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->errorMessage(), QStringLiteral("Senha atual incorreta."));
    EXPECT_EQ(dialog->currentField()->text(), QStringLiteral("errada999"));
    EXPECT_TRUE(window->hasOpenModal());
    EXPECT_TRUE(canLogIn(email, kPassword));

    // A local complaint replaces it and sends nothing.
    fill(dialog, kPassword, QStringLiteral("abcde"), QStringLiteral("abcde"));
    dialog->saveButton()->click();
    // A five-character password is refused before any request is made, so the dialog never becomes
    // busy.
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(dialog->errorMessage(),
              QStringLiteral("A nova senha precisa de 6 caracteres ou mais."));

    dialog->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !window->hasOpenModal(); }));
    // Cancelling closes the dialog without showing any toast.
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(AccountActions, DisconnectReturnsToLoginAndKeepsOtherAccountsQueuedGames) {
    AppState s = state();
    // Queued work that belongs to another email must survive the disconnect unchanged.
    s.pendingSaves = {queued(11, QStringLiteral("outra@clube.com"))};
    s.pendingGamePushes = {Json{{"id", 12}, {"accountEmail", "outra@clube.com"}}};
    notifier().publish(s);

    // A tap on the veil keeps the user in.
    tap(QStringLiteral("Desconectar"));
    ASSERT_TRUE(window->hasOpenModal());
    window->openModals().last()->dismiss();
    ASSERT_TRUE(waitFor([&] { return !window->hasOpenModal(); }));
    settle();
    EXPECT_TRUE(state().loggedIn);

    tap(QStringLiteral("Desconectar"));
    auto *dialog = topDialog<AppAlertDialog>();
    ASSERT_NE(dialog, nullptr);
    AppButton *confirm = nullptr;
    // The alert has more than one button; the confirming one carries the same label as the menu
    // entry.
    for (AppButton *b : dialog->findChildren<AppButton *>())
        if (b->text() == QStringLiteral("Desconectar")) confirm = b;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(waitFor([&] { return !state().loggedIn; }));
    EXPECT_EQ(state().pendingSaves, s.pendingSaves);
    EXPECT_EQ(state().pendingGamePushes, s.pendingGamePushes);
    // Disconnecting drops the local token but leaves the account on the server, so the password
    // still logs in.
    EXPECT_FALSE(runTask(context().auth().getToken()).has_value());
    EXPECT_TRUE(canLogIn(email, kPassword));
}

TEST_F(AccountActions, DeletingTheAccountRemovesItOnTheServerAndItsTracesHere) {
    const QStringList pictures = addPictures();
    AppState s = state();
    // One unowned entry and one of another email; only the latter is expected to remain after
    // deletion.
    s.pendingSaves = {queued(21, std::nullopt), queued(22, QStringLiteral("outra@clube.com"))};
    notifier().publish(s);

    tap(QStringLiteral("Excluir conta"));
    auto *dialog = topDialog<DeleteAccountDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("exclui"));
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    // The field now holds "excluir " in lower case with a trailing space, and the button enables.
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("r "));
    EXPECT_TRUE(dialog->deleteButton()->isEnabled());
    dialog->deleteButton()->click();

    ASSERT_TRUE(waitFor([&] { return !state().loggedIn; }));
    // The toast is looked for before the slower checks below, which could outlast it.
    EXPECT_TRUE(waitFor([&] { return toastText() == QStringLiteral("Conta excluída."); }));
    EXPECT_FALSE(window->hasOpenModal());
    EXPECT_FALSE(canLogIn(email, kPassword));
    for (const QString &path : pictures) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    ASSERT_EQ(state().pendingSaves.size(), 1);
    EXPECT_EQ(state().pendingSaves[0], queued(22, QStringLiteral("outra@clube.com")));
    // No gate question came from the window thread, so the file work did not run on it.
    EXPECT_FALSE(gate.askedOnWindowThread);
}

// Whether the gate lets the pictures go when the deletion asks it.
class AccountPictures : public AccountActions, public ::testing::WithParamInterface<bool> {};

// The account's pictures go on a worker, each through the folder's gate, before the state
// leaves the account and the coach is told: while the gate holds them the window answers, the
// account is still here and nothing is said. A gate that refuses keeps them; the account goes
// all the same.
TEST_P(AccountPictures, GoOnAWorkerThroughTheGateBeforeTheDeletionIsTold) {
    const bool letThrough = GetParam();
    const QStringList pictures = addPictures();
    AppState s = state();
    s.pendingSaves = {queued(31, std::nullopt)};
    notifier().publish(s);
    // Nothing else is left to write, so the next question at the gate is the pictures'.
    ASSERT_TRUE(waitFor([&] { return notifier().isStateOnDisk(); }));
    // Reset after the state is on disk, so only questions asked during the deletion count.
    gate.askedOnWindowThread = false;

    gate.hold();
    confirmDeletion();
    // At least one worker is now blocked at the gate. The account, its queued save, the pictures
    // and the absence of the toast are all checked while it waits.
    ASSERT_TRUE(waitFor([&] { return gate.waiting() > 0; }));
    settle();
    EXPECT_TRUE(state().loggedIn);
    EXPECT_EQ(state().pendingSaves.size(), 1);
    EXPECT_NE(toastText().toStdString(), "Conta excluída.");
    for (const QString &path : pictures) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    // The answer is set before release, so the held worker reads the chosen value. Refused
    // pictures remain, yet the account is still deleted and the queue is emptied.
    gate.open = letThrough;
    gate.letGo();
    ASSERT_TRUE(waitFor([&] { return !state().loggedIn; }));
    EXPECT_TRUE(waitFor([&] { return toastText() == QStringLiteral("Conta excluída."); }));
    for (const QString &path : pictures)
        EXPECT_EQ(QFile::exists(path), !letThrough) << path.toStdString();
    EXPECT_TRUE(state().pendingSaves.isEmpty());
    EXPECT_FALSE(canLogIn(email, kPassword));
    EXPECT_FALSE(gate.askedOnWindowThread);
}

INSTANTIATE_TEST_SUITE_P(Gate, AccountPictures, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Names the two cases LetsThemGo and Refuses in the test output.
                             return std::string(info.param ? "LetsThemGo" : "Refuses");
                         });

TEST_F(AccountActions, AnExpiredSessionDuringDeletionReturnsToLoginWithTheSessionMessage) {
    // Another device changes the password, which ends every other session.
    TestContext other(server->baseUrl());
    ASSERT_TRUE(runTask(other.context->auth().login(email, kPassword, false)).success);
    // The password change elsewhere ends this screen's session, so the deletion request meets an
    // expired session.
    ASSERT_TRUE(
        runTask(other.context->serverData().changePassword(kPassword, QStringLiteral("outra1234")))
            .ok);

    tap(QStringLiteral("Excluir conta"));
    auto *dialog = topDialog<DeleteAccountDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("EXCLUIR"));
    dialog->deleteButton()->click();
    ASSERT_TRUE(waitFor([&] { return !state().loggedIn; }));
    EXPECT_EQ(toastText().toStdString(), "Sessão expirada. Entre de novo.");
    // The screen returns to login with the session message, and the account survives, reachable
    // with the new password.
    EXPECT_TRUE(canLogIn(email, QStringLiteral("outra1234")));
}

TEST_F(AccountActions, AnExpiredSessionDuringAPasswordChangeReturnsToLogin) {
    TestContext other(server->baseUrl());
    ASSERT_TRUE(runTask(other.context->auth().login(email, kPassword, false)).success);
    ASSERT_TRUE(
        runTask(other.context->serverData().changePassword(kPassword, QStringLiteral("outra1234")))
            .ok);

    ChangePasswordDialog *dialog = openPasswordDialog();
    ASSERT_NE(dialog, nullptr);
    // The current password typed is the valid new one, so the failure can only come from the
    // expired session.
    fill(dialog, QStringLiteral("outra1234"), QStringLiteral("terceira1"),
         QStringLiteral("terceira1"));
    dialog->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !state().loggedIn; }));
    EXPECT_EQ(toastText().toStdString(), "Sessão expirada. Entre de novo.");
    // The dialog is closed along with the session.
    EXPECT_FALSE(window->hasOpenModal());
}
