/*
 * Reads the application's saved state from its JSON data file and writes it back. decode tries
 * three readers in turn: a split reading of the top object, a full simdjson parse, then nlohmann.
 * All three feed the same templated readState, so each accepts the same values, and each attempt
 * starts its repair notes afresh. Reading is tolerant: a wrong-kind field falls back to its empty
 * value, a damaged record is dropped alone, unknown record members are kept, and unknown top-level
 * keys are noted and not written back. toJson writes the form that reads back without repairs, and
 * copyWith builds a copy changed by optional fields.
 */
#include "core/app_state/app_state.h"

#include "core/app_state/data_file_writer.h"
#include "core/app_state/simdjson_view.h"
#include "domain/record_reading.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace tessaly {

// ---- tolerant scalars ----

std::optional<qint64> parseDecimalInt(const QString &text) {
    // Surrounding whitespace is trimmed and one sign is allowed; an empty text, a lone sign, or
    // any other character such as a point or inner space gives none.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size()) return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits too.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // This guards value * 10 - digit >= kMin, since the division rounds toward zero. For
        // "-9223372036854775808", value is -922337203685477580 before the last digit 8, and (kMin
        // + 8) / 10 equals it, so kMin is reached. With a last digit of 9 the bound is
        // -922337203685477579, value is smaller, and the text is refused.
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The positive text of the same magnitude also reaches kMin, but its negation does not
        // fit, so it reads as none.
        if (value == kMin) return std::nullopt;
        return -value;
    }
    return value;
}

namespace {

// A number beyond the 64-bit range reads as none, like a text of digits beyond it.
template <typename V>
std::optional<qint64> tolerantIntOf(const V &value) {
    if (value.isNumber()) return truncatedInt64Of(value);
    if (value.isString()) return parseDecimalInt(textOfView(value.text()));
    return std::nullopt;
}

} // namespace

// Wraps a nlohmann value in JsonRef so the same template serves every parser's view.
std::optional<qint64> tolerantInt(const Json &value) { return tolerantIntOf(JsonRef(value)); }

// Only entry.game.id is read; a missing or non-object level gives none, and the id may be a number
// or a decimal text.
std::optional<qint64> pendingEntryGameId(const Json &entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto game = entry.find("game");
    if (game == entry.end() || !game->is_object()) return std::nullopt;
    const auto id = game->find("id");
    if (id == game->end()) return std::nullopt;
    return tolerantInt(*id);
}

