#pragma once

#include "core/app_state/app_state.h"
#include "presentation/kit/logic/named_text.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessaly {

// What the game scoresheet is built from, read from one state.
struct SumulaExportData {
    Game game;
    Team team;
    QList<Player> players;
    QList<OpponentPlayer> opponentPlayers;
    QList<GameEvent> events;
    QList<OpponentEvent> opponentEvents;
    // Every game's typed opponent points; the scoresheet reads its own game's entry.
    GameMap<PeriodMap> opponentManualQuarterScores;
    bool opponentStatsEnabled = false;
    QList<Substitution> substitutions;
    QList<qint64> starters;
    qint64 currentPeriod = 1;
};

// The scoresheet input of a game, or none when the game or its team is missing.
std::optional<SumulaExportData> buildSumulaExportData(const AppState &state, qint64 gameId);

namespace scout {

// Whether the game waits in a queue to be sent (finished games with or without statistics).
bool isGameQueued(const AppState &state, qint64 gameId);

// Title and subtitle of the scoresheet offer.
struct SumulaOfferText {
    QString title;
    QString subtitle;
};
SumulaOfferText sumulaOfferText(bool finished, bool queued);
NamedText sumulaOfferNotice(const QString &teamName, const QString &opponentName);

} // namespace scout
} // namespace tessaly
