// Teams and players: creating, renaming and deleting them with write-through, their
// pictures, the favourite teams and the selected team.
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/ids.h"
#include "core/app_state/operation_errors.h"
#include "core/app_state/operation_support.h"
#include "core/app_state/state_edits.h"
#include "core/server/realtime_sync.h"

#include <QPointer>

namespace tessaly {
namespace {

// Returns true when another player of the team already wears the number. Players with no number
// never match, since an empty optional never equals a number. updatePlayer passes the edited
// player's id as exceptPlayer so that its own record does not count. With std::nullopt every
// player of the team counts.
bool jerseyTaken(const AppState &s, qint64 teamId, qint64 number,
                 std::optional<qint64> exceptPlayer) {
    for (const Player &p : s.players)
        if (p.teamId == teamId && p.jerseyNumber == number && p.id != exceptPlayer) return true;
    return false;
}

// The user's team may be the opponent in other games scouted with opponent statistics:
// there the new player joins the opponent roster, unless the number is already on it.
QList<OpponentPlayer> withPlayerInOpponentRosters(const AppState &s, const QString &teamName,
                                                  const Player &player) {
    // Works on a copy of the roster and returns it whole, so the caller swaps the roster in a
    // single state edit.
    QList<OpponentPlayer> roster = s.opponentPlayers;
    // Each appended player takes the next id and increments it, so entries added for several games
    // in one call get distinct ids.
    qint64 nextId = ids::nextId(roster);
    // Games are matched to the team by comparing ops::nameKey of both names, not the raw text.
    const QString key = ops::nameKey(teamName);
    // A player without a jersey number is placed on opponent rosters as number 0.
    const qint64 number = player.jerseyNumber.value_or(0);
    for (const Game &g : s.games) {
        // Games missing from gameOpponentStatsEnabled count as disabled.
        if (!s.gameOpponentStatsEnabled.value(g.id, false) || ops::nameKey(g.opponent) != key)
            continue;
        const bool present =
            std::any_of(roster.cbegin(), roster.cend(), [&](const OpponentPlayer &op) {
                return op.gameId == g.id && op.jerseyNumber == number;
            });
        if (present) continue;
        roster.append(OpponentPlayer{nextId++, g.id, number, ops::trimmedOrNone(player.nickname)});
    }
    return roster;
}

} // namespace

// The new team is first pushed through realtime, if there is one; sendIgnoringFailure lets a
// failed push still lead to the local add. The team is then appended and becomes the selected
// team. If the notifier is destroyed during the await, the id is returned without any state
// change.
QCoro::Task<qint64> AppStateNotifier::createTeam(QString name) {
    const Team team{ids::newSharedEntityId(m_state.teams), name.trimmed(), std::nullopt};
    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushTeam(team));
        co_await sent;
        // The QPointer is null once the notifier has been destroyed while suspended, so m_state
        // must not be touched.
        if (!self) co_return team.id;
    }
    AppState s = m_state;
    s.teams.append(team);
    s.selectedTeamId = team.id;
    publish(std::move(s));
    co_return team.id;
}

// A blank name returns quietly with nothing pushed. An unknown id throws before anything is sent.
QCoro::Task<> AppStateNotifier::updateTeam(qint64 id, QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    const auto found = std::find_if(m_state.teams.cbegin(), m_state.teams.cend(),
                                    [&](const Team &t) { return t.id == id; });
    if (found == m_state.teams.cend())
        throw NoSuchElementException(QStringLiteral("Time não encontrado."));
    // The record as it is, renamed: what this version does not read of it stays.
    Team renamed = *found;
    renamed.name = trimmed;

    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushTeam(renamed));
        co_await sent;
        if (!self) co_return;
    }
    AppState s = m_state;
    for (Team &t : s.teams)
        if (t.id == id) t = renamed;
    publish(std::move(s));
}

