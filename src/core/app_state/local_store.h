#pragma once

#include "core/app_state/save_failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tessaly {

// The error of the step of LocalStore::writeBlocking that failed, naming the system's reason,
// and why it failed as the coach is told it.
class LocalStoreError : public std::runtime_error {
public:
    explicit LocalStoreError(const std::string &what, SaveFailure cause = SaveFailure::disk)
        : std::runtime_error(what), m_cause(cause) {}
    SaveFailure cause() const { return m_cause; }

private:
    SaveFailure m_cause;
};

// The file is there but cannot be read (no permission, an I/O error, a folder in its place):
// unlike a missing file, it holds data that nothing may be written over.
class LocalStoreUnreadableError final : public LocalStoreError {
public:
    using LocalStoreError::LocalStoreError;
};

// A write meant for a path where nothing was, and a file appeared there meanwhile (a restore, a
// sync client): that file was left as it is and nothing was written.
class LocalStoreFileAppearedError final : public LocalStoreError {
public:
    using LocalStoreError::LocalStoreError;
};

// What tells one file at a path from another put in its place: a copy made with its times kept
// (`cp -p`, a restore of a backup) is another file, and so is one changed where it stands.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

// One text file, read whole and replaced whole. A write goes to a temporary sibling that
// a rename puts in the file's place, so the file is never half-written. While the file is
// missing, a read falls back to the newest temporary sibling that the caller accepts, and then
// to a copy of the former product's file (the folder path with "Tessaly" replaced by
// "Varnholt"): at a run's first read, and again at every read until this run has found a file
// of its own at the path or written one. A file of this run's that goes missing later is no new
// installation, and a copy of the former file put in its place would hide what went; a copy
// that could not be written at one read (a full disk, a folder not held yet) is tried again at
// the next, so the former data is not left behind by the run's first save.
//
// A store holds no open files and no cache; it is a value that may be copied to a worker
// thread. Copies share what this run saw of the file: whether it found or wrote one, and the
// identity of the one it last read or wrote. Every operation works on the calling thread, so
// callers run them off the UI thread. Callers never have two writes of one file in flight at
// once.
class LocalStore {
public:
    // Takes the text read; throws when it cannot use it (a partial or damaged file).
    using Accept = std::function<void(const QByteArray &utf8)>;
    // What the folder's gate answers right before a write: go ahead; not now (this process
    // does not hold the folder yet); or never again in this run (another process took it).
    enum class GateAnswer { open, notNow, takenForGood };
    // Where a write may put its file:
    // - replacing: over whatever is at the path;
    // - whereNothingIs: only where nothing is (a write-back of a file that went: one that
    //   appeared meanwhile has to be looked at first);
    // - keepingOthers: over the file this run last read or wrote at the path; a file that
    //   another writer put there (a backup restored while the application was open) is first
    //   kept in a replaced copy beside it, and stays as it is when that copy cannot be kept.
    //   Where nothing is, nothing is replaced: a file that appears meanwhile is another
    //   writer's and is kept the same way.
    enum class Placement { replacing, whereNothingIs, keepingOthers };
    // Moves the complete temporary file to the store's path, with `placement` replacing or
    // whereNothingIs (a write keepingOthers moves with one of them once it has looked at the
    // path); throws LocalStoreError, and LocalStoreFileAppearedError where whereNothingIs
    // found a file.
    using RenameFunction =
        std::function<void(const QString &from, const QString &to, Placement placement)>;
    // Asked right before every write, on the writing thread: whether this process may replace
    // files in the folder now (it holds the folder, see SingleInstance).
    using WriteGate = std::function<GateAnswer()>;

    LocalStore(QString folder, QString fileName);
    // The store of fileName in the application support folder (QStandardPaths'
    // AppDataLocation, which carries the product name).
    static LocalStore inAppSupportFolder(const QString &fileName);

    QString folder() const { return m_folder; }
    QString fileName() const { return m_fileName; }
    QString filePath() const;
    // Copies of damaged text kept aside, oldest first: the file path, a dot, the time of the
    // copy (UTC, to the microsecond) and ".corrupt". Each damage gets its own copy.
    QStringList corruptCopies() const;
    // Copies of files that another writer had put at the path, kept before a write
    // keepingOthers replaced them, oldest first: named as the corrupt copies, with ".replaced".
    QStringList replacedCopies() const;

