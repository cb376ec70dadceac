#pragma once

// The reading rules of the records, written once over a JSON view (domain/json_view.h) so
// that a server answer held by nlohmann and the data file's fast parse read alike. The
// records' fromJson functions are these rules over nlohmann; the data file reader
// instantiates them over its own view.
#include "domain/date_time.h"
#include "domain/event_type.h"
#include "domain/json_view.h"
#include "domain/models.h"
#include "domain/read_repairs.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace tessaly::record_reading {

[[noreturn]] inline void fail(const char *key, const char *what) {
    throw JsonFormatError(std::string("campo '") + key + "': " + what);
}

template <typename V>
std::optional<V> find(const V &j, const char *key) {
    if (!j.isObject()) throw JsonFormatError("registro não é um objeto JSON");
    return j.member(key);
}

template <typename V>
bool missingOrNull(const std::optional<V> &v) {
    return !v || v->isNull();
}

// An integer beyond the 64-bit range breaks the rule as a wrong kind of value does.
template <typename V>
qint64 inRange(const V &v, const char *key) {
    const auto n = int64Of(v);
    if (!n) fail(key, "número fora da faixa");
    return *n;
}

template <typename V>
qint64 requireInt(const V &j, const char *key) {
    const auto v = find(j, key);
    if (!v || !v->isInteger()) fail(key, "esperado um inteiro");
    return inRange(*v, key);
}

template <typename V>
std::optional<qint64> optionalInt(const V &j, const char *key) {
    const auto v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    if (!v->isInteger()) fail(key, "esperado um inteiro ou null");
    return inRange(*v, key);
}

// Any JSON number, cut toward zero; one that does not fit in 64 bits fails. A number that is
// not an integer is written back as one: the repairs note that.
template <typename V>
qint64 truncatedNumber(const V &v, const char *key, ReadRepairs *repairs = nullptr) {
    if (!v.isNumber()) fail(key, "esperado um número");
    const auto n = truncatedInt64Of(v);
    if (!n) fail(key, "número fora da faixa");
    if (v.isFloat()) noteRepair(repairs, key, "número não inteiro cortado");
    return *n;
}

template <typename V>
std::optional<qint64> optionalNumber(const V &j, const char *key, ReadRepairs *repairs = nullptr) {
    const auto v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    return truncatedNumber(*v, key, repairs);
}

template <typename V>
QString requireString(const V &j, const char *key) {
    const auto v = find(j, key);
    if (!v || !v->isString()) fail(key, "esperado um texto");
    return textOfView(v->text());
}

template <typename V>
std::optional<QString> optionalString(const V &j, const char *key) {
    const auto v = find(j, key);
    if (missingOrNull(v)) return std::nullopt;
    if (!v->isString()) fail(key, "esperado um texto ou null");
    return textOfView(v->text());
}

template <typename V>
DateTime requireDateTime(const V &j, const char *key) {
    const auto v = find(j, key);
    if (!v || !v->isString()) fail(key, "esperado um texto");
    const auto parsed = DateTime::parseUtf8(v->text());
    if (!parsed) fail(key, "data ISO-8601 inválida");
    return *parsed;
}

template <typename V>
std::optional<EventType> eventTypeOf(const V &j) {
    const auto v = find(j, "type");
    if (!v || !v->isString()) return eventTypeFromName(QString());
    return eventTypeFromUtf8(v->text());
}

// Whether a reading keeps with the record the members it does not read: the data file's does,
// so that writing the file back loses nothing, and so does the download's, for the merge to
// weigh against the local copy's (core/app_state/sync_merge.cpp); other answers do not.
enum class Unknown { dropped, kept };

// The members of `j` that `isKnown(place, key)` does not take, as they are. A record without
// any costs one look at each key: the keys usually come in the order of the record's writer,
// so each is first compared with the known key at its place.
template <typename V, typename IsKnown>
UnknownMembers unknownMembersOf(const V &j, IsKnown isKnown) {
    UnknownMembers out;
    if (j.everyKey(isKnown)) return out;
    // A later version's value is kept whole, in the same form that nlohmann reads.
    j.forEachMember([&](std::string_view key, const V &value) {
        if (!isKnown(std::numeric_limits<size_t>::max(), key)) out.add(key, value.toJson());
    });
    return out;
}

// Whether `key` is among `known`, the keys of a record in the order its writer gives them.
inline bool isKnownKey(std::span<const std::string_view> known, size_t place,
                       std::string_view key) {
    if (place < known.size() && known[place] == key) return true;
    return std::find(known.begin(), known.end(), key) != known.end();
}

