/*
 * Serializes the domain records to ordered JSON with fixed key orders and hands reading to the
 * record_reading functions through a JsonRef view. PlayerGameStats keeps its counters in a
 * member-pointer table that drives both toJson and the published key lists, so the written order
 * and the key list stay in step. Game derives walkover outcomes from the two optional player
 * counts, and statsCounterFor routes each EventType to the counter it increments.
 */
#include "domain/models.h"

#include "domain/record_reading.h"

#include "domain/scoring.h"
#include "domain/text.h"

#include <array>
#include <cmath>

namespace tessaly {

// ---- Team ----

Json Team::toJson() const {
    // An absent description is written as null, so the key is always present.
    Json j = Json::object();
    j["id"] = id;
    j["name"] = toStd(name);
    j["description"] = textOrNull(description);
    return j;
}

Team Team::fromJson(const Json &j) { return record_reading::readTeam(JsonRef(j)); }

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

Player Player::fromJson(const Json &j) { return record_reading::readPlayer(JsonRef(j)); }

// ---- Game ----

namespace {
// A count under 5 is short; an absent count is never short, so with both counts absent none of the
// three walkover checks holds.
bool isShort(const std::optional<qint64> &count) { return count && *count < 5; }
} // namespace

// Example: woOurPlayers 4 with woOpponentPlayers 5 or absent is a loss; 4 with 3 is a double
// walkover instead.
bool Game::isWalkoverLoss() const { return isShort(woOurPlayers) && !isShort(woOpponentPlayers); }
bool Game::isWalkoverWin() const { return isShort(woOpponentPlayers) && !isShort(woOurPlayers); }
bool Game::isDoubleWalkover() const { return isShort(woOurPlayers) && isShort(woOpponentPlayers); }

Game Game::copyWith(const QString &newStatus, std::optional<qint64> newOurScore,
                    std::optional<qint64> newOpponentScore) const {
    // Copies every other field, so id, team, date and walkover counts carry over unchanged.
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
    // The date goes through DateTime's text form, which writes 'Z' only for UTC and the
    // microsecond digits only when they are nonzero.
    j["date"] = toStd(date.toIso8601String());
    j["opponent"] = toStd(opponent);
    j["location"] = textOrNull(location);
    j["competition"] = textOrNull(competition);
    j["notes"] = textOrNull(competition);
    j["status"] = toStd(status);
    // Unlike the text fields, absent scores and walkover counts leave their key out instead of
    // writing null.
    if (ourScore) j["ourScore"] = *ourScore;
    if (opponentScore) j["opponentScore"] = *opponentScore;
    if (woOurPlayers) j["woOurPlayers"] = *woOurPlayers;
    if (woOpponentPlayers) j["woOpponentPlayers"] = *woOpponentPlayers;
    return j;
}

Game Game::fromJson(const Json &j) { return record_reading::readGame(JsonRef(j)); }

// ---- Events ----

Json GameEvent::toJson() const {
    // The event type is stored by its enumerator name and the timestamp as DateTime text.
    Json j = Json::object();
    j["id"] = id;
    j["gameId"] = gameId;
    j["playerId"] = playerId;
    j["type"] = toStd(eventTypeName(type));
    j["period"] = period;
    j["timestamp"] = toStd(timestamp.toIso8601String());
    return j;
}

// Returns whatever readGameEvent gives, none included, where the other record types return a value
// directly.
std::optional<GameEvent> GameEvent::tryFromJson(const Json &j) {
    return record_reading::readGameEvent(JsonRef(j));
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
    return record_reading::readOpponentEvent(JsonRef(j));
}

// ---- OpponentPlayer ----

QString OpponentPlayer::displayName() const {
    // A name of only whitespace counts as missing; then the jersey number labels the player, as in
    // "Jogador #7".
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
    return record_reading::readOpponentPlayer(JsonRef(j));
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
    return record_reading::readSubstitution(JsonRef(j));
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
// Indices 0 to 13 run from bandMade to ptsManual, so the two flags are written just before index
// 14, ast.
constexpr size_t kCountersBeforeFlags = 14;

} // namespace

qint64 PlayerGameStats::points() const {
    // With allowManualPts the stored ptsManual wins over what scoreForMade gives from the four
    // made counts.
    return allowManualPts ? ptsManual : scoreForMade(bandMade, fg2Made, fg3Made, ftMade);
}

qint64 PlayerGameStats::fieldGoalAttempts() const {
    // Tracked mode sums made and missed field goals of the three kinds; free throws are excluded.
    if (!allowManualPts) return bandMade + bandMiss + fg2Made + fg2Miss + fg3Made + fg3Miss;
    // In manual mode a positive total overrides the per-kind fields; with total 0 and band 2, fg2
    // 3, fg3 1 the result is 6.
    if (shotAttTotalManual >= 1) return shotAttTotalManual;
    return bandAttManual + fg2AttManual + fg3AttManual;
}

qint64 PlayerGameStats::freeThrowAttempts() const {
    // Free-throw attempts follow the same switch: the manual count, or made plus missed.
    return allowManualPts ? ftAttManual : ftMade + ftMiss;
}

Json PlayerGameStats::toJson() const {
    Json j = Json::object();
    j["playerId"] = playerId;
    j["gameId"] = gameId;
    j["nicknameSnapshot"] = toStd(nicknameSnapshot);
    // Ordered JSON keeps insertion order, so this loop fixes the written key order; statsLineKeys
    // rebuilds the same sequence.
    for (size_t i = 0; i < std::size(kCounters); ++i) {
        if (i == kCountersBeforeFlags) {
            j["allowManualPts"] = allowManualPts;
            j["didPlay"] = didPlay;
        }
        // Each row's member pointer reads its counter, so one added row changes both this output
        // and statsLineKeys.
        j[kCounters[i].key] = this->*kCounters[i].field;
    }
    return j;
}

PlayerGameStats PlayerGameStats::fromJson(const Json &j) {
    return record_reading::readPlayerGameStats(JsonRef(j));
}

// The span views the static table, so it stays valid for the whole process.
std::span<const StatsCounterKey> statsCounterKeys() { return kCounters; }

std::span<const std::string_view> statsLineKeys() {
    // The keys in the order toJson writes them: three, the counters before the flags, the
    // flags, the rest of the counters.
    static const auto keys = [] {
        // The size is the 31 counters plus three identifying keys and two flags, 36 in all, and
        // the loops below fill every slot.
        std::array<std::string_view, std::size(kCounters) + 5> out{};
        size_t at = 0;
        for (const char *key : {"playerId", "gameId", "nicknameSnapshot"}) out[at++] = key;
        for (size_t i = 0; i < std::size(kCounters); ++i) {
            if (i == kCountersBeforeFlags) {
                out[at++] = "allowManualPts";
                out[at++] = "didPlay";
            }
            out[at++] = kCounters[i].key;
        }
        return out;
    }();
    return keys;
}

// Returns a reference into the given line, so the caller can bump the counter for an event in
// place. Some names differ from the enumerator, such as block to blkOrBadRebound and turnover to
// turnoverLost.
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
