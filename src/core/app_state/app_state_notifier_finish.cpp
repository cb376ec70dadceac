/*
 * Ends the active game and reports the result as a flag with a message for the user.
 * saveCurrentGameToServer picks one of three paths: a scoutless finish when no events were
 * recorded but the opponent's points were typed, a server save of the planned stats, or an offline
 * save when the network is unavailable. Each path marks the game finished through
 * applyGameFinished and writes the state with _saveNow. When that write fails, undoFinish rolls
 * the finish back. A QPointer to the notifier is checked after every await, and a default
 * FinishResult is returned once the notifier is gone.
 */
#include "core/app_state/app_state_notifier.h"

#include "core/app_state/ids.h"
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"
#include "core/utils/fire_and_forget.h"

#include <QPointer>

namespace tessaly {
namespace {

// Snapshot players are sent without waiting; the next synchronisation sends them again.
QCoro::Task<> pushPlayerIgnoringFailure(RealtimeSync *realtime, Player player) {
    // Every std::exception from the push is swallowed, so the fire-and-forget caller never sees a
    // failure.
    try {
        QCoro::Task<> pushing = realtime->pushPlayer(std::move(player));
        co_await pushing;
    } catch (const std::exception &) {}
}

} // namespace

QCoro::Task<FinishResult> AppStateNotifier::saveCurrentGameToServer() {
    QPointer<AppStateNotifier> self(this);
    const std::optional<qint64> activeId = _resolveActiveGameId();
    if (!activeId) co_return FinishResult{false, finish_text::noGameSelected};
    const Game *found = nullptr;
    for (const Game &g : m_state.games)
        if (g.id == *activeId) {
            found = &g;
            break;
        }
    if (found == nullptr) co_return FinishResult{false, finish_text::gameNotFound};
    // Copied because the awaits below may replace m_state, which found points into.
    const Game game = *found;

    const bool opponentStatsOn = opponentStatsEnabled(m_state, game.id);
    // The scoutless path is taken when there are no own events and either opponent stats are off
    // or no opponent events exist. For example, with stats off and 12 typed opponent points, the
    // game finishes 0 to 12; with 0 typed points, the result is noEvents.
    if (!hasOwnEvents(m_state, game.id) &&
        (!opponentStatsOn || !hasOpponentEvents(m_state, game.id))) {
        const qint64 opponentPoints = typedOpponentPoints(m_state, game.id);
        if (opponentPoints <= 0) co_return FinishResult{false, finish_text::noEvents};
        QCoro::Task<FinishResult> scoutless = _finalizeScoutlessGame(game, opponentPoints);
        co_return co_await scoutless;
    }

    const QHash<qint64, QString> roster = rosterNicknames(m_state, game.teamId);
    if (opponentStatsOn) {
        // Awaited before planFinish, so the plan, which reads m_state, sees the opponent team and
        // the players this publishes.
        QCoro::Task<> snapshot = _ensureOpponentTeamSnapshot(game);
        co_await snapshot;
        if (!self) co_return FinishResult{};
    }
    FinishPlan plan = planFinish(m_state, game, opponentStatsOn, roster);

    // The outcome is only recorded in the handlers and acted on afterwards, because C++ does not
    // allow co_await inside a catch handler.
    enum class Outcome { answered, unauthenticated, unreachable } outcome = Outcome::answered;
    SaveGameResult answer;
    try {
        QCoro::Task<SaveGameResult> sending = m_services.realtime->saveGameWithStats(
            plan.gamePayload, plan.statsArray(), plan.starters, plan.substitutions,
            plan.quarterDurations);
        answer = co_await sending;
    } catch (const UnauthenticatedException &) {
        outcome = Outcome::unauthenticated;
    } catch (const NetworkUnavailableException &) {
        outcome = Outcome::unreachable;
    }
    if (!self) co_return FinishResult{};

    switch (outcome) {
    case Outcome::unauthenticated:
        co_return FinishResult{false, finish_text::sessionExpired};
    case Outcome::unreachable: {
        QCoro::Task<FinishResult> offline = _saveGameOffline(std::move(plan), game);
        co_return co_await offline;
    }
    case Outcome::answered:
        break;
    }
    // When the server refuses without giving an error text, the fallback message is used.
    if (!answer.ok)
        co_return FinishResult{false, answer.error.isEmpty() ? finish_text::refusedFallback
                                                             : answer.error};
    // Stats reach the cache only after the server accepted them.
    _mergeStatsIntoCache(plan.lines);
    QCoro::Task<FinishResult> finishing =
        _finalizeGameLocally(game, plan.ourScore, plan.opponentScore);
    co_return co_await finishing;
}

QCoro::Task<> AppStateNotifier::_ensureOpponentTeamSnapshot(Game game) {
    QPointer<AppStateNotifier> self(this);
    const QString name = game.opponent.trimmed();
    if (name.isEmpty()) co_return;

    // An opponent team is looked up by its trimmed name. When none exists, a new team is pushed
    // and added locally even when the push fails.
    qint64 teamId = 0;
    if (const Team *existing = findOpponentTeam(m_state.teams, name)) {
        teamId = existing->id;
    } else {
        const Team team{ids::newSharedEntityId(m_state.teams), name,
                        finish_text::snapshotTeamDescription};
        try {
            QCoro::Task<> pushing = m_services.realtime->pushTeam(team);
            co_await pushing;
        } catch (const std::exception &) {
            // The next synchronisation sends every local team again.
        }
        if (!self) co_return;
        AppState s = m_state;
        s.teams.append(team);
        publish(std::move(s));
        teamId = team.id;
    }

    const Team *snapshot = nullptr;
    // Looked up again in the current m_state, because publish may have replaced the list that an
    // earlier pointer referred to.
    for (const Team &t : m_state.teams)
        if (t.id == teamId) snapshot = &t;
    if (snapshot == nullptr) co_return;
    const QList<Player> created = snapshotPlayersToCreate(m_state, game.id, *snapshot,
                                                          ids::newSharedEntityId(m_state.players));
    if (created.isEmpty()) co_return;
    AppState s = m_state;
    s.players.append(created);
    publish(std::move(s));
    // Each new player is sent without being awaited, and failures are ignored.
    for (const Player &p : created)
        fireAndForget(pushPlayerIgnoringFailure(m_services.realtime, p),
                      QStringLiteral("enviar o atleta do adversário"));
}

// No-op for an empty list; otherwise the stats are merged through setState rather than publish.
void AppStateNotifier::_mergeStatsIntoCache(const QList<PlayerGameStats> &lines) {
    if (lines.isEmpty()) return;
    AppState s = m_state;
    s.cachedStats = mergeStatsIntoCache(m_state.cachedStats, lines);
    setState(std::move(s));
}

QCoro::Task<FinishResult> AppStateNotifier::_finalizeGameLocally(Game game, qint64 ourScore,
                                                                 qint64 opponentScore) {
    setState(applyGameFinished(m_state, game.id, ourScore, opponentScore));
    QCoro::Task<SaveOutcome> saving = _saveNow();
    const SaveOutcome written = co_await saving;
    // The server already holds the game, so a failed disk write still reports success, with a
    // message naming the failure.
    if (written.failure)
        co_return FinishResult{true, finish_text::savedButNotCachedFor(*written.failure)};
    co_return FinishResult{true, finish_text::saved};
}

// When the version has moved on, undoGameFinished applies the undo record to the current state, so
// the later changes are kept.
void AppStateNotifier::undoFinish(const AppState &remembered, quint64 finishedVersion,
                                  const FinishUndo &undo) {
    // Nothing published since the finish: the remembered state is exactly what it replaced.
    if (m_stateVersion == finishedVersion)
        setState(remembered);
    else
        setState(undoGameFinished(m_state, undo));
}

QCoro::Task<FinishResult> AppStateNotifier::_saveGameOffline(FinishPlan plan, Game game) {
    QPointer<AppStateNotifier> self(this);
    // Remembered before the stats merge, so a full restore drops the merged stats as well.
    const AppState remembered = m_state;
    const Json entry = pendingSaveEntry(plan, DateTime::now());
    const FinishUndo undo = finishUndoFor(m_state, game.id, plan.lines, entry);
    _mergeStatsIntoCache(plan.lines);
    AppState s = applyGameFinished(m_state, game.id, plan.ourScore, plan.opponentScore);
    s.pendingSaves.append(entry);
    setState(std::move(s));
    // Read right after setState, so undoFinish can tell whether anything was published after the
    // finish.
    const quint64 finishedVersion = m_stateVersion;
    QCoro::Task<SaveOutcome> saving = _saveNow();
    const SaveOutcome written = co_await saving;
    if (!written.failure) co_return FinishResult{true, finish_text::savedOffline};
    if (self) undoFinish(remembered, finishedVersion, undo);
    co_return FinishResult{false, finish_text::offlineNotWrittenFor(*written.failure)};
}

QCoro::Task<FinishResult> AppStateNotifier::_finalizeScoutlessGame(Game game,
                                                                   qint64 opponentPoints) {
    QPointer<AppStateNotifier> self(this);
    const AppState remembered = m_state;
    const FinishUndo undo = finishUndoFor(m_state, game.id, {}, std::nullopt);
    const Game finished = game.copyWith(QStringLiteral("finished"), 0, opponentPoints);
    // Finishes the game 0 to opponentPoints and writes it to disk before any server call; if the
    // write fails, the finish is rolled back.
    setState(applyGameFinished(m_state, game.id, 0, opponentPoints));
    const quint64 finishedVersion = m_stateVersion;
    QCoro::Task<SaveOutcome> saving = _saveNow();
    if (const SaveOutcome written = co_await saving; written.failure) {
        if (self) undoFinish(remembered, finishedVersion, undo);
        co_return FinishResult{false, finish_text::scoutlessNotWrittenFor(*written.failure)};
    }
    if (!self) co_return FinishResult{};

    enum class Outcome { sent, unauthenticated, failed } outcome = Outcome::sent;
    try {
        QCoro::Task<> pushing = m_services.realtime->pushGame(finished);
        co_await pushing;
    } catch (const UnauthenticatedException &) {
        outcome = Outcome::unauthenticated;
    } catch (const std::exception &) {
        outcome = Outcome::failed;
    }
    if (!self) co_return FinishResult{};

    switch (outcome) {
    case Outcome::sent:
        co_return FinishResult{true, finish_text::saved};
    case Outcome::unauthenticated: {
        // An expired session undoes the finish, and the restored state is written again before the
        // user is told.
        undoFinish(remembered, finishedVersion, undo);
        QCoro::Task<SaveOutcome> restoring = _saveNow();
        co_await restoring;
        co_return FinishResult{false, finish_text::sessionExpired};
    }
    case Outcome::failed:
        break;
    }
    // Any other push failure queues the finished game for the next synchronisation.
    QCoro::Task<SaveOutcome> queueing = _enqueueGamePush(finished);
    const SaveOutcome queued = co_await queueing;
    if (!queued.failure) co_return FinishResult{true, finish_text::scoutlessQueued};
    // Neither on the server nor in the data file's queue: the user must not hear that it will
    // be sent. The entry stays queued in memory, so a later save or synchronisation of this
    // session still carries it.
    co_return FinishResult{false, finish_text::scoutlessNotWrittenFor(*queued.failure)};
}

QCoro::Task<SaveOutcome> AppStateNotifier::_enqueueGamePush(Game game) {
    // A game already queued is not added twice, and the call returns an empty outcome without
    // saving.
    for (const Json &entry : m_state.pendingGamePushes)
        if (pendingPushGameId(entry) == game.id) co_return SaveOutcome{};
    AppState s = m_state;
    s.pendingGamePushes.append(game.toJson());
    setState(std::move(s));
    QCoro::Task<SaveOutcome> saving = _saveNow();
    co_return co_await saving;
}

} // namespace tessaly
