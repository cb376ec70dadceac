/*
 * Gathers from the app state the slice of one game that the scoresheet is drawn from, and chooses
 * the wording of the offer to export it. The builder finds the game and its team, then copies the
 * matching players, opponent players, events, opponent events, substitutions and starters by id.
 * The scout helpers tell whether a game still waits in a send queue, and give the offer's title
 * and subtitle for that case.
 */
#include "presentation/scout/logic/sumula_export_data.h"

#include "core/app_state/sync_merge.h"

#include <algorithm>

namespace tessaly {

// Both lookups must succeed: a missing game or a team id with no team gives nullopt, not partial
// data.
std::optional<SumulaExportData> buildSumulaExportData(const AppState &s, qint64 gameId) {
    const auto game = std::find_if(s.games.cbegin(), s.games.cend(),
                                   [&](const Game &g) { return g.id == gameId; });
    if (game == s.games.cend()) return std::nullopt;
    const auto team = std::find_if(s.teams.cbegin(), s.teams.cend(),
                                   [&](const Team &t) { return t.id == game->teamId; });
    if (team == s.teams.cend()) return std::nullopt;
    SumulaExportData d;
    d.game = *game;
    d.team = *team;
    for (const Player &p : s.players)
        if (p.teamId == team->id) d.players.append(p);
    for (const OpponentPlayer &p : s.opponentPlayers)
        if (p.gameId == gameId) d.opponentPlayers.append(p);
    for (const GameEvent &e : s.events)
        if (e.gameId == gameId) d.events.append(e);
    for (const OpponentEvent &e : s.opponentEvents)
        if (e.gameId == gameId) d.opponentEvents.append(e);
    // The whole map is copied, every game's entry included.
    d.opponentManualQuarterScores = s.opponentManualQuarterScores;
    d.opponentStatsEnabled = s.gameOpponentStatsEnabled.value(gameId, false);
    for (const Substitution &sub : s.substitutions)
        if (sub.gameId == gameId) d.substitutions.append(sub);
    d.starters = s.gameStarters.value(gameId);
    // A game with no stored period falls back to the global current period; the result is held in
    // 1..10, so 12 becomes 10 and 0 becomes 1.
    d.currentPeriod = std::clamp<qint64>(s.gameCurrentPeriod.value(gameId, s.currentPeriod), 1, 10);
    return d;
}

namespace scout {

bool isGameQueued(const AppState &s, qint64 gameId) {
    // A game finished without own events waits among the pushes, not the saves: it is not
    // on the server either.
    return std::any_of(s.pendingSaves.cbegin(), s.pendingSaves.cend(),
                       [&](const Json &entry) { return pendingEntryGameId(entry) == gameId; }) ||
           std::any_of(s.pendingGamePushes.cbegin(), s.pendingGamePushes.cend(),
                       [&](const Json &entry) { return pendingPushGameId(entry) == gameId; });
}

// An unfinished game gets the plain export wording and ignores queued; a finished one says saved
// locally when queued, sent to the server otherwise.
SumulaOfferText sumulaOfferText(bool finished, bool queued) {
    if (!finished)
        return {QStringLiteral("Exportar súmula"),
                QStringLiteral("A súmula sai com o placar por período e os dois elencos. Quer o "
                               "PDF agora?")};
    if (queued)
        return {QStringLiteral("Jogo salvo!"),
                QStringLiteral("O jogo está guardado neste aparelho e sobe assim que você "
                               "reconectar. Quer a súmula em PDF?")};
    return {QStringLiteral("Jogo salvo!"),
            QStringLiteral("As estatísticas foram enviadas ao servidor. Quer a súmula em PDF?")};
}

// Team and opponent are added through ofName/withName, while the separator and tail go in as plain
// text.
NamedText sumulaOfferNotice(const QString &teamName, const QString &opponentName) {
    return NamedText::ofName(teamName)
        .with(QStringLiteral(" × "))
        .withName(opponentName)
        .with(QStringLiteral(" — a súmula em PDF inclui os dois times e o placar por período."));
}

} // namespace scout
} // namespace tessaly
