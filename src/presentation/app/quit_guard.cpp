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

QString QuitGuard::diskRefusedText() const {
    const Written written = onDisk();
    if (written.sessions) return bodyText();
    const QString sessions = QStringLiteral("as sessões de treino salvas neste aparelho (") +
                             m_context.training().fileStore().filePath() + u')';
    // The last changes are the disk's refusal only where a try may still save them: a file
    // that could not be read at start is told apart, in its own words.
    const Blocked blocked = blockedFiles(written);
    const bool changesRefused =
        (!written.state && !blocked.data) || (!written.draft && !blocked.draft);
    const QString what =
        changesRefused ? QStringLiteral("as últimas alterações nem ") + sessions : sessions;
    const QString refused = QStringLiteral("O disco não aceitou ") + what +
                            QStringLiteral(". Se sair agora, elas serão perdidas.");
    const QString unread = unreadAtStartText(blocked);
    return unread.isEmpty() ? refused : refused + u' ' + unread;
}

QString QuitGuard::stillFailingText() {
    return QStringLiteral("Ainda não foi possível salvar os dados no disco.");
}

QString QuitGuard::folderTakenTitle() { return QStringLiteral("Fechar esta janela?"); }

QString QuitGuard::folderTakenText() {
    return QStringLiteral("Esta janela não salva mais: outro Tessaly abriu a mesma pasta de "
                          "dados. O que foi feito aqui fica só nesta janela e se perde quando "
                          "ela fechar. Continue no outro Tessaly.");
}

QuitGuard::Blocked QuitGuard::blockedFiles(Written written) const {
    return {!written.state && m_context.state().isDataFileUnreadable(),
            !written.draft && m_context.training().isDraftFileUnreadable()};
}

QString QuitGuard::unreadAtStartText(Blocked blocked) const {
    if (!blocked.data && !blocked.draft) return QString();
    const QString data =
        QStringLiteral("o arquivo de dados (") + m_context.state().store().filePath() + u')';
    const QString draft = QStringLiteral("o rascunho de treino (") +
                          m_context.training().draftStore().filePath() + u')';
    const QString what = blocked.data && blocked.draft ? data + QStringLiteral(" e ") + draft
                         : blocked.data                ? data
                                                       : draft;
    const QString them =
        blocked.data && blocked.draft ? QStringLiteral("deles") : QStringLiteral("dele");
    return QStringLiteral("Não foi possível ler ") + what +
           QStringLiteral(" quando o Tessaly abriu, e nada é gravado por cima ") + them +
           QStringLiteral(" enquanto ele estiver aberto. Se sair agora, as últimas alterações "
                          "serão perdidas.");
}

QString QuitGuard::cannotSaveText() const {
    if (m_context.dataFolderLost()) return folderTakenText();
    const Written written = onDisk();
    const Blocked blocked = blockedFiles(written);
    // A part that a try may still save keeps the question about the disk. Training sessions
    // not on disk always are: a training file that could not be read is never missed at quit.
    if ((!written.state && !blocked.data) || (!written.draft && !blocked.draft) ||
        !written.sessions)
        return QString();
    return unreadAtStartText(blocked);
}

QuitGuard::Written QuitGuard::onDisk() const {
    const AppStateNotifier &notifier = m_context.state();
    // Before the data file has been read nothing of the coach's can be waiting.
    return {!notifier.isLoaded() || (notifier.isStateOnDisk() && !notifier.writtenFileNotOnDisk()),
            m_context.training().isDraftOnDisk(), m_context.training().isFileOnDisk()};
}

QuitGuard::Written QuitGuard::writeWaiting() {
    m_context.state().prepareForQuit();
    m_context.state().flushAndDrain();
    m_context.training().flushDraftBlocking();
    m_context.training().flushFileBlocking();
    return onDisk();
}

bool QuitGuard::everythingOnDisk() {
    const Written written = writeWaiting();
    return written.state && written.draft && written.sessions;
}

void QuitGuard::giveUp(Written written) {
    if (!written.state) {
        m_context.state().endWriting();
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: as últimas alterações não "
                                               "foram salvas no disco e se perderam");
    }
    if (!written.draft) {
        m_context.training().endDraftWriting();
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: o rascunho de treino não foi "
                                               "salvo no disco e se perdeu");
    }
    if (!written.sessions) {
        m_context.training().endFileWriting();
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: o arquivo de treinos (") +
                                    m_context.training().fileStore().filePath() +
                                    QStringLiteral(") não foi salvo no disco e as sessões de "
                                                   "treino dele se perderam");
    }
}

bool QuitGuard::writeBeforeForcedQuit() {
    m_quitChosen = true;
    const Written written = writeWaiting();
    giveUp(written);
    return written.state && written.draft && written.sessions;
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
        const QString cannotSave = cannotSaveText();
        const QString body = cannotSave.isEmpty() ? diskRefusedText() : cannotSave;
        const QWidget *window = m_window;
        // A window whose folder another Tessaly took asks in the words of its band: nothing of
        // it can be saved, so the choice is only to close it or to stay.
        const bool folderTaken = m_context.dataFolderLost();
        auto builder = [window, cannotSave, body, folderTaken](const AppModal<Choice> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("quitGuardDialog"));
            // Its close button, Escape and the veil all mean staying.
            auto *title = new AppModalTitle(folderTaken ? folderTakenTitle() : titleText());
            followModalBodyWidth(title, window);
            dialog->setTitle(title);
            dialog->setContentText(body);
            auto *stay = new AppTextButton(QStringLiteral("Ficar"));
            stay->setObjectName(QStringLiteral("quitGuardStay"));
            stay->setOnTap([modal] { modal.close(Choice::stay); });
            auto *quit = new AppDangerButton(folderTaken ? QStringLiteral("Fechar")
                                                         : QStringLiteral("Sair mesmo assim"),
                                             [modal] { modal.close(Choice::quitAnyway); });
            quit->setObjectName(QStringLiteral("quitGuardQuit"));
            dialog->addAction(stay);
            dialog->addAction(quit);
            if (cannotSave.isEmpty()) {
                auto *retry = new AppFilledButton(QStringLiteral("Tentar salvar de novo"));
                retry->setObjectName(QStringLiteral("quitGuardRetry"));
                retry->setOnTap([modal] { modal.close(Choice::retry); });
                dialog->addAction(retry);
            }
            return dialog;
        };
        auto asking = showAppModal<Choice>(m_window, builder);
        const std::optional<Choice> choice = co_await asking;
        if (!self || !m_window) co_return;
        if (!choice || *choice == Choice::stay) {
            m_asking = false;
            m_context.state().quitTakenBack();
            co_return;
        }
        if (*choice == Choice::quitAnyway) {
            giveUp(onDisk());
            break;
        }
        if (everythingOnDisk()) break;
        // A folder taken meanwhile is no disk that refused: the question asked next says so.
        if (!m_context.dataFolderLost())
            showAppToast(m_window, stillFailingText(),
                         {.durationMs = 4000, .kind = AppToastKind::bad});
    }
    m_asking = false;
    m_quitChosen = true;
    m_window->close();
}

} // namespace tessaly
