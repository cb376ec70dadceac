/*
 * Pure functions that turn AppState and model values into what the home screen shows: titles,
 * Portuguese labels, live scores, grid measures, the sync banner's form and stored picture names.
 * None keeps state; each reads only its arguments. Several build on one another: scoutEntrySummary
 * uses liveScore and periodLabel, teamSummaryLine and athleteCount share counted, playerBadge
 * falls back to crestLetter of playerCardName, and deletePlayerTitle wraps playerDisplayLabel. The
 * grid functions share usableWidth, so a non-finite width is measured as 360.
 */
#include "presentation/home/logic/home_rules.h"

#include "core/navigation/app_nav_dest.h"
#include "core/theme/app_icons.h"
#include "domain/scoring.h"

#include <algorithm>
#include <cmath>

namespace tessaly::home {

QString homeViewTitle(HomeView view) {
    switch (view) {
    case HomeView::dashboard:
        return appNavLabel(AppNavDest::home);
    case HomeView::teams:
        return appNavLabel(AppNavDest::teams);
    case HomeView::standings:
        return appNavLabel(AppNavDest::standings);
    case HomeView::training:
        return appNavLabel(AppNavDest::training);
    }
    // Reached only when `view` holds a value outside the four enumerators; the title is then
    // empty.
    return {};
}

QString periodLabel(qint64 period) {
    // Period 5 gives "prorrogação 1" and 6 gives "prorrogação 2"; 4 and below, zero or negatives
    // included, are shown as "quarto N" unchanged.
    if (period > 4) return QStringLiteral("prorrogação ") + QString::number(period - 4);
    return QStringLiteral("quarto ") + QString::number(period);
}

std::pair<qint64, qint64> liveScore(const AppState &state, const Game &game) {
    qint64 ours = 0;
    // Our side always sums the game's recorded events, whatever the opponent setting is.
    for (const GameEvent &e : state.events)
        if (e.gameId == game.id) ours += eventTypePoints(e.type);
    qint64 theirs = 0;
    // A game missing from the map counts as scouting off, so the typed period scores are used.
    if (state.gameOpponentStatsEnabled.value(game.id, false)) {
        for (const OpponentEvent &e : state.opponentEvents)
            if (e.gameId == game.id) theirs += eventTypePoints(e.type);
    } else if (const PeriodMap *manual = state.opponentManualQuarterScores.find(game.id)) {
        for (const auto &entry : *manual) theirs += entry.value;
    }
    return {ours, theirs};
}

std::optional<Game> newestUnfinishedGame(const AppState &state) {
    std::optional<Game> newest;
    for (const Game &g : state.games) {
        if (g.isFinished()) continue;
        // isAfter is strict, so among games with the same date the first in state.games is kept.
        if (!newest || g.date.isAfter(newest->date)) newest = g;
    }
    return newest;
}

NamedText scoutEntrySummary(const AppState &state, const Game &game) {
    NamedText summary;
    const auto team = std::find_if(state.teams.cbegin(), state.teams.cend(),
                                   [&](const Team &t) { return t.id == game.teamId; });
    // When the game's team is not in state.teams, the summary starts with the opponent's name and
    // has no " × ".
    if (team != state.teams.cend())
        summary.withName(team->name.toUpper()).with(QStringLiteral(" × "));
    summary.withName(game.displayOpponent());
    // The period part appears only when a current period is stored for this game.
    if (const qint64 *period = state.gameCurrentPeriod.find(game.id))
        summary.with(QStringLiteral(" · ") + periodLabel(*period));
    const auto [ours, theirs] = liveScore(state, game);
    summary.with(QStringLiteral(" · ") + QString::number(ours) + QStringLiteral(" × ") +
                 QString::number(theirs));
    return summary;
}

QString greeting(const QTime &localTime) {
    const int hour = localTime.hour();
    // Hours 0–11 give the morning text, 12–17 the afternoon one, and 18–23 the evening one.
    if (hour < 12) return QStringLiteral("Bom dia, treinador");
    if (hour < 18) return QStringLiteral("Boa tarde, treinador");
    return QStringLiteral("Boa noite, treinador");
}

QString scoutCardSubtitle(const AppState &state) {
    const bool running = std::any_of(state.games.cbegin(), state.games.cend(),
                                     [](const Game &g) { return !g.isFinished(); });
    return running ? QStringLiteral("Partida em andamento · toque para retomar")
                   : QStringLiteral("Criar um novo jogo e começar");
}

namespace {
// NaN or an infinite width, which an unsized layout can offer, falls back to 360.
double usableWidth(double width) { return std::isfinite(width) ? width : 360.0; }
} // namespace

GridMetrics dashGridMetrics(double width) {
    const double w = usableWidth(width);
    GridMetrics m;
    // Width 700 gives floor(710 / 220) = 3 columns; width 100 gives 0, raised to 1.
    m.columns = std::max(1, static_cast<int>(std::floor((w + 10) / 220)));
    // With 3 columns at width 700, two gaps of 10 leave (700 - 20) / 3 ≈ 226.7 per cell; the floor
    // of 1 keeps cells positive for tiny widths.
    m.cellWidth = std::max(1.0, (w - (m.columns - 1) * 10) / m.columns);
    return m;
}

double dashTextWidth(double cellWidth) { return std::max(1.0, cellWidth - 32); }

double dashRowHeight(double tallestTextHeight) {
    // A row is never below 112: a text height of 20 gives 112, and 50 gives 128.
    return std::max(112.0, tallestTextHeight + 76 + 2);
}

int playerGridColumns(double width) {
    const double w = usableWidth(width);
    // Width 430 gives floor(440 / 142) = 3 columns.
    return std::max(1, static_cast<int>(std::floor((w + 10) / 142)));
}

double playerRowHeight(double textScale, bool anyPosition) {
    // At textScale 1 a card is 113.8 + 2 = 115.8 tall, or 130.2 with the position line.
    double h = 14 * textScale * 1.2 + 97;
    if (anyPosition) h += 12 * textScale * 1.2;
    return h + 2;
}

namespace {
QString counted(qsizetype n, const char *one, const char *many) {
    // Only exactly 1 takes the singular, so 0 reads "0 atletas".
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}
} // namespace

QString athleteCount(qsizetype count) { return counted(count, "atleta", "atletas"); }

QString teamSummaryLine(const AppState &state, qint64 teamId) {
    const qsizetype players = std::count_if(state.players.cbegin(), state.players.cend(),
                                            [&](const Player &p) { return p.teamId == teamId; });
    const qsizetype games =
        std::count_if(state.games.cbegin(), state.games.cend(), [&](const Game &g) {
            // Games where either side walked over are left out of the scout count.
            return g.teamId == teamId && !g.woOurPlayers && !g.woOpponentPlayers;
        });
    return athleteCount(players) + QStringLiteral(" · ") + counted(games, "jogo", "jogos") +
           QStringLiteral(" com scout");
}

QString crestLetter(const QString &teamName) {
    const QString trimmed = teamName.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    // A letter outside the basic plane is two code units; keep it whole.
    const int len = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(len).toUpper();
}

QString playerCardName(const Player &player) {
    const QString trimmed = player.nickname.trimmed();
    // A blank or space-only nickname is shown as "Atleta".
    return trimmed.isEmpty() ? QStringLiteral("Atleta") : trimmed;
}

QString playerBadge(const Player &player) {
    // A jersey number takes precedence; without one the badge is the name's first letter, "A" for
    // a blank nickname.
    if (player.jerseyNumber) return QStringLiteral("#") + QString::number(*player.jerseyNumber);
    return crestLetter(playerCardName(player));
}

std::optional<QString> jerseyNumberError(const QString &text, const QList<qint64> &usedNumbers) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Informe o número do atleta.");
    bool ok = false;
    // Only text that does not parse as an integer gets the digits message; the parsed value is
    // what is compared, so "07" matches a stored 7.
    const qint64 number = trimmed.toLongLong(&ok);
    if (!ok) return QStringLiteral("Use um número de até 3 dígitos.");
    if (usedNumbers.contains(number))
        return QStringLiteral("Já existe um jogador com o número ") + trimmed +
               QStringLiteral(" neste time.");
    return std::nullopt;
}

