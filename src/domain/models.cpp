#include "domain/models.h"

#include "domain/scoring.h"
#include "domain/text.h"

#include <cmath>

namespace tessaly {
namespace {

[[noreturn]] void fail(const char *key, const char *what) {
    throw JsonFormatError(std::string("campo '") + key + "': " + what);
}

const Json *find(const Json &j, const char *key) {
    if (!j.is_object()) throw JsonFormatError("registro não é um objeto JSON");
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

bool missingOrNull(const Json *v) { return v == nullptr || v->is_null(); }

qint64 requireInt(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (v == nullptr || !v->is_number_integer()) fail(key, "esperado um inteiro");
    return v->get<qint64>();
}

std::optional<qint64> optionalInt(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    if (!v->is_number_integer()) fail(key, "esperado um inteiro ou null");
    return v->get<qint64>();
}

// Any JSON number, cut toward zero.
qint64 truncatedNumber(const Json &v, const char *key) {
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d)) fail(key, "número inválido");
        return qint64(d);
    }
    fail(key, "esperado um número");
}

std::optional<qint64> optionalNumber(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    return truncatedNumber(*v, key);
}

QString requireString(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (v == nullptr || !v->is_string()) fail(key, "esperado um texto");
    return fromStd(v->get<std::string>());
}

std::optional<QString> optionalString(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    if (!v->is_string()) fail(key, "esperado um texto ou null");
    return fromStd(v->get<std::string>());
}

DateTime requireDateTime(const Json &j, const char *key) {
    const auto parsed = DateTime::parse(requireString(j, key));
    if (!parsed) fail(key, "data ISO-8601 inválida");
    return *parsed;
}

Json textOrNull(const std::optional<QString> &s) { return s ? Json(toStd(*s)) : Json(nullptr); }
Json intOrNull(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }

std::optional<EventType> eventTypeOf(const Json &j) {
    const Json *v = find(j, "type");
    const QString name =
        (v != nullptr && v->is_string()) ? fromStd(v->get<std::string>()) : QString();
    return eventTypeFromName(name);
}

} // namespace

// ---- Team ----

Json Team::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = toStd(name);
    j["description"] = textOrNull(description);
    return j;
}

Team Team::fromJson(const Json &j) {
    Team t;
    t.id = requireInt(j, "id");
    t.name = requireString(j, "name");
    t.description = optionalString(j, "description");
    return t;
}

// ---- Player ----

QString Player::displayName() const { return capitalizeWords(nickname); }

Json Player::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["teamId"] = teamId;
    j["nickname"] = toStd(nickname);
    j["jerseyNumber"] = intOrNull(jerseyNumber);
    j["position"] = textOrNull(position);
    return j;
}

Player Player::fromJson(const Json &j) {
    Player p;
    p.id = requireInt(j, "id");
    p.teamId = requireInt(j, "teamId");
    p.nickname = requireString(j, "nickname");
    p.jerseyNumber = optionalInt(j, "jerseyNumber");
    p.position = optionalString(j, "position");
    return p;
}

// ---- Game ----

namespace {
bool isShort(const std::optional<qint64> &count) { return count && *count < 5; }
} // namespace

bool Game::isWalkoverLoss() const { return isShort(woOurPlayers) && !isShort(woOpponentPlayers); }
bool Game::isWalkoverWin() const { return isShort(woOpponentPlayers) && !isShort(woOurPlayers); }
bool Game::isDoubleWalkover() const { return isShort(woOurPlayers) && isShort(woOpponentPlayers); }

Game Game::copyWith(const QString &newStatus, std::optional<qint64> newOurScore,
                    std::optional<qint64> newOpponentScore) const {
    Game g = *this;
    g.status = newStatus;
    g.ourScore = newOurScore;
    g.opponentScore = newOpponentScore;
    return g;
}

Json Game::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["teamId"] = teamId;
    j["date"] = toStd(date.toIso8601String());
    j["opponent"] = toStd(opponent);
    j["location"] = textOrNull(location);
    j["competition"] = textOrNull(competition);
    j["notes"] = textOrNull(competition);
    j["status"] = toStd(status);
    if (ourScore) j["ourScore"] = *ourScore;
    if (opponentScore) j["opponentScore"] = *opponentScore;
    if (woOurPlayers) j["woOurPlayers"] = *woOurPlayers;
    if (woOpponentPlayers) j["woOpponentPlayers"] = *woOpponentPlayers;
    return j;
}

Game Game::fromJson(const Json &j) {
    Game g;
    g.id = requireInt(j, "id");
    g.teamId = requireInt(j, "teamId");
    g.date = requireDateTime(j, "date");
    g.opponent = requireString(j, "opponent");
    g.location = optionalString(j, "location");
    const Json *competition = find(j, "competition");
    const Json *notes = find(j, "notes");
    if (competition != nullptr && competition->is_string())
        g.competition = fromStd(competition->get<std::string>());
    else if (notes != nullptr && notes->is_string())
        g.competition = fromStd(notes->get<std::string>());
    const Json *status = find(j, "status");
    if (missingOrNull(status)) {
        g.status = QStringLiteral("draft");
    } else {
        if (!status->is_string()) fail("status", "esperado um texto");
        g.status = fromStd(status->get<std::string>());
    }
    g.ourScore = optionalNumber(j, "ourScore");
    g.opponentScore = optionalNumber(j, "opponentScore");
    g.woOurPlayers = optionalNumber(j, "woOurPlayers");
    g.woOpponentPlayers = optionalNumber(j, "woOpponentPlayers");
    return g;
}

