/*
 * Stands between the window's close and the loss of unsaved data. The event filter catches each
 * Close of the window and forces every pending write (data file, training draft, training file)
 * through writeWaiting. It lets the close pass only when all of them are on disk; otherwise it
 * ignores the close and runs askBeforeQuitting. That question is worded by the text builders:
 * files gone, folders closed, writes refused, files unread at start. m_asking keeps a second close
 * from opening a second question, and m_quitChosen, once set by a chosen or forced quit, lets
 * every later close through.
 */
#include "presentation/app/quit_guard.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/user_feedback.h"

#include <QDebug>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace tessaly {

// Parented to the window, so the guard lives exactly as long as the window it filters.
QuitGuard::QuitGuard(AppContext &context, QWidget *window)
    : QObject(window), m_context(context), m_window(window) {
    window->installEventFilter(this);
}

QString QuitGuard::titleText() { return QStringLiteral("Alterações não salvas"); }

QString QuitGuard::bodyText() {
    return QStringLiteral("O disco não aceitou as últimas alterações. Se sair agora, elas serão "
                          "perdidas.");
}

// Words the problem from a fresh look at the disk, without writing anything first.
QString QuitGuard::diskRefusedText() const { return diskRefusedText(onDisk()); }

namespace {

// ": what stands there", or nothing when nothing does.
QString standingThere(const std::optional<QString> &obstacle) {
    return obstacle ? QStringLiteral(": ") + *obstacle : QString();
}

} // namespace

QString QuitGuard::diskRefusedText(const Written &written) const {
    // The last changes are the disk's refusal only where a try may still save them and the
    // file stands at its path: a file that could not be read at start, or one that is not
    // there, is told apart, in its own words.
    const Blocked blocked = blockedFiles(written);
    const auto refused = [](const FileOnDisk &file, bool blockedFile) {
        return !file.written && !file.gone && !file.outOfSight && !blockedFile;
    };
    const bool changesRefused =
        refused(written.state, blocked.data) || refused(written.draft, blocked.draft);
    // Sessions the file lacks only because the server already answered are told apart: they would
    // be sent again rather than lost, so they get their own sentence and are kept out of
    // sessionsRefused.
    const bool outcomesRefused = refused(written.sessions, false) && written.sessions.sentAgain;
    const bool sessionsRefused = refused(written.sessions, false) && !outcomesRefused;
    // Sentences follow a fixed order: files gone, folders closed, writes refused, the server's
    // answers unrecorded, files unread at start; with none of them, the plain body is used.
    QStringList sentences;
    const QString gone = goneFilesText(written);
    if (!gone.isEmpty()) sentences << gone;
    const QString closed = closedFolderText(written);
    if (!closed.isEmpty()) sentences << closed;
    // With both the data file and the sessions refused, the two merge into one sentence ("O disco
    // não aceitou as últimas alterações nem as sessões…") instead of two.
    if (sessionsRefused) {
        const QString sessions =
            QStringLiteral("as sessões de treino que esperam envio, do arquivo de treinos (") +
            m_context.training().fileStore().filePath() + u')';
        sentences << QStringLiteral("O disco não aceitou ") +
                         (changesRefused ? QStringLiteral("as últimas alterações nem ")
                                         : QString()) +
                         sessions + QStringLiteral(". Se sair agora, elas serão perdidas.");
    } else if (changesRefused) {
        sentences << bodyText();
    }
    if (outcomesRefused)
        sentences << QStringLiteral("O disco não aceitou o registro do envio, no arquivo de "
                                    "treinos (") +
                         m_context.training().fileStore().filePath() +
                         QStringLiteral("), das sessões de treino que o servidor já recebeu. Se "
                                        "sair agora, elas ") +
                         sentAgainText() + u'.';
    const QString unread = unreadAtStartText(blocked);
    if (!unread.isEmpty()) sentences << unread;
    return sentences.isEmpty() ? bodyText() : sentences.join(u' ');
}