namespace {

// The text a stored value stands for, as the string lists and picture paths read it.
template <typename V>
QString textOf(const V &v) {
    // Null becomes an empty text; any other non-string is dumped as compact JSON, so 5 gives "5"
    // and true gives "true", with invalid UTF-8 replaced rather than thrown.
    if (v.isString()) return textOfView(v.text());
    if (v.isNull()) return QString();
    return fromStd(v.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// An integer exactly as the file writes it: anything else that reads changes form.
template <typename V>
bool isPlainInteger(const V &v) {
    return v.isInteger() && int64Of(v).has_value();
}

// An integer as `read` takes it, noting every value that is not written back as it stands.
template <typename V, typename Read>
std::optional<qint64> intNoted(const V &v, Read read, std::string_view field, ReadRepairs *r) {
    // A plain integer returns without a note. Anything else goes through read and is noted as
    // converted or as discarded, so the text "12" becomes 12 with a note.
    if (isPlainInteger(v)) return int64Of(v);
    const std::optional<qint64> n = read(v);
    noteRepair(r, field, n ? "valor convertido em inteiro" : "valor ilegível descartado");
    return n;
}

template <typename V>
std::optional<qint64> tolerantIntNoted(const V &v, std::string_view field, ReadRepairs *r) {
    return intNoted(
        v, [](const V &x) { return tolerantIntOf(x); }, field, r);
}

// A value whose text must be a decimal integer: integers and integer texts read, while a
// fractional number (whose text always has a point or exponent) does not.
template <typename V>
std::optional<qint64> integerText(const V &v) {
    if (v.isInteger()) return tolerantIntOf(v);
    if (v.isString()) return parseDecimalInt(textOfView(v.text()));
    return std::nullopt;
}

template <typename V>
std::optional<qint64> integerTextNoted(const V &v, std::string_view field, ReadRepairs *r) {
    return intNoted(
        v, [](const V &x) { return integerText(x); }, field, r);
}

// Map keys are short decimal texts: read without building a QString when they are plain.
std::optional<qint64> mapKey(std::string_view key, ReadRepairs *r) {
    // Fast path for 1 to 18 digits without a leading zero: eighteen nines still fit in 64 bits, so
    // no overflow check is needed. "0", "007", "-3" and longer keys take parseDecimalInt.
    if (!key.empty() && key.size() <= 18 && key.front() != '0') {
        qint64 value = 0;
        bool plain = true;
        for (const char c : key) {
            if (c < '0' || c > '9') {
                plain = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (plain) return value;
    }
    // A key that parses but prints differently is noted as rewritten: "007" and "+5" become 7 and
    // 5.
    const auto parsed = parseDecimalInt(textOfView(key));
    // "0" is the one plain key that starts with a zero.
    if (!parsed)
        noteRepair(r, key, "chave ilegível descartada");
    else if (std::to_string(*parsed) != key)
        noteRepair(r, key, "chave reescrita");
    return parsed;
}

// A value of the wrong kind where a list, map, text or flag belongs: the field's empty value.
template <typename V>
void noteWrongKind(const std::optional<V> &v, bool rightKind, const char *key, ReadRepairs *r) {
    // An absent key or a null value takes the empty value without a note; only a present value of
    // another kind is noted.
    if (v && !rightKind && !v->isNull()) noteRepair(r, key, "valor de tipo errado descartado");
}

template <typename V>
bool boolOr(const V &obj, const char *key, bool fallback, ReadRepairs *r) {
    const auto v = obj.member(key);
    noteWrongKind(v, v && v->isBool(), key, r);
    // The fallback covers absent, null and wrong-kind values alike: false for loggedIn, true for
    // scoutHapticsEnabled.
    return v && v->isBool() ? v->boolValue() : fallback;
}

template <typename V>
std::optional<QString> optionalText(const V &obj, const char *key, ReadRepairs *r) {
    const auto v = obj.member(key);
    noteWrongKind(v, v && v->isString(), key, r);
    if (!v || !v->isString()) return std::nullopt;
    return textOfView(v->text());
}

template <typename V>
std::optional<qint64> optionalInt(const V &obj, const char *key, ReadRepairs *r) {
    const auto v = obj.member(key);
    // Null and absent both give none silently; any other value is read tolerantly and noted when
    // it is not a plain integer.
    if (!v || v->isNull()) return std::nullopt;
    return tolerantIntNoted(*v, key, r);
}

template <typename V>
std::optional<V> arrayOf(const V &obj, const char *key, ReadRepairs *r) {
    const auto v = obj.member(key);
    noteWrongKind(v, v && v->isArray(), key, r);
    return v && v->isArray() ? v : std::nullopt;
}

template <typename V>
std::optional<V> objectOf(const V &obj, const char *key, ReadRepairs *r) {
    const auto v = obj.member(key);
    noteWrongKind(v, v && v->isObject(), key, r);
    return v && v->isObject() ? v : std::nullopt;
}

// A damaged record costs only that record, and the repairs name it.
template <typename List, typename V, typename Read>
List readRecords(const V &obj, const char *key, Read read, ReadRepairs *r) {
    List out;
    const auto arr = arrayOf(obj, key, r);
    if (!arr) return out;
    qint64 index = 0;
    arr->forEachElement([&](const V &element) {
        // Every element is entered before it is checked, and index counts dropped elements too, so
        // the positions in the notes match the file.
        if (r != nullptr) r->enter(key, index);
        ++index;
        if (!element.isObject()) {
            noteRepair(r, {}, "registro que não é um objeto descartado");
            return;
        }
        try {
            // Every reader here except the two event readers wraps its result in an optional, so a
            // none can only come from readGameEvent or readOpponentEvent.
            if (auto record = read(element, r))
                out.append(std::move(*record));
            else
                noteRepair(r, "type", "tipo de evento desconhecido: registro descartado");
        } catch (const std::exception &e) {
            // An exception from a reader drops only that record, and its message goes into the
            // note.
            noteRepair(r, {}, std::string("registro descartado (") + e.what() + ")");
        }
    });
    if (r != nullptr) r->leave();
    return out;
}

template <typename V>
QStringList readStringList(const V &obj, const char *key, ReadRepairs *r) {
    QStringList out;
    const auto arr = arrayOf(obj, key, r);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (!element.isString())
            noteRepair(r, key,
                       element.isNull() ? "elemento nulo descartado"
                                        : "elemento convertido em texto");
        // A null element is dropped; any other non-string is kept as its JSON text, so 5 becomes
        // "5".
        if (!element.isNull()) out.append(textOf(element));
    });
    return out;
}

template <typename V>
IdSet readIdSet(const V &obj, const char *key, ReadRepairs *r) {
    IdSet out;
    const auto arr = arrayOf(obj, key, r);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (const auto id = tolerantIntNoted(element, key, r))
            if (!out.insert(*id)) noteRepair(r, key, "id repetido descartado");
    });
    return out;
}

template <typename Value, typename V, typename Read>
GameMap<Value> readIdMap(const V &obj, const char *key, Read read, ReadRepairs *r) {
    GameMap<Value> out;
    const auto map = objectOf(obj, key, r);
    if (!map) return out;
    map->forEachMember([&](std::string_view name, const V &value) {
        // An unreadable key drops the whole entry; otherwise the entry is entered so that the
        // reader's own notes name key and id.
        const auto id = mapKey(name, r);
        if (!id) return;
        if (r != nullptr) r->enter(key, *id);
        auto read_ = read(value, r);
        if (r != nullptr) r->leave();
        if (!read_) return;
        // Keys that differ as text can meet as the same id, such as "7" and "007": the later value
        // replaces the earlier one, with a note.
        if (out.contains(*id)) noteRepair(r, key, "chave repetida: valor anterior descartado");
        out.insert(*id, std::move(*read_));
    });
    return out;
}

template <typename V>
GameMap<PeriodMap> readPeriodMaps(const V &obj, const char *key, ReadRepairs *r) {
    const auto readPeriods = [key](const V &value, ReadRepairs *r) -> std::optional<PeriodMap> {
        PeriodMap periods;
        // Null is an empty period map. The throw for any other non-object is not caught in
        // readIdMap, so it ends the whole reading as an AppStateFormatError.
        if (value.isNull()) return periods;
        if (!value.isObject())
            throw AppStateFormatError(std::string("'") + key +
                                      "': valor por período não é um objeto");
        value.forEachMember([&](std::string_view name, const V &amountValue) {
            const auto period = mapKey(name, r);
            const auto amount = integerTextNoted(amountValue, name, r);
            // An entry whose period or amount does not read is dropped; amounts must be integers
            // or integer texts, so 2.5 is dropped with a note.
            if (period && amount) periods.insert(*period, *amount);
        });
        return periods;
    };
    return readIdMap<PeriodMap>(obj, key, readPeriods, r);
}

template <typename V>
OrderedMap<qint64, QString> readPaths(const V &obj, const char *key, ReadRepairs *r) {
    const auto readPath = [](const V &value, ReadRepairs *r) -> std::optional<QString> {
        // A null or empty path drops the entry, so no id maps to an empty path.
        if (!value.isString() && !value.isNull()) noteRepair(r, {}, "convertido em texto");
        QString text = textOf(value);
        if (text.isEmpty()) return std::nullopt;
        return text;
    };
    return readIdMap<QString>(obj, key, readPath, r);
}

template <typename V>
QList<Json> readObjects(const V &obj, const char *key, ReadRepairs *r) {
    QList<Json> out;
    const auto arr = arrayOf(obj, key, r);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        // Objects are kept whole as JSON; any other element is noted and dropped.
        if (element.isObject())
            out.append(element.toJson());
        else
            noteRepair(r, key, "elemento que não é um objeto descartado");
    });
    return out;
}

