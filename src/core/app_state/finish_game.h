#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/save_failure.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tessaly {

// What finishing a game tells the user: a sentence ready to show, as a good toast when
// success is true and a bad one otherwise.
struct FinishResult {
    bool success = false;
    QString message;

    friend bool operator==(const FinishResult &, const FinishResult &) = default;
};

namespace finish_text {
inline const QString noGameSelected = QStringLiteral("Nenhum jogo selecionado.");
inline const QString gameNotFound = QStringLiteral("Jogo não encontrado.");
inline const QString noEvents = QStringLiteral("Nenhum evento registrado para este jogo.");
inline const QString refusedFallback = QStringLiteral("Erro ao salvar jogo no servidor.");
inline const QString sessionExpired =
    QStringLiteral("Sua sessão expirou. Entre de novo para salvar o jogo — nada foi perdido.");
inline const QString saved = QStringLiteral("Jogo salvo!");
inline const QString savedButNotCached =
    QStringLiteral("Jogo salvo no servidor") +
    QStringLiteral(", mas não foi possível gravar o cache deste aparelho.");
inline const QString savedOffline =
    QStringLiteral("Jogo salvo localmente. Será enviado ao servidor quando você reconectar.");
inline const QString scoutlessNotWritten =
    QStringLiteral("Não foi possível gravar o jogo neste aparelho.");
inline const QString freeSpaceAdvice = QStringLiteral("Libere espaço e tente de novo.");
inline const QString offlineNotWritten = scoutlessNotWritten + u' ' + freeSpaceAdvice;

// The same sentences with the cause of the write that failed: a taken folder is no full disk.
inline QString savedButNotCachedFor(SaveFailure cause) {
    return saveFailureText(cause, savedButNotCached);
}
inline QString offlineNotWrittenFor(SaveFailure cause) {
    return saveFailureText(cause, scoutlessNotWritten, freeSpaceAdvice);
}
inline QString scoutlessNotWrittenFor(SaveFailure cause) {
    return saveFailureText(cause, scoutlessNotWritten);
}
inline const QString scoutlessQueued =
    QStringLiteral("Jogo salvo. Será enviado ao servidor quando houver conexão.");
inline const QString snapshotTeamDescription = QStringLiteral("Adversário salvo automaticamente");
} // namespace finish_text

// JSON key of the statistics-line counter that one event of this type adds 1 to.
const char *statsFieldKey(EventType type);

// "<gameId>_<playerId>": at most one cached statistics line per key.
QString statsCacheKey(qint64 gameId, qint64 playerId);
inline QString statsCacheKey(const PlayerGameStats &line) {
    return statsCacheKey(line.gameId, line.playerId);
}

// The cache with these lines added: a cached line with the key of a new one gives way, and
// the new lines follow the rest in their order. A new line keeps the unknown members of the
// line it replaces, with its own value for a member of the same name, and its own.
QList<PlayerGameStats> mergeStatsIntoCache(const QList<PlayerGameStats> &cached,
                                           const QList<PlayerGameStats> &lines);

// Whether the opponent's own events are scouted in this game.
bool opponentStatsEnabled(const AppState &state, qint64 gameId);
// The sum of the opponent points typed per period for this game (0 without an entry).
qint64 typedOpponentPoints(const AppState &state, qint64 gameId);
bool hasOwnEvents(const AppState &state, qint64 gameId);
bool hasOpponentEvents(const AppState &state, qint64 gameId);

// {"<period>": {"our": n, "opp": n}, ...} in ascending period order, or none when no period
// has points on either side (typed opponent periods count even at 0).
std::optional<Json> periodScores(const AppState &state, qint64 gameId, bool opponentStatsOn);

// The team that stands for the opponent: the first whose lower-cased name equals the
// opponent's trimmed, lower-cased name.
const Team *findOpponentTeam(const QList<Team> &teams, const QString &opponent);

// The players an opponent snapshot still lacks: one per jersey number of the game's opponent
// players not yet used in the snapshot team, with ids counting up from firstId.
QList<Player> snapshotPlayersToCreate(const AppState &state, qint64 gameId,
                                      const Team &snapshotTeam, qint64 firstId);

// The game's team roster: player id -> nickname.
QHash<qint64, QString> rosterNicknames(const AppState &state, qint64 teamId);

// Everything a finished game is sent and cached with, worked out from the state.
struct FinishPlan {
    // One statistics map per player who has events: own players in the order of their first
    // event, then the opponent snapshot's players in the order of theirs.
    QList<Json> statsMaps;
    // The same lines as records, for the statistics cache.
    QList<PlayerGameStats> lines;
    qint64 ourScore = 0;
    qint64 opponentScore = 0;
    Json gamePayload;
    std::optional<Json> starters;
    std::optional<Json> substitutions;
    std::optional<Json> quarterDurations;

    Json statsArray() const;
};

// The lines, scores and payload of a game. `roster` is the team roster taken before the
// opponent snapshot was made: only its players' points make the own score.
FinishPlan planFinish(const AppState &state, const Game &game, bool opponentStatsOn,
                      const QHash<qint64, QString> &roster);

// A pendingSaves entry: "game", "stats", the optional parts, then "savedAt".
Json pendingSaveEntry(const FinishPlan &plan, const DateTime &savedAt);

// The state in which the game with this id is finished with these scores; nothing else of the
// game changes.
AppState applyGameFinished(const AppState &state, qint64 gameId, qint64 ourScore,
                           qint64 opponentScore);

// What one finish put into the state, so that its failure path can take back exactly that.
struct FinishUndo {
    // The game as it was before the finish: its status and scores come back.
    Game gameBefore;
    // The cache lines the finish added, and the lines of the same keys it replaced.
    QList<PlayerGameStats> addedLines;
    QList<PlayerGameStats> replacedLines;
    // The entry the finish queued, if any.
    std::optional<Json> queuedSave;
};

// The record of a finish that changes `before` by merging `lines` into the cache and queueing
// `queuedSave`.
FinishUndo finishUndoFor(const AppState &before, qint64 gameId, const QList<PlayerGameStats> &lines,
                         std::optional<Json> queuedSave);

// The state with that finish taken back and nothing else: whatever was published after it
// (a synchronisation merge, a click) stays. A game, line or entry that something else has
// changed or removed meanwhile is left as it now is.
AppState undoGameFinished(const AppState &state, const FinishUndo &undo);

} // namespace tessaly