inline constexpr std::string_view kTeamKeys[] = {"id", "name", "description"};
inline constexpr std::string_view kPlayerKeys[] = {"id", "teamId", "nickname", "jerseyNumber",
                                                   "position"};
inline constexpr std::string_view kGameKeys[] = {
    "id",    "teamId", "date",     "opponent",      "location",     "competition",
    "notes", "status", "ourScore", "opponentScore", "woOurPlayers", "woOpponentPlayers"};
inline constexpr std::string_view kGameEventKeys[] = {"id",   "gameId", "playerId",
                                                      "type", "period", "timestamp"};
inline constexpr std::string_view kOpponentEventKeys[] = {"id",   "gameId", "opponentPlayerId",
                                                          "type", "period", "timestamp"};
inline constexpr std::string_view kOpponentPlayerKeys[] = {"id", "gameId", "jerseyNumber", "name"};
inline constexpr std::string_view kSubstitutionKeys[] = {"id",          "gameId",     "period",
                                                         "playerOutId", "playerInId", "timestamp"};
// Older names that a reader takes when the current member is missing and no writer writes:
// keys of the format all the same, so a record read with both is written with the current
// name only, never with the older one carried beside it as an unknown member. ("notes", the
// games' older name of "competition", is still written for older readers: it is in kGameKeys.)
inline constexpr std::string_view kStatsLineOlderKeys[] = {"tov"};

inline bool isStatsLineKey(size_t place, std::string_view key) {
    return isKnownKey(statsLineKeys(), place, key) ||
           std::find(std::begin(kStatsLineOlderKeys), std::end(kStatsLineOlderKeys), key) !=
               std::end(kStatsLineOlderKeys);
}

template <typename V, size_t N>
UnknownMembers unknownMembersIf(Unknown unknown, const V &j, const std::string_view (&known)[N]) {
    if (unknown == Unknown::dropped) return {};
    return unknownMembersOf(
        j, [&known](size_t place, std::string_view key) { return isKnownKey(known, place, key); });
}

template <typename V>
Team readTeam(const V &j, Unknown unknown = Unknown::dropped) {
    Team t;
    t.id = requireInt(j, "id");
    t.name = requireString(j, "name");
    t.description = optionalString(j, "description");
    t.unknownMembers = unknownMembersIf(unknown, j, kTeamKeys);
    return t;
}

template <typename V>
Player readPlayer(const V &j, Unknown unknown = Unknown::dropped) {
    Player p;
    p.id = requireInt(j, "id");
    p.teamId = requireInt(j, "teamId");
    p.nickname = requireString(j, "nickname");
    p.jerseyNumber = optionalInt(j, "jerseyNumber");
    p.position = optionalString(j, "position");
    p.unknownMembers = unknownMembersIf(unknown, j, kPlayerKeys);
    return p;
}

template <typename V>
Game readGame(const V &j, ReadRepairs *repairs = nullptr, Unknown unknown = Unknown::dropped) {
    Game g;
    g.id = requireInt(j, "id");
    g.teamId = requireInt(j, "teamId");
    g.date = requireDateTime(j, "date");
    g.opponent = requireString(j, "opponent");
    g.location = optionalString(j, "location");
    const auto competition = find(j, "competition");
    const auto notes = find(j, "notes");
    if (competition && competition->isString())
        g.competition = textOfView(competition->text());
    else if (notes && notes->isString())
        g.competition = textOfView(notes->text());
    const auto status = find(j, "status");
    if (missingOrNull(status)) {
        g.status = QStringLiteral("draft");
    } else {
        if (!status->isString()) fail("status", "esperado um texto");
        g.status = textOfView(status->text());
    }
    g.ourScore = optionalNumber(j, "ourScore", repairs);
    g.opponentScore = optionalNumber(j, "opponentScore", repairs);
    g.woOurPlayers = optionalNumber(j, "woOurPlayers", repairs);
    g.woOpponentPlayers = optionalNumber(j, "woOpponentPlayers", repairs);
    g.unknownMembers = unknownMembersIf(unknown, j, kGameKeys);
    return g;
}