// The top-level keys the reading knows; any other is not written back.
constexpr std::string_view kStateKeys[] = {
    "loggedIn",
    "accountEmail",
    "teams",
    "players",
    "games",
    "events",
    "substitutions",
    "gameStarters",
    "gameOpponentStatsEnabled",
    "gameOpponentStartersDefined",
    "opponentPlayers",
    "opponentEvents",
    "selectedTeamId",
    "selectedGameId",
    "selectedPlayerId",
    "currentPeriod",
    "ourScore",
    "opponentScore",
    "localeCode",
    "enabledPlayerStats",
    "enabledQuarterStats",
    "opponentManualQuarterScores",
    "gameCurrentPeriod",
    "dataSchemaVersion",
    "teamLogos",
    "playerAvatars",
    "removedTeamLogoIds",
    "removedPlayerAvatarIds",
    "favoriteTeamIds",
    "enabledReportTeamMetrics",
    "enabledReportPlayerMetrics",
    "themePreset",
    "scoutHapticsEnabled",
    "pendingSaves",
    "pendingGamePushes",
    "gameQuarterDurations",
    "scoutTimerSeconds",
    "cachedStats",
};

template <typename V, typename F>
void forEachKey(const V &obj, F f) {
    obj.forEachMember([&](std::string_view key, const V &) { f(key); });
}

