#pragma once

#include "core/app_state/local_store.h"
#include "core/net/errors.h"
#include "core/training/training_api.h"
#include "core/training/training_file.h"
#include "core/training/training_records.h"
#include "domain/json.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tessaly {

enum class TrainingLoadFailure { sessao, acesso, rede };

// A team's sessions and measures, the server's merged with this machine's.
struct TrainingData {
    QList<TrainingSession> sessions; // newest date first
    QList<TrainingMeasure> measures;
    std::optional<TrainingLoadFailure> failure;
    bool truncated = false;
};

struct TrainingLocal {
    QList<TrainingSession> sessions;
    QList<TrainingMeasure> measures;
    QSet<qint64> pendingIds;
};

// The server deleted the measure but this machine's copy could not be rewritten, for `cause`.
class TrainingLocalWriteException final : public AppException {
public:
    explicit TrainingLocalWriteException(SaveFailure cause);
    SaveFailure cause() const { return m_cause; }

private:
    SaveFailure m_cause;
};

// The store went away while the operation was on its way.
class TrainingStoreClosedException final : public AppException {
public:
    TrainingStoreClosedException();
};

// A session the server refused, kept on this machine with the server's reason.
struct TrainingRefusal {
    TrainingSession session;
    QString reason;
};

// What one run of sending the waiting sessions did.
struct TrainingDrainResult {
    bool ran = false;     // false: another run was going
    int expired = 0;      // sent entries past their 24 hours, dropped
    int waiting = 0;      // waiting sessions of the owner found at the start
    int stillPending = 0; // of the owner, at the end (saves made meanwhile included)
    int discarded = 0;
    std::optional<TrainingLoadFailure> failure;
    // Another account signed in while the run went on: it stopped before the next request.
    bool ownerChanged = false;
    // The owner's refused sessions, in file order (those of earlier runs included).
    QList<TrainingRefusal> refused;
    // The owner's entries that cannot be read, kept unsent on disk with their reason.
    int unreadable = 0;
};

