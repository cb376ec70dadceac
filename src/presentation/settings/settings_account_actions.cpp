// The account rows of the settings page: change the password, disconnect, delete the account.
#include "presentation/settings/settings_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"
#include "core/training/training_store.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/settings/account_dialogs.h"
#include "presentation/settings/logic/account_cleanup.h"
#include "presentation/settings/logic/settings_logic.h"

#include <QDebug>
#include <QDir>
#include <QFuture>
#include <QHBoxLayout>
#include <qcoro/qcorofuture.h>

namespace tessaly {

using settings::ChangePasswordDialog;
using settings::DeleteAccountDialog;
using settings::PasswordDialogOutcome;

namespace {

// The session is gone: say so and go back to the login, which follows the state.
QCoro::Task<> endExpiredSession(AppContext *context, QPointer<QWidget> screen) {
    // The page may be destroyed while the dialog was open. Only the toast needs it; the logout
    // still runs.
    if (screen)
        showAppToast(screen, settings::sessionExpiredMessage(), {.kind = AppToastKind::bad});
    QCoro::Task<> logout = context->state().logout();
    co_await logout;
}

// The account is gone on the server: its traces on this machine go too, and the state leaves
// it. Its pictures go first, each through the folder's gate on the data file's worker: one
// removal a picture is work the window must not wait on.
QCoro::Task<> forgetDeletedAccount(AppContext *context, QStringList pictures,
                                   std::optional<QString> email) {
    // The context can go away during any await, so alive is checked before it is touched again.
    QPointer<AppContext> alive(context);
    const QString images = QDir(context->dataFolder()).filePath(QStringLiteral("images"));
    // The lambda captures the list, the folder path and the gate by value, so the worker does not
    // read from this coroutine's frame.
    QFuture<void> removing =
        context->state().runFileWork([pictures, images, gate = context->writeGate()] {
            settings::removePictureFiles(pictures, images, gate);
        });
    co_await removing;
    if (!alive) co_return;
    // The state is read again here, not taken from before the await. Changes made while the
    // pictures were being removed are kept.
    context->state().publish(settings::withoutAccountQueues(context->state().state(), email));
    if (email) {
        // A failure to remove the training entries is only logged. The logout below still happens.
        try {
            QCoro::Task<> training = context->training().removeAccountEntries(*email);
            co_await training;
        } catch (const std::exception &e) {
            qDebug().noquote() << "ERRO ao remover treinos da conta: " << e.what();
        }
        if (!alive) co_return;
    }
    // Logout comes last, so every removal above has finished by the time the state leaves the
    // account.
    QCoro::Task<> logout = context->state().logout();
    co_await logout;
}

} // namespace

// Opens the change-password dialog. An expired session ends the session, and a change shows a
// toast. A closed dialog (nullopt) does nothing.
QCoro::Task<> SettingsScreen::_changePassword() {
    // The page can be destroyed while the coroutine is suspended, so only self is checked after
    // awaits. The context pointer and the screen are taken before the first await.
    QPointer<SettingsScreen> self(this);
    AppContext *context = &m_context;
    const QWidget *screen = this;
    auto builder = [context, screen](const AppModal<PasswordDialogOutcome> &modal) -> QWidget * {
        return new ChangePasswordDialog(*context, modal, screen);
    };
    // Tasks are named before they are awaited: GCC 12 destroys the temporaries of a co_await
    // expression twice.
    QCoro::Task<std::optional<PasswordDialogOutcome>> dialog =
        showAppModal<PasswordDialogOutcome>(this, builder, false);
    const std::optional<PasswordDialogOutcome> outcome = co_await dialog;
    if (outcome == PasswordDialogOutcome::sessionExpired) {
        // self.data() may be null here; endExpiredSession then skips the toast but still logs out.
        QCoro::Task<> ending = endExpiredSession(context, self.data());
        co_await ending;
        co_return;
    }
    // The toast is shown only while the page still exists and is visible.
    if (outcome == PasswordDialogOutcome::changed && self && self->isVisible()) {
        showAppToast(self, QStringLiteral("Senha alterada. Entre de novo nos outros aparelhos."));
    }
}

// Asks for confirmation and logs out only on an explicit true.
QCoro::Task<> SettingsScreen::_disconnect() {
    QPointer<SettingsScreen> self(this);
    AppContext *context = &m_context;
    const QWidget *screen = this;
    auto builder = [screen](const AppModal<bool> &modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        auto *heading = new AppModalTitle(
            QStringLiteral("Desconectar?"),
            QStringLiteral(
                "Você volta para a tela de login. Seus dados continuam salvos na conta."),
            [modal] { modal.close(false); });
        settings::followAccountDialogWidth(heading, screen);
        dialog->setTitle(heading);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.close(false); });
        dialog->addAction(cancel);
        auto *confirm = new AppFilledButton(QStringLiteral("Desconectar"));
        confirm->setOnTap([modal] { modal.close(true); });
        dialog->addAction(confirm);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder, true);
    const std::optional<bool> confirmed = co_await dialog;
    // The test confirmed != true rejects both false and nullopt. Cancel, the title's close and a
    // dismissed modal all end here.
    if (confirmed != true || !self) co_return;
    QCoro::Task<> logout = context->state().logout();
    co_await logout;
}

