#include "core/app_state/app_state.h"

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

std::optional<qint64> tolerantInt(const Json &value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        return qint64(u);
    }
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (std::isnan(d)) return std::nullopt;
        if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (value.is_string()) return parseDecimalInt(fromStd(value.get<std::string>()));
    return std::nullopt;
}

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
QString textOf(const Json &v) {
    if (v.is_string()) return fromStd(v.get<std::string>());
    if (v.is_null()) return QString();
    return fromStd(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A value whose text must be a decimal integer: integers and integer texts read, while a
// fractional number (whose text always has a point or exponent) does not.
std::optional<qint64> integerText(const Json &v) {
    if (v.is_number_integer()) return tolerantInt(v);
    if (v.is_string()) return parseDecimalInt(fromStd(v.get<std::string>()));
    return std::nullopt;
}

std::optional<qint64> mapKey(const std::string &key) { return parseDecimalInt(fromStd(key)); }

const Json *member(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool boolOr(const Json &obj, const char *key, bool fallback) {
    const Json *v = member(obj, key);
    return v != nullptr && v->is_boolean() ? v->get<bool>() : fallback;
}

std::optional<QString> optionalText(const Json &obj, const char *key) {
    const Json *v = member(obj, key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return fromStd(v->get<std::string>());
}

std::optional<qint64> optionalInt(const Json &obj, const char *key) {
    const Json *v = member(obj, key);
    return v == nullptr ? std::nullopt : tolerantInt(*v);
}

const Json *arrayOf(const Json &obj, const char *key) {
    const Json *v = member(obj, key);
    return v != nullptr && v->is_array() ? v : nullptr;
}

const Json *objectOf(const Json &obj, const char *key) {
    const Json *v = member(obj, key);
    return v != nullptr && v->is_object() ? v : nullptr;
}

// A damaged record costs only that record.
template <typename List, typename Read>
List readRecords(const Json &obj, const char *key, Read read) {
    List out;
    const Json *arr = arrayOf(obj, key);
    if (arr == nullptr) return out;
    for (const Json &element : *arr) {
        if (!element.is_object()) continue;
        try {
            if (auto record = read(element)) out.append(std::move(*record));
        } catch (const std::exception &) {}
    }
    return out;
}

template <typename T>
auto strictReader() {
    return [](const Json &j) { return std::optional<T>(T::fromJson(j)); };
}

QStringList readStringList(const Json &obj, const char *key) {
    QStringList out;
    const Json *arr = arrayOf(obj, key);
    if (arr == nullptr) return out;
    for (const Json &element : *arr)
        if (!element.is_null()) out.append(textOf(element));
    return out;
}

IdSet readIdSet(const Json &obj, const char *key) {
    IdSet out;
    const Json *arr = arrayOf(obj, key);
    if (arr == nullptr) return out;
    for (const Json &element : *arr)
        if (const auto id = tolerantInt(element)) out.insert(*id);
    return out;
}

template <typename V, typename Read>
GameMap<V> readIdMap(const Json &obj, const char *key, Read read) {
    GameMap<V> out;
    const Json *map = objectOf(obj, key);
    if (map == nullptr) return out;
    for (auto it = map->begin(); it != map->end(); ++it) {
        const auto id = mapKey(it.key());
        if (!id) continue;
        if (auto value = read(it.value())) out.insert(*id, std::move(*value));
    }
    return out;
}

GameMap<PeriodMap> readPeriodMaps(const Json &obj, const char *key) {
    return readIdMap<PeriodMap>(obj, key, [key](const Json &value) -> std::optional<PeriodMap> {
        PeriodMap periods;
        if (value.is_null()) return periods;
        if (!value.is_object())
            throw AppStateFormatError(std::string("'") + key +
                                      "': valor por período não é um objeto");
        for (auto it = value.begin(); it != value.end(); ++it) {
            const auto period = mapKey(it.key());
            const auto amount = integerText(it.value());
            if (period && amount) periods.insert(*period, *amount);
        }
        return periods;
    });
}

OrderedMap<qint64, QString> readPaths(const Json &obj, const char *key) {
    return readIdMap<QString>(obj, key, [](const Json &value) -> std::optional<QString> {
        QString text = textOf(value);
        if (text.isEmpty()) return std::nullopt;
        return text;
    });
}

QList<Json> readObjects(const Json &obj, const char *key) {
    QList<Json> out;
    const Json *arr = arrayOf(obj, key);
    if (arr == nullptr) return out;
    for (const Json &element : *arr)
        if (element.is_object()) out.append(element);
    return out;
}

// ---- writing ----

std::string keyText(qint64 id) { return std::to_string(id); }

Json textOrNull(const std::optional<QString> &s) { return s ? Json(toStd(*s)) : Json(nullptr); }
Json intOrNull(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }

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

AppState AppState::fromJson(const Json &j) {
    if (!j.is_object()) throw AppStateFormatError("o estado não é um objeto JSON");
    AppState s;
    s.loggedIn = boolOr(j, "loggedIn", false);
    s.accountEmail = optionalText(j, "accountEmail");
    s.teams = readRecords<QList<Team>>(j, "teams", strictReader<Team>());
    s.players = readRecords<QList<Player>>(j, "players", strictReader<Player>());
    s.games = readRecords<QList<Game>>(j, "games", strictReader<Game>());
    s.events = readRecords<ChunkedList<GameEvent>>(j, "events", &GameEvent::tryFromJson);
    s.substitutions =
        readRecords<QList<Substitution>>(j, "substitutions", strictReader<Substitution>());
    s.gameStarters = readIdMap<QList<qint64>>(j, "gameStarters", [](const Json &v) {
        QList<qint64> ids;
        if (v.is_array())
            for (const Json &e : v)
                if (const auto id = tolerantInt(e)) ids.append(*id);
        return std::optional(ids);
    });
    const auto strictlyTrue = [](const Json &v) {
        return std::optional(v.is_boolean() && v.get<bool>());
    };
    s.gameOpponentStatsEnabled = readIdMap<bool>(j, "gameOpponentStatsEnabled", strictlyTrue);
    s.gameOpponentStartersDefined = readIdMap<bool>(j, "gameOpponentStartersDefined", strictlyTrue);
    s.opponentPlayers =
        readRecords<QList<OpponentPlayer>>(j, "opponentPlayers", strictReader<OpponentPlayer>());
    s.opponentEvents =
        readRecords<ChunkedList<OpponentEvent>>(j, "opponentEvents", &OpponentEvent::tryFromJson);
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
    s.gameCurrentPeriod = readIdMap<qint64>(j, "gameCurrentPeriod", integerText);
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
        readRecords<QList<PlayerGameStats>>(j, "cachedStats", strictReader<PlayerGameStats>());
    return s;
}

QByteArray AppState::encode() const {
    const std::string text = toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

AppState AppState::decode(const QByteArray &utf8) {
    Json j;
    try {
        j = Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::exception &e) {
        throw AppStateFormatError(e.what());
    }
    return fromJson(j);
}

} // namespace tessaly
