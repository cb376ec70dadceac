// The opponent's side of a game: roster, five on court, events and typed period points.
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/ids.h"
#include "core/app_state/operation_errors.h"
#include "core/app_state/operation_support.h"
#include "core/server/realtime_sync.h"

#include <QPointer>

#include <algorithm>

namespace tessaly {
namespace {

// One player to copy into a new opponent roster, taken either from an earlier roster against the
// same opponent or from the user's own team.
struct RosterEntry {
    qint64 jerseyNumber = 0;
    std::optional<QString> name;
};

// Who the opponent brings when opponent scouting is switched on: its roster in the most
// recent other game against it, else the numbered players of the user's own team of that
// name. Older games are not consulted.
QList<RosterEntry> rosterSource(const AppState &s, const Game &game) {
    QList<RosterEntry> source;
    // Games and teams are matched to this opponent by their nameKey results, never by the raw
    // strings.
    const QString key = ops::nameKey(game.opponent);
    const Game *latest = nullptr;
    for (const Game &g : s.games) {
        // The game itself is skipped, so its own roster never serves as its source.
        if (g.id == game.id || ops::nameKey(g.opponent) != key) continue;
        // Later in the list wins among equal dates, as a stable ordering by date would give.
        if (latest == nullptr || !g.date.isBefore(latest->date)) latest = &g;
    }
    // Only the single latest game is read; if it has no players, the own-team fallback below
    // applies even when an older game had a roster.
    if (latest != nullptr)
        for (const OpponentPlayer &op : s.opponentPlayers)
            if (op.gameId == latest->id) source.append(RosterEntry{op.jerseyNumber, op.name});
    if (!source.isEmpty()) return source;

    // The first team whose key matches is used; its players without a jersey number are left out,
    // and a nickname becomes the name.
    const auto team = std::find_if(s.teams.cbegin(), s.teams.cend(),
                                   [&](const Team &t) { return ops::nameKey(t.name) == key; });
    // With no matching team the list stays empty, and enabling scouting then creates no roster.
    if (team == s.teams.cend()) return source;
    for (const Player &p : s.players)
        if (p.teamId == team->id && p.jerseyNumber)
            source.append(RosterEntry{*p.jerseyNumber, p.nickname});
    return source;
}

// Linear search by id; null when absent. The pointer points into s.games and holds only while that
// list is unchanged.
const Game *findGame(const AppState &s, qint64 gameId) {
    const auto it = std::find_if(s.games.cbegin(), s.games.cend(),
                                 [&](const Game &g) { return g.id == gameId; });
    return it == s.games.cend() ? nullptr : &*it;
}

// Returns, for one player in one period (and one type, if given), the indexes of the matching
// events in the whole event list, through the slice's positions table, in slice order.
QList<qsizetype> positionsOf(const GameSliceMemo<OpponentEvent>::Slice &game,
                             qint64 opponentPlayerId, std::optional<EventType> type,
                             qint64 period) {
    QList<qsizetype> found;
    for (qsizetype i = 0; i < game.records.size(); ++i) {
        const OpponentEvent &e = game.records.at(i);
        if (e.opponentPlayerId == opponentPlayerId && e.period == period &&
            (!type || e.type == *type))
            found.append(game.positions.at(i));
    }
    return found;
}

// Sums eventTypePoints over the given events; the opponent score is rebuilt from scratch with it.
qint64 pointsOf(const QList<OpponentEvent> &events) {
    qint64 total = 0;
    for (const OpponentEvent &e : events) total += eventTypePoints(e.type);
    return total;
}

} // namespace

// Stores the flag and seeds a roster only when scouting goes from off to on for a known game that
// has no opponent players yet. Switching it off keeps the roster.
void AppStateNotifier::setGameOpponentStatsEnabled(qint64 gameId, bool enabled) {
    AppState s = m_state;
    // A game never seen before counts as disabled, so its first enabling is a switch-on.
    const bool wasEnabled = s.gameOpponentStatsEnabled.value(gameId, false);
    s.gameOpponentStatsEnabled.insert(gameId, enabled);

    const Game *game = findGame(s, gameId);
    const bool hasRoster =
        std::any_of(s.opponentPlayers.cbegin(), s.opponentPlayers.cend(),
                    [&](const OpponentPlayer &op) { return op.gameId == gameId; });
    if (enabled && !wasEnabled && game != nullptr && !hasRoster) {
        // Ids are consecutive from nextId: if it gives 10 and the source has three entries, they
        // get 10, 11 and 12.
        qint64 id = ids::nextId(s.opponentPlayers);
        for (const RosterEntry &entry : rosterSource(s, *game))
            s.opponentPlayers.append(OpponentPlayer{id++, gameId, entry.jerseyNumber, entry.name});
    }
    publish(std::move(s));
}

// Refuses a jersey number already in this game's opponent roster before anything changes.
QCoro::Task<> AppStateNotifier::addOpponentPlayer(qint64 gameId, qint64 jerseyNumber,
                                                  std::optional<QString> name) {
    if (std::any_of(m_state.opponentPlayers.cbegin(), m_state.opponentPlayers.cend(),
                    [&](const OpponentPlayer &op) {
                        return op.gameId == gameId && op.jerseyNumber == jerseyNumber;
                    }))
        throw DuplicateJerseyNumberException::inGame(jerseyNumber);
    const std::optional<QString> trimmedName = ops::trimmedOrNone(name);

    // When the opponent is one of the user's own teams, the player belongs to it as well.
    std::optional<Player> teamPlayer;
    // When the opponent matches one of the user's teams that lacks this jersey number, a team
    // player is also made, named with the trimmed name or "Jogador N".
    if (const Game *game = findGame(m_state, gameId)) {
        const QString key = ops::nameKey(game->opponent);
        const auto team = std::find_if(m_state.teams.cbegin(), m_state.teams.cend(),
                                       [&](const Team &t) { return ops::nameKey(t.name) == key; });
        if (team != m_state.teams.cend() &&
            std::none_of(m_state.players.cbegin(), m_state.players.cend(), [&](const Player &p) {
                return p.teamId == team->id && p.jerseyNumber == jerseyNumber;
            })) {
            teamPlayer =
                Player{ids::newSharedEntityId(m_state.players), team->id,
                       trimmedName.value_or(QStringLiteral("Jogador %1").arg(jerseyNumber)),
                       jerseyNumber, std::nullopt};
        }
    }
    // The team player is sent before the state changes; a failed send is ignored. If the notifier
    // is destroyed during the wait, nothing is added.
    if (teamPlayer) {
        QPointer<AppStateNotifier> self(this);
        if (RealtimeSync *realtime = m_services.realtime) {
            QCoro::Task<> sent = ops::sendIgnoringFailure(realtime->pushPlayer(*teamPlayer));
            co_await sent;
            if (!self) co_return;
        }
    }

    // The state is copied after the await, so changes made while the send waited are kept.
    AppState s = m_state;
    s.opponentPlayers.append(
        OpponentPlayer{ids::nextId(s.opponentPlayers), gameId, jerseyNumber, trimmedName});
    if (teamPlayer) s.players.append(*teamPlayer);
    publish(std::move(s));
}

// Needs exactly five ids, else nothing changes. Ids not in this game's roster are skipped, so
// fewer than five may lead. Example: roster A..G and ids E,A,B,C,D give E,A,B,C,D,F,G.
void AppStateNotifier::setOpponentStarters(qint64 gameId, QList<qint64> opponentPlayerIds) {
    if (opponentPlayerIds.size() != 5) return;
    AppState s = m_state;
    QList<OpponentPlayer> others;
    QList<OpponentPlayer> ofGame;
    for (const OpponentPlayer &op : s.opponentPlayers)
        (op.gameId == gameId ? ofGame : others).append(op);

    // The starters lead the game's roster in the order given; the rest keep theirs.
    QList<OpponentPlayer> starters;
    for (qint64 id : opponentPlayerIds) {
        const auto it = std::find_if(ofGame.begin(), ofGame.end(),
                                     [&](const OpponentPlayer &op) { return op.id == id; });
        if (it == ofGame.end()) continue;
        starters.append(*it);
        ofGame.erase(it);
    }
    // This game's players are moved behind the players of every other game.
    s.opponentPlayers = others + starters + ofGame;
    s.gameOpponentStartersDefined.insert(gameId, true);
    publish(std::move(s));
}

// Sets how many events of one type this player has in the current period of the active game, by
// adding new ones or removing the surplus.
void AppStateNotifier::setOpponentEventCount(EventType type, qint64 count,
                                             qint64 opponentPlayerId) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    const QList<qsizetype> matching =
        positionsOf(gameOpponentEvents(m_state.opponentEvents, *active), opponentPlayerId, type,
                    m_state.currentPeriod);
    const qint64 present = matching.size();
    // A negative count or the count already present changes nothing.
    if (count < 0 || count == present) return;

