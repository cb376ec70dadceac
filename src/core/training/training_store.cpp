#include "core/training/training_store.h"

#include "core/auth/auth_service.h"
#include "core/training/training_entries.h"
#include "domain/saturating.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string>

namespace tessaly {
namespace {

constexpr qint64 kLifetimeMs = 24LL * 60 * 60 * 1000;

// Releases the network turn however the coroutine holding it ends.
template <typename F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <typename F>
Finally(F) -> Finally<F>;

// Waiting to be sent: saved here, not sent yet, not refused by the server, and readable.
bool isWaiting(const Json &entry) {
    return trainingentry::isPending(entry) && !trainingentry::refusalOf(entry) &&
           !trainingentry::unreadableReason(entry);
}

// A status that refuses this session itself: sending it again would be refused again. An
// expired login (401), a request that took too long (408) and a busy server (429) are not.
bool isRefusal(int status) {
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

QList<TrainingMeasure> validMeasuresOf(const Json &entry) {
    QList<TrainingMeasure> measures;
    if (const auto it = entry.find("measures"); it != entry.end() && it->is_array())
        for (const Json &m : *it)
            if (auto measure = TrainingMeasure::tryFromJson(m)) measures.append(*measure);
    return measures;
}

Json *measuresOf(Json &entry) {
    const auto it = entry.find("measures");
    return it != entry.end() && it->is_array() ? &*it : nullptr;
}

// 17 and 17.0 name the same measure.
bool sameId(const Json &value, qint64 id) {
    if (!value.is_number()) return false;
    try {
        return trainingIdFromJson(value) == id && value.get<double>() == double(id);
    } catch (const std::exception &) {
        return false;
    }
}

// The member's text when it names an account: a text that is not empty.
std::optional<std::string> accountIn(const Json &entry, const char *member) {
    const auto it = entry.find(member);
    if (it == entry.end() || !it->is_string() || it->get<std::string>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

// Takes back the marks a pass put on an entry whose request never went; whether any was there.
bool takeBackMarks(Json &entry, bool started, bool stamped) {
    bool changed = false;
    if (started && entry.erase("sendStarted") > 0) changed = true;
    if (stamped && entry.erase("sendingAccount") > 0) changed = true;
    return changed;
}

bool isMeasure(const Json &m, qint64 id) {
    return m.is_object() && m.contains("id") && sameId(m["id"], id);
}

bool hasMeasure(Json &entry, qint64 id) {
    const Json *measures = measuresOf(entry);
    if (!measures) return false;
    return std::any_of(measures->begin(), measures->end(),
                       [id](const Json &m) { return isMeasure(m, id); });
}

// Removes the measure from the entry; whether anything went. An entry without it is left as
// it was.
bool removeMeasure(Json &entry, qint64 id) {
    if (!hasMeasure(entry, id)) return false;
    Json *measures = measuresOf(entry);
    Json kept = Json::array();
    for (const Json &m : *measures)
        if (!isMeasure(m, id)) kept.push_back(m);
    *measures = std::move(kept);
    return true;
}

void dropMeasures(QList<TrainingMeasure> &measures, const QSet<qint64> &ids) {
    measures.removeIf([&ids](const TrainingMeasure &m) { return ids.contains(m.id); });
}

std::optional<TrainingLoadFailure> classify(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const UnauthenticatedException &) {
        return TrainingLoadFailure::sessao;
    } catch (const TrainingAccessDeniedException &) {
        return TrainingLoadFailure::acesso;
    } catch (...) {
        return TrainingLoadFailure::rede;
    }
}

} // namespace

TrainingStoreClosedException::TrainingStoreClosedException()
    : AppException(QStringLiteral("Os treinos deste aparelho foram fechados.")) {}

TrainingLocalWriteException::TrainingLocalWriteException(SaveFailure cause)
    : AppException(QStringLiteral(
          "A medição foi excluída no servidor, mas este aparelho não pôde ser atualizado.")),
      m_cause(cause) {}

TrainingStore::TrainingStore(QString folder, ServerConfig config, QNetworkAccessManager *network,
                             AuthService *auth, QObject *parent)
    : QObject(parent), m_file(folder, QString::fromLatin1(kFileName)),
      m_draftStore(folder, QString::fromLatin1(kDraftFileName)),
      m_api(std::move(config), network, auth), m_auth(auth),
      m_clock([] { return QDateTime::currentDateTime(); }),
      m_latestDraft(std::make_shared<std::atomic<qint64>>(0)) {
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

// Writes already handed to the worker finish before the store goes. A pass still under way then
// (the application closes after its quit wrote the file) leaves no session it never sent marked.
TrainingStore::~TrainingStore() {
    m_worker.waitForDone();
    // Nothing may leave a destructor; the marks left then are those a kill would leave.
    try {
        if (takeBackUntriedBlocking()) m_file.flushBlocking();
    } catch (const std::exception &) {}
}

QString TrainingStore::isoNow(const QDateTime &now) { return now.toString(Qt::ISODateWithMs); }

QCoro::Task<void> TrainingStore::queue(std::function<void(Json &, bool &)> edit,
                                       TrainingFile::Unwritten unwritten,
                                       TrainingFile::Pending pending) {
    QFuture<std::exception_ptr> step = QtConcurrent::run(
        &m_worker, [this, edit = std::move(edit), unwritten, pending]() -> std::exception_ptr {
            try {
                m_file.stepBlocking(edit, unwritten, pending);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await step;
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> TrainingStore::editWaitingSessions(std::optional<QString> owner,
                                                     std::set<qint64> ids,
                                                     std::function<bool(Json &entry)> edit,
                                                     bool write) {
    QFuture<std::exception_ptr> step = QtConcurrent::run(
        &m_worker,
        [this, owner, ids = std::move(ids), edit = std::move(edit), write]() -> std::exception_ptr {
            try {
                m_file.editSessionsBlocking(
                    ids,
                    [&](Json &entry) {
                        return isWaiting(entry) && trainingEntryBelongsTo(entry, owner) &&
                               edit(entry);
                    },
                    write);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await step;
    if (error) std::rethrow_exception(error);
}

bool TrainingStore::flushFileBlocking() {
    m_worker.waitForDone();
    // Nothing of a session whose request never went is on the server: it leaves as it was found.
    takeBackUntriedBlocking();
    return m_file.flushBlocking();
}

TrainingStore::Untried TrainingStore::takeUntried(bool byQuit) {
    QMutexLocker locker(&m_untriedMutex);
    if (byQuit) ++m_untriedTakenBack;
    return std::exchange(m_untried, Untried{});
}

bool TrainingStore::untriedRequestGoes(qint64 sessionId, quint64 marked) {
    QMutexLocker locker(&m_untriedMutex);
    if (m_untriedTakenBack != marked) return false;
    m_untried.started.erase(sessionId);
    m_untried.stamped.erase(sessionId);
    return true;
}

bool TrainingStore::takeBackUntriedBlocking() {
    const Untried untried = takeUntried(/*byQuit=*/true);
    std::set<qint64> ids = untried.started;
    ids.insert(untried.stamped.begin(), untried.stamped.end());
    if (ids.empty()) return false;
    m_file.editSessionsBlocking(
        ids,
        [&untried](Json &e) {
            const qint64 id = *trainingentry::sessionIdOf(e);
            return isWaiting(e) &&
                   takeBackMarks(e, untried.started.count(id) > 0, untried.stamped.count(id) > 0);
        },
        /*write=*/false);
    return true;
}

void TrainingStore::endFileWriting() {
    m_worker.waitForDone();
    m_file.endWriting();
}

bool TrainingStore::trainingEntryBelongsTo(const Json &entry, const std::optional<QString> &email) {
    // An entry a pass of an account is sending may be on that account's server already: no
    // other account sends it.
    std::optional<std::string> account = accountIn(entry, "accountEmail");
    if (!account) account = accountIn(entry, "sendingAccount");
    if (!account) return true;
    return email && fromStd(*account) == *email;
}

bool TrainingStore::isExpired(const Json &entry, const QDateTime &now) {
    // A session that never reached the server is kept until it does, and one that cannot be
    // read is kept for whoever can mend it.
    if (trainingentry::isPending(entry) || trainingentry::unreadableReason(entry)) return false;
    const auto it = entry.find("savedAt");
    if (it == entry.end() || !it->is_string()) return false;
    const QString text = fromStd(it->get<std::string>());
    if (text.isEmpty()) return false;
    const QDateTime saved = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!saved.isValid()) return false;
    return saved.msecsTo(now) > kLifetimeMs;
}

TrainingLocal TrainingStore::trainingLocalFromRaw(const Json &raw,
                                                  const std::optional<QString> &owner,
                                                  const QDateTime &now) {
    TrainingLocal out;
    const auto sessions = raw.find("sessions");
    if (sessions == raw.end() || !sessions->is_array()) return out;
    for (const Json &entry : *sessions) {
        if (!entry.is_object()) continue;
        const auto session = TrainingSession::tryFromJson(trainingentry::sessionOf(entry));
        if (!session) continue;
        if (owner && !trainingEntryBelongsTo(entry, owner)) continue;
        if (isExpired(entry, now)) continue;
        out.sessions.append(*session);
        if (trainingentry::isPending(entry)) out.pendingIds.insert(session->id);
        const auto measures = entry.find("measures");
        if (measures == entry.end() || !measures->is_array()) continue;
        for (const Json &m : *measures)
            if (auto measure = TrainingMeasure::tryFromJson(m)) out.measures.append(*measure);
    }
    return out;
}

QCoro::Task<int> TrainingStore::podarExpiradas() {
    auto dropped = std::make_shared<int>(0);
    const QDateTime now = m_clock();
    QCoro::Task<void> step = queue([dropped, now](Json &file, bool &write) {
        const auto it = file.find("sessions");
        if (it == file.end() || !it->is_array() || it->empty()) return;
        // Built apart from the list, which stays as it was read unless something changed.
        Json kept = Json::array();
        for (const Json &entry : *it) {
            if (!entry.is_object()) continue;
            if (isExpired(entry, now)) {
                ++*dropped;
                write = true;
                continue;
            }
            kept.push_back(entry);
            if (!entry.contains("savedAt") || !entry["savedAt"].is_string()) {
                kept.back()["savedAt"] = toStd(isoNow(now));
                write = true;
            }
        }
        if (write) *it = std::move(kept);
    });
    co_await step;
    co_return *dropped;
}

QCoro::Task<TrainingLocal> TrainingStore::localAll(std::optional<QString> owner) {
    auto result = std::make_shared<TrainingLocal>();
    const QDateTime now = m_clock();
    QCoro::Task<void> step = queue([result, owner, now](Json &file, bool &) {
        *result = trainingLocalFromRaw(file, owner, now);
    });
    co_await step;
    co_return *result;
}

TrainingData TrainingStore::merge(const TrainingLocal &local, qint64 teamId,
                                  const std::optional<TrainingFetchResult> &server,
                                  std::optional<TrainingLoadFailure> failure) {
    // Insertion-ordered maps by id: the list keeps first-seen order, the hash the slot.
    QList<TrainingSession> sessions;
    QHash<qint64, qsizetype> sessionSlot;
    const auto putSession = [&](const TrainingSession &s, bool replace) {
        const auto it = sessionSlot.constFind(s.id);
        if (it == sessionSlot.constEnd()) {
            sessionSlot.insert(s.id, sessions.size());
            sessions.append(s);
        } else if (replace) {
            sessions[*it] = s;
        }
    };
    QList<TrainingMeasure> measures;
    QHash<qint64, qsizetype> measureSlot;
    const auto putMeasure = [&](const TrainingMeasure &m, bool replace) {
        const auto it = measureSlot.constFind(m.id);
        if (it == measureSlot.constEnd()) {
            measureSlot.insert(m.id, measures.size());
            measures.append(m);
        } else if (replace) {
            measures[*it] = m;
        }
    };

    if (server) {
        for (const auto &s : server->sessions) putSession(s, true);
        for (const auto &m : server->measures) putMeasure(m, true);
    }
    QSet<qint64> localIds;
    for (const auto &s : local.sessions) {
        if (s.teamId != teamId) continue;
        localIds.insert(s.id);
        putSession(s, local.pendingIds.contains(s.id));
    }
    for (const auto &m : local.measures) {
        if (!localIds.contains(m.sessionId)) continue;
        if (local.pendingIds.contains(m.sessionId))
            putMeasure(m, true);
        else if (!server)
            putMeasure(m, false);
    }
    std::stable_sort(
        sessions.begin(), sessions.end(),
        [](const TrainingSession &a, const TrainingSession &b) { return a.date > b.date; });
    TrainingData out;
    out.sessions = std::move(sessions);
    out.measures = std::move(measures);
    out.failure = failure;
    out.truncated = server && server->truncated;
    return out;
}

QCoro::Task<TrainingData> TrainingStore::all(std::optional<QString> owner, qint64 teamId) {
    const QPointer<TrainingStore> self(this);
    QCoro::Task<TrainingLocal> reading = localAll(owner);
    TrainingLocal local = co_await reading;
    if (!self) throw TrainingStoreClosedException();
    std::optional<TrainingFetchResult> server;
    std::optional<TrainingLoadFailure> failure;
    try {
        QCoro::Task<TrainingFetchResult> fetching = m_api.fetch(teamId);
        server = co_await fetching;
    } catch (...) {
        failure = classify(std::current_exception());
    }
    // The local file no longer holds a deleted measure, but a fetch that left before the
    // deletion may still carry it.
    const QSet<qint64> deleted = m_deletedMeasures;
    QFuture<TrainingData> merging = QtConcurrent::run(
        [local = std::move(local), server = std::move(server), failure, teamId, deleted] {
            TrainingData data = merge(local, teamId, server, failure);
            if (!deleted.isEmpty()) dropMeasures(data.measures, deleted);
            return data;
        });
    TrainingData data = co_await merging;
    // Deleted while the merge ran.
    if (self && m_deletedMeasures.size() != deleted.size())
        dropMeasures(data.measures, m_deletedMeasures);
    co_return data;
}

QCoro::Task<void> TrainingStore::acquireNetwork() {
    // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice.
    struct Turn {
        TrainingStore *store;
        bool await_ready() const noexcept { return !store->m_networkBusy; }
        void await_suspend(std::coroutine_handle<> waiter) {
            store->m_networkWaiters.append(waiter);
        }
        void await_resume() const noexcept {}
    };
    Turn turn{this};
    co_await turn;
    m_networkBusy = true;
}

void TrainingStore::releaseNetwork() {
    if (m_networkWaiters.isEmpty()) {
        m_networkBusy = false;
        return;
    }
    // Handed straight to the next in line, resumed from the event loop rather than from inside
    // the coroutine that is finishing.
    const std::coroutine_handle<> next = m_networkWaiters.takeFirst();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

QCoro::Task<void> TrainingStore::deleteMeasure(qint64 id) {
    // A running send may be carrying this measure to the server: wait for it, so the measure
    // is not deleted here only to arrive there afterwards.
    const QPointer<TrainingStore> self(this);
    QCoro::Task<void> turn = acquireNetwork();
    co_await turn;
    Finally release{[self] {
        if (self) self->releaseNetwork();
    }};

    enum class Found { elsewhere, removedLocally, pendingEverSent };
    auto found = std::make_shared<Found>(Found::elsewhere);
    QCoro::Task<void> local = queue([found, id](Json &file, bool &write) {
        const auto it = file.find("sessions");
        if (it == file.end() || !it->is_array()) return;
        for (Json &entry : *it) {
            if (!entry.is_object() || !hasMeasure(entry, id)) continue;
            if (!TrainingSession::tryFromJson(trainingentry::sessionOf(entry)) ||
                !trainingentry::isPending(entry))
                return;
            if (entry.value("sendStarted", false) == true) {
                *found = Found::pendingEverSent;
                return;
            }
            removeMeasure(entry, id);
            write = true;
            *found = Found::removedLocally;
            return;
        }
    });
    co_await local;
    if (!self) throw TrainingStoreClosedException();
    if (*found == Found::removedLocally) {
        noteDeleted(id);
        co_return;
    }

    try {
        QCoro::Task<void> remote = m_api.deleteMeasure(id);
        co_await remote;
    } catch (const TrainingRequestError &e) {
        // A send that timed out may or may not have stored the measure: absent is deleted.
        if (!(*found == Found::pendingEverSent && e.status() == 404)) throw;
    }
    if (!self) throw TrainingStoreClosedException();
    // Gone from the server: no view shows it again, whether or not this machine's copy follows.
    noteDeleted(id);

    try {
        QCoro::Task<void> cleanup = queue([id](Json &file, bool &write) {
            const auto it = file.find("sessions");
            if (it == file.end() || !it->is_array()) return;
            for (Json &entry : *it)
                if (entry.is_object() && removeMeasure(entry, id)) write = true;
        });
        co_await cleanup;
    } catch (const LocalStoreError &e) {
        throw TrainingLocalWriteException(e.cause());
    }
}

void TrainingStore::noteDeleted(qint64 measureId) {
    m_deletedMeasures.insert(measureId);
    emit measureDeleted(measureId);
}

Json TrainingStore::newEntry(const TrainingSession &session, const QList<TrainingMeasure> &measures,
                             const std::optional<QString> &owner) const {
    Json list = Json::array();
    for (const auto &m : measures) list.push_back(m.toJson());
    Json entry{{"session", session.toJson()},
               {"measures", std::move(list)},
               {"pending", true},
               {"savedAt", toStd(isoNow(m_clock()))}};
    if (owner && !owner->trimmed().isEmpty())
        entry["accountEmail"] = toStd(owner->trimmed().toLower());
    return entry;
}

QCoro::Task<void> TrainingStore::appendSaved(Json entries, Json draft) {
    QCoro::Task<void> append = queue([entries, draft](Json &file, bool &write) {
        Json &sessions = trainingentry::sessionsOf(file);
        Json kept = Json::array();
        for (Json &e : sessions)
            if (e.is_object()) kept.push_back(std::move(e));
        for (const Json &e : entries) kept.push_back(e);
        sessions = std::move(kept);
        file["draft"] = draft;
        write = true;
    });
    const QPointer<TrainingStore> self(this);
    co_await append;
    if (!self) co_return;
    // The sessions are safe now; a stale draft file must not bring their values back, but
    // failing to replace it does not undo the save.
    const qint64 draftNumber = *m_latestDraft + 1;
    bool drafted = true;
    try {
        QCoro::Task<void> drafting = writeDraft(draft);
        co_await drafting;
    } catch (const std::exception &) {
        drafted = false;
    }
    if (drafted || !self) co_return;
    // No draft file says the same as the emptied form: nothing is left unwritten then. The
    // removal takes its turn behind the draft writes given meanwhile and is dropped when one of
    // them is newer: that draft is what the form holds now.
    QFuture<bool> removing =
        QtConcurrent::run(&m_worker, [this, latest = m_latestDraft, draftNumber] {
            return latest->load() == draftNumber && removeDraftBlocking();
        });
    const bool removed = co_await removing;
    if (self && removed) noteDraftOutcome(draftNumber, draft, true);
}

QCoro::Task<int> TrainingStore::pendingCount(std::optional<QString> owner) {
    auto count = std::make_shared<int>(0);
    QCoro::Task<void> step = queue([count, owner](Json &file, bool &) {
        const auto it = file.find("sessions");
        if (it == file.end() || !it->is_array()) return;
        for (const Json &entry : *it)
            if (entry.is_object() && isWaiting(entry) && trainingEntryBelongsTo(entry, owner))
                ++*count;
    });
    co_await step;
    co_return *count;
}

QCoro::Task<QList<TrainingStore::Waiting>>
TrainingStore::waitingSessionsOf(std::optional<QString> owner) {
    auto waiting = std::make_shared<QList<Waiting>>();
    QCoro::Task<void> reading = queue([waiting, owner](Json &file, bool &) {
        const auto it = file.find("sessions");
        if (it == file.end() || !it->is_array()) return;
        for (const Json &entry : *it) {
            if (!entry.is_object() || !isWaiting(entry) || !trainingEntryBelongsTo(entry, owner))
                continue;
            if (auto session = TrainingSession::tryFromJson(trainingentry::sessionOf(entry)))
                waiting->append(Waiting{std::move(*session), validMeasuresOf(entry)});
        }
    });
    co_await reading;
    QList<Waiting> sessions = *waiting;
    co_return sessions;
}

QCoro::Task<quint64> TrainingStore::markSendsStarted(std::optional<QString> owner,
                                                     std::set<qint64> ids) {
    // Read before the marks are recorded: a quit that takes them back after counts.
    quint64 marked = 0;
    {
        QMutexLocker locker(&m_untriedMutex);
        marked = m_untriedTakenBack;
    }
    QCoro::Task<void> marking = editWaitingSessions(
        owner, std::move(ids),
        [this, owner](Json &e) {
            const qint64 id = *trainingentry::sessionIdOf(e);
            const bool started = e.value("sendStarted", false) != true;
            if (started) e["sendStarted"] = true;
            // Not its owner: only the server's answer makes the account that.
            const bool stamped = !accountIn(e, "accountEmail") && !accountIn(e, "sendingAccount");
            if (stamped) e["sendingAccount"] = toStd(*owner);
            if (!started && !stamped) return false;
            QMutexLocker locker(&m_untriedMutex);
            if (started) m_untried.started.insert(id);
            if (stamped) m_untried.stamped.insert(id);
            return true;
        },
        /*write=*/true);
    // A mark the file does not take now stays in this run's version and reaches the disk with
    // the next write or the quit's: it is no reason to stop sending.
    try {
        co_await marking;
    } catch (const LocalStoreError &e) {
        TrainingFile::logUnwritten(e);
    }
    co_return marked;
}

QCoro::Task<void> TrainingStore::noteSendOutcome(const std::optional<QString> &owner,
                                                 qint64 sessionId,
                                                 const std::optional<QString> &refusal) {
    const std::optional<std::string> reason =
        refusal ? std::optional<std::string>(toStd(*refusal)) : std::nullopt;
    return editWaitingSessions(
        owner, {sessionId},
        [reason](Json &e) {
            if (reason) {
                e["rejected"] = *reason;
                return true;
            }
            e["pending"] = false;
            // The server holds it now: the account that sent it is its owner.
            if (const auto sending = accountIn(e, "sendingAccount")) {
                if (!accountIn(e, "accountEmail")) e["accountEmail"] = *sending;
                e.erase("sendingAccount");
            }
            return true;
        },
        /*write=*/false);
}

QCoro::Task<TrainingStore::WaitingTally>
TrainingStore::tallyAfterDrain(QSet<qint64> sent, std::optional<QString> owner) {
    auto still = std::make_shared<int>(0);
    auto refused = std::make_shared<QList<TrainingRefusal>>();
    auto unreadable = std::make_shared<int>(0);
    try {
        // Also writes the outcomes the run kept in memory.
        QCoro::Task<void> update = queue(
            [this, sent, owner, still, refused, unreadable](Json &file, bool &write) {
                const Untried untried = takeUntried(/*byQuit=*/false);
                const auto list = file.find("sessions");
                if (list == file.end() || !list->is_array()) return;
                for (Json &e : *list) {
                    if (!e.is_object() || !trainingentry::mayBeWaiting(e) ||
                        !trainingEntryBelongsTo(e, owner))
                        continue;
                    // Kept as it is with its reason, never taken for sent.
                    if (const auto why = trainingentry::unreadableReason(e)) {
                        ++*unreadable;
                        if (!e.contains("unreadable")) {
                            e["unreadable"] = toStd(*why);
                            write = true;
                        }
                        continue;
                    }
                    const auto session = TrainingSession::tryFromJson(trainingentry::sessionOf(e));
                    const auto id = trainingentry::sessionIdOf(e);
                    const auto reason = trainingentry::refusalOf(e);
                    // Sent, or refused with nothing left in it (its measures deleted here):
                    // nothing is waiting any more.
                    if ((id && sent.contains(*id)) || (reason && validMeasuresOf(e).isEmpty())) {
                        e["pending"] = false;
                        write = true;
                        continue;
                    }
                    // Marked with the sessions sent beside it, but never sent: nothing of it is
                    // on the server, and an entry without an owner stays everyone's.
                    if (id && isWaiting(e) &&
                        takeBackMarks(e, untried.started.count(*id) > 0,
                                      untried.stamped.count(*id) > 0))
                        write = true;
                    if (reason)
                        refused->append(TrainingRefusal{*session, *reason});
                    else
                        ++*still;
                }
            },
            TrainingFile::Unwritten::kept, TrainingFile::Pending::write);
        co_await update;
    } catch (const std::exception &) {
        // Kept in memory and written by the next write or the quit; were that lost too, the
        // next run sends them again whole, with the same values, which the server takes as a
        // replacement.
    }
    WaitingTally tally{*still, *refused, *unreadable};
    co_return tally;
}

QCoro::Task<TrainingStore::SendOutcome>
TrainingStore::sendSession(std::optional<QString> owner, TrainingSession session,
                           QList<TrainingMeasure> measures, TrainingApi::RequestGuard stillOwner) {
    const QPointer<TrainingStore> self(this);
    SendOutcome outcome;
    std::optional<QString> refusal;
    std::exception_ptr error;
    try {
        QCoro::Task<int> pushing = m_api.pushSession(session, measures, stillOwner);
        outcome.discarded = co_await pushing;
    } catch (const TrainingOwnerChangedException &) {
        outcome.ownerChanged = true;
    } catch (const TrainingStoreClosedException &) {
        throw;
    } catch (const TrainingRequestError &e) {
        if (isRefusal(e.status()))
            refusal = e.message();
        else
            error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) throw TrainingStoreClosedException();
    if (error) outcome.failure = classify(error);
    if (outcome.ownerChanged || outcome.failure) co_return outcome;
    // In memory: the next stretch's mark, the end of the run or the quit writes it. A run killed
    // before sends the session again with the values it sent now, which the server takes as a
    // replacement; the next run skips a refused one once the mark is on disk.
    QCoro::Task<void> settling = noteSendOutcome(owner, session.id, refusal);
    co_await settling;
    if (!self) throw TrainingStoreClosedException();
    outcome.sent = !refusal;
    co_return outcome;
}

QCoro::Task<TrainingDrainResult> TrainingStore::drainPending(std::optional<QString> owner) {
    TrainingDrainResult result;
    if (m_draining) co_return result;
    m_draining = true;
    result.ran = true;
    // The store may go while a step is on its way (the context ends with the application): each
    // resumption checks that it is still there before it touches it again.
    const QPointer<TrainingStore> self(this);
    Finally done{[self] {
        if (self) self->m_draining = false;
    }};
    QCoro::Task<void> turn = acquireNetwork();
    co_await turn;
    Finally release{[self] {
        if (self) self->releaseNetwork();
    }};

    // A file that takes no write now (something unreadable in its place, a full disk) keeps
    // what expired a while longer; what waits is sent all the same.
    try {
        QCoro::Task<int> pruning = podarExpiradas();
        result.expired = co_await pruning;
    } catch (const LocalStoreError &e) {
        TrainingFile::logUnwritten(e);
    }
    if (!self) throw TrainingStoreClosedException();

    // Entries of another account are never sent; without a known account nothing is.
    if (!owner || owner->isEmpty()) {
        result.failure = TrainingLoadFailure::sessao;
        co_return result;
    }
    QCoro::Task<QList<Waiting>> reading = waitingSessionsOf(owner);
    const QList<Waiting> waiting = co_await reading;
    if (!self) throw TrainingStoreClosedException();
    result.waiting = int(waiting.size());

    // The run sends for this account with the token it has now, and only while that token was
    // handed out to this account: signing in to another account replaces the token before the
    // state hears of it, so the token's account, the token and the state's account are all
    // asked before each request.
    AuthService *auth = m_auth;
    std::optional<QString> runToken;
    if (!waiting.isEmpty()) {
        QCoro::Task<std::optional<QString>> tokenReading = auth->getToken();
        runToken = co_await tokenReading;
        if (!self) throw TrainingStoreClosedException();
        // A token of another account (or of none known) never carries this one's sessions: the
        // session is not this account's, as when it has expired.
        if (runToken && auth->tokenOwner(*runToken) != owner) {
            result.failure = TrainingLoadFailure::sessao;
            runToken.reset();
        }
    }
    const TrainingApi::RequestGuard stillOwner = [auth, ownerSource = m_ownerSource, owner,
                                                  runToken](const QString &token) {
        return runToken && token == *runToken && auth->tokenOwner(token) == owner &&
               (!ownerSource || ownerSource() == owner);
    };

    QSet<qint64> sent;
    const QList<Waiting> toSend = result.failure ? QList<Waiting>() : waiting;
    // The sessions go in stretches that double up to a bound: one write marks a stretch's
    // sessions started, before its first request, with the outcomes of the stretches before, so a
    // pass costs a few writes of the file rather than two a session. A run killed mid-stretch
    // sends the sessions the server took meanwhile again, with the same values.
    qsizetype stretch = 1;
    bool stopped = false;
    for (qsizetype first = 0; first < toSend.size() && !stopped;
         first += stretch, stretch = std::min(stretch * 2, kMaxStretch)) {
        QList<Waiting> ready;
        std::set<qint64> ids;
        for (const Waiting &next : toSend.mid(first, stretch)) {
            // Nothing to send: it counts as sent without a request.
            if (next.measures.isEmpty()) {
                sent.insert(next.session.id);
                continue;
            }
            ids.insert(next.session.id);
            ready.append(next);
        }
        if (ready.isEmpty()) continue;
        QCoro::Task<quint64> starting = markSendsStarted(owner, ids);
        quint64 marked = co_await starting;
        if (!self) throw TrainingStoreClosedException();
        for (const Waiting &next : ready) {
            for (;;) {
                QCoro::Task<std::optional<QString>> tokenNow = auth->getToken();
                const std::optional<QString> token = co_await tokenNow;
                if (!self) throw TrainingStoreClosedException();
                if (token && !stillOwner(*token)) {
                    result.ownerChanged = true;
                    stopped = true;
                    break;
                }
                // From its request on the server may hold part of it.
                if (untriedRequestGoes(next.session.id, marked)) break;
                // A quit the coach stayed from took the marks back: the sessions of the
                // stretch not tried yet are marked again before this request.
                QCoro::Task<quint64> again = markSendsStarted(owner, ids);
                marked = co_await again;
                if (!self) throw TrainingStoreClosedException();
            }
            if (stopped) break;
            ids.erase(next.session.id);
            QCoro::Task<SendOutcome> sending =
                sendSession(owner, next.session, next.measures, stillOwner);
            const SendOutcome outcome = co_await sending;
            if (!self) throw TrainingStoreClosedException();
            result.discarded = saturatingAdd(result.discarded, outcome.discarded);
            if (outcome.ownerChanged || outcome.failure) {
                result.ownerChanged = outcome.ownerChanged;
                result.failure = outcome.failure;
                stopped = true;
                break;
            }
            if (outcome.sent) sent.insert(next.session.id);
        }
    }

    QCoro::Task<WaitingTally> tallying = tallyAfterDrain(sent, owner);
    const WaitingTally tally = co_await tallying;
    result.stillPending = tally.still;
    result.refused = tally.refused;
    result.unreadable = tally.unreadable;
    co_return result;
}

QCoro::Task<void> TrainingStore::removeAccountEntries(QString email) {
    const std::optional<QString> owner = email.trimmed().toLower();
    QCoro::Task<void> step = queue([owner](Json &file, bool &write) {
        const auto it = file.find("sessions");
        if (it == file.end() || !it->is_array()) return;
        // Built apart from the list, which stays as it was read unless an entry went.
        Json kept = Json::array();
        for (const Json &entry : *it) {
            const auto mail = entry.is_object() ? accountIn(entry, "accountEmail") : std::nullopt;
            if (mail && fromStd(*mail) == *owner) {
                write = true;
                continue;
            }
            kept.push_back(entry);
            // A session without an owner that a pass of the account marked is not the account's:
            // it stays, and since the account's server holds nothing any more, it is everyone's
            // again.
            Json &left = kept.back();
            const auto sending =
                left.is_object() && !mail ? accountIn(left, "sendingAccount") : std::nullopt;
            if (sending && fromStd(*sending) == *owner) {
                left.erase("sendingAccount");
                left.erase("sendStarted");
                write = true;
            }
        }
        if (write) *it = std::move(kept);
    });
    co_await step;
}

} // namespace tessaly