// The file's top object is split, never parsed whole, to list its keys.
template <typename F>
void forEachKey(const DataFileRef &obj, F f) {
    obj.forEachKey(f);
}

template <typename V>
void noteUnknownKeys(const V &j, ReadRepairs *r) {
    // Without a collector nothing can be noted, so the key scan is skipped entirely.
    if (r == nullptr) return;
    forEachKey(j, [r](std::string_view key) {
        if (std::find(std::begin(kStateKeys), std::end(kStateKeys), key) == std::end(kStateKeys))
            r->note(key, "campo desconhecido não será regravado");
    });
}

// The tolerant reading of the whole file, over either parser's view.
template <typename V>
AppState readState(const V &j, ReadRepairs *r) {
    using namespace record_reading;
    // Only a non-object top level fails the whole reading here; faults inside fields are repaired.
    if (!j.isObject()) throw AppStateFormatError("o estado não é um objeto JSON");
    AppState s;
    s.loggedIn = boolOr(j, "loggedIn", false, r);
    s.accountEmail = optionalText(j, "accountEmail", r);
    // Members a record's reader does not know stay with the record and are written back.
    constexpr Unknown kept = Unknown::kept;
    // Only the games and cachedStats readers receive the repairs collector; the other record
    // readers here are given none.
    s.teams = readRecords<QList<Team>>(
        j, "teams", [](const V &t, ReadRepairs *) { return std::optional(readTeam(t, kept)); }, r);
    s.players = readRecords<QList<Player>>(
        j, "players", [](const V &p, ReadRepairs *) { return std::optional(readPlayer(p, kept)); },
        r);
    s.games = readRecords<QList<Game>>(
        j, "games", [](const V &g, ReadRepairs *r) { return std::optional(readGame(g, r, kept)); },
        r);
    s.events = readRecords<ChunkedList<GameEvent>>(
        j, "events", [](const V &e, ReadRepairs *) { return readGameEvent(e, kept); }, r);
    s.substitutions = readRecords<QList<Substitution>>(
        j, "substitutions",
        [](const V &x, ReadRepairs *) { return std::optional(readSubstitution(x, kept)); }, r);
    // A non-list value becomes an empty starter list with a note, and null an empty list without
    // one; either way the game keeps its entry.
    s.gameStarters = readIdMap<QList<qint64>>(
        j, "gameStarters",
        [](const V &v, ReadRepairs *r) {
            QList<qint64> ids;
            if (v.isArray())
                v.forEachElement([&](const V &e) {
                    if (const auto id = tolerantIntNoted(e, {}, r)) ids.append(*id);
                });
            else if (!v.isNull())
                noteRepair(r, {}, "valor que não é uma lista descartado");
            return std::optional(ids);
        },
        r);
    // Any non-boolean is kept as false with a note, so the game stays in the map.
    const auto strictlyTrue = [](const V &v, ReadRepairs *r) {
        if (!v.isBool()) noteRepair(r, {}, "lido como falso");
        return std::optional(v.isBool() && v.boolValue());
    };
    s.gameOpponentStatsEnabled = readIdMap<bool>(j, "gameOpponentStatsEnabled", strictlyTrue, r);
    s.gameOpponentStartersDefined =
        readIdMap<bool>(j, "gameOpponentStartersDefined", strictlyTrue, r);
    s.opponentPlayers = readRecords<QList<OpponentPlayer>>(
        j, "opponentPlayers",
        [](const V &p, ReadRepairs *) { return std::optional(readOpponentPlayer(p, kept)); }, r);
    s.opponentEvents = readRecords<ChunkedList<OpponentEvent>>(
        j, "opponentEvents", [](const V &e, ReadRepairs *) { return readOpponentEvent(e, kept); },
        r);
    s.selectedTeamId = optionalInt(j, "selectedTeamId", r);
    s.selectedGameId = optionalInt(j, "selectedGameId", r);
    s.selectedPlayerId = optionalInt(j, "selectedPlayerId", r);
    // Absent or unreadable values take 1 for the period and 0 for both scores.
    s.currentPeriod = optionalInt(j, "currentPeriod", r).value_or(1);
    s.ourScore = optionalInt(j, "ourScore", r).value_or(0);
    s.opponentScore = optionalInt(j, "opponentScore", r).value_or(0);
    s.localeCode = optionalText(j, "localeCode", r);
    s.enabledPlayerStats = readStringList(j, "enabledPlayerStats", r);
    s.enabledQuarterStats = readStringList(j, "enabledQuarterStats", r);
    s.opponentManualQuarterScores = readPeriodMaps(j, "opponentManualQuarterScores", r);
    // Per-game periods must be integers or integer texts, like the amounts in the period maps.
    s.gameCurrentPeriod = readIdMap<qint64>(
        j, "gameCurrentPeriod",
        [](const V &v, ReadRepairs *r) { return integerTextNoted(v, {}, r); }, r);
    s.dataSchemaVersion = optionalInt(j, "dataSchemaVersion", r).value_or(0);
    s.teamLogos = readPaths(j, "teamLogos", r);
    s.playerAvatars = readPaths(j, "playerAvatars", r);
    s.removedTeamLogoIds = readIdSet(j, "removedTeamLogoIds", r);
    s.removedPlayerAvatarIds = readIdSet(j, "removedPlayerAvatarIds", r);
    s.favoriteTeamIds = readIdSet(j, "favoriteTeamIds", r);
    s.enabledReportTeamMetrics = readStringList(j, "enabledReportTeamMetrics", r);
    s.enabledReportPlayerMetrics = readStringList(j, "enabledReportPlayerMetrics", r);
    s.themePreset = optionalText(j, "themePreset", r);
    s.scoutHapticsEnabled = boolOr(j, "scoutHapticsEnabled", true, r);
    s.pendingSaves = readObjects(j, "pendingSaves", r);
    s.pendingGamePushes = readObjects(j, "pendingGamePushes", r);
    s.gameQuarterDurations = readPeriodMaps(j, "gameQuarterDurations", r);
    s.scoutTimerSeconds = optionalInt(j, "scoutTimerSeconds", r).value_or(0);
    s.cachedStats = readRecords<QList<PlayerGameStats>>(
        j, "cachedStats",
        [](const V &l, ReadRepairs *r) { return std::optional(readPlayerGameStats(l, r, kept)); },
        r);
    // Unknown top-level keys are noted after every known field has been read.
    noteUnknownKeys(j, r);
    return s;
}

