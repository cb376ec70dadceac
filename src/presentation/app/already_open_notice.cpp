#include "presentation/app/already_open_notice.h"

#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_window.h"

#include <QPointer>

namespace tessaly {
namespace {

QCoro::Task<> askToClose(QPointer<AppWindow> window, QString message) {
    const QWidget *host = window.data();
    auto builder = [host, message](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("alreadyOpenDialog"));
        auto *title = new AppModalTitle(QStringLiteral("Tessaly"));
        followModalBodyWidth(title, host);
        dialog->setTitle(title);
        dialog->setContentText(message);
        auto *ok = new AppFilledButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("alreadyOpenOk"));
        ok->setOnTap([modal] { modal.close(true); });
        dialog->addAction(ok);
        return dialog;
    };
    auto asking = showAppModal<bool>(window, builder);
    co_await asking;
    // Any answer (the button, the close button, Escape, the veil) ends the launch.
    if (window) window->close();
}

} // namespace

QString AlreadyOpenNotice::text() {
    return QStringLiteral("O Tessaly já está aberto. Use a janela que já está aberta ou feche-a "
                          "antes de abrir de novo.");
}

QString AlreadyOpenNotice::otherMachineText(const QString &machine, const QString &lockFile) {
    return QStringLiteral("A pasta de dados do Tessaly está aberta no computador “") + machine +
           QStringLiteral("”. Feche o Tessaly nesse computador e abra de novo aqui. Se "
                          "esse computador não usa mais esta pasta, apague o arquivo ") +
           lockFile + QStringLiteral(" e abra o Tessaly de novo.");
}

std::unique_ptr<AppWindow> AlreadyOpenNotice::show(const QString &message) {
    auto window = std::make_unique<AppWindow>();
    window->setWindowTitle(QStringLiteral("Tessaly"));
    window->setThemePreset(AppThemePreset::darkBlue);
    window->setLocaleCode(QStringLiteral("pt"));
    window->setFirstPage(new QWidget());
    window->resize(520, 320);
    window->show();
    fireAndForget(askToClose(window.get(), message), QStringLiteral("aviso de Tessaly já aberto"));
    return window;
}

} // namespace tessaly
