#include "presentation/app/already_open_notice.h"

#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace tessaly {
namespace {

// Keeps the window at least as tall as its dialog needs at the window's width: the message
// names a file or a process, often by a long path, and a window cut short would hide the very
// thing the coach is told about; no taller than the screen, though. A least height, not a fixed
// one, so a window manager is never fought; the window opens at exactly that height.
class WindowFitsDialog final : public QObject {
public:
    WindowFitsDialog(AppWindow *window, AppModalRoute *route)
        : QObject(route), m_window(window), m_route(route) {
        window->installEventFilter(this);
        if (route->dialog()) route->dialog()->installEventFilter(this);
        fit();
        if (window->height() != window->minimumHeight())
            window->resize(window->width(), window->minimumHeight());
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        const bool resized = watched == m_window && event->type() == QEvent::Resize;
        // Once the event is done: a window resized while it handles its own resize may not
        // tell its dialog.
        if ((resized || event->type() == QEvent::LayoutRequest) && !std::exchange(m_due, true))
            QMetaObject::invokeMethod(this, &WindowFitsDialog::fitNow, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void fitNow() {
        m_due = false;
        fit();
    }
    void fit() {
        if (!m_window || !m_route || m_route->isClosing()) return;
        int need = m_route->hostHeightForWhole(m_window->width());
        // On a screen too short for the whole message the window stays on the screen, its
        // button with it, and the message scrolls.
        if (const QScreen *screen = m_window->screen()) {
            const int frame = std::max(0, m_window->frameGeometry().height() - m_window->height());
            need = std::min(need, screen->availableGeometry().height() - frame);
        }
        if (need > 0 && m_window->minimumHeight() != need) m_window->setMinimumHeight(need);
    }

    QPointer<AppWindow> m_window;
    QPointer<AppModalRoute> m_route;
    bool m_due = false;
};

QCoro::Task<> askToClose(QPointer<AppWindow> window, QString message) {
    // The dialog takes the width its message wraps to in the window, whatever that width is.
    auto builder = [message](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("alreadyOpenDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Tessaly")));
        dialog->setContentText(message, QMargins(22, 0, 22, 20), true)
            ->setObjectName(QStringLiteral("alreadyOpenText"));
        auto *ok = new AppFilledButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("alreadyOpenOk"));
        ok->setOnTap([modal] { modal.close(true); });
        dialog->addAction(ok);
        return dialog;
    };
    auto asking = showAppModal<bool>(window, builder);
    // The dialog is open by now: the task runs until its first wait.
    if (window && !window->openModals().isEmpty())
        new WindowFitsDialog(window, window->openModals().last());
    co_await asking;
    // Any answer (the button, the close button, Escape, the veil) ends the launch.
    if (window) window->close();
}

// The launch follows the refusal while its notice is up and opens the application as soon as
// the folder is free: telling the coach to open Tessaly again would send a second launch after
// one that is about to open by itself.
QString opensByItself() {
    return QStringLiteral(" Deixe este aviso aberto: o Tessaly abre sozinho assim que a pasta de "
                          "dados ficar livre.");
}

} // namespace

QString AlreadyOpenNotice::text() {
    return QStringLiteral("O Tessaly já está aberto. Use a janela que já está aberta ou feche-a.") +
           opensByItself();
}

QString AlreadyOpenNotice::otherMachineText(const QString &machine, const QString &lockFile) {
    return QStringLiteral("A pasta de dados do Tessaly está aberta no computador “") + machine +
           QStringLiteral("”. Feche o Tessaly nesse computador. Se esse computador não usa "
                          "mais esta pasta, apague o arquivo ") +
           lockFile + u'.' + opensByItself();
}

