// Training sessions and their measures, per team, scoped to the bearer token's account.
#include "context.h"
#include "records.h"

#include <cmath>
#include <regex>

namespace tessaly::server {

namespace {

// The download stops here and says so with "truncated".
constexpr int kMaxSessions = 5000;
// Caps the measures summed over all sessions of one download. truncated is set only when a row
// beyond the cap exists, so exactly kMaxMeasures measures still arrive with truncated false.
constexpr int kMaxMeasures = 100000;
// Measures taken in one push: the application sends at most 500, and the whole push is stored
// under the database lock that every other request waits for.
constexpr std::size_t kMaxMeasuresPerPush = 1000;

// One training session as readSession accepts it or as a row gives it back; date holds only the
// first ten characters, and title and note are absent when blank after trimming.
struct Session {
    std::int64_t id = 0, teamId = 0;
    std::string date, kind;
    std::optional<std::string> title, note;
};

// One measure of the session sessionId; cut is an empty string when the push left it out, and
// measureJson omits an empty cut in the same way.
struct Measure {
    std::int64_t id = 0, sessionId = 0, playerId = 0;
    std::string exerciseId;
    double value = 0;
    std::optional<double> total;
    std::string cut;
    std::optional<std::string> note;
};

// Absent, or present with the wanted type; anything else makes the record unreadable.
template <typename Check>
bool absentOr(const Json &obj, const char *key, Check check) {
    const auto it = obj.find(key);
    return it == obj.end() || check(*it);
}

// Every id, sessionId, playerId and teamId passes this check before truncate reads it, so a value
// refused by isTruncatableNumber makes the whole record unreadable.
bool isNumber(const Json &v) { return v.is_number() && isTruncatableNumber(v); }

// Stored as the client writes it back: trimmed, and left out when blank.
std::optional<std::string> trimmedOrNone(const std::optional<std::string> &text) {
    if (!text) return std::nullopt;
    // Example: "  Sprint  " gives begin 2 and end 7, so substr(2, 6) is "Sprint"; a text of only
    // whitespace returns none at the next line.
    const auto begin = text->find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return std::nullopt;
    const auto end = text->find_last_not_of(" \t\r\n\f\v");
    return text->substr(begin, end - begin + 1);
}

std::optional<std::string> textOrNone(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    // Callers check the key with absentOr and a string test first, so get<std::string> here only
    // meets strings.
    return it == obj.end() ? std::nullopt : std::optional(it->get<std::string>());
}

// The session when it is readable and within the bounds every client also applies.
std::optional<Session> readSession(const Json &raw) {
    if (!raw.is_object()) return std::nullopt;
    const auto isText = [](const Json &v) { return v.is_string(); };
    // Every type is checked before any value is read, so the conversions below never meet a wrong
    // type; a missing date reads as empty and fails the length test that follows.
    if (!absentOr(raw, "date", isText) || !raw.contains("id") || !isNumber(raw["id"]) ||
        !raw.contains("teamId") || !isNumber(raw["teamId"]) || !raw.contains("kind") ||
        !raw["kind"].is_string() || !absentOr(raw, "title", isText) ||
        !absentOr(raw, "note", isText))
        return std::nullopt;
    Session s;
    const std::string date = raw.value("date", std::string());
    // A longer timestamp keeps only its first ten characters, and they must form a calendar date;
    // a text shorter than ten characters is refused.
    if (date.size() < 10 || !isCalendarDate(date.substr(0, 10))) return std::nullopt;
    s.date = date.substr(0, 10);
    s.id = truncate(raw["id"]);
    s.teamId = truncate(raw["teamId"]);
    s.kind = raw["kind"].get<std::string>();
    s.title = textOrNone(raw, "title");
    s.note = textOrNone(raw, "note");
    // Lengths count UTF-16 code units: kind must be 1 to 16, note at most 500, title at most
    // kMaxNameLength. The bounds apply before trimming, so surrounding spaces count toward them.
    const std::size_t kindLength = utf16Length(s.kind);
    if (kindLength < 1 || kindLength > 16 || (s.note && utf16Length(*s.note) > 500) ||
        (s.title && utf16Length(*s.title) > kMaxNameLength))
        return std::nullopt;
    // Trimming after the bound check turns a blank title or note into an absent one.
    s.title = trimmedOrNone(s.title);
    s.note = trimmedOrNone(s.note);
    return s;
}

std::optional<Measure> readMeasure(const Json &raw) {
    // Built once. regex_match requires the whole exerciseId to match, so it must be 1 to 64
    // lowercase letters, digits or underscores.
    static const std::regex exercisePattern("[a-z0-9_]{1,64}");
    if (!raw.is_object()) return std::nullopt;
    const auto isText = [](const Json &v) { return v.is_string(); };
    for (const char *key : {"id", "sessionId", "playerId"})
        if (!raw.contains(key) || !isNumber(raw[key])) return std::nullopt;
    // value only needs to be a number and skips isNumber because it is kept as a double, not
    // truncated.
    if (!raw.contains("exerciseId") || !raw["exerciseId"].is_string() || !raw.contains("value") ||
        !raw["value"].is_number() ||
        !absentOr(raw, "total", [](const Json &v) { return v.is_number(); }) ||
        !absentOr(raw, "cut", isText) || !absentOr(raw, "note", isText))
        return std::nullopt;
    Measure m;
    m.id = truncate(raw["id"]);
    m.sessionId = truncate(raw["sessionId"]);
    m.playerId = truncate(raw["playerId"]);
    m.exerciseId = raw["exerciseId"].get<std::string>();
    m.value = raw["value"].get<double>();
    if (raw.contains("total")) m.total = raw["total"].get<double>();
    m.cut = raw.value("cut", std::string());
    m.note = textOrNone(raw, "note");
    // value must be finite with magnitude up to 1000000; total, when present, must be finite and
    // between 1 and 10000; cut at most 32 UTF-16 units. Only note is trimmed afterward; cut is
    // stored as sent.
    if (!std::regex_match(m.exerciseId, exercisePattern) || !std::isfinite(m.value) ||
        std::fabs(m.value) > 1000000 ||
        (m.total && (!std::isfinite(*m.total) || *m.total < 1 || *m.total > 10000)) ||
        utf16Length(m.cut) > 32 || (m.note && utf16Length(*m.note) > 500))
        return std::nullopt;
    m.note = trimmedOrNone(m.note);
    return m;
}

// Optional members are left out when absent, the same shape readSession accepts.
Json sessionJson(const Session &s) {
    Json out{{"id", s.id}, {"teamId", s.teamId}, {"date", s.date}, {"kind", s.kind}};
    if (s.title) out["title"] = *s.title;
    if (s.note) out["note"] = *s.note;
    return out;
}

Json measureJson(const Measure &m) {
    Json out{{"id", m.id},
             {"sessionId", m.sessionId},
             {"playerId", m.playerId},
             {"exerciseId", m.exerciseId},
             {"value", m.value}};
    if (m.total) out["total"] = *m.total;
    if (!m.cut.empty()) out["cut"] = m.cut;
    if (m.note) out["note"] = *m.note;
    return out;
}

// The database lock is held for the whole request, account check included; teamId must be given
// and must be a whole integer text.
void fetchSessions(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    if (!req.has_param("teamId")) fail(400, "Parâmetro \"teamId\" ausente ou inválido.");
    const std::string teamText = req.get_param_value("teamId");
    std::int64_t teamId = 0;
    try {
        std::size_t used = 0;
        // used must cover the whole text: "12" reads as 12, "12x" stops at 2 of 3 characters and
        // is refused. An out-of-range text throws out_of_range, which the same handler catches.
        teamId = std::stoll(teamText, &used);
        if (used != teamText.size()) throw std::invalid_argument("teamId");
    } catch (const std::exception &) {
        fail(400, "Parâmetro \"teamId\" ausente ou inválido.");
    }

    bool truncated = false;
    Json sessions = Json::array(), measures = Json::array();
    Statement s(ctx.db, "SELECT id, team_id, date, kind, title, note FROM training_sessions "
                        "WHERE account_id = ? AND team_id = ? ORDER BY date, id LIMIT ?");
    // One row more than the cap is asked for, so the loop can tell exactly kMaxSessions rows from
    // more: the extra row only sets truncated and is not sent.
    s.bind(1, account).bind(2, teamId).bind(3, std::int64_t(kMaxSessions + 1));
    std::vector<std::int64_t> ids;
    while (s.step()) {
        if (ids.size() == std::size_t(kMaxSessions)) {
            truncated = true;
            break;
        }
        ids.push_back(s.integer(0));
        sessions.push_back(sessionJson(Session{s.integer(0), s.integer(1), s.text(2), s.text(3),
                                               s.optionalText(4), s.optionalText(5)}));
    }
    // A single prepared statement serves every session, rebound per session; measures come grouped
    // by session in date and id order, then by id.
    Statement m(ctx.db,
                "SELECT id, session_id, player_id, exercise_id, value, total, cut, note "
                "FROM training_measures WHERE account_id = ? AND session_id = ? ORDER BY id");
    for (const std::int64_t sessionId : ids) {
        m.bind(1, account).bind(2, sessionId);
        while (m.step()) {
            if (measures.size() == std::size_t(kMaxMeasures)) {
                truncated = true;
                break;
            }
            measures.push_back(
                measureJson(Measure{m.integer(0), m.integer(1), m.integer(2), m.text(3), m.real(4),
                                    m.optionalReal(5), m.text(6), m.optionalText(7)}));
        }
        // Reset before the possible break, so the statement is left ready to be rebound rather
        // than mid-step.
        m.reset();
        if (truncated) break;
    }
    sendJson(res, 200,
             Json{{"sessions", sessions}, {"measures", measures}, {"truncated", truncated}});
}

// The session is required, and measures are an optional array of at most kMaxMeasuresPerPush. Both
// ownership checks run before anything is written.
void pushSession(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const Json body = parseObject(req);
    const auto sessionIt = body.find("session");
    if (sessionIt == body.end()) failField("session");
    const auto session = readSession(*sessionIt);
    if (!session) fail(400, "Sessão de treino inválida.");
    const auto measuresIt = body.find("measures");
    if (measuresIt != body.end() && !measuresIt->is_array()) failField("measures");
    // An oversized array is answered with 413 before any measure is read.
    if (measuresIt != body.end() && measuresIt->size() > kMaxMeasuresPerPush)
        fail(413, kRequestTooLarge);
    requireFreeOrOwn(ctx.db, OwnedTable::TrainingSessions, session->id, account,
                     "Esta sessão de treino pertence a outra conta.");
    requireFreeOrOwn(ctx.db, OwnedTable::Teams, session->teamId, account,
                     "Este time pertence a outra conta.");

    // Measures that are unreadable, out of bounds, of another session or of another account are
    // left out and counted; the rest of the request is still stored.
    std::vector<Measure> accepted;
    std::int64_t discarded = 0;
    if (measuresIt != body.end()) {
        for (const Json &raw : *measuresIt) {
            auto measure = readMeasure(raw);
            // A well-formed measure that names another session is counted as discarded just like
            // an unreadable one.
            if (!measure || measure->sessionId != session->id) {
                ++discarded;
                continue;
            }
            // A measure id with no owner yet is accepted as new; only a row held by another
            // account is refused.
            const auto owner = ownerOf(ctx.db, OwnedTable::TrainingMeasures, measure->id);
            if (owner && *owner != account) {
                ++discarded;
                continue;
            }
            accepted.push_back(std::move(*measure));
        }
    }

    // The session upsert and every accepted measure are written in one transaction, kept together
    // by the commit below.
    Transaction tx(ctx.db);
    Statement st(
        ctx.db,
        "INSERT INTO training_sessions (id, account_id, team_id, date, kind, title, note) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET team_id = excluded.team_id, "
        "date = excluded.date, kind = excluded.kind, title = excluded.title, note = excluded.note "
        "WHERE training_sessions.account_id = excluded.account_id");
    // On conflict the row is updated only when its stored account_id equals this account; for any
    // other account the statement changes nothing.
    st.bindAll(session->id, account, session->teamId, session->date, session->kind, session->title,
               session->note);
    st.run();
    Statement mt(
        ctx.db,
        "INSERT INTO training_measures (id, account_id, session_id, player_id, exercise_id, "
        "value, total, cut, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE "
        "SET session_id = excluded.session_id, player_id = excluded.player_id, "
        "exercise_id = excluded.exercise_id, value = excluded.value, total = excluded.total, "
        "cut = excluded.cut, note = excluded.note "
        "WHERE training_measures.account_id = excluded.account_id");
    // Each measure rebinds the same statement, reset after each run.
    for (const Measure &m : accepted) {
        mt.bindAll(m.id, account, m.sessionId, m.playerId, m.exerciseId, m.value, m.total, m.cut,
                   m.note);
        mt.run();
        mt.reset();
    }
    tx.commit();
    // The push succeeds even when every measure was discarded; discarded tells the client how many
    // were left out.
    sendJson(res, 200, Json{{"ok", true}, {"discarded", discarded}});
}

void deleteMeasure(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    deleteOwnedRow(ctx, req, res, OwnedTable::TrainingMeasures, "Medição não encontrada.");
}

} // namespace

// The delete route captures one path segment without slashes, handed with the request to
// deleteOwnedRow.
void registerTrainingRoutes(httplib::Server &server, ServerContext &ctx) {
    server.Get("/api/training/sessions", route(ctx, fetchSessions));
    server.Post("/api/training/sessions", route(ctx, pushSession));
    server.Delete(R"(/api/training/measures/([^/]+))", route(ctx, deleteMeasure));
}

} // namespace tessaly::server