// ---- writing ----

std::string keyText(qint64 id) { return std::to_string(id); }

// The records as the data file holds them: their own members, then those this version does
// not know.
template <typename Range>
Json recordArray(const Range &records, qsizetype count) {
    Json arr = Json::array();
    arr.get_ref<Json::array_t &>().reserve(std::size_t(count));
    for (const auto &r : records) {
        Json record = r.toJson();
        // Members this version does not know are appended after the record's own, so they survive
        // a read and write cycle.
        r.unknownMembers.appendTo(record);
        arr.push_back(std::move(record));
    }
    return arr;
}

Json stringArray(const QStringList &list) {
    Json arr = Json::array();
    for (const QString &s : list) arr.push_back(toStd(s));
    return arr;
}

Json objectArray(const QList<Json> &objects) {
    Json arr = Json::array();
    for (const Json &o : objects) arr.push_back(o);
    return arr;
}

Json idArray(const IdSet &set) {
    Json arr = Json::array();
    for (qint64 id : set) arr.push_back(id);
    return arr;
}

template <typename V, typename Write>
Json idMap(const GameMap<V> &map, Write write) {
    Json obj = Json::object();
    // Keys are written as plain decimal text, which mapKey reads back through its fast path
    // without any note.
    for (const auto &[id, value] : map) obj[keyText(id)] = write(value);
    return obj;
}