// The training sessions saved on this machine and their road to the server. The training
// file holds one entry per saved session ({session, measures, pending, savedAt,
// accountEmail}, and "rejected" with the server's reason once the server refused it: such an
// entry stays waiting but is not sent again; "unreadable" with the reason when its session or
// a measure cannot be read: such an entry is never sent and never expires; "sendStarted" once a
// sending pass may have sent part of it; "sendingAccount" on an entry without an owner that a
// pass of that account has marked so: it is that account's to send and count, but only the
// server's answer makes the account its owner, and removing the account's entries leaves it);
// every read-modify-write of it runs on one worker thread in order, so steps never interleave and
// the UI thread never decodes or writes the file.
//
// A training file or draft file that is there but cannot be read is never written over: saving
// fails instead. What the training file gets is decided in one place (TrainingFile): this run's
// record of the entries it saved, edited or marked, laid over the file as it stands. A file
// removed under the application, put back older or emptier, or something that cannot be read in
// its place does not lose what this run knows; the waiting sessions are sent whatever stands at
// the path.
class TrainingStore final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFileName = "quorvel_training.json";
    static constexpr const char *kDraftFileName = "quorvel_training_draft.json";
    using Clock = std::function<QDateTime()>;
    // The signed-in account (trimmed, lower case), or none.
    using OwnerSource = std::function<std::optional<QString>()>;

    TrainingStore(QString folder, ServerConfig config, QNetworkAccessManager *network,
                  AuthService *auth, QObject *parent = nullptr);
    ~TrainingStore() override;

    LocalStore &fileStore() { return m_file.store(); }
    LocalStore &draftStore() { return m_draftStore; }
    TrainingApi &api() { return m_api; }
    // Local time; tests move it to see entries expire.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Where a run of sends checks, before every request, that its account is still signed in.
    void setOwnerSource(OwnerSource source) { m_ownerSource = std::move(source); }

    // One read-modify-write step on the worker: `edit` changes the file's object and sets
    // `write` when it must be written. A write failure throws LocalStoreError; what the step
    // changed stays in this run's version then only when `unwritten` says so. With
    // Pending::write the step also writes what the run kept in memory only.
    QCoro::Task<void> queue(std::function<void(Json &file, bool &write)> edit,
                            TrainingFile::Unwritten unwritten = TrainingFile::Unwritten::forgotten,
                            TrainingFile::Pending pending = TrainingFile::Pending::wait);

    // Drops sent entries saved more than 24 hours ago (entries still waiting never expire)
    // and stamps entries without "savedAt"; the number dropped.
    QCoro::Task<int> podarExpiradas();
    QCoro::Task<TrainingLocal> localAll(std::optional<QString> owner);
    // Never holds a measure this run deleted, even from a load that began before the deletion.
    QCoro::Task<TrainingData> all(std::optional<QString> owner, qint64 teamId);
    // Announces measureDeleted once the measure is gone here and, where it was sent, on the server.
    QCoro::Task<void> deleteMeasure(qint64 id);

    // Appends the new entries as waiting and keeps `draft` as the file's "draft"; then
    // replaces the draft file. A failure of the draft file alone is not a failed save.
    QCoro::Task<void> appendSaved(Json entries, Json draft);
    // Sends the owner's waiting sessions, one after another, whatever stands at the file's path.
    // Each is marked sent as soon as the server took it; one the server refuses is marked with
    // its reason and the others go on; a mark the file does not take is kept in memory and
    // written later. A network error, or another account signing in, ends the run.
    QCoro::Task<TrainingDrainResult> drainPending(std::optional<QString> owner);
    QCoro::Task<int> pendingCount(std::optional<QString> owner);
    bool draining() const { return m_draining; }
    // The entries of an account deleted from the server.
    QCoro::Task<void> removeAccountEntries(QString email);

    // Reads both files once; false when one of them is there but cannot be read.
    QCoro::Task<bool> filesReadable();

    QCoro::Task<Json> readDraft();
    // Ordered after every earlier draft write; an older draft never lands after a newer one.
    QCoro::Task<void> writeDraft(Json draft);
    // For quitting: waits for queued work and writes the draft on the calling thread. A draft
    // file that this run did not write or read last (one the coach restored meanwhile) is kept
    // in a replaced copy first, and stays, the write failing, when that copy cannot be kept.
    void writeDraftNow(const Json &draft);
    // False while the newest draft given to writeDraft or writeDraftNow has failed to reach
    // the disk (a folder that became read-only, a full disk; a refusal while the file holds that
    // very draft is no failure) and no newer one has reached it,
    // and while the draft file no longer holds the draft this store wrote last (the folder was
    // removed under the application; a folder that cannot be opened says nothing of it).
    bool isDraftOnDisk() const;
    // For quitting: asks the open entry form to write its draft now (draftFlushRequested),
    // or, without a form to ask, writes again a draft that had failed or whose file has gone;
    // whether the draft is on disk.
    bool flushDraftBlocking();
    // For a quit that has made its last try and gives up the draft it could not write: no
    // draft is written again in this run.
    void endDraftWriting();
    // The draft file was there but could not be read: no draft is written over it in this run.
    bool isDraftFileUnreadable() const { return m_draftUnreadable; }

    // False while some entry holding work not yet sent (as this run knows it) is not at the
    // file's path in this run's version: the file has gone, something that cannot be read stands
    // there, or another file without it was put there; and while the file holds waiting a session
    // the server took (its outcome did not reach the disk: the next start sends it again, with
    // the same values). A folder that cannot be opened hides the file: what this run last read
    // or wrote there is taken to be in place. Reads the file only when its identity changed
    // since it last looked.
    bool isFileOnDisk() const { return m_file.isOnDisk(); }
    // The same look, telling the sessions at stake apart from those only sent again.
    TrainingFile::Holding fileHolding() const { return m_file.holding(); }
    // For quitting: waits for queued work, takes back the marks a sending pass put on sessions
    // whose request has not gone, and writes the training file back when it lacks anything this
    // run knows (into the file found there, when one was put back; never over something that
    // cannot be read); whether it is on disk. A pass that goes on afterwards (the coach stayed)
    // marks its sessions again before their requests.
    bool flushFileBlocking();
    // What stands at the training file's path that no read can take and no write may replace, in
    // the coach's words; none when nothing does.
    std::optional<QString> fileObstacle() const { return m_file.store().obstacle(); }
    // For a quit that has made its last try and gives up the training file it could not write
    // back: nothing writes it again in this run.
    void endFileWriting();

    // An entry of the training file, stamped now by `owner`.
    Json newEntry(const TrainingSession &session, const QList<TrainingMeasure> &measures,
                  const std::optional<QString> &owner) const;

    static bool trainingEntryBelongsTo(const Json &entry, const std::optional<QString> &email);
    static TrainingLocal trainingLocalFromRaw(const Json &raw, const std::optional<QString> &owner,
                                              const QDateTime &now);
    static bool isExpired(const Json &entry, const QDateTime &now);
    static TrainingData merge(const TrainingLocal &local, qint64 teamId,
                              const std::optional<TrainingFetchResult> &server,
                              std::optional<TrainingLoadFailure> failure);
    static QString isoNow(const QDateTime &now);

signals:
    // Whoever holds unsaved input of the entry form writes its draft now, on this thread.
    void draftFlushRequested();
    // Every view showing the measure drops it now: a view kept over a failed reload (offline)
    // has nothing else that would take it out.
    void measureDeleted(qint64 id);

