// Teams, players and games of the signed-in account: write-through, the finished-game save and
// the full download. Every row is read and written only under the bearer token's account.
#include "context.h"
#include "records.h"

#include <set>

namespace tessaly::server {

namespace {

// These messages are sent when an id in a request is already held by a different account.
const std::string kForeignTeam = "Este time pertence a outra conta.";
const std::string kForeignPlayer = "Este jogador pertence a outra conta.";
const std::string kForeignGame = "Este jogo pertence a outra conta.";

// The counters of a statistics line, in the order in which lines are written back.
constexpr const char *kStatCounters[] = {"bandMade",
                                         "bandMiss",
                                         "bandAttManual",
                                         "fg2Made",
                                         "fg2Miss",
                                         "fg2AttManual",
                                         "fg3Made",
                                         "fg3Miss",
                                         "fg3AttManual",
                                         "ftMade",
                                         "ftMiss",
                                         "ftAttManual",
                                         "shotAttTotalManual",
                                         "ptsManual"};
// This is the second group of counters, filled in after the allowManualPts and didPlay flags in
// normaliseStatLine. Like kStatCounters, any key missing from the raw line becomes 0.
constexpr const char *kStatCountersAfterFlags[] = {"ast",
                                                   "oreb",
                                                   "dreb",
                                                   "isoAtt",
                                                   "fouls",
                                                   "foulsDrawn",
                                                   "steal",
                                                   "recoveredBall",
                                                   "intercept",
                                                   "turnoverLost",
                                                   "badPass",
                                                   "violation",
                                                   "forcedDecision",
                                                   "badRead",
                                                   "defHelp",
                                                   "blkOrBadRebound",
                                                   "cutAllowed"};

// A team referenced by a player or game may be unknown here yet (it is sent later), but it may
// never be another account's.
void requireTeamNotForeign(Db &db, std::int64_t teamId, std::int64_t accountId) {
    requireFreeOrOwn(db, OwnedTable::Teams, teamId, accountId, kForeignTeam);
}

std::int64_t countOf(const Json &line, const std::string &key) {
    const auto value = optionalTruncated(line, key);
    // An absent counter counts as zero, so every normalised line carries every counter key.
    return value.value_or(0);
}

bool flagOf(const Json &line, const std::string &key, bool whenAbsent) {
    const auto it = line.find(key);
    // Absent or null takes the caller's default. A boolean is used as given, and any non-zero
    // number counts as true (2 gives true, 0.0 gives false). Any other type, such as a string,
    // goes to failField.
    if (it == line.end() || it->is_null()) return whenAbsent;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    failField(key);
}

// One statistics line as every client reads it: all keys, counters as integers.
Json normaliseStatLine(const Json &raw, std::int64_t gameId) {
    if (!raw.is_object()) fail(400, "Cada linha de estatística deve ser um objeto.");
    Json line;
    // playerId is required. A gameId inside the line is optional, but if present it must equal the
    // game being saved. The stored gameId is always that game's id.
    line["playerId"] = requireInt(raw, "playerId");
    if (const auto lineGame = optionalInt(raw, "gameId"); lineGame && *lineGame != gameId)
        fail(400, "Linha de estatística de outro jogo.");
    line["gameId"] = gameId;
    // An absent nickname snapshot is stored as empty text, and longer text is limited by
    // kMaxNameLength.
    line["nicknameSnapshot"] = optionalText(raw, "nicknameSnapshot", kMaxNameLength).value_or("");
    for (const char *key : kStatCounters) line[key] = countOf(raw, key);
    // allowManualPts defaults to false and didPlay defaults to true when the client leaves them
    // out.
    line["allowManualPts"] = flagOf(raw, "allowManualPts", false);
    line["didPlay"] = flagOf(raw, "didPlay", true);
    // turnoverLost gets its value here. The fallback below replaces it with "tov" only when
    // turnoverLost is absent or null, and it is 0 if "tov" is missing too.
    for (const char *key : kStatCountersAfterFlags) line[key] = countOf(raw, key);
    // Older clients wrote turnovers under "tov".
    if (!raw.contains("turnoverLost") || raw["turnoverLost"].is_null())
        line["turnoverLost"] = countOf(raw, "tov");
    return line;
}

// These are the validated fields of one game from a request. The optional members stay unset when
// the request leaves those keys out.
struct GameFields {
    std::int64_t id = 0;
    std::int64_t teamId = 0;
    std::string date;
    std::string opponent;
    std::optional<std::string> location;
    std::optional<std::string> competition;
    std::string status;
    std::optional<std::int64_t> ourScore, opponentScore, woOurPlayers, woOpponentPlayers;
};

GameFields readGame(const Json &obj) {
    GameFields g;
    g.id = requireInt(obj, "id");
    g.teamId = requireInt(obj, "teamId");
    g.date = requireText(obj, "date");
    // The date must be present as text and must also pass isIsoDateTime, or the field is rejected.
    if (!isIsoDateTime(g.date)) failField("date");
    g.opponent = requireText(obj, "opponent", kMaxNameLength);
    g.location = optionalText(obj, "location", kMaxNameLength);
    // The competition travels as "competition" and "notes" alike; a non-text value means none.
    for (const char *key : {"competition", "notes"}) {
        // "competition" is checked first. If it holds a string, "notes" is never looked at. The
        // length check reports the key the value was actually found under.
        if (const auto it = obj.find(key); it != obj.end() && it->is_string()) {
            g.competition = it->get<std::string>();
            checkLength(key, *g.competition, kMaxNameLength);
            break;
        }
    }
    // The status defaults to "draft". saveStats overwrites it with "finished" afterwards.
    g.status = optionalText(obj, "status", kMaxNameLength).value_or("draft");
    g.ourScore = optionalTruncated(obj, "ourScore");
    g.opponentScore = optionalTruncated(obj, "opponentScore");
    g.woOurPlayers = optionalTruncated(obj, "woOurPlayers");
    g.woOpponentPlayers = optionalTruncated(obj, "woOpponentPlayers");
    return g;
}

// This inserts the game or updates it on an id conflict. The WHERE clause skips the update when
// the existing row belongs to another account. With keepWalkover true, a walkover count left out
// of this request keeps the stored value through coalesce. With false, the request's value
// replaces it even when unset. pushGame passes false and saveStats passes true.
void upsertGame(Db &db, std::int64_t accountId, const GameFields &g, bool keepWalkover) {
    Statement st(
        db, std::string(
                "INSERT INTO games (id, account_id, team_id, date, opponent, location, "
                "competition, status, "
                "our_score, opponent_score, wo_our_players, wo_opponent_players) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
                "team_id = excluded.team_id, date = excluded.date, opponent = excluded.opponent, "
                "location = excluded.location, competition = excluded.competition, status = "
                "excluded.status, "
                "our_score = excluded.our_score, opponent_score = excluded.opponent_score, ") +
                (keepWalkover
                     ? "wo_our_players = coalesce(excluded.wo_our_players, games.wo_our_players), "
                       "wo_opponent_players = coalesce(excluded.wo_opponent_players, "
                       "games.wo_opponent_players) "
                     : "wo_our_players = excluded.wo_our_players, wo_opponent_players = "
                       "excluded.wo_opponent_players ") +
                "WHERE games.account_id = excluded.account_id");
    // The bind order must match the twelve placeholders of the INSERT column list.
    st.bindAll(g.id, accountId, g.teamId, g.date, g.opponent, g.location, g.competition, g.status,
               g.ourScore, g.opponentScore, g.woOurPlayers, g.woOpponentPlayers);
    st.run();
}

// Ordered by period number, so the stored text reads back in the order the client wrote it.
Json readPeriodScores(const Json &body) {
    const auto it = body.find("periodScores");
    // An absent or null key gives JSON null, which jsonText later turns into no stored text.
    if (it == body.end() || it->is_null()) return nullptr;
    if (!it->is_object()) failField("periodScores");
    Json out = Json::object();
    for (const auto &[key, value] : it->items()) {
        // Keys must be non-empty strings of digits, and each value must be an object. A missing
        // "our" or "opp" becomes 0, so {"1":{"our":12}} becomes {"1":{"our":12,"opp":0}}.
        if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos ||
            !value.is_object())
            failField("periodScores");
        out[key] = Json{{"our", optionalTruncated(value, "our").value_or(0)},
                        {"opp", optionalTruncated(value, "opp").value_or(0)}};
    }
    return out;
}

Json readStarters(const Json &body) {
    const auto it = body.find("starters");
    if (it == body.end() || it->is_null()) return nullptr;
    if (!it->is_array()) failField("starters");
    Json out = Json::array();
    for (const auto &id : *it) {
        // Each starter must be an integer JSON number, so a value such as 5.5 is rejected.
        if (!isTruncatableNumber(id) || !id.is_number_integer()) failField("starters");
        out.push_back(truncate(id));
    }
    return out;
}

Json readSubstitutions(const Json &body) {
    const auto it = body.find("substitutions");
    if (it == body.end() || it->is_null()) return nullptr;
    if (!it->is_array()) failField("substitutions");
    Json out = Json::array();
    for (const auto &sub : *it) {
        if (!sub.is_object()) failField("substitutions");
        // Each substitution needs all four integer keys. Any other keys in the object are dropped.
        out.push_back(Json{{"id", requireInt(sub, "id")},
                           {"period", requireInt(sub, "period")},
                           {"playerOutId", requireInt(sub, "playerOutId")},
                           {"playerInId", requireInt(sub, "playerInId")}});
    }
    return out;
}

Json readQuarterDurations(const Json &body) {
    const auto it = body.find("quarterDurations");
    if (it == body.end() || it->is_null()) return nullptr;
    if (!it->is_object()) failField("quarterDurations");
    Json out = Json::object();
    for (const auto &[key, value] : it->items()) {
        // Period keys are limited to at most 9 digits, and each duration must be a number that
        // truncate accepts.
        if (key.empty() || key.size() > 9 ||
            key.find_first_not_of("0123456789") != std::string::npos || !isTruncatableNumber(value))
            failField("quarterDurations");
        out[key] = truncate(value);
    }
    return out;
}

template <typename T>
Json orNull(const std::optional<T> &value) {
    // An unset optional becomes JSON null, so the download always carries the key.
    return value ? Json(*value) : Json(nullptr);
}

std::optional<std::string> jsonText(const Json &value) {
    // JSON null maps to no text. Any other value is stored as its compact dump text.
    return value.is_null() ? std::nullopt : std::optional(value.dump());
}

void pushTeam(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    // The database mutex is held for the whole handler, including the account check, so database
    // work from concurrent requests runs one at a time.
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const Json body = parseObject(req);
    const std::int64_t id = requireInt(body, "id");
    const std::string name = requireText(body, "name", kMaxNameLength);
    const auto description = optionalText(body, "description", kMaxDescriptionLength);
    // The id must be unused or already this account's. The WHERE clause on the upsert repeats the
    // same account condition inside SQL.
    requireFreeOrOwn(ctx.db, OwnedTable::Teams, id, account, kForeignTeam);
    Statement st(
        ctx.db,
        "INSERT INTO teams (id, account_id, name, description) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name, description = excluded.description "
        "WHERE teams.account_id = excluded.account_id");
    st.bindAll(id, account, name, description);
    st.run();
    sendJson(res, 200, Json{{"ok", true}});
}

void pushPlayer(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const Json body = parseObject(req);
    const std::int64_t id = requireInt(body, "id");
    const std::int64_t teamId = requireInt(body, "teamId");
    const std::string nickname = requireText(body, "nickname", kMaxNameLength);
    const auto jersey = optionalInt(body, "jerseyNumber");
    const auto position = optionalText(body, "position", kMaxNameLength);
    requireFreeOrOwn(ctx.db, OwnedTable::Players, id, account, kForeignPlayer);
    // The team may not exist yet, but it must not belong to another account.
    requireTeamNotForeign(ctx.db, teamId, account);
    Statement st(
        ctx.db,
        "INSERT INTO players (id, account_id, team_id, nickname, jersey_number, position) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET team_id = excluded.team_id, "
        "nickname = excluded.nickname, jersey_number = excluded.jersey_number, "
        "position = excluded.position WHERE players.account_id = excluded.account_id");
    st.bindAll(id, account, teamId, nickname, jersey, position);
    st.run();
    sendJson(res, 200, Json{{"ok", true}});
}

void pushGame(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    // This is the plain write-through path. The status comes from the request, and the walkover
    // counts are replaced as sent.
    const GameFields game = readGame(parseObject(req));
    requireFreeOrOwn(ctx.db, OwnedTable::Games, game.id, account, kForeignGame);
    requireTeamNotForeign(ctx.db, game.teamId, account);
    upsertGame(ctx.db, account, game, false);
    sendJson(res, 200, Json{{"ok", true}});
}

void saveStats(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const Json body = parseObject(req);
    const auto gameIt = body.find("game");
    // Every part of the body is validated before any ownership check or write, so a malformed
    // request stops before the database is changed.
    if (gameIt == body.end() || !gameIt->is_object()) failField("game");
    GameFields game = readGame(*gameIt);
    // The status is forced to "finished" whatever the client sent.
    game.status = "finished";
    const Json periodScores = readPeriodScores(*gameIt);
    const auto statsIt = body.find("stats");
    if (statsIt == body.end() || !statsIt->is_array()) failField("stats");
    std::vector<Json> lines;
    // Each line is normalised against this game's id. A line naming another game rejects the whole
    // save.
    for (const auto &raw : *statsIt) lines.push_back(normaliseStatLine(raw, game.id));
    const Json starters = readStarters(body);
    const Json substitutions = readSubstitutions(body);
    const Json durations = readQuarterDurations(body);
    requireFreeOrOwn(ctx.db, OwnedTable::Games, game.id, account, kForeignGame);
    requireTeamNotForeign(ctx.db, game.teamId, account);

    // A resend of the same game replaces what the first send stored.
    Transaction tx(ctx.db);
    // keepWalkover is true here, so walkover counts missing from this save keep the values already
    // stored for the game.
    upsertGame(ctx.db, account, game, true);
    // The four JSON columns are written from this send alone, each as its dump text or as no text
    // when the key was absent.
    Statement extra(ctx.db, "UPDATE games SET period_scores = ?, starters = ?, substitutions = ?, "
                            "quarter_durations = ? WHERE id = ? AND account_id = ?");
    extra.bindAll(jsonText(periodScores), jsonText(starters), jsonText(substitutions),
                  jsonText(durations), game.id, account);
    extra.run();
    // All existing lines of the game are removed by game_id before the new ones go in. Game
    // ownership was already checked above.
    Statement clear(ctx.db, "DELETE FROM stats WHERE game_id = ?");
    clear.bind(1, game.id);
    clear.run();
    // One prepared statement is reused for every line. reset() after each run allows it to be
    // bound again.
    Statement insert(ctx.db,
                     "INSERT OR REPLACE INTO stats (game_id, player_id, line) VALUES (?, ?, ?)");
    for (const Json &line : lines) {
        insert.bind(1, game.id).bind(2, line["playerId"].get<std::int64_t>()).bind(3, line.dump());
        insert.run();
        insert.reset();
    }
    tx.commit();
    sendJson(res, 200, Json{{"ok", true}});
}

void deleteTeam(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const std::string notFound = "Time não encontrado.";
    const std::int64_t id = pathId(req.matches[1].str(), notFound);
    // A missing team and a team of another account both get the same 404 answer.
    if (ownerOf(ctx.db, OwnedTable::Teams, id) != account) fail(404, notFound);
    // The client drops the team's players and games with it; keeping them here would bring
    // them back at the next download.
    Transaction tx(ctx.db);
    // The team's games go first, then its players, and finally the team row itself, each limited
    // to this account.
    for (const char *sql : {"DELETE FROM games WHERE team_id = ? AND account_id = ?",
                            "DELETE FROM players WHERE team_id = ? AND account_id = ?",
                            "DELETE FROM teams WHERE id = ? AND account_id = ?"}) {
        Statement st(ctx.db, sql);
        st.bind(1, id).bind(2, account);
        st.run();
    }
    tx.commit();
    sendJson(res, 200, Json{{"ok", true}});
}

void deletePlayer(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    // Ownership checking and the not-found answer are left to deleteOwnedRow with the players
    // table.
    deleteOwnedRow(ctx, req, res, OwnedTable::Players, "Jogador não encontrado.");
}

// This builds the full download for the token's account. Teams, players and games are read ordered
// by id, and the extra game columns are split out into separate per-game collections.
void fetchData(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    Json teams = Json::array(), players = Json::array(), games = Json::array(),
         stats = Json::array();
    Json starters = Json::object(), substitutions = Json::array(), durations = Json::object();

    Statement t(ctx.db, "SELECT id, name, description FROM teams WHERE account_id = ? ORDER BY id");
    t.bind(1, account);
    while (t.step())
        teams.push_back(Json{
            {"id", t.integer(0)}, {"name", t.text(1)}, {"description", orNull(t.optionalText(2))}});

    Statement p(ctx.db, "SELECT id, team_id, nickname, jersey_number, position FROM players "
                        "WHERE account_id = ? ORDER BY id");
    p.bind(1, account);
    while (p.step())
        players.push_back(Json{{"id", p.integer(0)},
                               {"teamId", p.integer(1)},
                               {"nickname", p.text(2)},
                               {"jerseyNumber", orNull(p.optionalInteger(3))},
                               {"position", orNull(p.optionalText(4))}});

    Statement g(ctx.db,
                "SELECT id, team_id, date, opponent, location, competition, status, our_score, "
                "opponent_score, wo_our_players, wo_opponent_players, period_scores, starters, "
                "substitutions, quarter_durations FROM games WHERE account_id = ? ORDER BY id");
    g.bind(1, account);
    while (g.step()) {
        const std::int64_t id = g.integer(0);
        const std::string key = std::to_string(id);
        Json game{{"id", id},
                  {"teamId", g.integer(1)},
                  {"date", g.text(2)},
                  {"opponent", g.text(3)},
                  {"location", orNull(g.optionalText(4))},
                  {"competition", orNull(g.optionalText(5))},
                  {"notes", orNull(g.optionalText(5))},
                  {"status", g.text(6)}};
        const char *scoreKeys[] = {"ourScore", "opponentScore", "woOurPlayers",
                                   "woOpponentPlayers"};
        // Columns 7 to 10 (scores and walkover counts) are added only when non-null. A missing
        // value leaves its key out rather than sending null.
        for (int i = 0; i < 4; ++i)
            if (!g.isNull(7 + i)) game[scoreKeys[i]] = g.integer(7 + i);
        if (!g.isNull(11)) game["periodScores"] = Json::parse(g.text(11));
        games.push_back(std::move(game));
        // Starters are keyed by the game id as text, and a stored empty list is left out.
        if (!g.isNull(12)) {
            const Json list = Json::parse(g.text(12));
            if (!list.empty()) starters[key] = list;
        }
        // Substitutions from all games are flattened into one list, each tagged with its gameId.
        if (!g.isNull(13))
            for (const Json &sub : Json::parse(g.text(13)))
                substitutions.push_back(Json{{"id", sub["id"]},
                                             {"gameId", id},
                                             {"period", sub["period"]},
                                             {"playerOutId", sub["playerOutId"]},
                                             {"playerInId", sub["playerInId"]}});
        // Durations are keyed by the game id as text, and an empty object is left out.
        if (!g.isNull(14)) {
            const Json periods = Json::parse(g.text(14));
            if (!periods.empty()) durations[key] = periods;
        }
    }

    // Stat lines are selected through their game's account_id. They are ordered by game and then
    // by rowid, which follows insertion order within each save.
    Statement s(ctx.db, "SELECT s.line FROM stats s JOIN games g ON g.id = s.game_id "
                        "WHERE g.account_id = ? ORDER BY s.game_id, s.rowid");
    s.bind(1, account);
    while (s.step()) stats.push_back(Json::parse(s.text(0)));

    sendJson(res, 200,
             Json{{"teams", teams},
                  {"players", players},
                  {"games", games},
                  {"stats", stats},
                  {"gameStarters", starters},
                  {"substitutions", substitutions},
                  {"quarterDurations", durations}});
}

} // namespace

// Both delete paths capture one path segment, which the handlers read as req.matches[1].
void registerDataRoutes(httplib::Server &server, ServerContext &ctx) {
    server.Get("/api/data", route(ctx, fetchData));
    server.Post("/api/teams", route(ctx, pushTeam));
    server.Post("/api/players", route(ctx, pushPlayer));
    server.Post("/api/games", route(ctx, pushGame));
    server.Post("/api/games/save-stats", route(ctx, saveStats));
    server.Delete(R"(/api/teams/([^/]+))", route(ctx, deleteTeam));
    server.Delete(R"(/api/players/([^/]+))", route(ctx, deletePlayer));
}

} // namespace tessaly::server