// The remote delete is awaited first, then the team is removed locally along with its games and
// their data, its players, their avatars, its logo and its favourite mark.
QCoro::Task<> AppStateNotifier::deleteTeam(qint64 id) {
    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->deleteTeam(id));
        co_await sent;
        if (!self) co_return;
    }

    QSet<qint64> gameIds;
    for (const Game &g : m_state.games)
        if (g.teamId == id) gameIds.insert(g.id);
    AppState s = removeGamesAndRelatedData(m_state, gameIds);
    // A selection naming a removed game would send later clicks into a game that no longer
    // exists: the live game is cleared as when old unfinished games are pruned.
    const bool liveGameRemoved =
        m_state.selectedGameId && gameIds.contains(*m_state.selectedGameId);

    // Collected before players are removed, because the avatar cleanup below needs these ids.
    QSet<qint64> removedPlayers;
    for (const Player &p : s.players)
        if (p.teamId == id) removedPlayers.insert(p.id);
    s.teams.removeIf([&](const Team &t) { return t.id == id; });
    s.players.removeIf([&](const Player &p) { return p.teamId == id; });
    s.teamLogos.remove(id);
    s.playerAvatars.removeKeysIf(
        [&](qint64 playerId) { return removedPlayers.contains(playerId); });
    s.favoriteTeamIds.remove(id);
    // Selection falls back to the first remaining team. For example, with teams 3, 5 and 8 where 5
    // is selected, deleting 5 selects 3.
    if (s.teams.isEmpty())
        s.selectedTeamId.reset();
    else if (s.selectedTeamId == id)
        s.selectedTeamId = s.teams.first().id;
    // Clears a selected player that is no longer present, such as a player of the deleted team.
    if (s.selectedPlayerId &&
        std::none_of(s.players.cbegin(), s.players.cend(),
                     [&](const Player &p) { return p.id == *s.selectedPlayerId; }))
        s.selectedPlayerId.reset();
    // The live game's counters go back to the start: period 1 and 0–0.
    if (liveGameRemoved) {
        s.selectedGameId.reset();
        s.selectedPlayerId.reset();
        s.currentPeriod = 1;
        s.ourScore = 0;
        s.opponentScore = 0;
    }
    publish(std::move(s));
}

// The local state changes first; the team record is then pushed. A blank or absent path removes
// the logo and adds the id to removedTeamLogoIds. Setting a logo takes the id out of that set, so
// after this call an id is never in both. If the team is not found, nothing is sent, but the local
// change stays.
QCoro::Task<> AppStateNotifier::setTeamLogo(qint64 teamId, std::optional<QString> path) {
    AppState s = m_state;
    if (const std::optional<QString> kept = ops::trimmedOrNone(path)) {
        s.teamLogos.insert(teamId, *kept);
        s.removedTeamLogoIds.remove(teamId);
    } else {
        s.teamLogos.remove(teamId);
        s.removedTeamLogoIds.insert(teamId);
    }
    publish(std::move(s));

    RealtimeSync *realtime = m_services.realtime;
    if (realtime == nullptr) co_return;
    const auto found = std::find_if(m_state.teams.cbegin(), m_state.teams.cend(),
                                    [&](const Team &t) { return t.id == teamId; });
    if (found == m_state.teams.cend()) co_return;
    QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushTeam(*found));
    co_await sent;
}

void AppStateNotifier::toggleFavoriteTeam(qint64 teamId) {
    AppState s = m_state;
    // QSet::remove reports whether the id was present, so an id that was absent gets inserted.
    if (!s.favoriteTeamIds.remove(teamId)) s.favoriteTeamIds.insert(teamId);
    publish(std::move(s));
}

// Player and game selections are cleared even when the same team is selected again.
void AppStateNotifier::selectTeam(std::optional<qint64> teamId) {
    AppState s = m_state;
    s.selectedTeamId = teamId;
    s.selectedPlayerId.reset();
    s.selectedGameId.reset();
    publish(std::move(s));
}