QString AlreadyOpenNotice::unansweredText(const FolderLock::Holder &holder,
                                          const QString &lockFile) {
    const QString lockLine = QStringLiteral(" Arquivo de trava da pasta de dados:\n") + lockFile;
    // What frees the folder when the process named is none of the coach's Tessaly windows: the
    // lock file of a process that can no longer use the folder may simply go.
    const QString removeIt = QStringLiteral(" Se nenhum Tessaly estiver aberto neste computador, "
                                            "apague o arquivo de trava.");
    const QString pid = QString::number(holder.pid);
    // "Encerre o processo" only where that process is a Tessaly of this user: ending anything
    // else is either impossible or harmful, and does not free the folder.
    if (holder.running && holder.sameProgram) {
        const QString program =
            holder.program.isEmpty() ? QString() : QStringLiteral(", “") + holder.program + u'”';
        return QStringLiteral("O Tessaly já está aberto (processo ") + pid + program +
               QStringLiteral("), mas não respondeu. Use a janela que já está aberta ou feche-a. "
                              "Se nenhuma janela aparecer, encerre o processo ") +
               pid + u'.' + opensByItself() + lockLine;
    }
    // A Tessaly that listens for the folder holds it whoever the lines name (one in a container
    // or sandbox reads as someone else here): deleting its lock would open a second window
    // beside it.
    if (holder.listening)
        return QStringLiteral("O Tessaly já está aberto neste computador, mas não respondeu, e "
                              "o processo dele não pôde ser identificado, talvez por estar em "
                              "outro ambiente isolado (contêiner ou sandbox). Use a janela que "
                              "já está aberta ou feche esse Tessaly.") +
               opensByItself() + lockLine;
    // While a process holds the file's native lock, deleting the file frees nothing: the folder
    // stays that process's, and the next launch would open a second window beside it.
    const QString orRemoveIt = holder.nativeHeld ? QString() : removeIt;
    if (holder.running)
        return QStringLiteral("A pasta de dados do Tessaly está em uso pelo processo ") + pid +
               QStringLiteral(" (“") + holder.program +
               QStringLiteral("”), que não respondeu. Feche esse programa.") + orRemoveIt +
               opensByItself() + lockLine;
    if (holder.nativeHeld)
        return QStringLiteral("A pasta de dados do Tessaly está em uso por um programa deste "
                              "computador que não respondeu e que não pôde ser identificado, "
                              "talvez um Tessaly aberto em outro ambiente isolado (contêiner ou "
                              "sandbox). Feche esse Tessaly, ou o programa que usa a pasta.") +
               opensByItself() + lockLine;
    return QStringLiteral("A pasta de dados do Tessaly está em uso por um processo que não "
                          "respondeu e que não pôde ser identificado neste computador.") +
           removeIt + opensByItself() + lockLine;
}

QString AlreadyOpenNotice::closingText() {
    return QStringLiteral("O Tessaly que já estava aberto está fechando ou fazendo uma pergunta "
                          "na janela dele. Se ele continuar aberto, a janela dele aparece e este "
                          "aviso fecha.") +
           opensByItself();
}

QString AlreadyOpenNotice::inTheWayText(FolderLock::InTheWay what, const QString &lockFile) {
    QString thing;
    switch (what) {
    case FolderLock::InTheWay::folder:
        thing = QStringLiteral("uma pasta");
        break;
    case FolderLock::InTheWay::link:
        thing = QStringLiteral("um atalho (link simbólico)");
        break;
    case FolderLock::InTheWay::special:
        thing = QStringLiteral("um arquivo especial (como um pipe)");
        break;
    case FolderLock::InTheWay::unreadable:
    case FolderLock::InTheWay::nothing:
        thing = QStringLiteral("um arquivo que não pode ser lido");
        break;
    }
    return QStringLiteral("O Tessaly não pode abrir a pasta de dados, porque no lugar do arquivo "
                          "de trava dela há ") +
           thing + QStringLiteral(":\n") + lockFile +
           QStringLiteral("\nApague ou renomeie esse item.") + opensByItself() +
           QStringLiteral(" Nenhum dado foi lido nem alterado.");
}

void AlreadyOpenNotice::retell(AppWindow &window, const QString &message) {
    // The window keeps fitting its dialog: a new text lays the dialog out again.
    if (auto *text = window.findChild<AppText *>(QStringLiteral("alreadyOpenText")))
        text->setText(message);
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
