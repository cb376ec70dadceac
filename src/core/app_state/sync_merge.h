#pragma once

#include "core/app_state/app_state.h"
#include "core/server/server_data_state.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tessaly {

namespace sync_text {
inline const QString pendingSaves = QStringLiteral("Sincronizando salvamentos pendentes…");
inline const QString teams = QStringLiteral("Enviando times…");
inline const QString players = QStringLiteral("Enviando jogadores…");
inline const QString fetching = QStringLiteral("Buscando dados do servidor…");
inline const QString merging = QStringLiteral("Mesclando dados…");
} // namespace sync_text

// ---- Owners of queued work ----

// The owner stamped on a queue entry: its "accountEmail" when that is a non-empty text.
std::optional<QString> queueEntryOwner(const Json &entry);
// An entry stamped with another account's e-mail than the state's (exact comparison); an
// unstamped entry belongs to whoever is logged in.
bool ownedByAnotherAccount(const Json &entry, const std::optional<QString> &accountEmail);
// The queue with every entry that has no "accountEmail" key yet stamped with the owner (added
// as its last key). An entry that has the key keeps it, whatever it holds; without an owner
// nothing is stamped.
QList<Json> stampPendingOwner(const QList<Json> &queue, const std::optional<QString> &owner);
// The "id" of a pendingGamePushes entry, read tolerantly.
std::optional<qint64> pendingPushGameId(const Json &entry);

// What one pass over a queue did with an entry of the list it started from.
struct QueuePassOutcome {
    enum Kind { keep, remove, replace };
    Kind kind = keep;
    Json replacement; // for replace
};

// Applies a pass to the queue as it is now. Each entry of the pass list is found in the
// current queue by value, in order; a sent or dropped one leaves, a refused one is replaced
// by its marked copy. Entries queued since the pass began, and entries changed meanwhile
// (stamped with their owner at an account change), are not the pass's and stay as they are.
QList<Json> applyQueuePass(const QList<Json> &current, const QList<Json> &passList,
                           const QList<QueuePassOutcome> &outcomes);

// ---- Signing in and out ----

// The state of an account that has just logged in and is not the one the state held: empty
// except the preferences and the two queues, whose unstamped entries now carry the previous
// account's e-mail.
AppState stateForNewAccount(const AppState &previous, const QString &normalizedEmail);
// The state after a logout: empty except the preferences and the queues, unchanged; the
// account's e-mail stays while either queue holds something, so that it can take them back.
AppState stateAfterLogout(const AppState &previous);

// ---- The merge of a download ----

// The teams and players whose send reached the server in this synchronisation.
struct PushedRecords {
    QSet<qint64> teams;
    QSet<qint64> players;
};

// The game ids that wait in either queue.
QSet<qint64> pendingGameIds(const AppState &state);

// The download merged with the local state: the server's teams, players, finished games and
// statistics, local unfinished games with their work, finished games still queued, and every
// local team or player that did not reach the server in this synchronisation (its local copy
// wins, so the next synchronisation sends it again). Pictures whose file is gone are dropped.
// A record of the download that takes a local one's place keeps the local one's members that
// this version does not read; the server's value wins for a member its row holds too.
AppState mergeServerData(const AppState &local, const ServerDataState &download,
                         const PushedRecords &pushed, bool showProgress,
                         const std::function<bool(const QString &)> &fileExists);

} // namespace tessaly
