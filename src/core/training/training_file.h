#pragma once

#include "core/app_state/local_store.h"
#include "domain/json.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// The training file, and the one place that decides what it gets. This run keeps a record, by
// session, of every entry it saved, edited, marked or deleted measures from, as it last made it;
// every write lays that record over the file as it stands then: this run's version wins for each
// session it knows, what only the file holds is kept as the file has it, and the record's entries
// the file lacks go back in. Entries this run only read that still wait to be sent go back in too
// when a file without them turns up, but the file's version stands when it has them.
//
// A file that has gone (alone or with its folder), or something that cannot be read in its place,
// still holds for this run what the record and the last read say; the steps go on from that, and
// nothing is written over what cannot be read. The steps run one at a time on the store's worker;
// isOnDisk may be asked on another thread meanwhile.
class TrainingFile {
public:
    // Changes the file's object and sets `write` when it must be written.
    using Edit = std::function<void(Json &file, bool &write)>;
    // What becomes of a step's changes when the file does not take them: a save forgets them (it
    // fails aloud and the coach saves again); a mark of a send keeps them, since the server has
    // answered whatever the disk says, and the next write, or the quit's, writes them.
    enum class Unwritten { forgotten, kept };

    TrainingFile(QString folder, QString fileName);

    LocalStore &store() { return m_store; }
    const LocalStore &store() const { return m_store; }

    // One read-modify-write step, on the worker: reads the file, lays the record over it, runs
    // `edit`, and writes when the edit says so. A step that does not write leaves the file as it
    // read it, unless entries of the record went back into it. Throws LocalStoreError when the
    // step's write fails or may not be made.
    void stepBlocking(const Edit &edit, Unwritten unwritten);

    // False while some entry that holds work not yet sent (as this run knows it) is not at the
    // path in this run's version: the file has gone, something that cannot be read stands there,
    // or another file without it was put there. True when nothing of the kind is known. Looks at
    // the file's identity first and reads it only when that changed since it last looked.
    bool isOnDisk() const;
    // For quitting, with no step running: writes the file back when it lacks anything of the
    // record, never over something that cannot be read; whether it is on disk then.
    bool flushBlocking();
    // Nothing writes the file again in this run.
    void endWriting() { m_writingEnded = true; }
    // Says in the log that a write of the file failed where what asked for it goes on without
    // it: the next write, or the quit's, tries again.
    static void logUnwritten(const LocalStoreError &error);
    // The last read found something that cannot be read at the path.
    bool isUnreadable() const { return m_unreadable; }

private:
    // What a step read: the file's object with the record laid over it.
    struct Read {
        Json file = Json::object();
        // The text read, for a copy of entries that cannot be read before they are marked.
        QByteArray text;
        // Damaged text whose copy could not be kept: nothing may be written over it.
        bool uncopied = false;
        // Nothing readable is at the path: the object is what this run knows.
        bool fromMemory = false;
        bool unreadable = false;
        // Entries holding unsent work that the record put back, or back to this run's version.
        int putBack = 0;
        // The record changed anything of what was read.
        bool changed = false;
    };
    // One change of the record: the entry as the step left it, or none when the step dropped it.
    struct Change {
        std::string key;
        std::optional<Json> entry;
    };
    // What the record held for a changed key, to undo a change the file did not take.
    struct Prior {
        std::string key;
        std::optional<Json> entry;
        bool dropped = false;
    };
    using Undo = std::vector<Prior>;
    // What the file at an identity was found to hold, as of a version of the record.
    struct Check {
        FileIdentity identity;
        quint64 version = 0;
        bool unsentHeld = false;
        bool everythingHeld = false;
    };

    Read readBlocking();
    // The record, and what this run last knew, laid over `found`. Called with the mutex held.
    Json overlaid(Json found, int *putBack, bool *changed) const;
    static std::vector<Change> changesBetween(const Json &before, const Json &after);
    // These three are called with the mutex held.
    void setRecorded(const std::string &key, const std::optional<Json> &entry, bool dropped);
    Undo apply(const std::vector<Change> &changes);
    void restore(const Undo &undo);
    void writeStepBlocking(Json file, const Read &read, Unwritten unwritten);
    // Throws LocalStoreError when nothing may be written over what `read` found at the path (the
    // `what`, "arquivo de treinos"): something that cannot be read, damaged text whose copy could
    // not be kept, or entries that cannot be read whose text could not be kept before they are
    // marked.
    void refuseWritingOver(const Read &read, const QString &what);
    // Puts the object at the path; where nothing was, never over a file that appears meanwhile:
    // that one gets the record laid over it instead. `putBack` counts what went back.
    void placeBlocking(Json &file, int &putBack);
    void noteWritten(const Json &file, const QByteArray &bytes, const FileIdentity &identity);
    bool knowsAnything() const;

    LocalStore m_store;
    // Guards what follows; the worker changes it, isOnDisk reads it from the UI thread.
    mutable QMutex m_mutex;
    std::map<std::string, Json> m_record;
    std::vector<std::string> m_recordOrder;
    // Keys a step dropped (expired, an account's entries removed): never put back from memory.
    std::set<std::string> m_dropped;
    // The file's object as this run last read it (with the record laid over it) or wrote it.
    std::optional<Json> m_known;
    // The text m_known was read from or written as: what is kept aside before entries of it that
    // cannot be read are written back marked.
    QByteArray m_knownText;
    // Raised whenever the record or m_known changes.
    quint64 m_version = 0;
    mutable std::optional<Check> m_checked;

    std::atomic<bool> m_unreadable = false;
    std::atomic<bool> m_writingEnded = false;
};

} // namespace tessaly
