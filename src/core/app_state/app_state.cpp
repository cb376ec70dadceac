#include "core/app_state/app_state.h"

#include "core/app_state/data_file_writer.h"
#include "core/app_state/simdjson_view.h"
#include "domain/record_reading.h"

#include <cmath>
#include <limits>
#include <string>

namespace tessaly {

// ---- tolerant scalars ----

std::optional<qint64> parseDecimalInt(const QString &text) {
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
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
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

std::optional<qint64> tolerantInt(const Json &value) { return tolerantIntOf(JsonRef(value)); }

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
    if (v.isString()) return textOfView(v.text());
    if (v.isNull()) return QString();
    return fromStd(v.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A value whose text must be a decimal integer: integers and integer texts read, while a
// fractional number (whose text always has a point or exponent) does not.
template <typename V>
std::optional<qint64> integerText(const V &v) {
    if (v.isInteger()) return tolerantIntOf(v);
    if (v.isString()) return parseDecimalInt(textOfView(v.text()));
    return std::nullopt;
}

// Map keys are short decimal texts: read without building a QString when they are plain.
std::optional<qint64> mapKey(std::string_view key) {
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
    return parseDecimalInt(textOfView(key));
}

template <typename V>
bool boolOr(const V &obj, const char *key, bool fallback) {
    const auto v = obj.member(key);
    return v && v->isBool() ? v->boolValue() : fallback;
}

template <typename V>
std::optional<QString> optionalText(const V &obj, const char *key) {
    const auto v = obj.member(key);
    if (!v || !v->isString()) return std::nullopt;
    return textOfView(v->text());
}

template <typename V>
std::optional<qint64> optionalInt(const V &obj, const char *key) {
    const auto v = obj.member(key);
    return v ? tolerantIntOf(*v) : std::nullopt;
}

template <typename V>
std::optional<V> arrayOf(const V &obj, const char *key) {
    const auto v = obj.member(key);
    return v && v->isArray() ? v : std::nullopt;
}

template <typename V>
std::optional<V> objectOf(const V &obj, const char *key) {
    const auto v = obj.member(key);
    return v && v->isObject() ? v : std::nullopt;
}

// A damaged record costs only that record.
template <typename List, typename V, typename Read>
List readRecords(const V &obj, const char *key, Read read) {
    List out;
    const auto arr = arrayOf(obj, key);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (!element.isObject()) return;
        try {
            if (auto record = read(element)) out.append(std::move(*record));
        } catch (const std::exception &) {}
    });
    return out;
}

template <typename Read>
auto always(Read read) {
    return [read](const auto &j) { return std::optional(read(j)); };
}

template <typename V>
QStringList readStringList(const V &obj, const char *key) {
    QStringList out;
    const auto arr = arrayOf(obj, key);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (!element.isNull()) out.append(textOf(element));
    });
    return out;
}

template <typename V>
IdSet readIdSet(const V &obj, const char *key) {
    IdSet out;
    const auto arr = arrayOf(obj, key);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (const auto id = tolerantIntOf(element)) out.insert(*id);
    });
    return out;
}

template <typename Value, typename V, typename Read>
GameMap<Value> readIdMap(const V &obj, const char *key, Read read) {
    GameMap<Value> out;
    const auto map = objectOf(obj, key);
    if (!map) return out;
    map->forEachMember([&](std::string_view name, const V &value) {
        const auto id = mapKey(name);
        if (!id) return;
        if (auto read_ = read(value)) out.insert(*id, std::move(*read_));
    });
    return out;
}

template <typename V>
GameMap<PeriodMap> readPeriodMaps(const V &obj, const char *key) {
    return readIdMap<PeriodMap>(obj, key, [key](const V &value) -> std::optional<PeriodMap> {
        PeriodMap periods;
        if (value.isNull()) return periods;
        if (!value.isObject())
            throw AppStateFormatError(std::string("'") + key +
                                      "': valor por período não é um objeto");
        value.forEachMember([&](std::string_view name, const V &amountValue) {
            const auto period = mapKey(name);
            const auto amount = integerText(amountValue);
            if (period && amount) periods.insert(*period, *amount);
        });
        return periods;
    });
}