private:
    std::optional<QByteArray> readDraftBlocking();
    // On the worker: a damaged draft read earlier whose copy could not be kept is kept now, or
    // LocalStoreError says why nothing may replace it.
    void keepDamagedDraftFirst();
    void writeDraftBlocking(const QByteArray &bytes,
                            LocalStore::Placement placement = LocalStore::Placement::replacing);
    // Whether the draft file holds these bytes now, as far as its folder can be opened.
    bool draftFileHolds(const QByteArray &bytes) const;
    std::optional<QByteArray> lastDraftWritten() const;
    void setLastDraftWritten(std::optional<QByteArray> bytes);
    bool removeDraftBlocking();
    void noteDraftOutcome(qint64 draftNumber, const Json &draft, bool written);
    QCoro::Task<void> acquireNetwork();
    void releaseNetwork();
    void noteDeleted(qint64 measureId);

    // The sessions of a sending pass marked started in one write, at most this many.
    static constexpr qsizetype kMaxStretch = 64;

    // On the worker, in the queue's order: `edit` on the entries of `owner` waiting for these
    // sessions, in the run's version of the file alone; written at once with `write`, else
    // kept in memory for the next write. The change is kept either way; a write that fails
    // throws LocalStoreError.
    QCoro::Task<void> editWaitingSessions(std::optional<QString> owner, std::set<qint64> ids,
                                          std::function<bool(Json &entry)> edit, bool write);

    // A session waiting to be sent, read on the worker.
    struct Waiting {
        TrainingSession session;
        QList<TrainingMeasure> measures; // those that read
    };
    // The owner's sessions waiting to be sent, in file order: the interface thread never reads
    // the file's entries.
    QCoro::Task<QList<Waiting>> waitingSessionsOf(std::optional<QString> owner);
    // Marked in one write before the first request of a stretch: from then on the server may
    // hold part of each, and an entry without an owner is the owner's to send ("sendingAccount").
    // A write that fails is logged and the marks are kept in memory. What the marks changed is
    // recorded as untried; the quits that had taken marks back by then, for untriedRequestGoes.
    QCoro::Task<quint64> markSendsStarted(std::optional<QString> owner, std::set<qint64> ids);
    // The session's request goes now: its marks stay whatever happens next. False when a quit
    // took the marks back since `marked`: the session must be marked again first.
    bool untriedRequestGoes(qint64 sessionId, quint64 marked);
    // The marks a sending pass put on sessions whose request has not gone.
    struct Untried {
        std::set<qint64> started; // "sendStarted" put by the pass
        std::set<qint64> stamped; // "sendingAccount" put by the pass
    };
    Untried takeUntried(bool byQuit);
    // Takes the untried marks back in this run's version of the file, with the worker idle; whether
    // there were any.
    bool takeBackUntriedBlocking();
    // Marks a session sent, or refused with the server's reason, in memory.
    QCoro::Task<void> noteSendOutcome(const std::optional<QString> &owner, qint64 sessionId,
                                      const std::optional<QString> &refusal);
    // What sending one session came to.
    struct SendOutcome {
        bool sent = false; // the server took it
        bool ownerChanged = false;
        std::optional<TrainingLoadFailure> failure;
        int discarded = 0;
    };
    // Sends a session marked started, and notes it sent or refused.
    QCoro::Task<SendOutcome> sendSession(std::optional<QString> owner, TrainingSession session,
                                         QList<TrainingMeasure> measures,
                                         TrainingApi::RequestGuard stillOwner);
    struct WaitingTally {
        int still = 0;
        QList<TrainingRefusal> refused;
        int unreadable = 0;
    };
    // Closes the entries a run settled (`sent`), takes back the marks of those it never tried,
    // writes what the run kept in memory, and counts the owner's still waiting and refused ones.
    QCoro::Task<WaitingTally> tallyAfterDrain(QSet<qint64> sent, std::optional<QString> owner);

    TrainingFile m_file;
    LocalStore m_draftStore;
    TrainingApi m_api;
    AuthService *m_auth;
    OwnerSource m_ownerSource;
    Clock m_clock;
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<qint64>> m_latestDraft;
    std::optional<Json> m_unwrittenDraft;
    bool m_draining = false;
    std::atomic<bool> m_draftUnreadable = false;
    // Only the worker, or the UI thread once the worker is idle, touches it.
    QByteArray m_draftUncopied;
    bool m_draftWritingEnded = false;
    // The bytes this store last wrote to the draft file; none when unknown. Set only by the
    // draft's writes, which run one at a time, and read by isDraftOnDisk on the UI thread.
    mutable QMutex m_draftOnDiskMutex;
    std::optional<QByteArray> m_draftOnDisk;
    // The untried marks of the pass under way: the worker records them as it marks, the
    // interface thread takes them as requests go, and the quit or the pass's end takes them back.
    // `m_untriedTakenBack` counts the quits that did.
    mutable QMutex m_untriedMutex;
    Untried m_untried;
    quint64 m_untriedTakenBack = 0;
    bool m_networkBusy = false;
    QList<std::coroutine_handle<>> m_networkWaiters;
    // On the UI thread. Measure ids are never given twice, so one deleted stays deleted for the
    // whole run.
    QSet<qint64> m_deletedMeasures;
};

} // namespace tessaly