QList<qint64> usedJerseyNumbers(const AppState &state, qint64 teamId,
                                std::optional<qint64> exceptPlayerId) {
    QList<qint64> used;
    for (const Player &p : state.players)
        if (p.teamId == teamId && p.jerseyNumber && p.id != exceptPlayerId)
            used.append(*p.jerseyNumber);
    return used;
}

qsizetype teamGamesCount(const AppState &state, qint64 teamId) {
    // Unlike teamSummaryLine, walkover games are counted here too.
    return std::count_if(state.games.cbegin(), state.games.cend(),
                         [&](const Game &g) { return g.teamId == teamId; });
}

QString deleteTeamSubtitle(const QString &teamName) {
    return QStringLiteral("Todos os atletas de ") + teamName.trimmed() +
           QStringLiteral(" serão removidos permanentemente.");
}

std::optional<QString> deleteTeamNotice(qsizetype gamesCount) {
    // Zero or a negative count gives no notice.
    if (gamesCount <= 0) return std::nullopt;
    return QStringLiteral("Este time tem ") + QString::number(gamesCount) +
           (gamesCount == 1 ? QStringLiteral(" jogo registrado")
                            : QStringLiteral(" jogos registrados")) +
           QStringLiteral(". Todos os relatórios e dados de scout serão perdidos.");
}