Json periodMaps(const GameMap<PeriodMap> &map) {
    return idMap(map, [](const PeriodMap &periods) {
        Json inner = Json::object();
        for (const auto &[period, amount] : periods) inner[keyText(period)] = amount;
        return inner;
    });
}

Json paths(const OrderedMap<qint64, QString> &map) {
    Json obj = Json::object();
    // Pictures held in memory as "b64:" data never go to the file.
    for (const auto &[id, path] : map)
        if (!path.startsWith(u"b64:")) obj[keyText(id)] = toStd(path);
    return obj;
}

template <typename T>
void take(T &field, const std::optional<T> &given) {
    if (given) field = *given;
}

} // namespace

AppState AppState::copyWith(const AppStateChanges &c) const {
    AppState s = *this;
    take(s.syncStatus, c.syncStatus);
    take(s.syncFailed, c.syncFailed);
    take(s.loggedIn, c.loggedIn);
    take(s.teams, c.teams);
    take(s.players, c.players);
    take(s.games, c.games);
    take(s.events, c.events);
    take(s.substitutions, c.substitutions);
    take(s.gameStarters, c.gameStarters);
    take(s.gameOpponentStatsEnabled, c.gameOpponentStatsEnabled);
    take(s.gameOpponentStartersDefined, c.gameOpponentStartersDefined);
    take(s.opponentPlayers, c.opponentPlayers);
    take(s.opponentEvents, c.opponentEvents);
    // These fields are optionals themselves, so a present change is assigned as it stands.
    if (c.selectedTeamId) s.selectedTeamId = c.selectedTeamId;
    if (c.selectedGameId) s.selectedGameId = c.selectedGameId;
    if (c.selectedPlayerId) s.selectedPlayerId = c.selectedPlayerId;
    take(s.currentPeriod, c.currentPeriod);
    take(s.ourScore, c.ourScore);
    take(s.opponentScore, c.opponentScore);
    if (c.localeCode) s.localeCode = c.localeCode;
    take(s.enabledPlayerStats, c.enabledPlayerStats);
    take(s.enabledQuarterStats, c.enabledQuarterStats);
    take(s.opponentManualQuarterScores, c.opponentManualQuarterScores);
    take(s.gameCurrentPeriod, c.gameCurrentPeriod);
    take(s.dataSchemaVersion, c.dataSchemaVersion);
    take(s.teamLogos, c.teamLogos);
    take(s.playerAvatars, c.playerAvatars);
    take(s.removedTeamLogoIds, c.removedTeamLogoIds);
    take(s.removedPlayerAvatarIds, c.removedPlayerAvatarIds);
    take(s.favoriteTeamIds, c.favoriteTeamIds);
    take(s.enabledReportTeamMetrics, c.enabledReportTeamMetrics);
    take(s.enabledReportPlayerMetrics, c.enabledReportPlayerMetrics);
    if (c.themePreset) s.themePreset = c.themePreset;
    take(s.scoutHapticsEnabled, c.scoutHapticsEnabled);
    take(s.pendingSaves, c.pendingSaves);
    take(s.pendingGamePushes, c.pendingGamePushes);
    take(s.gameQuarterDurations, c.gameQuarterDurations);
    take(s.scoutTimerSeconds, c.scoutTimerSeconds);
    take(s.cachedStats, c.cachedStats);
    // The clearing flags apply after every assignment, so a change that both sets and clears a
    // field leaves it cleared.
    if (c.clearLocaleCode) s.localeCode.reset();
    if (c.clearSelectedGameId) s.selectedGameId.reset();
    if (c.clearSelectedPlayerId) s.selectedPlayerId.reset();
    if (c.clearSelectedTeamId) s.selectedTeamId.reset();
    return s;
}