// ---- Events ----

Json GameEvent::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["gameId"] = gameId;
    j["playerId"] = playerId;
    j["type"] = toStd(eventTypeName(type));
    j["period"] = period;
    j["timestamp"] = toStd(timestamp.toIso8601String());
    return j;
}

std::optional<GameEvent> GameEvent::tryFromJson(const Json &j) {
    const auto type = eventTypeOf(j);
    if (!type) return std::nullopt;
    GameEvent e;
    e.id = requireInt(j, "id");
    e.gameId = requireInt(j, "gameId");
    e.playerId = requireInt(j, "playerId");
    e.type = *type;
    e.period = requireInt(j, "period");
    e.timestamp = requireDateTime(j, "timestamp");
    return e;
}

Json OpponentEvent::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["gameId"] = gameId;
    j["opponentPlayerId"] = opponentPlayerId;
    j["type"] = toStd(eventTypeName(type));
    j["period"] = period;
    j["timestamp"] = toStd(timestamp.toIso8601String());
    return j;
}

std::optional<OpponentEvent> OpponentEvent::tryFromJson(const Json &j) {
    const auto type = eventTypeOf(j);
    if (!type) return std::nullopt;
    OpponentEvent e;
    e.id = requireInt(j, "id");
    e.gameId = requireInt(j, "gameId");
    e.opponentPlayerId = requireInt(j, "opponentPlayerId");
    e.type = *type;
    e.period = requireInt(j, "period");
    e.timestamp = requireDateTime(j, "timestamp");
    return e;
}

// ---- OpponentPlayer ----

QString OpponentPlayer::displayName() const {
    if (name && !name->trimmed().isEmpty()) return name->trimmed();
    return QStringLiteral("Jogador #") + QString::number(jerseyNumber);
}

Json OpponentPlayer::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["gameId"] = gameId;
    j["jerseyNumber"] = jerseyNumber;
    j["name"] = textOrNull(name);
    return j;
}

OpponentPlayer OpponentPlayer::fromJson(const Json &j) {
    OpponentPlayer p;
    p.id = requireInt(j, "id");
    p.gameId = requireInt(j, "gameId");
    p.jerseyNumber = requireInt(j, "jerseyNumber");
    p.name = optionalString(j, "name");
    return p;
}

// ---- Substitution ----

Json Substitution::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["gameId"] = gameId;
    j["period"] = period;
    j["playerOutId"] = playerOutId;
    j["playerInId"] = playerInId;
    j["timestamp"] = toStd(timestamp.toIso8601String());
    return j;
}

Substitution Substitution::fromJson(const Json &j) {
    Substitution s;
    s.id = requireInt(j, "id");
    s.gameId = requireInt(j, "gameId");
    s.period = requireInt(j, "period");
    s.playerOutId = requireInt(j, "playerOutId");
    s.playerInId = requireInt(j, "playerInId");
    s.timestamp = requireDateTime(j, "timestamp");
    return s;
}

// ---- PlayerGameStats ----

namespace {

// The counters in their JSON key order (which differs from the field order); the two flags
// are written between ptsManual and ast.
constexpr StatsCounterKey kCounters[] = {
    {"bandMade", &PlayerGameStats::bandMade},
    {"bandMiss", &PlayerGameStats::bandMiss},
    {"bandAttManual", &PlayerGameStats::bandAttManual},
    {"fg2Made", &PlayerGameStats::fg2Made},
    {"fg2Miss", &PlayerGameStats::fg2Miss},
    {"fg2AttManual", &PlayerGameStats::fg2AttManual},
    {"fg3Made", &PlayerGameStats::fg3Made},
    {"fg3Miss", &PlayerGameStats::fg3Miss},
    {"fg3AttManual", &PlayerGameStats::fg3AttManual},
    {"ftMade", &PlayerGameStats::ftMade},
    {"ftMiss", &PlayerGameStats::ftMiss},
    {"ftAttManual", &PlayerGameStats::ftAttManual},
    {"shotAttTotalManual", &PlayerGameStats::shotAttTotalManual},
    {"ptsManual", &PlayerGameStats::ptsManual},
    {"ast", &PlayerGameStats::ast},
    {"oreb", &PlayerGameStats::oreb},
    {"dreb", &PlayerGameStats::dreb},
    {"isoAtt", &PlayerGameStats::isoAtt},
    {"fouls", &PlayerGameStats::fouls},
    {"foulsDrawn", &PlayerGameStats::foulsDrawn},
    {"steal", &PlayerGameStats::steal},
    {"recoveredBall", &PlayerGameStats::recoveredBall},
    {"intercept", &PlayerGameStats::intercept},
    {"turnoverLost", &PlayerGameStats::turnoverLost},
    {"badPass", &PlayerGameStats::badPass},
    {"violation", &PlayerGameStats::violation},
    {"forcedDecision", &PlayerGameStats::forcedDecision},
    {"badRead", &PlayerGameStats::badRead},
    {"defHelp", &PlayerGameStats::defHelp},
    {"blkOrBadRebound", &PlayerGameStats::blkOrBadRebound},
    {"cutAllowed", &PlayerGameStats::cutAllowed},
};
constexpr size_t kCountersBeforeFlags = 14;

qint64 countOrZero(const Json &j, const char *key) {
    const Json *v = find(j, key);
    if (missingOrNull(v)) return 0;
    return truncatedNumber(*v, key);
}

} // namespace