// Deletes the account in stages: confirmation, then a progress modal while the server request
// runs. Success leads to local cleanup, an expired session to a logout, and any other failure to
// an error toast.
QCoro::Task<> SettingsScreen::_confirmDeleteAccount() {
    QPointer<SettingsScreen> self(this);
    AppContext *context = &m_context;
    const QWidget *screen = this;
    auto builder = [screen](const AppModal<bool> &modal) -> QWidget * {
        return new DeleteAccountDialog(modal, screen);
    };
    QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder, true);
    const std::optional<bool> confirmed = co_await dialog;
    if (confirmed != true || !self) co_return;

    // progressBuilder writes the route into this local when the modal is built. The QPointer
    // becomes null if that route is destroyed before the request ends.
    QPointer<AppModalRoute> progress;
    auto progressBuilder = [&progress](const AppModal<bool> &modal) -> QWidget * {
        progress = modal.route();
        auto *box = new QWidget();
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(20, 20, 20, 20);
        row->addWidget(new AppProgressRing(36), 0, Qt::AlignCenter);
        return box;
    };
    // Not awaited. The progress modal stays up during the request and is closed through its route
    // below.
    showAppModal<bool>(this, progressBuilder, false);

    // What the account left on this machine, read before anything changes the state.
    const AppState before = context->state().state();
    const std::optional<QString> email = before.accountEmail;
    const QStringList pictures = settings::accountPicturePaths(before);

    bool deleted = false;
    bool sessionExpired = false;
    QString failure;
    // Handlers are tried in order, so UnauthenticatedException is matched before the broader
    // AppException and std::exception handlers.
    try {
        QCoro::Task<void> request = context->realtime().deleteAccount();
        co_await request;
        deleted = true;
    } catch (const UnauthenticatedException &) {
        sessionExpired = true;
    } catch (const AppException &e) {
        failure = settings::deleteFailureMessage(e.text());
    } catch (const std::exception &e) {
        failure = settings::deleteFailureMessage(QString::fromUtf8(e.what()));
    }
    // The progress modal closes on every outcome, before any toast or cleanup.
    if (progress) progress->closeWith(std::any(true));

    if (deleted) {
        // Whatever became of this page, the account's traces here go; only the toast needs it.
        QCoro::Task<> forgetting = forgetDeletedAccount(context, pictures, email);
        co_await forgetting;
        if (self) showAppToast(self, QStringLiteral("Conta excluída."));
        co_return;
    }
    // If the page is gone, a failure or expired session is dropped without a toast or logout.
    if (!self) co_return;
    if (sessionExpired) {
        QCoro::Task<> ending = endExpiredSession(context, self.data());
        co_await ending;
        co_return;
    }
    // failure holds the text built from the exception by deleteFailureMessage.
    showAppToast(self, failure, {.kind = AppToastKind::bad});
}

} // namespace tessaly
