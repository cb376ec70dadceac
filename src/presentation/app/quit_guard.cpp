#include "presentation/app/quit_guard.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/user_feedback.h"

#include <QDebug>
#include <QEvent>
#include <QWidget>

namespace tessaly {

QuitGuard::QuitGuard(AppContext &context, QWidget *window)
    : QObject(window), m_context(context), m_window(window) {
    window->installEventFilter(this);
}

QString QuitGuard::titleText() { return QStringLiteral("Alterações não salvas"); }

QString QuitGuard::bodyText() {
    return QStringLiteral("O disco não aceitou as últimas alterações. Se sair agora, elas serão "
                          "perdidas.");
}

QString QuitGuard::stillFailingText() {
    return QStringLiteral("Ainda não foi possível salvar os dados no disco.");
}

QuitGuard::Written QuitGuard::writeWaiting() {
    AppStateNotifier &notifier = m_context.state();
    notifier.flushAndDrain();
    // Before the data file has been read nothing of the coach's can be waiting.
    const bool stateOnDisk = !notifier.isLoaded() || notifier.isStateOnDisk();
    const bool draftOnDisk = m_context.training().flushDraftBlocking();
    return {stateOnDisk, draftOnDisk};
}

bool QuitGuard::everythingOnDisk() {
    const Written written = writeWaiting();
    return written.state && written.draft;
}

bool QuitGuard::writeBeforeForcedQuit() {
    m_quitChosen = true;
    const Written written = writeWaiting();
    if (!written.state)
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: as últimas alterações não "
                                               "foram salvas no disco e se perderam");
    if (!written.draft)
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: o rascunho de treino não foi "
                                               "salvo no disco e se perdeu");
    return written.state && written.draft;
}

bool QuitGuard::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::Close || m_quitChosen)
        return QObject::eventFilter(watched, event);
    if (m_asking || !everythingOnDisk()) {
        event->ignore();
        if (!m_asking) fireAndForget(askBeforeQuitting(), QStringLiteral("sair sem salvar"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> QuitGuard::askBeforeQuitting() {
    QPointer<QuitGuard> self(this);
    m_asking = true;
    for (;;) {
        const int bodyWidth = int(modalBodyWidth(m_window, 440));
        auto builder = [bodyWidth](const AppModal<Choice> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("quitGuardDialog"));
            // Its close button, Escape and the veil all mean staying.
            auto *title = new AppModalTitle(titleText());
            title->setFixedWidth(bodyWidth);
            dialog->setTitle(title);
            dialog->setContentText(bodyText());
            auto *stay = new AppTextButton(QStringLiteral("Ficar"));
            stay->setObjectName(QStringLiteral("quitGuardStay"));
            stay->setOnTap([modal] { modal.close(Choice::stay); });
            auto *quit = new AppDangerButton(QStringLiteral("Sair mesmo assim"),
                                             [modal] { modal.close(Choice::quitAnyway); });
            quit->setObjectName(QStringLiteral("quitGuardQuit"));
            auto *retry = new AppFilledButton(QStringLiteral("Tentar salvar de novo"));
            retry->setObjectName(QStringLiteral("quitGuardRetry"));
            retry->setOnTap([modal] { modal.close(Choice::retry); });
            dialog->addAction(stay);
            dialog->addAction(quit);
            dialog->addAction(retry);
            return dialog;
        };
        auto asking = showAppModal<Choice>(m_window, builder);
        const std::optional<Choice> choice = co_await asking;
        if (!self || !m_window) co_return;
        if (!choice || *choice == Choice::stay) {
            m_asking = false;
            co_return;
        }
        if (*choice == Choice::quitAnyway || everythingOnDisk()) break;
        showAppToast(m_window, stillFailingText(), {.durationMs = 4000, .kind = AppToastKind::bad});
    }
    m_asking = false;
    m_quitChosen = true;
    m_window->close();
}

} // namespace tessaly
