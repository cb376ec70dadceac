// Game set-up, the live game's selection, period and clock, and the active-game rule.
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/finish_game.h"
#include "core/app_state/ids.h"
#include "core/app_state/operation_support.h"
#include "core/app_state/state_edits.h"
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"

#include <QPointer>

namespace tessaly {
namespace {

const QString kNotAWalkover = QStringLiteral("Os dois times completaram 5 atletas. Não é W.O.");
const QString kWalkoverSent = QStringLiteral("W.O. registrado.");
const QString kWalkoverQueued =
    QStringLiteral("W.O. registrado. Será enviado ao servidor quando houver conexão.");

// A new game of `teamId`, its id the next one after `games`, its texts trimmed.
Game newGameRecord(const QList<Game> &games, qint64 teamId, const DateTime &date,
                   const QString &opponent, const std::optional<QString> &location,
                   const std::optional<QString> &competition) {
    Game game;
    game.id = ids::newSharedEntityId(games);
    game.teamId = teamId;
    game.date = date;
    game.opponent = opponent.trimmed();
    game.location = ops::trimmedOrNone(location);
    game.competition = ops::trimmedOrNone(competition);
    return game;
}

} // namespace

std::optional<qint64> AppStateNotifier::_resolveActiveGameId() {
    if (m_state.selectedGameId) return m_state.selectedGameId;
    std::optional<qint64> only;
    for (const Game &g : m_state.games) {
        if (g.isFinished()) continue;
        if (only) return std::nullopt;
        only = g.id;
    }
    if (!only) return std::nullopt;
    AppState s = m_state;
    s.selectedGameId = only;
    // The calling operation's save writes the selection.
    setState(std::move(s));
    return only;
}

void AppStateNotifier::createGame(std::optional<QString> competition, DateTime date,
                                  std::optional<QString> location, QString opponent,
                                  qint64 teamId) {
    // One game is scouted at a time: a new one replaces whatever was left unfinished.
    AppState s = pruneIncompleteGamesKeepingMax(m_state, 0);
    Game game = newGameRecord(s.games, teamId, date, opponent, location, competition);
    game.status = QStringLiteral("in_progress");

    s.games.append(game);
    s.gameCurrentPeriod.insert(game.id, 1);
    s.selectedGameId = game.id;
    s.currentPeriod = 1;
    s.ourScore = 0;
    s.opponentScore = 0;
    s.scoutTimerSeconds = 0;
    publish(std::move(s));
}

QCoro::Task<std::pair<bool, QString>>
AppStateNotifier::createWalkoverGame(QString competition, DateTime date, QString location,
                                     QString opponent, qint64 woOpponentPlayers,
                                     qint64 woOurPlayers, std::optional<qint64> walkoverScore,
                                     qint64 teamId) {
    const bool weWereFive = woOurPlayers >= 5;
    const bool theyWereFive = woOpponentPlayers >= 5;
    if (weWereFive && theyWereFive) co_return std::pair(false, kNotAWalkover);

    const qint64 winnerScore = walkoverScore.value_or(20);
    Game game = newGameRecord(m_state.games, teamId, date, opponent, location, competition);
    game.status = QStringLiteral("finished");
    game.ourScore = weWereFive ? winnerScore : 0;
    game.opponentScore = theyWereFive ? winnerScore : 0;
    game.woOurPlayers = woOurPlayers;
    game.woOpponentPlayers = woOpponentPlayers;

    AppState s = m_state;
    s.games.append(game);
    setState(std::move(s));

    QPointer<AppStateNotifier> self(this);
    QCoro::Task<SaveOutcome> written = _saveNow();
    co_await written;
    if (!self) co_return std::pair(true, kWalkoverQueued);

    bool sent = false;
    bool sessionExpired = false;
    if (RealtimeSync *realtime = m_services.realtime) {
        try {
            QCoro::Task<> pushing = realtime->pushGame(game);
            co_await pushing;
            sent = true;
        } catch (const UnauthenticatedException &) {
            sessionExpired = true;
        } catch (...) {}
        if (!self) co_return std::pair(sent, sent ? kWalkoverSent : kWalkoverQueued);
    }
    if (sent) co_return std::pair(true, kWalkoverSent);

    // Kept for the next synchronisation whatever stopped the sending; an expired session
    // too, or the merge after signing in again would drop a result the server never got.
    QCoro::Task<SaveOutcome> queueing = _enqueueGamePush(game);
    const SaveOutcome queued = co_await queueing;
    if (!self) co_return std::pair(true, kWalkoverQueued);
    if (sessionExpired) throw UnauthenticatedException();
    // Neither sent nor in the data file: saying it will be sent would be untrue.
    if (queued.failure)
        co_return std::pair(false, finish_text::scoutlessNotWrittenFor(*queued.failure));
    co_return std::pair(true, kWalkoverQueued);
}

void AppStateNotifier::selectGame(qint64 gameId) {
    AppState s = m_state;
    s.selectedGameId = gameId;
    s.selectedPlayerId.reset();
    s.currentPeriod = s.gameCurrentPeriod.value(gameId, 1);
    s.ourScore = ops::pointsOfGame(s.events, gameId);
    if (s.gameOpponentStatsEnabled.value(gameId, false)) {
        s.opponentScore = ops::pointsOfGame(s.opponentEvents, gameId);
    } else {
        qint64 typed = 0;
        if (const PeriodMap *periods = s.opponentManualQuarterScores.find(gameId))
            for (const auto &entry : *periods) typed += entry.value;
        s.opponentScore = typed;
    }
    publish(std::move(s));
}

void AppStateNotifier::setPeriod(qint64 period) {
    if (period < 1) return;
    const std::optional<qint64> active = _resolveActiveGameId();
    AppState s = m_state;
    if (active) s.gameCurrentPeriod.insert(*active, period);
    s.currentPeriod = period;
    publish(std::move(s));
}

void AppStateNotifier::setQuarterDuration(qint64 gameId, qint64 period, qint64 seconds) {
    if (seconds <= 0) return;
    AppState s = m_state;
    PeriodMap periods = s.gameQuarterDurations.value(gameId);
    periods.insert(period, seconds);
    s.gameQuarterDurations.insert(gameId, std::move(periods));
    publish(std::move(s));
}

void AppStateNotifier::setScoutTimerState(qint64 seconds) {
    // A quit holds the time it wrote; the clock that went on meanwhile is not the coach's.
    if (m_heldScoutTimer) seconds = *m_heldScoutTimer;
    if (seconds == m_state.scoutTimerSeconds) return;
    // The clock's last save wrote the live value with the state as it is: the file holds the
    // new state already (the scouting screen stores its clock as it closes, after the quit's
    // own write).
    const bool alreadyOnDisk = isStateOnDisk() && m_onDisk &&
                               m_onDisk->stateVersion == m_stateVersion &&
                               m_onDisk->clock == seconds;
    AppState s = m_state;
    s.scoutTimerSeconds = seconds;
    if (!alreadyOnDisk) {
        publish(std::move(s));
        return;
    }
    setState(std::move(s));
    m_onDisk->stateVersion = m_stateVersion;
}

} // namespace tessaly