Json AppState::toJson() const {
    Json j = Json::object();
    j["loggedIn"] = loggedIn;
    if (accountEmail) j["accountEmail"] = toStd(*accountEmail);
    j["teams"] = recordArray(teams, teams.size());
    j["players"] = recordArray(players, players.size());
    j["games"] = recordArray(games, games.size());
    j["events"] = recordArray(events, events.size());
    j["substitutions"] = recordArray(substitutions, substitutions.size());
    j["gameStarters"] = idMap(gameStarters, [](const QList<qint64> &ids) {
        Json arr = Json::array();
        for (qint64 id : ids) arr.push_back(id);
        return arr;
    });
    j["gameOpponentStatsEnabled"] = idMap(gameOpponentStatsEnabled, [](bool b) { return Json(b); });
    j["gameOpponentStartersDefined"] =
        idMap(gameOpponentStartersDefined, [](bool b) { return Json(b); });
    j["opponentPlayers"] = recordArray(opponentPlayers, opponentPlayers.size());
    j["opponentEvents"] = recordArray(opponentEvents, opponentEvents.size());
    // Absent ids, locale and theme are written as null, while an absent accountEmail is left out
    // altogether; both read back as none.
    j["selectedTeamId"] = intOrNull(selectedTeamId);
    j["selectedGameId"] = intOrNull(selectedGameId);
    j["selectedPlayerId"] = intOrNull(selectedPlayerId);
    j["currentPeriod"] = currentPeriod;
    j["ourScore"] = ourScore;
    j["opponentScore"] = opponentScore;
    j["localeCode"] = textOrNull(localeCode);
    j["enabledPlayerStats"] = stringArray(enabledPlayerStats);
    j["enabledQuarterStats"] = stringArray(enabledQuarterStats);
    j["opponentManualQuarterScores"] = periodMaps(opponentManualQuarterScores);
    j["gameCurrentPeriod"] = idMap(gameCurrentPeriod, [](qint64 p) { return Json(p); });
    j["dataSchemaVersion"] = dataSchemaVersion;
    j["teamLogos"] = paths(teamLogos);
    j["playerAvatars"] = paths(playerAvatars);
    j["removedTeamLogoIds"] = idArray(removedTeamLogoIds);
    j["removedPlayerAvatarIds"] = idArray(removedPlayerAvatarIds);
    j["favoriteTeamIds"] = idArray(favoriteTeamIds);
    j["enabledReportTeamMetrics"] = stringArray(enabledReportTeamMetrics);
    j["enabledReportPlayerMetrics"] = stringArray(enabledReportPlayerMetrics);
    j["themePreset"] = textOrNull(themePreset);
    j["scoutHapticsEnabled"] = scoutHapticsEnabled;
    j["pendingSaves"] = objectArray(pendingSaves);
    // Written only when non-empty; an absent key reads back as an empty list, so both forms read
    // the same.
    if (!pendingGamePushes.isEmpty()) j["pendingGamePushes"] = objectArray(pendingGamePushes);
    j["gameQuarterDurations"] = periodMaps(gameQuarterDurations);
    j["scoutTimerSeconds"] = scoutTimerSeconds;
    j["cachedStats"] = recordArray(cachedStats, cachedStats.size());
    return j;
}