template <typename V>
OrderedMap<qint64, QString> readPaths(const V &obj, const char *key) {
    return readIdMap<QString>(obj, key, [](const V &value) -> std::optional<QString> {
        QString text = textOf(value);
        if (text.isEmpty()) return std::nullopt;
        return text;
    });
}

template <typename V>
QList<Json> readObjects(const V &obj, const char *key) {
    QList<Json> out;
    const auto arr = arrayOf(obj, key);
    if (!arr) return out;
    arr->forEachElement([&](const V &element) {
        if (element.isObject()) out.append(element.toJson());
    });
    return out;
}

// The tolerant reading of the whole file, over either parser's view.
template <typename V>
AppState readState(const V &j) {
    using namespace record_reading;
    if (!j.isObject()) throw AppStateFormatError("o estado não é um objeto JSON");
    AppState s;
    s.loggedIn = boolOr(j, "loggedIn", false);
    s.accountEmail = optionalText(j, "accountEmail");
    s.teams = readRecords<QList<Team>>(j, "teams", always(readTeam<V>));
    s.players = readRecords<QList<Player>>(j, "players", always(readPlayer<V>));
    s.games = readRecords<QList<Game>>(j, "games", always(readGame<V>));
    s.events = readRecords<ChunkedList<GameEvent>>(j, "events", readGameEvent<V>);
    s.substitutions =
        readRecords<QList<Substitution>>(j, "substitutions", always(readSubstitution<V>));
    s.gameStarters = readIdMap<QList<qint64>>(j, "gameStarters", [](const V &v) {
        QList<qint64> ids;
        if (v.isArray())
            v.forEachElement([&](const V &e) {
                if (const auto id = tolerantIntOf(e)) ids.append(*id);
            });
        return std::optional(ids);
    });
    const auto strictlyTrue = [](const V &v) { return std::optional(v.isBool() && v.boolValue()); };
    s.gameOpponentStatsEnabled = readIdMap<bool>(j, "gameOpponentStatsEnabled", strictlyTrue);
    s.gameOpponentStartersDefined = readIdMap<bool>(j, "gameOpponentStartersDefined", strictlyTrue);
    s.opponentPlayers =
        readRecords<QList<OpponentPlayer>>(j, "opponentPlayers", always(readOpponentPlayer<V>));
    s.opponentEvents =
        readRecords<ChunkedList<OpponentEvent>>(j, "opponentEvents", readOpponentEvent<V>);
    s.selectedTeamId = optionalInt(j, "selectedTeamId");
    s.selectedGameId = optionalInt(j, "selectedGameId");
    s.selectedPlayerId = optionalInt(j, "selectedPlayerId");
    s.currentPeriod = optionalInt(j, "currentPeriod").value_or(1);
    s.ourScore = optionalInt(j, "ourScore").value_or(0);
    s.opponentScore = optionalInt(j, "opponentScore").value_or(0);
    s.localeCode = optionalText(j, "localeCode");
    s.enabledPlayerStats = readStringList(j, "enabledPlayerStats");
    s.enabledQuarterStats = readStringList(j, "enabledQuarterStats");
    s.opponentManualQuarterScores = readPeriodMaps(j, "opponentManualQuarterScores");
    s.gameCurrentPeriod =
        readIdMap<qint64>(j, "gameCurrentPeriod", [](const V &v) { return integerText(v); });
    s.dataSchemaVersion = optionalInt(j, "dataSchemaVersion").value_or(0);
    s.teamLogos = readPaths(j, "teamLogos");
    s.playerAvatars = readPaths(j, "playerAvatars");
    s.removedTeamLogoIds = readIdSet(j, "removedTeamLogoIds");
    s.removedPlayerAvatarIds = readIdSet(j, "removedPlayerAvatarIds");
    s.favoriteTeamIds = readIdSet(j, "favoriteTeamIds");
    s.enabledReportTeamMetrics = readStringList(j, "enabledReportTeamMetrics");
    s.enabledReportPlayerMetrics = readStringList(j, "enabledReportPlayerMetrics");
    s.themePreset = optionalText(j, "themePreset");
    s.scoutHapticsEnabled = boolOr(j, "scoutHapticsEnabled", true);
    s.pendingSaves = readObjects(j, "pendingSaves");
    s.pendingGamePushes = readObjects(j, "pendingGamePushes");
    s.gameQuarterDurations = readPeriodMaps(j, "gameQuarterDurations");
    s.scoutTimerSeconds = optionalInt(j, "scoutTimerSeconds").value_or(0);
    s.cachedStats =
        readRecords<QList<PlayerGameStats>>(j, "cachedStats", always(readPlayerGameStats<V>));
    return s;
}

