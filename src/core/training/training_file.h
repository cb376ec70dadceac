#pragma once

#include "core/app_state/local_store.h"
#include "domain/json.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly {

// The training file, and the one place that decides what it gets. This run keeps its own
// version of the file: every entry it read or wrote, as it last read or wrote it, named by
// session across copies of the file. A file put at the path while the run goes on (an older
// copy, an empty or damaged one, another file) cannot take back what the run knows: for every
// entry the run knows, the run's version wins over a different one found there, entries the
// file lacks go back in, and entries the run dropped (expired, an account's removed) stay out.
// Entries only that file holds are read as they are, and from then on the run knows them too.
// What is at the path when the run first reads it is what the run trusts.
//
// A file that has gone (alone or with its folder), or something that cannot be read in its place,
// still holds for this run what its version says; the steps go on from that, and nothing is
// written over what cannot be read. The steps run one at a time on the store's worker, which
// alone changes the run's version; isOnDisk may be asked on another thread meanwhile. A file
// unchanged since the run last read or wrote it (its identity tells) is not read again.
class TrainingFile {
public:
    // Changes the file's object and sets `write` when it must be written.
    using Edit = std::function<void(Json &file, bool &write)>;
    // Changes one entry; whether it changed it.
    using EntryEdit = std::function<bool(Json &entry)>;
    // What becomes of a step's changes when the file does not take them: a save forgets them (it
    // fails aloud and the coach saves again); a mark of a send keeps them, since the server has
    // answered whatever the disk says, and the next write, or the quit's, writes them.
    enum class Unwritten { forgotten, kept };
    // Whether a step that changes nothing itself writes what the run's version holds that the
    // file does not yet (the marks of a sending pass kept in memory).
    enum class Pending { wait, write };

    TrainingFile(QString folder, QString fileName);

    LocalStore &store() { return m_store; }
    const LocalStore &store() const { return m_store; }

    // One read-modify-write step, on the worker: looks at the file (reading it only when it
    // changed), runs `edit` on the run's version, and writes when the edit says so. A step that
    // does not write leaves the file as it is, unless what it found lacked or changed entries of
    // the run's, which then go back at once. Throws LocalStoreError when the step's write fails
    // or may not be made.
    void stepBlocking(const Edit &edit, Unwritten unwritten, Pending pending = Pending::wait);
    // Runs `edit` on the readable entries of these sessions in the run's version alone, without
    // copying or reading the rest of the file. With `write` the file is then written (looked at
    // first, as a step does); without, the change waits in memory for the next write or the
    // quit's. The change is kept whether or not the file takes it; throws LocalStoreError when
    // it does not.
    void editSessionsBlocking(const std::set<qint64> &ids, const EntryEdit &edit, bool write);

    // What the file at the path holds of the run's version.
    struct Holding {
        // Every entry that holds work not yet sent (in the run's version) is there as the run has
        // it: false when the file has gone, something that cannot be read stands there, or
        // another file without it was put there.
        bool unsent = true;
        // Sessions the server took that the file still holds waiting, with the values sent (the
        // outcome did not reach the disk): the next start sends them again. Not lost, but not on
        // disk as the run has them either.
        int sentAgain = 0;
        bool all() const { return unsent && sentAgain == 0; }
    };
    // A folder that cannot be opened hides the file without saying it changed: what the run last
    // read or wrote there is taken to be in place. Reads the file only when its identity is
    // neither the one the run last read or wrote nor the one it last looked at.
    Holding holding() const;
    bool isOnDisk() const { return holding().all(); }
    // For quitting, with no step running: writes the file back when it lacks anything of the
    // run's version, never over something that cannot be read; whether it is on disk then.
    bool flushBlocking();
    // Nothing writes the file again in this run.
    void endWriting() { m_writingEnded = true; }
    // Says in the log that a write of the file failed where what asked for it goes on without
    // it: the next write, or the quit's, tries again.
    static void logUnwritten(const LocalStoreError &error);
    // The last read found something that cannot be read at the path.
    bool isUnreadable() const { return m_unreadable; }

private:
    // The run's version of the file: its object, and for each element of its "sessions" list the
    // key that names it across copies (empty for an element that is no object).
    struct View {
        Json file = Json::object();
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::size_t> index;