QCoro::Task<> AppStateNotifier::createPlayer(qint64 jerseyNumber, QString nickname,
                                             std::optional<QString> position, qint64 teamId) {
    // The duplicate check runs before an id is made or anything is pushed, so a clash leaves no
    // trace.
    if (jerseyTaken(m_state, teamId, jerseyNumber, std::nullopt))
        throw DuplicateJerseyNumberException::inTeam(jerseyNumber);
    const Player player{ids::newSharedEntityId(m_state.players), teamId, nickname.trimmed(),
                        jerseyNumber, position};

    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushPlayer(player));
        co_await sent;
        if (!self) co_return;
    }
    AppState s = m_state;
    s.players.append(player);
    const auto team = std::find_if(s.teams.cbegin(), s.teams.cend(),
                                   [&](const Team &t) { return t.id == teamId; });
    if (team != s.teams.cend())
        s.opponentPlayers = withPlayerInOpponentRosters(s, team->name, player);
    publish(std::move(s));
}

QCoro::Task<> AppStateNotifier::updatePlayer(qint64 id, std::optional<qint64> jerseyNumber,
                                             QString nickname, std::optional<QString> position,
                                             qint64 teamId) {
    const QString trimmed = nickname.trimmed();
    if (trimmed.isEmpty()) co_return;
    // An absent number skips the check. The check uses the target teamId, so a player moved to
    // another team is checked against that team. It runs before the existence check, so an unknown
    // id with a taken number throws the duplicate error.
    if (jerseyNumber && jerseyTaken(m_state, teamId, *jerseyNumber, id))
        throw DuplicateJerseyNumberException::inTeam(*jerseyNumber);
    const auto found = std::find_if(m_state.players.cbegin(), m_state.players.cend(),
                                    [&](const Player &p) { return p.id == id; });
    if (found == m_state.players.cend())
        throw NoSuchElementException(QStringLiteral("Jogador não encontrado."));
    // The record as it is, edited: what this version does not read of it stays.
    Player edited = *found;
    edited.teamId = teamId;
    edited.nickname = trimmed;
    edited.jerseyNumber = jerseyNumber;
    edited.position = position;

    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushPlayer(edited));
        co_await sent;
        if (!self) co_return;
    }
    AppState s = m_state;
    for (Player &p : s.players)
        if (p.id == id) p = edited;
    publish(std::move(s));
}

// The remote delete is sent even when the id is not known locally, where the removal then changes
// nothing.
QCoro::Task<> AppStateNotifier::deletePlayer(qint64 id) {
    QPointer<AppStateNotifier> self(this);
    if (RealtimeSync *realtime = m_services.realtime) {
        QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->deletePlayer(id));
        co_await sent;
        if (!self) co_return;
    }
    AppState s = m_state;
    s.players.removeIf([&](const Player &p) { return p.id == id; });
    s.playerAvatars.remove(id);
    if (s.selectedPlayerId == id) s.selectedPlayerId.reset();
    publish(std::move(s));
}

// Follows the same order and the same removed-id bookkeeping as setTeamLogo, with players and
// removedPlayerAvatarIds.
QCoro::Task<> AppStateNotifier::setPlayerAvatar(qint64 playerId, std::optional<QString> path) {
    AppState s = m_state;
    if (const std::optional<QString> kept = ops::trimmedOrNone(path)) {
        s.playerAvatars.insert(playerId, *kept);
        s.removedPlayerAvatarIds.remove(playerId);
    } else {
        s.playerAvatars.remove(playerId);
        s.removedPlayerAvatarIds.insert(playerId);
    }
    publish(std::move(s));

    RealtimeSync *realtime = m_services.realtime;
    if (realtime == nullptr) co_return;
    const auto found = std::find_if(m_state.players.cbegin(), m_state.players.cend(),
                                    [&](const Player &p) { return p.id == playerId; });
    if (found == m_state.players.cend()) co_return;
    QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushPlayer(*found));
    co_await sent;
}

} // namespace tessaly