// ---- writing ----

std::string keyText(qint64 id) { return std::to_string(id); }

template <typename Range>
Json recordArray(const Range &records, qsizetype count) {
    Json arr = Json::array();
    arr.get_ref<Json::array_t &>().reserve(std::size_t(count));
    for (const auto &r : records) arr.push_back(r.toJson());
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
    if (!pendingGamePushes.isEmpty()) j["pendingGamePushes"] = objectArray(pendingGamePushes);
    j["gameQuarterDurations"] = periodMaps(gameQuarterDurations);
    j["scoutTimerSeconds"] = scoutTimerSeconds;
    j["cachedStats"] = recordArray(cachedStats, cachedStats.size());
    return j;
}

AppState AppState::fromJson(const Json &j) { return readState(JsonRef(j)); }

QByteArray AppState::encode() const { return encodeDataFile(*this); }

namespace {

// The reading the data file had before the fast parse, kept for texts that the fast parse
// refuses (numbers beyond its range, nesting beyond its depth, broken JSON): whatever
// nlohmann reads still reads the same, and what it refuses fails with its own message.
AppState decodeWithNlohmann(const QByteArray &utf8) {
    Json j;
    try {
        j = parseJson(std::string_view(utf8.constData(), size_t(utf8.size())));
    } catch (const Json::exception &e) {
        throw AppStateFormatError(e.what());
    } catch (const JsonFormatError &e) {
        throw AppStateFormatError(e.what());
    }
    return AppState::fromJson(j);
}

} // namespace

AppState AppState::decode(const QByteArray &utf8) {
    try {
        DataFileRef::Root root(utf8.constData(), size_t(utf8.size()));
        AppState s = readState(DataFileRef::ofRoot(root));
        root.validateRest();
        return s;
    } catch (const DataFileNotBatchable &) {
    } catch (const AppStateFormatError &) {
        // The whole-text reading decides: broken JSON elsewhere gives its parse error first.
    }
    simdjson::dom::parser parser;
    limitNesting(parser, size_t(utf8.size()), kMaxJsonDepth);
    simdjson::dom::element root;
    simdjson::error_code error;
    // The parser reads a few bytes past the text; a buffer with that much room is used as it
    // is (LocalStore reads with it), any other is copied.
    if (const_cast<QByteArray &>(utf8).data_ptr().freeSpaceAtEnd() >=
        qsizetype(simdjson::SIMDJSON_PADDING)) {
        error = parser.parse(utf8.constData(), size_t(utf8.size()), false).get(root);
        if (!error) return readState(SimdJsonRef(root));
    } else {
        const simdjson::padded_string copy(utf8.constData(), size_t(utf8.size()));
        error = parser.parse(copy).get(root);
        if (!error) return readState(SimdJsonRef(root));
    }
    return decodeWithNlohmann(utf8);
}

} // namespace tessaly