// One stake per file, always in the order data file, training draft, training file, each carrying
// the phrases that the texts and log lines about it need. Only the training file has a sentAgain
// phrase, and it is never blocked, because blockedFiles looks only at the data file and the draft.
std::array<QuitGuard::Stake, 3> QuitGuard::stakes(const Written &written) const {
    const Blocked blocked = blockedFiles(written);
    TrainingStore &training = m_context.training();
    const QString sessionsFile =
        QStringLiteral("o arquivo de treinos (") + training.fileStore().filePath() + u')';
    const QString latestChanges = QStringLiteral("as últimas alterações");
    const QString latestChangesLost = QStringLiteral("as últimas alterações dele se perderam");
    return {{
        {written.state, blocked.data,
         QStringLiteral("o arquivo de dados (") + m_context.state().store().filePath() + u')',
         QStringLiteral("os times, jogadores e jogos deste aparelho serão perdidos."),
         QStringLiteral("os times, jogadores e jogos deste aparelho se perderam"),
         QStringLiteral("as últimas alterações não foram salvas no disco e se perderam"),
         latestChanges, latestChangesLost, QString()},
        {written.draft, blocked.draft,
         QStringLiteral("o rascunho de treino (") + training.draftStore().filePath() + u')',
         QStringLiteral("o que foi preenchido no formulário de treino será perdido."),
         QStringLiteral("o que foi preenchido no formulário de treino se perdeu"),
         QStringLiteral("o rascunho de treino não foi salvo no disco e se perdeu"), latestChanges,
         latestChangesLost, QString()},
        {written.sessions, false, sessionsFile,
         QStringLiteral("as sessões de treino que esperam envio serão perdidas."),
         QStringLiteral("as sessões de treino que esperavam envio se perderam"),
         sessionsFile + QStringLiteral(" não foi salvo no disco e as sessões de treino dele se "
                                       "perderam"),
         QStringLiteral("as sessões de treino que esperam envio"),
         QStringLiteral("as sessões de treino que esperavam envio se perderam"),
         QStringLiteral("as sessões de treino que o servidor já recebeu ") + sentAgainText()},
    }};
}

QString QuitGuard::goneFilesText(const Written &written) const {
    QStringList sentences;
    for (const Stake &stake : stakes(written)) {
        if (!stake.isGone()) continue;
        // The name opens the sentence, so its first letter is raised: "o arquivo de dados (…)"
        // becomes "O arquivo de dados (…) não está no lugar".
        sentences << stake.name.at(0).toUpper() + stake.name.mid(1) +
                         QStringLiteral(" não está no lugar") + standingThere(stake.file.obstacle) +
                         QStringLiteral(". Se sair agora, ") + stake.willBeLost;
    }
    return sentences.join(u' ');
}

namespace {

// "a", "a e b", "a, b e c".
QString listed(const QStringList &items) {
    // Zero items give an empty string and one item gives itself; from two on, all but the last are
    // joined by commas and the last follows " e ".
    if (items.size() < 2) return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           items.last();
}

} // namespace

QString QuitGuard::closedFolderText(const Written &written) const {
    // The coach's files share a folder: it is named once, with the files in it that wait.
    QStringList folders;
    // folders, names, losses and sentAgain are parallel lists: index at in each describes the same
    // folder, so a new folder appends to all four together.
    QList<QStringList> names;
    QList<QStringList> losses;
    QStringList sentAgain;
    for (const Stake &stake : stakes(written)) {
        if (!stake.isOutOfSight()) continue;
        // Out-of-sight stakes with no folder text share the empty key and are told in one
        // sentence.
        const QString folder = stake.file.obstacle.value_or(QString());
        qsizetype at = folders.indexOf(folder);
        if (at < 0) {
            at = folders.size();
            folders << folder;
            names << QStringList();
            losses << QStringList();
            sentAgain << QString();
        }
        names[at] << stake.name;
        // A file whose missing part the server already has is told as sent again, not lost. Other
        // loss phrases are kept once each, so the data file and the draft, both "as últimas
        // alterações", make a single loss.
        if (stake.file.sentAgain)
            sentAgain[at] = stake.sentAgain;
        else if (!losses[at].contains(stake.changes))
            losses[at] << stake.changes;
    }
    QStringList sentences;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QStringList outcomes;
        if (!losses[i].isEmpty()) outcomes << listed(losses[i]) + QStringLiteral(" serão perdidas");
        if (!sentAgain[i].isEmpty()) outcomes << sentAgain[i];
        // Example: the data file at a and the draft at b, both in closed folder F, give "Não foi
        // possível salvar o arquivo de dados (a) e o rascunho de treino (b): F. Se sair agora, as
        // últimas alterações serão perdidas."
        sentences << QStringLiteral("Não foi possível salvar ") + listed(names[i]) +
                         standingThere(folders[i]) + QStringLiteral(". Se sair agora, ") +
                         outcomes.join(QStringLiteral(", e ")) + u'.';
    }
    return sentences.join(u' ');
}

