#pragma once

#include "domain/date_time.h"
#include "domain/event_type.h"
#include "domain/json.h"
#include "domain/unknown_members.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>
#include <string_view>

namespace tessaly {

// Records are plain values: an edit builds a new record; code that looks for one compares ids.
// The readers are strict and throw JsonFormatError rather than build half a record. Each
// record carries the members of its stored form that this version does not read
// (`unknownMembers`), so that the data file keeps them; an edit that starts from the record
// keeps them too.

struct Team {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    UnknownMembers unknownMembers;

    QString displayName() const { return name.toUpper(); }
    Json toJson() const;
    static Team fromJson(const Json &j);
};

struct Player {
    qint64 id = 0;
    qint64 teamId = 0;
    QString nickname;
    std::optional<qint64> jerseyNumber;
    std::optional<QString> position;
    UnknownMembers unknownMembers;

    QString displayName() const;
    Json toJson() const;
    static Player fromJson(const Json &j);
};

struct Game {
    qint64 id = 0;
    qint64 teamId = 0;
    DateTime date;
    QString opponent;
    std::optional<QString> location;
    std::optional<QString> competition;
    QString status = QStringLiteral("draft");
    std::optional<qint64> ourScore;
    std::optional<qint64> opponentScore;
    std::optional<qint64> woOurPlayers;
    std::optional<qint64> woOpponentPlayers;
    UnknownMembers unknownMembers;

    bool isFinished() const { return status == u"finished"; }
    QString displayOpponent() const { return opponent.toUpper(); }
    bool isWalkoverLoss() const;
    bool isWalkoverWin() const;
    bool isDoubleWalkover() const;
    Game copyWith(const QString &newStatus, std::optional<qint64> newOurScore,
                  std::optional<qint64> newOpponentScore) const;

    Json toJson() const;
    static Game fromJson(const Json &j);
};

struct GameEvent {
    qint64 id = 0;
    qint64 gameId = 0;
    qint64 playerId = 0;
    EventType type = EventType::bandMade;
    qint64 period = 1;
    DateTime timestamp;
    UnknownMembers unknownMembers;

    Json toJson() const;
    // Empty when the type names no EventType; throws on any other broken rule.
    static std::optional<GameEvent> tryFromJson(const Json &j);
};

struct OpponentEvent {
    qint64 id = 0;
    qint64 gameId = 0;
    qint64 opponentPlayerId = 0;
    EventType type = EventType::bandMade;
    qint64 period = 1;
    DateTime timestamp;
    UnknownMembers unknownMembers;

    Json toJson() const;
    static std::optional<OpponentEvent> tryFromJson(const Json &j);
};

struct OpponentPlayer {
    qint64 id = 0;
    qint64 gameId = 0;
    qint64 jerseyNumber = 0;
    std::optional<QString> name;
    UnknownMembers unknownMembers;

    QString displayName() const;
    Json toJson() const;
    static OpponentPlayer fromJson(const Json &j);
};

struct Substitution {
    qint64 id = 0;
    qint64 gameId = 0;
    qint64 period = 1;
    qint64 playerOutId = 0;
    qint64 playerInId = 0;
    DateTime timestamp;
    UnknownMembers unknownMembers;

    Json toJson() const;
    static Substitution fromJson(const Json &j);
};

// The statistics line of one player in one finished game. Its reader is lenient (it also
// serves lines downloaded from the server and written by older versions).
struct PlayerGameStats {
    qint64 playerId = 0;
    qint64 gameId = 0;
    QString nicknameSnapshot;
    qint64 bandMade = 0;
    qint64 bandMiss = 0;
    qint64 fg2Made = 0;
    qint64 fg2Miss = 0;
    qint64 fg3Made = 0;
    qint64 fg3Miss = 0;
    qint64 ftMade = 0;
    qint64 ftMiss = 0;
    qint64 ptsManual = 0;
    bool allowManualPts = false;
    bool didPlay = true;
    qint64 ast = 0;
    qint64 oreb = 0;
    qint64 dreb = 0;
    qint64 fouls = 0;
    qint64 foulsDrawn = 0;
    qint64 steal = 0;
    qint64 recoveredBall = 0;
    qint64 isoAtt = 0;
    qint64 intercept = 0;
    qint64 turnoverLost = 0;
    qint64 badPass = 0;
    qint64 violation = 0;
    qint64 forcedDecision = 0;
    qint64 badRead = 0;
    qint64 defHelp = 0;
    qint64 blkOrBadRebound = 0;
    qint64 cutAllowed = 0;
    qint64 bandAttManual = 0;
    qint64 fg2AttManual = 0;
    qint64 fg3AttManual = 0;
    qint64 ftAttManual = 0;
    qint64 shotAttTotalManual = 0;
    UnknownMembers unknownMembers;

    qint64 points() const;
    // Attempts as the reports count them: typed-by-hand lines use their typed attempts.
    qint64 fieldGoalAttempts() const;
    qint64 freeThrowAttempts() const;

    Json toJson() const;
    static PlayerGameStats fromJson(const Json &j);
};

// A counter of a statistics line with its JSON key.
struct StatsCounterKey {
    const char *key;
    qint64 PlayerGameStats::*field;
};
// Every counter of a statistics line, in the order its JSON form writes them.
std::span<const StatsCounterKey> statsCounterKeys();
// The keys a statistics line's JSON form writes, in its order.
std::span<const std::string_view> statsLineKeys();

// The statistics-line counter into which finishing a game adds an event of this type.
qint64 &statsCounterFor(PlayerGameStats &line, EventType type);

} // namespace tessaly