    AppState s = m_state;
    if (count > present) {
        qint64 id = ids::nextId(s.opponentEvents);
        // New events get consecutive ids and the current time.
        for (qint64 n = present; n < count; ++n)
            s.opponentEvents.append(OpponentEvent{id++, *active, opponentPlayerId, type,
                                                  s.currentPeriod, DateTime::now()});
    } else {
        // The first count matches stay; the later ones go. With three present and count 1, the
        // second and third matches are removed.
        s.opponentEvents.removeAt(matching.mid(count));
    }
    // Recounted from the events either way, which also repairs a score that was out of step.
    s.opponentScore = pointsOf(gameOpponentEvents(s.opponentEvents, *active).records);
    publish(std::move(s));
}

// Adds delta to the current period's manual score, clamped at zero: 1 with delta -3 gives 0. The
// opponent score becomes the sum of that game's manual periods, replacing any event-based total.
void AppStateNotifier::incrementOpponentScore(qint64 delta) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    AppState s = m_state;
    PeriodMap periods = s.opponentManualQuarterScores.value(*active);
    periods.insert(s.currentPeriod, std::max<qint64>(0, periods.value(s.currentPeriod, 0) + delta));
    qint64 total = 0;
    for (const auto &entry : periods) total += entry.value;
    s.opponentManualQuarterScores.insert(*active, std::move(periods));
    s.opponentScore = total;
    publish(std::move(s));
}