        void reindex();
        Json *list();
        const Json *list() const;
        const Json *entry(const std::string &key) const;
        int nonObjects() const;
    };
    // What a file found at the path lacked or held otherwise, set right by the run's version.
    struct Found {
        int missing = 0;  // entries the run knows, put back
        int setBack = 0;  // entries held with other values, or a further copy, set back
        int repeated = 0; // sessions held more than once, a further copy as the run has it
        int dropped = 0;  // entries the run had dropped, taken out again
        int unsent = 0;   // of those put back or set back, the ones holding work not yet sent
        // Of those set back, sessions the server took that are held waiting with the values sent.
        int sentAgain = 0;
        bool changed() const { return missing + setBack + repeated + dropped > 0; }
        Found &operator+=(const Found &other);
    };
    // What a step found when it looked at the path.
    struct Look {
        // Nothing readable is at the path: the run's version is all there is.
        bool fromMemory = false;
        bool unreadable = false;
        // Damaged text whose copy could not be kept: nothing may be written over it.
        bool uncopied = false;
        Found found;
    };
    // The run's version after an edit: the entries it changed and the keys it dropped.
    struct Edited {
        View view;
        std::vector<std::string> changed;
        std::vector<std::string> removed;
    };
    // What the file at an identity holds against the run's version.
    struct DiskState {
        FileIdentity identity;
        bool everything = true;
    };
    struct Check {
        FileIdentity identity;
        quint64 version = 0;
        Holding holding;
    };

    // Looks at the path and lays the run's version over a file found changed there.
    Look lookBlocking();
    // The run's version laid over `found`, and what that set right. Reads m_view.
    std::pair<View, Found> merged(Json found) const;
    // Keys for the elements of `list`, each entry equal to the one `hint` names by the same id
    // taking that key without being read; `same` tells which were equal.
    static std::vector<std::string> keysOf(const Json &list, const View &hint,
                                           std::vector<bool> *same = nullptr);
    Edited edited(Json file) const;
    // What making an edited version the run's replaced, to put back when its write fails.
    struct Replaced {
        View view;
        std::optional<DiskState> disk;
        std::vector<std::string> dropped;   // keys the edit dropped anew
        std::vector<std::string> takenBack; // dropped keys the edit brought back
    };
    // These two are called with the mutex held.
    Replaced commitLocked(Edited next);
    void restoreLocked(Replaced replaced);
    // The run's version put at the path, with what `look` set right told once it is there:
    // `alters` says it rewrites damaged entries of the text the version came from, which is kept
    // first.
    void writeViewBlocking(const Look &look, bool alters);
    void refuseWritingOver(const Look &look, bool alters, const QString &what);
    void markUnreadable();
    void noteWritten(const QByteArray &bytes, const FileIdentity &identity);
    // Called with the mutex held, after the run's version changed without a write.
    void noteChangedInMemory();
    bool knowsAnything() const;
    // Entries that cannot be read and are not marked so yet.
    static bool holdsUnmarkedDamage(const View &view);
    static void tellSetRight(const QString &path, const Found &found);

    LocalStore m_store;
    // Guards what the worker changes and isOnDisk reads from another thread.
    mutable QMutex m_mutex;
    View m_view;
    // Keys a step dropped (expired, an account's entries removed): never taken back from a file.
    std::set<std::string> m_dropped;
    // A usable file was read, or the file written, in this run.
    bool m_known = false;
    // The text the run's version was last read from or written as: what is kept aside before
    // entries of it that cannot be read are written back marked, and, while m_disk is set, what
    // the file at the path holds.
    QByteArray m_viewText;
    // The file at the path as the run last read or wrote it, while that holds the run's version
    // (less what changed in memory since, which `everything` tells). A look that a folder that
    // cannot be opened stopped keeps it: nothing says the file changed.
    std::optional<DiskState> m_disk;
    // Raised whenever the run's version changes.
    quint64 m_version = 0;
    // What another file at the path was last found to hold.
    mutable std::optional<Check> m_checked;

    std::atomic<bool> m_unreadable = false;
    std::atomic<bool> m_writingEnded = false;
};

} // namespace tessaly
