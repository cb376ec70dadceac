/*
 * Turns a game's recorded events into everything that finishing it sends and caches, and can take
 * that finish back again. planFinish counts each event of the game into one JSON map per player
 * through LineBuilder and statsFieldKey. It covers own events and, when opponent statistics are on
 * and a team carries the opponent's name, opponent events matched to that team's players by jersey
 * number. It then sums both scores and builds the game payload, starters, substitutions and
 * quarter durations. pendingSaveEntry wraps a plan for the save queue, applyGameFinished marks the
 * game finished, and mergeStatsIntoCache puts the lines into the cache under statsCacheKey.
 * finishUndoFor records, from the state before, what a finish adds and replaces, and
 * undoGameFinished reverses only what still matches that record.
 */
#include "core/app_state/finish_game.h"

#include "domain/scoring.h"

#include <QSet>

#include <map>

namespace tessaly {
namespace {

// Yields 0 when the key is absent or holds no integer, so the first count of a field starts from 0
// rather than failing.
qint64 countOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// Lines keyed by player id, kept in the order in which players first appear.
class LineBuilder {
public:
    // The first event of a player creates its map with the ids, nickname and didPlay; later events
    // reuse it, so the nickname from the first event is kept. Example: two steals by player 7
    // leave "steal": 2 in player 7's map.
    void count(qint64 playerId, qint64 gameId, const QString &nickname, EventType type) {
        auto at = m_index.constFind(playerId);
        if (at == m_index.cend()) {
            Json map = Json::object();
            map["playerId"] = playerId;
            map["gameId"] = gameId;
            map["nicknameSnapshot"] = toStd(nickname);
            map["didPlay"] = true;
            // The index is stored before the append, so m_maps.size() is exactly the position the
            // new map takes.
            at = m_index.insert(playerId, m_maps.size());
            m_maps.append(std::move(map));
        }
        Json &map = m_maps[*at];
        const char *key = statsFieldKey(type);
        map[key] = countOf(map, key) + 1;
    }
    const QList<Json> &maps() const { return m_maps; }

private:
    // Maps in order of each player's first event; m_index below gives a player's position in this
    // list.
    QList<Json> m_maps;
    QHash<qint64, qsizetype> m_index;
};

} // namespace

const char *statsFieldKey(EventType type) {
    switch (type) {
    case EventType::bandMade:
        return "bandMade";
    case EventType::bandMiss:
        return "bandMiss";
    case EventType::fg2Made:
        return "fg2Made";
    case EventType::fg2Miss:
        return "fg2Miss";
    case EventType::fg3Made:
        return "fg3Made";
    case EventType::fg3Miss:
        return "fg3Miss";
    case EventType::ftMade:
        return "ftMade";
    case EventType::ftMiss:
        return "ftMiss";
    case EventType::assist:
        return "ast";
    case EventType::iso:
        return "isoAtt";
    case EventType::oreb:
        return "oreb";
    case EventType::dreb:
        return "dreb";
    case EventType::steal:
        return "steal";
    case EventType::block:
        return "blkOrBadRebound";
    case EventType::turnover:
        return "turnoverLost";
    case EventType::foulCommitted:
        return "fouls";
    case EventType::foulDrawn:
        return "foulsDrawn";
    case EventType::intercept:
        return "intercept";
    case EventType::recoveredBall:
        return "recoveredBall";
    case EventType::badPass:
        return "badPass";
    case EventType::cutAllowed:
        return "cutAllowed";
    case EventType::defHelp:
        return "defHelp";
    case EventType::violation:
        return "violation";
    case EventType::forcedDecision:
        return "forcedDecision";
    case EventType::badRead:
        return "badRead";
    }
    return "badRead"; // unreachable: every enumerator is handled above
}

QString statsCacheKey(qint64 gameId, qint64 playerId) {
    // Example: game 12 and player 7 give "12_7".
    return QString::number(gameId) + u'_' + QString::number(playerId);
}

QList<PlayerGameStats> mergeStatsIntoCache(const QList<PlayerGameStats> &cached,
                                           const QList<PlayerGameStats> &lines) {
    // With no new lines the cache is returned unchanged.
    if (lines.isEmpty()) return cached;
    QHash<QString, const UnknownMembers *> replaced;
    // Each new key starts with no kept members. A cached line with that key is dropped; its
    // unknown members are remembered only when it has some, and with two cached lines of one key
    // the later one's win.
    for (const PlayerGameStats &line : lines) replaced.insert(statsCacheKey(line), nullptr);
    QList<PlayerGameStats> merged;
    merged.reserve(cached.size() + lines.size());
    for (const PlayerGameStats &line : cached) {
        const auto it = replaced.find(statsCacheKey(line));
        if (it == replaced.end())
            merged.append(line);
        else if (!line.unknownMembers.isEmpty())
            *it = &line.unknownMembers;
    }
    // New lines follow the surviving cached lines in their own order; value() yields nullptr for
    // keys whose replaced line had no unknown members.
    for (const PlayerGameStats &line : lines) {
        merged.append(line);
        // A later version's members of the line it replaces stay with it; where the new line
        // holds a member of the same name, its value is the newer one.
        if (const UnknownMembers *kept = replaced.value(statsCacheKey(line)))
            merged.last().unknownMembers = kept->joinedWith(line.unknownMembers);
    }
    return merged;
}

bool opponentStatsEnabled(const AppState &state, qint64 gameId) {
    return state.gameOpponentStatsEnabled.value(gameId, false);
}

qint64 typedOpponentPoints(const AppState &state, qint64 gameId) {
    qint64 total = 0;
    // find gives a pointer that is null when the game has no typed entry, so the sum stays 0.
    if (const PeriodMap *typed = state.opponentManualQuarterScores.find(gameId))
        for (const auto &entry : *typed) total += entry.value;
    return total;
}

bool hasOwnEvents(const AppState &state, qint64 gameId) {
    for (const GameEvent &e : state.events)
        if (e.gameId == gameId) return true;
    return false;
}

bool hasOpponentEvents(const AppState &state, qint64 gameId) {
    for (const OpponentEvent &e : state.opponentEvents)
        if (e.gameId == gameId) return true;
    return false;
}

// Own points per period come from events. Opponent points come from events when scouted, else from
// the typed values, copied even when 0. Example: own 2 points in period 1 and 3 in period 2 with
// typed opponent {1: 5} give {"1": {our 2, opp 5}, "2": {our 3, opp 0}}.
std::optional<Json> periodScores(const AppState &state, qint64 gameId, bool opponentStatsOn) {
    std::map<qint64, qint64> own;
    std::map<qint64, qint64> opp;
    for (const GameEvent &e : state.events) {
        if (e.gameId != gameId) continue;
        // Only events worth points count, so a period with misses alone adds no own entry.
        if (const int pts = eventTypePoints(e.type); pts > 0) own[e.period] += pts;
    }
    if (opponentStatsOn) {
        for (const OpponentEvent &e : state.opponentEvents) {
            if (e.gameId != gameId) continue;
            if (const int pts = eventTypePoints(e.type); pts > 0) opp[e.period] += pts;
        }
    } else if (const PeriodMap *typed = state.opponentManualQuarterScores.find(gameId)) {
        for (const auto &entry : *typed) opp[entry.key] = entry.value;
    }
    std::map<qint64, std::pair<qint64, qint64>> periods;
    // A side missing in a period keeps the pair's value-initialized 0; std::map keeps periods
    // ascending.
    for (const auto &[period, pts] : own) periods[period].first = pts;
    for (const auto &[period, pts] : opp) periods[period].second = pts;
    if (periods.empty()) return std::nullopt;
    Json map = Json::object();
    for (const auto &[period, pts] : periods)
        map[std::to_string(period)] = Json{{"our", pts.first}, {"opp", pts.second}};
    return map;
}

const Team *findOpponentTeam(const QList<Team> &teams, const QString &opponent) {
    // Only the wanted name is trimmed; team names are compared lower-cased as stored.
    const QString wanted = opponent.trimmed().toLower();
    for (const Team &t : teams)
        if (t.name.toLower() == wanted) return &t;
    return nullptr;
}

QList<Player> snapshotPlayersToCreate(const AppState &state, qint64 gameId,
                                      const Team &snapshotTeam, qint64 firstId) {
    // Starts from the jersey numbers the snapshot team already has. Adding each created number as
    // well stops two opponent players with one number from both making a player.
    QSet<qint64> used;
    for (const Player &p : state.players)
        if (p.teamId == snapshotTeam.id && p.jerseyNumber) used.insert(*p.jerseyNumber);
    QList<Player> created;
    for (const OpponentPlayer &op : state.opponentPlayers) {
        if (op.gameId != gameId || used.contains(op.jerseyNumber)) continue;
        used.insert(op.jerseyNumber);
        const QString name = op.name ? op.name->trimmed() : QString();
        Player p;
        // Ids are consecutive: firstId, firstId + 1, and so on.
        p.id = firstId + created.size();
        p.teamId = snapshotTeam.id;
        p.nickname =
            name.isEmpty() ? QStringLiteral("Jogador ") + QString::number(op.jerseyNumber) : name;
        p.jerseyNumber = op.jerseyNumber;
        created.append(p);
    }
    return created;
}

QHash<qint64, QString> rosterNicknames(const AppState &state, qint64 teamId) {
    QHash<qint64, QString> roster;
    for (const Player &p : state.players)
        if (p.teamId == teamId) roster.insert(p.id, p.nickname);
    return roster;
}

Json FinishPlan::statsArray() const {
    Json list = Json::array();
    for (const Json &map : statsMaps) list.push_back(map);
    return list;
}

FinishPlan planFinish(const AppState &state, const Game &game, bool opponentStatsOn,
                      const QHash<qint64, QString> &roster) {
    FinishPlan plan;
    // One map for both sides, keyed by player id: own players first, then snapshot players.
    LineBuilder lines;
    for (const GameEvent &e : state.events)
        if (e.gameId == game.id) lines.count(e.playerId, game.id, roster.value(e.playerId), e.type);

    // Without opponent statistics no snapshot is looked up, so opponent events add no lines.
    const Team *snapshot = opponentStatsOn ? findOpponentTeam(state.teams, game.opponent) : nullptr;
    if (snapshot != nullptr) {
        QHash<qint64, const Player *> byNumber;
        for (const Player &p : state.players)
            if (p.teamId == snapshot->id && p.jerseyNumber) byNumber.insert(*p.jerseyNumber, &p);
        QHash<qint64, const OpponentPlayer *> opponents;
        for (const OpponentPlayer &op : state.opponentPlayers)
            if (op.gameId == game.id) opponents.insert(op.id, &op);
        for (const OpponentEvent &e : state.opponentEvents) {
            if (e.gameId != game.id) continue;
            // Events whose opponent player is not in this game, or whose jersey number has no
            // snapshot player, are skipped.
            const OpponentPlayer *op = opponents.value(e.opponentPlayerId);
            if (op == nullptr) continue;
            const Player *p = byNumber.value(op->jerseyNumber);
            if (p == nullptr) continue;
            // The stored name is used as it stands; only a missing name falls back to "Jogador "
            // plus the number.
            const QString nickname =
                op->name ? *op->name
                         : QStringLiteral("Jogador ") + QString::number(op->jerseyNumber);
            lines.count(p->id, game.id, nickname, e.type);
        }
    }
    plan.statsMaps = lines.maps();

    // Only roster players make the own score. Snapshot players share this list but are skipped,
    // and so are own events by players no longer in the roster.
    for (const Json &map : plan.statsMaps) {
        if (!roster.contains(map["playerId"].get<qint64>())) continue;
        plan.ourScore += scoreForMade(countOf(map, "bandMade"), countOf(map, "fg2Made"),
                                      countOf(map, "fg3Made"), countOf(map, "ftMade"));
    }
    // The opponent score follows the same choice as periodScores: scouted events when on, typed
    // periods otherwise.
    if (opponentStatsOn) {
        for (const OpponentEvent &e : state.opponentEvents)
            if (e.gameId == game.id) plan.opponentScore += eventTypePoints(e.type);
    } else {
        plan.opponentScore = typedOpponentPoints(state, game.id);
    }

    Json payload = Json::object();
    payload["id"] = game.id;
    payload["teamId"] = game.teamId;
    payload["date"] = toStd(game.date.toIso8601String());
    payload["opponent"] = toStd(game.opponent);
    payload["location"] = textOrNull(game.location);
    // The payload's notes come from the game's competition.
    payload["notes"] = textOrNull(game.competition);
    payload["ourScore"] = plan.ourScore;
    payload["opponentScore"] = plan.opponentScore;
    const std::optional<Json> periods = periodScores(state, game.id, opponentStatsOn);
    // Null when no period has points on either side.
    payload["periodScores"] = periods ? *periods : Json(nullptr);
    plan.gamePayload = std::move(payload);

    // Starters and substitutions are set only when there are some; durations are set whenever the
    // game has an entry, even an empty one.
    if (const QList<qint64> *starters = state.gameStarters.find(game.id);
        starters && !starters->isEmpty()) {
        Json ids = Json::array();
        for (qint64 id : *starters) ids.push_back(id);
        plan.starters = std::move(ids);
    }
    Json subs = Json::array();
    for (const Substitution &s : state.substitutions)
        if (s.gameId == game.id)
            subs.push_back(Json{{"id", s.id},
                                {"period", s.period},
                                {"playerOutId", s.playerOutId},
                                {"playerInId", s.playerInId}});
    if (!subs.empty()) plan.substitutions = std::move(subs);
    if (const PeriodMap *durations = state.gameQuarterDurations.find(game.id)) {
        Json map = Json::object();
        for (const auto &entry : *durations) map[std::to_string(entry.key)] = entry.value;
        plan.quarterDurations = std::move(map);
    }

    for (const Json &map : plan.statsMaps) {
        // gameId is set from the game after fromJson, so every cache line carries it.
        PlayerGameStats line = PlayerGameStats::fromJson(map);
        line.gameId = game.id;
        plan.lines.append(line);
    }
    return plan;
}

Json pendingSaveEntry(const FinishPlan &plan, const DateTime &savedAt) {
    Json entry = Json::object();
    entry["game"] = plan.gamePayload;
    entry["stats"] = plan.statsArray();
    if (plan.starters) entry["starters"] = *plan.starters;
    if (plan.substitutions) entry["substitutions"] = *plan.substitutions;
    if (plan.quarterDurations) entry["quarterDurations"] = *plan.quarterDurations;
    entry["savedAt"] = toStd(savedAt.toIso8601String());
    return entry;
}

AppState applyGameFinished(const AppState &state, qint64 gameId, qint64 ourScore,
                           qint64 opponentScore) {
    AppState s = state;
    QList<Game> games = state.games;
    for (Game &g : games)
        if (g.id == gameId) g = g.copyWith(QStringLiteral("finished"), ourScore, opponentScore);
    s.games = std::move(games);
    return s;
}

FinishUndo finishUndoFor(const AppState &before, qint64 gameId, const QList<PlayerGameStats> &lines,
                         std::optional<Json> queuedSave) {
    FinishUndo undo;
    // Only the first game with the id is kept; with none, gameBefore stays default-constructed.
    for (const Game &g : before.games)
        if (g.id == gameId) {
            undo.gameBefore = g;
            break;
        }
    undo.addedLines = lines;
    QSet<QString> keys;
    for (const PlayerGameStats &line : lines) keys.insert(statsCacheKey(line));
    // Taken from the cache before the merge: these are the lines the merge will drop for the new
    // ones.
    for (const PlayerGameStats &line : before.cachedStats)
        if (keys.contains(statsCacheKey(line))) undo.replacedLines.append(line);
    undo.queuedSave = std::move(queuedSave);
    return undo;
}

AppState undoGameFinished(const AppState &state, const FinishUndo &undo) {
    AppState s = state;
    const Game &before = undo.gameBefore;
    // Only the first game with the id is restored, and only while it is still finished; a game
    // changed meanwhile is left alone.
    for (qsizetype i = 0; i < state.games.size(); ++i) {
        const Game &g = state.games.at(i);
        if (g.id != before.id) continue;
        if (g.isFinished()) {
            QList<Game> games = state.games;
            games[i] = g.copyWith(before.status, before.ourScore, before.opponentScore);
            s.games = std::move(games);
        }
        break;
    }

    if (undo.queuedSave) {
        // Removes only the last entry equal to the queued one; with none, the queue is untouched.
        const qsizetype at = state.pendingSaves.lastIndexOf(*undo.queuedSave);
        if (at >= 0) {
            QList<Json> queue = state.pendingSaves;
            queue.removeAt(at);
            s.pendingSaves = std::move(queue);
        }
    }

    if (!undo.addedLines.isEmpty()) {
        QHash<QString, Json> added;
        for (const PlayerGameStats &line : undo.addedLines)
            added.insert(statsCacheKey(line), line.toJson());
        QHash<QString, PlayerGameStats> replaced;
        for (const PlayerGameStats &line : undo.replacedLines)
            replaced.insert(statsCacheKey(line), line);
        QList<PlayerGameStats> cache;
        cache.reserve(state.cachedStats.size());
        bool changed = false;
        // A cached line is removed only when its JSON equals the added line exactly. The line it
        // replaced comes back at that position, or nothing when there was none.
        for (const PlayerGameStats &line : state.cachedStats) {
            const QString key = statsCacheKey(line);
            const auto ours = added.constFind(key);
            // A line that a download has replaced meanwhile is the newer truth: it stays.
            if (ours == added.cend() || line.toJson() != *ours) {
                cache.append(line);
                continue;
            }
            changed = true;
            if (const auto old = replaced.constFind(key); old != replaced.cend())
                cache.append(*old);
        }
        // When nothing matched, the state keeps its own cache list.
        if (changed) s.cachedStats = std::move(cache);
    }
    return s;
}

} // namespace tessaly