// An event of either team: the two differ only in who made it. Empty when the type names no
// EventType; throws on any other broken rule.
template <typename Event, typename V, size_t N>
std::optional<Event> readEventRecord(const V &j, const char *playerKey, qint64 Event::*player,
                                     Unknown unknown, const std::string_view (&known)[N]) {
    const auto type = eventTypeOf(j);
    if (!type) return std::nullopt;
    Event e;
    e.id = requireInt(j, "id");
    e.gameId = requireInt(j, "gameId");
    e.*player = requireInt(j, playerKey);
    e.type = *type;
    e.period = requireInt(j, "period");
    e.timestamp = requireDateTime(j, "timestamp");
    e.unknownMembers = unknownMembersIf(unknown, j, known);
    return e;
}

template <typename V>
std::optional<GameEvent> readGameEvent(const V &j, Unknown unknown = Unknown::dropped) {
    return readEventRecord<GameEvent>(j, "playerId", &GameEvent::playerId, unknown, kGameEventKeys);
}

template <typename V>
std::optional<OpponentEvent> readOpponentEvent(const V &j, Unknown unknown = Unknown::dropped) {
    return readEventRecord<OpponentEvent>(j, "opponentPlayerId", &OpponentEvent::opponentPlayerId,
                                          unknown, kOpponentEventKeys);
}

template <typename V>
OpponentPlayer readOpponentPlayer(const V &j, Unknown unknown = Unknown::dropped) {
    OpponentPlayer p;
    p.id = requireInt(j, "id");
    p.gameId = requireInt(j, "gameId");
    p.jerseyNumber = requireInt(j, "jerseyNumber");
    p.name = optionalString(j, "name");
    p.unknownMembers = unknownMembersIf(unknown, j, kOpponentPlayerKeys);
    return p;
}

template <typename V>
Substitution readSubstitution(const V &j, Unknown unknown = Unknown::dropped) {
    Substitution s;
    s.id = requireInt(j, "id");
    s.gameId = requireInt(j, "gameId");
    s.period = requireInt(j, "period");
    s.playerOutId = requireInt(j, "playerOutId");
    s.playerInId = requireInt(j, "playerInId");
    s.timestamp = requireDateTime(j, "timestamp");
    s.unknownMembers = unknownMembersIf(unknown, j, kSubstitutionKeys);
    return s;
}

template <typename V>
qint64 countOrZero(const V &j, const char *key, ReadRepairs *repairs = nullptr) {
    const auto v = find(j, key);
    if (missingOrNull(v)) return 0;
    return truncatedNumber(*v, key, repairs);
}

// A flag read leniently (a boolean, or a number compared with 1 or 0): anything but a boolean
// is written back as one.
template <typename V>
void noteNonBoolean(const std::optional<V> &v, const char *key, ReadRepairs *repairs) {
    if (!missingOrNull(v) && !v->isBool()) noteRepair(repairs, key, "lido como verdadeiro/falso");
}

// Lenient: it also serves lines downloaded from the server and written by older versions.
template <typename V>
PlayerGameStats readPlayerGameStats(const V &j, ReadRepairs *repairs = nullptr,
                                    Unknown unknown = Unknown::dropped) {
    PlayerGameStats s;
    const auto pid = find(j, "playerId");
    const auto gid = find(j, "gameId");
    if (!pid) fail("playerId", "obrigatório");
    if (!gid) fail("gameId", "obrigatório");
    s.playerId = truncatedNumber(*pid, "playerId", repairs);
    s.gameId = truncatedNumber(*gid, "gameId", repairs);
    const auto nick = find(j, "nicknameSnapshot");
    if (!missingOrNull(nick)) {
        if (!nick->isString()) fail("nicknameSnapshot", "esperado um texto ou null");
        s.nicknameSnapshot = textOfView(nick->text());
    }
    for (const auto &c : statsCounterKeys()) s.*c.field = countOrZero(j, c.key, repairs);
    // Lines written by older versions carry the turnovers under "tov".
    if (missingOrNull(find(j, "turnoverLost"))) s.turnoverLost = countOrZero(j, "tov", repairs);

    const auto manual = find(j, "allowManualPts");
    noteNonBoolean(manual, "allowManualPts", repairs);
    s.allowManualPts = manual && ((manual->isBool() && manual->boolValue()) ||
                                  (manual->isNumber() && manual->doubleValue() == 1.0));
    const auto played = find(j, "didPlay");
    noteNonBoolean(played, "didPlay", repairs);
    s.didPlay = !(played && ((played->isBool() && !played->boolValue()) ||
                             (played->isNumber() && played->doubleValue() == 0.0)));
    if (unknown == Unknown::kept)
        s.unknownMembers = unknownMembersOf(
            j, [](size_t place, std::string_view key) { return isStatsLineKey(place, key); });
    return s;
}

} // namespace tessaly::record_reading
