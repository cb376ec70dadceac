#pragma once

#include "core/app_state/chunked_list.h"
#include "core/app_state/ordered_map.h"
#include "core/app_state/sync_status.h"
#include "domain/json.h"
#include "domain/models.h"
#include "domain/read_repairs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

namespace tessaly {

using IdSet = OrderedSet<qint64>;
// Period number -> value (points or seconds).
using PeriodMap = OrderedMap<qint64, qint64>;
template <typename V>
using GameMap = OrderedMap<qint64, V>;

inline constexpr qint64 kCurrentDataSchemaVersion = 4;

// Raised by AppState::fromJson/decode when the data file cannot be read as a state.
class AppStateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AppStateChanges;

// The one application state: a value. Copies are cheap because every list, map and set
// is implicitly shared; an edit builds new containers and leaves other copies untouched.
// Default construction gives the empty state the application starts with.
struct AppState {
    SyncStatus syncStatus;
    bool syncFailed = false;
    bool loggedIn = false;
    std::optional<QString> accountEmail;
    QList<Team> teams;
    QList<Player> players;
    QList<Game> games;
    ChunkedList<GameEvent> events;
    QList<Substitution> substitutions;
    GameMap<QList<qint64>> gameStarters;
    GameMap<bool> gameOpponentStatsEnabled;
    GameMap<bool> gameOpponentStartersDefined;
    QList<OpponentPlayer> opponentPlayers;
    ChunkedList<OpponentEvent> opponentEvents;
    std::optional<qint64> selectedTeamId;
    std::optional<qint64> selectedGameId;
    std::optional<qint64> selectedPlayerId;
    qint64 currentPeriod = 1;
    qint64 ourScore = 0;
    qint64 opponentScore = 0;
    std::optional<QString> localeCode;
    QStringList enabledPlayerStats;
    QStringList enabledQuarterStats;
    GameMap<PeriodMap> opponentManualQuarterScores;
    GameMap<qint64> gameCurrentPeriod;
    qint64 dataSchemaVersion = kCurrentDataSchemaVersion;
    OrderedMap<qint64, QString> teamLogos;
    OrderedMap<qint64, QString> playerAvatars;
    IdSet removedTeamLogoIds;
    IdSet removedPlayerAvatarIds;
    IdSet favoriteTeamIds;
    QStringList enabledReportTeamMetrics;
    QStringList enabledReportPlayerMetrics;
    std::optional<QString> themePreset;
    bool scoutHapticsEnabled = true;
    QList<Json> pendingSaves;
    QList<Json> pendingGamePushes;
    GameMap<PeriodMap> gameQuarterDurations;
    qint64 scoutTimerSeconds = 0;
    QList<PlayerGameStats> cachedStats;

    static AppState empty() { return AppState(); }

    // Every field of the receiver except those given. accountEmail is never changed here:
    // a state for another account is built whole.
    AppState copyWith(const AppStateChanges &changes) const;

    // The data file's JSON object, keys in the file's order.
    Json toJson() const;
    // Tolerant reader: repairs wrong values field by field and drops unreadable records.
    // Throws AppStateFormatError only for a per-period map that is neither object nor null.
    // `repairs`, when given, receives every record or field dropped or changed on the way.
    static AppState fromJson(const Json &json, ReadRepairs *repairs = nullptr);

    // Compact JSON text of toJson, as UTF-8: the whole content of the data file.
    QByteArray encode() const;
    // Parses the data file's text; throws AppStateFormatError when it is not JSON, not an
    // object, or fails fromJson. `repairs` as for fromJson.
    static AppState decode(const QByteArray &utf8, ReadRepairs *repairs = nullptr);
};

// The arguments of AppState::copyWith, in field order; a field left empty keeps the
// receiver's value. Call as state.copyWith({.selectedGameId = 7}). A clear flag set to
// true empties its optional field and wins over a value given for it.
struct AppStateChanges {
    std::optional<SyncStatus> syncStatus{};
    std::optional<bool> syncFailed{};
    std::optional<bool> loggedIn{};
    std::optional<QList<Team>> teams{};
    std::optional<QList<Player>> players{};
    std::optional<QList<Game>> games{};
    std::optional<ChunkedList<GameEvent>> events{};
    std::optional<QList<Substitution>> substitutions{};
    std::optional<GameMap<QList<qint64>>> gameStarters{};
    std::optional<GameMap<bool>> gameOpponentStatsEnabled{};
    std::optional<GameMap<bool>> gameOpponentStartersDefined{};
    std::optional<QList<OpponentPlayer>> opponentPlayers{};
    std::optional<ChunkedList<OpponentEvent>> opponentEvents{};
    std::optional<qint64> selectedTeamId{};
    std::optional<qint64> selectedGameId{};
    std::optional<qint64> selectedPlayerId{};
    std::optional<qint64> currentPeriod{};
    std::optional<qint64> ourScore{};
    std::optional<qint64> opponentScore{};
    std::optional<QString> localeCode{};
    std::optional<QStringList> enabledPlayerStats{};
    std::optional<QStringList> enabledQuarterStats{};
    std::optional<GameMap<PeriodMap>> opponentManualQuarterScores{};
    std::optional<GameMap<qint64>> gameCurrentPeriod{};
    std::optional<qint64> dataSchemaVersion{};
    std::optional<OrderedMap<qint64, QString>> teamLogos{};
    std::optional<OrderedMap<qint64, QString>> playerAvatars{};
    std::optional<IdSet> removedTeamLogoIds{};
    std::optional<IdSet> removedPlayerAvatarIds{};
    std::optional<IdSet> favoriteTeamIds{};
    std::optional<QStringList> enabledReportTeamMetrics{};
    std::optional<QStringList> enabledReportPlayerMetrics{};
    std::optional<QString> themePreset{};
    std::optional<bool> scoutHapticsEnabled{};
    std::optional<QList<Json>> pendingSaves{};
    std::optional<QList<Json>> pendingGamePushes{};
    std::optional<GameMap<PeriodMap>> gameQuarterDurations{};
    std::optional<qint64> scoutTimerSeconds{};
    std::optional<QList<PlayerGameStats>> cachedStats{};
    bool clearLocaleCode = false;
    bool clearSelectedGameId = false;
    bool clearSelectedPlayerId = false;
    bool clearSelectedTeamId = false;
};

// The tolerant integer reading of stored JSON: an integer as it is, any other number cut
// toward zero, a text holding a decimal integer (blanks around and a sign allowed);
// anything else gives none.
std::optional<qint64> tolerantInt(const Json &value);

// A decimal integer in text, blanks around and a leading sign allowed; none otherwise.
std::optional<qint64> parseDecimalInt(const QString &text);

// The game id of a pendingSaves entry: the "id" inside its "game" object, read tolerantly.
std::optional<qint64> pendingEntryGameId(const Json &entry);

} // namespace tessaly