    // The file's bytes when they are valid UTF-8; none when there is no file or its bytes are
    // not UTF-8 (kept in a corrupt copy when `accept` is given). Throws
    // LocalStoreUnreadableError when the file, or whether it is there, cannot be read. With
    // `accept`:
    // - the file's text that accept refuses is kept in the corrupt copy and accept's error
    //   is passed on; text it takes means the temporary siblings are stale and they go;
    // - while the file is missing, the temporary siblings are tried newest first; one that
    //   is empty, unreadable or refused was cut short by an interrupted write and is kept
    //   beside the others with ".corrupt" appended, never deleted.
    // With neither the file nor a sibling, the former product's file is copied in place and
    // read (see above); its text is read where it stands when the copy cannot be written.
    // When the damaged bytes (refused, or not UTF-8) could not be kept in a copy, `uncopied`
    // receives them: nothing may be written over the file until a copy of them is kept.
    std::optional<QByteArray> readBlocking(const Accept &accept = {},
                                           QByteArray *uncopied = nullptr) const;
    // Throws LocalStoreError after removing its own temporary file; the old file stays.
    // Once the new file is in place the folder is synced and stale temporary siblings go.
    // A gate that refuses makes it throw before anything is touched; the gate is asked again
    // right before the rename, and a refusal there removes the temporary file and throws. A
    // gate that says the folder was taken makes the error's cause SaveFailure::folderTaken.
    // Without a gate the folder is made with its parents; with one only the last level is,
    // since a data folder that went away is made again only by whoever takes its lock.
    // With Placement::whereNothingIs, a file found at the path at the rename is left there and
    // LocalStoreFileAppearedError is thrown. With Placement::keepingOthers, a copy of another
    // writer's file that cannot be kept leaves that file there and throws. The identity of the
    // file written, taken from it before its rename: a file another writer put at the path
    // meanwhile, even into the same inode, is never taken for it.
    FileIdentity writeBlocking(const QByteArray &utf8,
                               Placement placement = Placement::replacing) const;
    // Keeps the text in a corrupt copy of its own, never replacing an earlier one nor another
    // writer's (a name found taken moves on to the next); the same text as the newest copy is
    // not kept twice. The copy's path, or empty when it could not
    // be written (errors are ignored; a gate that refuses is such an error).
    QString backupCorruptBlocking(const QByteArray &bytes) const;
    // Removes the store's file through the gate; whether it is gone (or was never there).
    bool removeBlocking() const;
    // Whether nothing at all is at the file's path (the file, or its folder, was removed). A
    // path that cannot be looked at (a folder that cannot be searched) may still hold the file.
    bool isMissing() const;
    // What is at the file's path now, its link followed; none when nothing is or it cannot be
    // looked at.
    std::optional<FileIdentity> identityOnDisk() const;
    // After a write that failed: the identity of the file at the path when it holds exactly
    // these bytes, which the write would have put there, so nothing of them is lost; the run
    // takes that file for one of its own, as if written. None when the file holds other bytes,
    // is not there, cannot be read, or changes while it is read. Reads the file when its size
    // matches: like every operation, off the UI thread.
    std::optional<FileIdentity> identityHolding(const QByteArray &utf8) const;
    // What stands at the file's path that no read can take and no write may replace, in the
    // words the coach is told ("uma pasta ocupa o lugar de …"); none when nothing is there or a
    // file that can be read is. A folder that cannot be opened is named as closedFolder names it.
    std::optional<QString> obstacle() const;
    // Why the file's path cannot be looked at, in the words the coach is told ("a pasta … não
    // pode ser aberta (…)"): its folder cannot be opened (no permission, an I/O error), so the
    // file may be in place all the same. None when the path can be looked at.
    std::optional<QString> closedFolder() const;

    // Keeps the file's bytes in a corrupt copy when they are there but not UTF-8. Returns
    // them when that copy could not be kept, empty otherwise.
    QByteArray keepUnreadableText(const QString &path) const;

    // Temporary siblings left by interrupted writes, newest first.
    QStringList temporarySiblings() const;

    // Replaces the rename step of every write, whatever its placement, so that tests can watch
    // writes or make a write fail; moveIntoPlace does what the step would have done.
    void setRenameFunction(RenameFunction rename) { m_rename = std::move(rename); }
    // Replaces the clock that names temporary files and copies (microseconds since the epoch),
    // so that tests can know a name before it is used.
    void setClock(std::function<qint64()> micros) { m_clock = std::move(micros); }
    // The rename step used by default: the atomic replace, or the move that never replaces.
    static void moveIntoPlace(const QString &from, const QString &to, Placement placement);
    // The atomic replace.
    static void renameReplacing(const QString &from, const QString &to);

    // Copies of the store share the gate; none lets every write through. Every change the
    // store makes in the folder asks it: the file, its copies, its siblings, its removal.
    void setWriteGate(WriteGate gate) { m_writeGate = std::move(gate); }
    const WriteGate &writeGate() const { return m_writeGate; }
    // Why a change that this store could not make failed, as far as the gate tells: the folder
    // taken when it says so now (that lasts for the run), the disk otherwise. Asks the gate.
    SaveFailure failureCause() const;

private:
    bool mayWrite() const { return !m_writeGate || m_writeGate() == GateAnswer::open; }
    // Asks the gate; where it refuses, throws its error: `what` names the step, the gate's
    // answer the cause.
    void passGate(const QString &what) const;
    qint64 nowMicros() const;
    // The folder, before a write that the gate let through.
    void makeFolder() const;
    void removeStaleTemporaries() const;
    // A sibling cut short by an interrupted write: kept for whoever wants to look, under a
    // name that is no longer a candidate.
    void keepAsCorrupt(const QString &path) const;
    // The bytes under a dated name of their own beside the file, ending in `suffix`; the path,
    // or empty when they could not be kept.
    QString keepDatedCopy(const QByteArray &bytes, const QString &suffix) const;
    QStringList datedCopies(const QString &suffix) const;
    // Where nothing of this run's stands at the path: the former product's file put there,
    // none when there is none; its bytes when they could not be put there.
    std::optional<QByteArray> copyFormerFile() const;
    // What stands at the path after a write, in place of `written` (the identity of the file
    // written, taken before its rename) where only a file system that settles times at close
    // explains the difference; none where `written` is what the write saw of its own.
    std::optional<FileIdentity> settledIdentity(const FileIdentity &written,
                                                const QByteArray &utf8) const;
    // Whether the file at the path, seen as `atPath`, holds exactly these bytes, and was the
    // same file before and after they were read.
    bool holdsExactly(const FileIdentity &atPath, const QByteArray &utf8) const;
    // The temporary file moved to the path as `placement` says.
    void putInPlace(const QString &temporary, Placement placement) const;
    // Before a write keepingOthers replaces the file at the path: a copy of it kept, or
    // LocalStoreError.
    void keepReplacedFile() const;

    struct RunRecord;

    QString m_folder;
    QString m_fileName;
    RenameFunction m_rename;
    std::function<qint64()> m_clock;
    WriteGate m_writeGate;
    std::shared_ptr<RunRecord> m_run;
};

} // namespace tessaly
