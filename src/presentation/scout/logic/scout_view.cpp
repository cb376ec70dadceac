/*
 * Builds the ScoutView for one game out of the whole AppState: the game and its team, the current
 * period, that game's events and substitutions, the line-up split into court and bench, the
 * opponent's data, the enabled stats, per-player tallies and the score by period. GameTallies
 * keeps counts and points keyed by player and then period; it is filled once from the events and
 * then read by the score loop. The memo carries the event slices between calls. When the game or
 * its team is not found the view comes back only partly filled.
 */
#include "presentation/scout/logic/scout_view.h"

#include "domain/scoring.h"

#include <algorithm>

namespace tessaly::scout {

void GameTallies::add(qint64 playerId, qint64 period, EventType type) {
    // operator[] creates the player and period entries on first use, so add always succeeds; the
    // points come from eventTypePoints for the type.
    PeriodTally &t = m_tallies[playerId][period];
    ++t.byType[std::size_t(type)];
    t.points += eventTypePoints(type);
}

int GameTallies::countFor(EventType type, qint64 playerId, qint64 period) const {
    // constFind inserts nothing, so reading an unknown player or period gives 0 and leaves the map
    // unchanged.
    const auto player = m_tallies.constFind(playerId);
    if (player == m_tallies.cend()) return 0;
    const auto tally = player->constFind(period);
    return tally == player->cend() ? 0 : tally->byType[std::size_t(type)];
}

qint64 GameTallies::ptsFor(qint64 playerId, qint64 period) const {
    const auto player = m_tallies.constFind(playerId);
    if (player == m_tallies.cend()) return 0;
    const auto tally = player->constFind(period);
    return tally == player->cend() ? 0 : tally->points;
}

const Player *ScoutView::playerById(qint64 id) const {
    for (const Player &p : teamPlayers)
        if (p.id == id) return &p;
    return nullptr;
}

const OpponentPlayer *ScoutView::opponentPlayerById(qint64 id) const {
    for (const OpponentPlayer &p : opponentPlayers)
        if (p.id == id) return &p;
    return nullptr;
}

bool ScoutView::isOnCourt(qint64 playerId) const {
    return std::any_of(onCourt.cbegin(), onCourt.cend(),
                       [&](const Player &p) { return p.id == playerId; });
}

qint64 ScoutView::ourPointsIn(qint64 p) const {
    // Period p sits at index p-1; period 0, a negative one or one beyond the lists gives 0.
    return p >= 1 && p <= ourPointsByPeriod.size() ? ourPointsByPeriod.at(p - 1) : 0;
}

qint64 ScoutView::opponentPointsIn(qint64 p) const {
    return p >= 1 && p <= opponentPointsByPeriod.size() ? opponentPointsByPeriod.at(p - 1) : 0;
}

ScoutView deriveScoutView(const AppState &state, qint64 gameId, ScoutViewMemo &memo) {
    ScoutView v;
    const auto game = std::find_if(state.games.cbegin(), state.games.cend(),
                                   [&](const Game &g) { return g.id == gameId; });
    // With no matching game, gameFound stays false and every other field keeps its default.
    if (game == state.games.cend()) return v;
    v.gameFound = true;
    v.game = *game;
    const auto team = std::find_if(state.teams.cbegin(), state.teams.cend(),
                                   [&](const Team &t) { return t.id == game->teamId; });
    if (team == state.teams.cend()) return v;
    v.teamFound = true;
    v.team = *team;
    for (const Player &p : state.players)
        if (p.teamId == team->id) v.teamPlayers.append(p);

    // A game without its own stored period falls back to the state's current period, and
    // sanePeriod then clamps the value to 1..kMaxPeriod.
    v.period = sanePeriod(state.gameCurrentPeriod.value(gameId, state.currentPeriod));
    v.gameEvents = memo.events.slice(state.events, gameId);
    for (const Substitution &s : state.substitutions)
        if (s.gameId == gameId) v.gameSubstitutions.append(s);
    v.starters = state.gameStarters.value(gameId);
    // True whenever the stored starters are not exactly five, a game with none stored included.
    v.startersMissing = v.starters.size() != 5;
    v.lineup = v.startersMissing ? QList<qint64>()
                                 : currentLineup(v.period, v.starters, v.gameSubstitutions);
    for (const Player &p : std::as_const(v.teamPlayers))
        (v.lineup.contains(p.id) ? v.onCourt : v.bench).append(p);
    // Five starters, but fewer than five of the line-up ids match a player still on the team.
    v.brokenLineup = !v.startersMissing && v.onCourt.size() != 5;
    // Reported only while starters are missing, since picking five starters needs at least five
    // players.
    v.shortRoster = v.startersMissing && v.teamPlayers.size() < 5;
    v.opponentEnabled = state.gameOpponentStatsEnabled.value(gameId, false);
    v.opponentStartersDefined = state.gameOpponentStartersDefined.value(gameId, false);
    v.opponentName = game->opponent.toUpper();
    if (state.teamLogos.contains(team->id)) v.ourLogo = state.teamLogos.value(team->id);
    // The opponent's logo is taken from the first team whose lowercased name equals the opponent's
    // name trimmed and lowercased: an opponent " Tigres " matches a team named "TIGRES".
    const QString opponentKey = v.opponentName.trimmed().toLower();
    for (const Team &t : state.teams)
        if (t.name.toLower() == opponentKey) {
            if (state.teamLogos.contains(t.id)) v.opponentLogo = state.teamLogos.value(t.id);
            break;
        }
    for (const OpponentPlayer &p : state.opponentPlayers)
        if (p.gameId == gameId) v.opponentPlayers.append(p);
    v.opponentEvents = memo.opponentEvents.slice(state.opponentEvents, gameId);
    v.enabledStats = mapNamesToStatKeys(state.enabledPlayerStats, defaultPlayerStats());
    v.enabledQuarterStats = mapNamesToStatKeys(state.enabledQuarterStats, defaultQuarterStats());

    for (const GameEvent &e : std::as_const(v.gameEvents))
        v.counts.add(e.playerId, e.period, e.type);
    for (const OpponentEvent &e : std::as_const(v.opponentEvents))
        v.opponentCounts.add(e.opponentPlayerId, e.period, e.type);

    const PeriodMap manual = state.opponentManualQuarterScores.value(gameId);
    // The score covers periods 1 up to the current one only; events stored under a later period
    // enter no total.
    for (qint64 p = 1; p <= v.period; ++p) {
        qint64 ours = 0;
        // Only players still on the team are summed, so the points of a player removed from the
        // roster do not reach our score.
        for (const Player &pl : std::as_const(v.teamPlayers)) ours += v.counts.ptsFor(pl.id, p);
        qint64 theirs = 0;
        // With opponent stats enabled the period score sums every opponent player's tally for that
        // period; otherwise it reads the manually entered score, 0 when none was entered.
        if (v.opponentEnabled) {
            for (const auto &byPeriod : v.opponentCounts.all()) {
                const auto tally = byPeriod.constFind(p);
                if (tally != byPeriod.cend()) theirs += tally->points;
            }
        } else {
            theirs = manual.value(p, 0);
        }
        v.ourPointsByPeriod.append(ours);
        v.opponentPointsByPeriod.append(theirs);
        v.ourTotal += ours;
        v.opponentTotal += theirs;
    }
    v.finished = game->isFinished();
    return v;
}

} // namespace tessaly::scout