AppState AppState::fromJson(const Json &j, ReadRepairs *repairs) {
    return readState(JsonRef(j), repairs);
}

QByteArray AppState::encode() const { return encodeDataFile(*this); }

namespace {

// The reading the data file had before the fast parse, kept for texts that the fast parse
// refuses (numbers beyond its range, nesting beyond its depth, broken JSON): whatever
// nlohmann reads still reads the same, and what it refuses fails with its own message.
AppState decodeWithNlohmann(const QByteArray &utf8, ReadRepairs *repairs) {
    Json j;
    try {
        // Both parser error kinds surface as AppStateFormatError carrying the parser's own
        // message.
        j = parseJson(std::string_view(utf8.constData(), size_t(utf8.size())));
    } catch (const Json::exception &e) {
        throw AppStateFormatError(e.what());
    } catch (const JsonFormatError &e) {
        throw AppStateFormatError(e.what());
    }
    return AppState::fromJson(j, repairs);
}

// Each reading starts its repairs afresh: one that gives up halfway hands over to the next.
template <typename Read>
AppState readNoting(ReadRepairs *repairs, Read read) {
    if (repairs == nullptr) return read(nullptr);
    ReadRepairs noted;
    AppState s = read(&noted);
    *repairs = std::move(noted);
    return s;
}

} // namespace

AppState AppState::decode(const QByteArray &utf8, ReadRepairs *repairs) {
    try {
        // The split reading reads the fields first, then validateRest checks the rest of the text.
        // DataFileNotBatchable or a format error falls through to the full parse below.
        DataFileRef::Root root(utf8.constData(), size_t(utf8.size()));
        return readNoting(repairs, [&root](ReadRepairs *r) {
            AppState s = readState(DataFileRef::ofRoot(root), r);
            root.validateRest();
            return s;
        });
    } catch (const DataFileNotBatchable &) {
    } catch (const AppStateFormatError &) {
        // The whole-text reading decides: broken JSON elsewhere gives its parse error first.
    }
    simdjson::dom::parser parser;
    // Nesting is limited to kMaxJsonDepth before parsing.
    limitNesting(parser, size_t(utf8.size()), kMaxJsonDepth);
    simdjson::dom::element root;
    simdjson::error_code error;
    const auto readRoot = [&root](ReadRepairs *r) { return readState(SimdJsonRef(root), r); };
    // The parser reads a few bytes past the text; a buffer with that much room is used as it
    // is (LocalStore reads with it), any other is copied.
    if (const_cast<QByteArray &>(utf8).data_ptr().freeSpaceAtEnd() >=
        qsizetype(simdjson::SIMDJSON_PADDING)) {
        // The last argument stops simdjson from reallocating, so it reads the buffer in place,
        // relying on the padding checked above.
        error = parser.parse(utf8.constData(), size_t(utf8.size()), false).get(root);
        if (!error) return readNoting(repairs, readRoot);
    } else {
        // A buffer without enough free space at its end is copied into a padded string first.
        const simdjson::padded_string copy(utf8.constData(), size_t(utf8.size()));
        error = parser.parse(copy).get(root);
        if (!error) return readNoting(repairs, readRoot);
    }
    // Only a simdjson parse error reaches this line; a readState failure over a parsed document
    // has already left from the returns above.
    return readNoting(repairs, [&utf8](ReadRepairs *r) { return decodeWithNlohmann(utf8, r); });
}

} // namespace tessaly