qint64 PlayerGameStats::points() const {
    return allowManualPts ? ptsManual : scoreForMade(bandMade, fg2Made, fg3Made, ftMade);
}

qint64 PlayerGameStats::fieldGoalAttempts() const {
    if (!allowManualPts) return bandMade + bandMiss + fg2Made + fg2Miss + fg3Made + fg3Miss;
    if (shotAttTotalManual >= 1) return shotAttTotalManual;
    return bandAttManual + fg2AttManual + fg3AttManual;
}

qint64 PlayerGameStats::freeThrowAttempts() const {
    return allowManualPts ? ftAttManual : ftMade + ftMiss;
}

Json PlayerGameStats::toJson() const {
    Json j = Json::object();
    j["playerId"] = playerId;
    j["gameId"] = gameId;
    j["nicknameSnapshot"] = toStd(nicknameSnapshot);
    for (size_t i = 0; i < std::size(kCounters); ++i) {
        if (i == kCountersBeforeFlags) {
            j["allowManualPts"] = allowManualPts;
            j["didPlay"] = didPlay;
        }
        j[kCounters[i].key] = this->*kCounters[i].field;
    }
    return j;
}

PlayerGameStats PlayerGameStats::fromJson(const Json &j) {
    PlayerGameStats s;
    const Json *pid = find(j, "playerId");
    const Json *gid = find(j, "gameId");
    if (pid == nullptr) fail("playerId", "obrigatório");
    if (gid == nullptr) fail("gameId", "obrigatório");
    s.playerId = truncatedNumber(*pid, "playerId");
    s.gameId = truncatedNumber(*gid, "gameId");
    const Json *nick = find(j, "nicknameSnapshot");
    if (!missingOrNull(nick)) {
        if (!nick->is_string()) fail("nicknameSnapshot", "esperado um texto ou null");
        s.nicknameSnapshot = fromStd(nick->get<std::string>());
    }
    for (const auto &c : kCounters) s.*c.field = countOrZero(j, c.key);
    // Lines written by older versions carry the turnovers under "tov".
    if (missingOrNull(find(j, "turnoverLost"))) s.turnoverLost = countOrZero(j, "tov");

    const Json *manual = find(j, "allowManualPts");
    s.allowManualPts = manual != nullptr && ((manual->is_boolean() && manual->get<bool>()) ||
                                             (manual->is_number() && manual->get<double>() == 1.0));
    const Json *played = find(j, "didPlay");
    s.didPlay = !(played != nullptr && ((played->is_boolean() && !played->get<bool>()) ||
                                        (played->is_number() && played->get<double>() == 0.0)));
    return s;
}

std::span<const StatsCounterKey> statsCounterKeys() { return kCounters; }

qint64 &statsCounterFor(PlayerGameStats &line, EventType type) {
    switch (type) {
    case EventType::bandMade:
        return line.bandMade;
    case EventType::bandMiss:
        return line.bandMiss;
    case EventType::fg2Made:
        return line.fg2Made;
    case EventType::fg2Miss:
        return line.fg2Miss;
    case EventType::fg3Made:
        return line.fg3Made;
    case EventType::fg3Miss:
        return line.fg3Miss;
    case EventType::ftMade:
        return line.ftMade;
    case EventType::ftMiss:
        return line.ftMiss;
    case EventType::assist:
        return line.ast;
    case EventType::iso:
        return line.isoAtt;
    case EventType::oreb:
        return line.oreb;
    case EventType::dreb:
        return line.dreb;
    case EventType::steal:
        return line.steal;
    case EventType::block:
        return line.blkOrBadRebound;
    case EventType::turnover:
        return line.turnoverLost;
    case EventType::foulCommitted:
        return line.fouls;
    case EventType::foulDrawn:
        return line.foulsDrawn;
    case EventType::intercept:
        return line.intercept;
    case EventType::recoveredBall:
        return line.recoveredBall;
    case EventType::badPass:
        return line.badPass;
    case EventType::cutAllowed:
        return line.cutAllowed;
    case EventType::defHelp:
        return line.defHelp;
    case EventType::violation:
        return line.violation;
    case EventType::forcedDecision:
        return line.forcedDecision;
    case EventType::badRead:
        return line.badRead;
    }
    return line.badRead; // unreachable: every enumerator is handled above
}

} // namespace tessaly