QString playerDisplayLabel(const Player &player) {
    const QString trimmed = player.nickname.trimmed();
    QString label = trimmed.isEmpty() ? QStringLiteral("este atleta") : trimmed;
    if (player.jerseyNumber)
        label += QStringLiteral(" (#") + QString::number(*player.jerseyNumber) + QLatin1Char(')');
    return label;
}

QString deletePlayerTitle(const Player &player) {
    return QStringLiteral("Excluir ") + playerDisplayLabel(player) + QLatin1Char('?');
}

SyncBannerForm syncBannerForm(const SyncStatus &status, bool syncFailed, qsizetype queuedSaves) {
    switch (status.phase) {
    case SyncPhase::idle:
    case SyncPhase::error:
        // Idle or error with nothing queued gives the default form, whose look is none.
        if (queuedSaves <= 0) return {};
        // A failed sync makes the queue form the danger one with a retry action; otherwise it is
        // the warning form.
        if (syncFailed)
            return {SyncBannerLook::danger,
                    QStringLiteral("Não foi possível sincronizar. ") +
                        QString::number(queuedSaves) +
                        QStringLiteral(" jogo(s) continuam guardados neste aparelho."),
                    QStringLiteral("Tentar de novo"), glyph::cloudOff, 18};
        return {SyncBannerLook::warning,
                QString::number(queuedSaves) + QStringLiteral(" jogo(s) aguardando sincronização"),
                QStringLiteral("Sincronizar agora"), glyph::cloudUpload, 18};
    case SyncPhase::done:
        // Done shows success whatever is still queued.
        return {SyncBannerLook::success, QStringLiteral("Dados sincronizados"), std::nullopt,
                glyph::checkCircle, 15};
    case SyncPhase::pendingSaves:
    case SyncPhase::syncingTeams:
    case SyncPhase::syncingPlayers:
    case SyncPhase::fetchingData:
        // The running phases use the status message when one is set; icon 0 selects the ring
        // instead of a glyph.
        return {SyncBannerLook::running,
                status.message.value_or(QStringLiteral("Sincronizando dados…")), std::nullopt, 0,
                12};
    }
    // Reached only for a phase outside the listed enumerators.
    return {};
}

// Window 300 gives 220, raised to 240; 400 gives 320; 500 gives 420, cut to 360.
double cropSide(double windowWidth) { return std::clamp(windowWidth - 80, 240.0, 360.0); }

QString teamLogoFileName(qint64 teamId, qint64 epochMillis) {
    // Team 3 at 1700 ms gives "team_3_1700.png".
    return QStringLiteral("team_%1_%2.png").arg(teamId).arg(epochMillis);
}

QString playerPhotoFileName(qint64 playerId, qint64 epochMillis) {
    return QStringLiteral("player_%1_%2.png").arg(playerId).arg(epochMillis);
}

} // namespace tessaly::home