// Removes every event of this player in the current period, whatever its type, then rebuilds the
// score.
void AppStateNotifier::resetOpponentPlayer(qint64 opponentPlayerId) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    AppState s = m_state;
    s.opponentEvents.removeAt(positionsOf(gameOpponentEvents(s.opponentEvents, *active),
                                          opponentPlayerId, std::nullopt, s.currentPeriod));
    s.opponentScore = pointsOf(gameOpponentEvents(s.opponentEvents, *active).records);
    publish(std::move(s));
}

// Both players must be in the active game's roster. Swapping two starters or two bench players
// only reorders within the same group.
void AppStateNotifier::substituteOpponentPlayer(qint64 incomingId, qint64 outgoingId) {
    if (incomingId == outgoingId) return;
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    const auto placeOf = [&](qint64 id) -> qsizetype {
        for (qsizetype i = 0; i < m_state.opponentPlayers.size(); ++i) {
            const OpponentPlayer &op = m_state.opponentPlayers.at(i);
            if (op.id == id && op.gameId == *active) return i;
        }
        return -1;
    };
    const qsizetype out = placeOf(outgoingId);
    const qsizetype in = placeOf(incomingId);
    if (out < 0 || in < 0) return;
    // Only the order changes: the first five of a game's roster are the ones on court.
    AppState s = m_state;
    s.opponentPlayers.swapItemsAt(out, in);
    publish(std::move(s));
}

} // namespace tessaly
