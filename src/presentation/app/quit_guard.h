#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QWidget;

namespace tessaly {

class AppContext;
class LocalStore;

// Holds back the closing of the window while the latest data is not on disk (the data folder
// became read-only, the disk is full): the coach chooses in the kit's dialog to try saving
// again, to quit anyway and lose what the disk did not take, or to stay. The question names
// what is at stake: the latest changes of a file that stands at its path, or may (its folder
// cannot be opened), or the whole file where it does not (the data file: every team, player
// and game of this device). Where no try can succeed in this run (a file that could not be
// read at start, a folder another application took), the dialog says why and offers no try.
// For a folder another application took it is the window's only question at close: the
// screens leave theirs to it.
// The dangerous answer stands apart from the others, away from the spot where the scouting
// screen's question before it had its "Sair".
//
// A quit that nobody can answer (a log-out or shutdown ends the process with a signal) goes
// through writeBeforeForcedQuit instead.
class QuitGuard final : public QObject {
    Q_OBJECT
public:
    enum class Choice { retry, quitAnyway, stay };

    // Watches the closing of `window`.
    QuitGuard(AppContext &context, QWidget *window);

    // Writes what is waiting (the state's queue, the training form's draft, the training
    // sessions of a file that has gone) and tells whether all of it is on disk. Blocks on the
    // disk, as the drain at quit does.
    bool everythingOnDisk();
    bool isAsking() const { return m_asking; }

    // Before the quit of a log-out or a shutdown, which ends the event loop without closing the
    // window (so that no question of the guard or of a screen can hold it back): writes what is
    // waiting as a close does, logs what could not be written, and lets no later close ask.
    // Whether everything reached the disk.
    bool writeBeforeForcedQuit();

    static QString titleText();
    static QString bodyText();
    // The question about the disk: bodyText, or, where a file is not at its path, what would
    // be lost with it; where its folder cannot be opened, that folder and what this run has not
    // written there; and the training sessions' file when it is among what the disk did not take
    // (its sessions that wait, or only the outcome of those the server took, which the next
    // start sends again). Looks at the disk.
    QString diskRefusedText() const;
    static QString stillFailingText();
    // The one question of a window whose data folder another Tessaly took, in its band's words.
    static QString folderTakenTitle();
    static QString folderTakenText();
    // What cannot be written in this run whatever the coach does, named in place of bodyText:
    // the files that could not be read at start (nothing is written over them), or the whole
    // folder once another application took it. Empty when trying again may succeed. Looks at
    // the disk.
    QString cannotSaveText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One of the coach's files as a look at the disk found it.
    struct FileOnDisk {
        // What this run holds of it is at its path.
        bool written = true;
        // Not written, and no file of it is at its path (it was removed, or something no read
        // can take stands there, which `obstacle` names): all of it is lost at a quit, not
        // only the latest changes.
        bool gone = false;
        // Not written, and its folder cannot be opened (`obstacle` says why): the file may be
        // in place, so what a quit loses is what this run has not written, not all of it.
        bool outOfSight = false;
        std::optional<QString> obstacle;
        // Not written only in what the server answered: the training file holds the sessions it
        // took as waiting, with the values sent. A quit loses nothing: the next start sends them
        // again.
        bool sentAgain = false;
    };
    // The state's data file, the training draft and the training sessions' file, looked at
    // once for each question or decision: the training file's look reads and parses it.
    struct Written {
        FileOnDisk state;
        FileOnDisk draft;
        FileOnDisk sessions;
        bool all() const { return state.written && draft.written && sessions.written; }
    };
    // The files not written because they could not be read at start: nothing is written over
    // them in this run.
    struct Blocked {
        bool data = false;
        bool draft = false;
    };
    // One of the coach's files, in the words the question and the quit's log name it with.
    struct Stake {
        const FileOnDisk &file;
        // Not written because it could not be read at start: told apart, in its own words.
        bool blocked = false;
        // "o arquivo de dados (<caminho>)"
        QString name;
        // What the question says a quit would lose with it, and what the log says went with it.
        QString willBeLost;
        QString wereLost;
        // The log's words for what the disk did not take of a file that stands at its path.
        QString refused;
        // What the question says a quit would lose where the file may be in place, and what
        // the log says went: the latest changes, or the training sessions that wait.
        QString changes;
        QString changesLost;
        // What the question and the log say becomes of sessions the server took whose outcome
        // the file lacks (sentAgain); empty for the files that hold none.
        QString sentAgain;

        // No file of it is at its path: all of it is at stake, not only the latest changes.
        bool isGone() const { return !file.written && file.gone && !blocked; }
        // Its folder cannot be opened: only what this run has not written is at stake.
        bool isOutOfSight() const { return !file.written && file.outOfSight && !blocked; }
    };
    // The state's data file, the training draft and the training sessions' file, in that order.
    std::array<Stake, 3> stakes(const Written &written) const;
    static FileOnDisk lookAt(bool written, const LocalStore &store);
    Blocked blockedFiles(const Written &written) const;
    QString diskRefusedText(const Written &written) const;
    QString cannotSaveText(const Written &written) const;
    // What becomes of sessions the server took whose outcome the training file lacks, after
    // "elas".
    static QString sentAgainText();
    // What cannot be saved because it could not be read at start; empty when nothing.
    QString unreadAtStartText(Blocked blocked) const;
    // One sentence for each file that is not at its path, naming what goes with it.
    QString goneFilesText(const Written &written) const;
    // One sentence for each folder that cannot be opened, naming the files in it that wait and
    // what of them goes.
    QString closedFolderText(const Written &written) const;
    Written writeWaiting();
    Written onDisk() const;
    // The last try has been made: what it left unwritten is lost, said once, and nothing is
    // tried again in this run.
    void giveUp(const Written &written);
    // Asks about what the close's try left unwritten (`written`) until the coach chooses.
    QCoro::Task<> askBeforeQuitting(Written written);

    AppContext &m_context;
    QPointer<QWidget> m_window;
    bool m_asking = false;
    bool m_quitChosen = false;
};

} // namespace tessaly