QString QuitGuard::sentAgainText() {
    return QStringLiteral("serão enviadas de novo, com os mesmos valores, na próxima vez que o "
                          "Tessaly abrir");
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

// A file counts as blocked only while it is unwritten and could not be read at start; once
// written, it no longer stands in the way.
QuitGuard::Blocked QuitGuard::blockedFiles(const Written &written) const {
    return {!written.state.written && m_context.state().isDataFileUnreadable(),
            !written.draft.written && m_context.training().isDraftFileUnreadable()};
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
    // One file takes "dele" and two take "deles", so the pronoun matches the count in what.
    const QString them =
        blocked.data && blocked.draft ? QStringLiteral("deles") : QStringLiteral("dele");
    return QStringLiteral("Não foi possível ler ") + what +
           QStringLiteral(" quando o Tessaly abriu, e nada é gravado por cima ") + them +
           QStringLiteral(" enquanto ele estiver aberto. Se sair agora, as últimas alterações "
                          "serão perdidas.");
}

QString QuitGuard::cannotSaveText() const {
    if (m_context.dataFolderLost()) return folderTakenText();
    return cannotSaveText(onDisk());
}

// An empty result means the question offers a retry and words the problem with diskRefusedText; a
// non-empty one means no try can help, so the dialog shows it without a retry button. With
// everything written, blocked is all false and the result is empty too.
QString QuitGuard::cannotSaveText(const Written &written) const {
    if (m_context.dataFolderLost()) return folderTakenText();
    const Blocked blocked = blockedFiles(written);
    // A part that a try may still save keeps the question about the disk. Training sessions
    // not on disk always are: a training file that could not be read is never missed at quit.
    if ((!written.state.written && !blocked.data) || (!written.draft.written && !blocked.draft) ||
        !written.sessions.written)
        return QString();
    return unreadAtStartText(blocked);
}

QuitGuard::FileOnDisk QuitGuard::lookAt(bool written, const LocalStore &store) {
    // A written file gets the default FileOnDisk, and nothing on disk is looked at.
    if (written) return {};
    // A folder that cannot be opened may still hold the file: nothing says it went.
    if (std::optional<QString> closed = store.closedFolder())
        return {false, false, true, std::move(closed)};
    std::optional<QString> obstacle = store.obstacle();
    // gone covers anything standing at the path as well as a missing file.
    const bool gone = obstacle.has_value() || store.isMissing();
    // The file is named with its path just before: what stands in its place is "dele".
    const QString ofThisPath = QStringLiteral(" de ") + store.filePath();
    // Example: with filePath "/d/dados.json" and obstacle "uma pasta de /d/dados.json", the suffix
    // " de /d/dados.json" is cut and the obstacle reads "uma pasta dele".
    if (obstacle && obstacle->endsWith(ofThisPath))
        obstacle = obstacle->chopped(ofThisPath.size()) + QStringLiteral(" dele");
    return {false, gone, false, std::move(obstacle)};
}

QuitGuard::Written QuitGuard::onDisk() const {
    const AppStateNotifier &notifier = m_context.state();
    TrainingStore &training = m_context.training();
    const TrainingFile::Holding held = training.fileHolding();
    // The training file counts as written only when held.all() is true for its sessions.
    FileOnDisk sessions = lookAt(held.all(), training.fileStore());
    // With every waiting session in place, what the file lacks is what the server answered.
    sessions.sentAgain = !sessions.written && !sessions.gone && held.unsent;
    // Before the data file has been read nothing of the coach's can be waiting.
    return {lookAt(!notifier.isLoaded() ||
                       (notifier.isStateOnDisk() && !notifier.writtenFileNotOnDisk()),
                   notifier.store()),
            lookAt(training.isDraftOnDisk(), training.draftStore()), std::move(sessions)};
}

// Each flush blocks the calling thread until done, and the state is prepared for quitting before
// its own flush. onDisk runs last, so it reports what the flushes left behind.
QuitGuard::Written QuitGuard::writeWaiting() {
    m_context.state().prepareForQuit();
    m_context.state().flushAndDrain();
    m_context.training().flushDraftBlocking();
    m_context.training().flushFileBlocking();
    return onDisk();
}

bool QuitGuard::everythingOnDisk() { return writeWaiting().all(); }

// Ends writing only for the parts still unwritten, then logs one ERRO line per unwritten file. The
// loss phrase is chosen in the order sent again, gone, out of sight; a file refused in place logs
// its full refused sentence instead.
void QuitGuard::giveUp(const Written &written) {
    if (!written.state.written) m_context.state().endWriting();
    if (!written.draft.written) m_context.training().endDraftWriting();
    if (!written.sessions.written) m_context.training().endFileWriting();
    for (const Stake &stake : stakes(written)) {
        if (stake.file.written) continue;
        const QString lost = stake.file.sentAgain   ? stake.sentAgain
                             : stake.isGone()       ? stake.wereLost
                             : stake.isOutOfSight() ? stake.changesLost
                                                    : QString();
        qWarning().noquote() << QStringLiteral("ERRO ao encerrar: ") +
                                    (lost.isEmpty()
                                         ? stake.refused
                                         : stake.name + QStringLiteral(" não foi salvo no disco") +
                                               standingThere(stake.file.obstacle) +
                                               QStringLiteral("; ") + lost);
    }
}

bool QuitGuard::writeBeforeForcedQuit() {
    // Set before writing, so the window's later Close passes the filter without raising the
    // question.
    m_quitChosen = true;
    const Written written = writeWaiting();
    giveUp(written);
    return written.all();
}

bool QuitGuard::eventFilter(QObject *watched, QEvent *event) {
    // Other objects, other events and any close after a quit was chosen pass through untouched.
    if (watched != m_window || event->type() != QEvent::Close || m_quitChosen)
        return QObject::eventFilter(watched, event);
    // A close asked while the question is open is swallowed, so at most one question is up at a
    // time.
    if (m_asking) {
        event->ignore();
        return true;
    }
    // Every close attempt first forces all pending writes; only a complete write lets the close
    // through without asking.
    const Written written = writeWaiting();
    if (!written.all()) {
        event->ignore();
        fireAndForget(askBeforeQuitting(written), QStringLiteral("sair sem salvar"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Loops until the coach stays, quits anyway, or a retry gets everything written; only the last two
// close the window.
QCoro::Task<> QuitGuard::askBeforeQuitting(Written written) {
    QPointer<QuitGuard> self(this);
    m_asking = true;
    for (;;) {
        const QString cannotSave = cannotSaveText(written);
        // With no retry able to help, the body is cannotSaveText; otherwise it is the disk's
        // refusal. The retry button below follows the same test.
        const QString body = cannotSave.isEmpty() ? diskRefusedText(written) : cannotSave;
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
            // The question often follows the scouting screen's, whose "Sair" stood at the
            // right end of its row: a click repeated there meets a safe answer, never this one.
            dialog->addLeadingAction(quit);
            dialog->addAction(stay);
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
        // The guard is the window's child, so if either is gone the task ends without touching any
        // member.
        if (!self || !m_window) co_return;
        // No choice (close button, Escape, veil) counts as staying. writeWaiting has already
        // called prepareForQuit, and staying reports quitTakenBack to the state.
        if (!choice || *choice == Choice::stay) {
            m_asking = false;
            m_context.state().quitTakenBack();
            co_return;
        }
        if (*choice == Choice::quitAnyway) {
            // Looks at the disk again rather than reusing the snapshot the question was built
            // from, so giveUp ends and logs only what is still unwritten when the choice is made.
            giveUp(onDisk());
            break;
        }
        // Retry writes again; if something is still missing, the loop asks again, worded from this
        // new snapshot.
        written = writeWaiting();
        if (written.all()) break;
        // A folder taken meanwhile is no disk that refused: the question asked next says so.
        if (!m_context.dataFolderLost())
            showAppToast(m_window, stillFailingText(),
                         {.durationMs = 4000, .kind = AppToastKind::bad});
    }
    m_asking = false;
    // Set before close so the filter lets this close through instead of asking again.
    m_quitChosen = true;
    m_window->close();
}

} // namespace tessaly
