#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/sync_status.h"
#include "domain/models.h"
#include "presentation/kit/logic/named_text.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <utility>

namespace tessaly::home {

// ---- Home shell and scout entry ----

enum class HomeView { dashboard, teams, standings, training };

QString homeViewTitle(HomeView view);

// "quarto 3", or "prorrogação 1" from period 5 on.
QString periodLabel(qint64 period);

// Our points and the opponent's, from what was recorded for the game (not the stored
// scores): the opponent's events when their scouting is on, else the typed period scores.
std::pair<qint64, qint64> liveScore(const AppState &state, const Game &game);

// The unfinished game (of any team) with the latest date, or none.
std::optional<Game> newestUnfinishedGame(const AppState &state);

// "LEÕES × TIGRES · quarto 3 · 45 × 40" for the scout entry dialog.
NamedText scoutEntrySummary(const AppState &state, const Game &game);

// ---- Dashboard ----

QString greeting(const QTime &localTime);

// The scout card's second line: whether some game is still unfinished.
QString scoutCardSubtitle(const AppState &state);

struct GridMetrics {
    int columns = 1;
    double cellWidth = 1;
};
// The dashboard's card grid for the width offered (10 apart, cells of at least 220).
GridMetrics dashGridMetrics(double width);
// The width left for a card's texts in a cell.
double dashTextWidth(double cellWidth);
// Every row is as tall as the tallest card's title and description need.
double dashRowHeight(double tallestTextHeight);

// ---- Teams hub ----

int playerGridColumns(double width);
double playerRowHeight(double textScale, bool anyPosition);

// "1 atleta · 3 jogos com scout": the team's players and its games that are not walkovers.
QString teamSummaryLine(const AppState &state, qint64 teamId);
// "7 atletas" / "1 atleta".
QString athleteCount(qsizetype count);

// The crest's letter: the first character of the trimmed name, upper-cased, or "?".
QString crestLetter(const QString &teamName);

// What a player card shows.
QString playerCardName(const Player &player);
QString playerBadge(const Player &player);

// ---- Team and player dialogs ----

// The number rule of both player dialogs; none when the text is acceptable.
std::optional<QString> jerseyNumberError(const QString &text, const QList<qint64> &usedNumbers);
// Numbers of the team's players (optionally leaving one player out).
QList<qint64> usedJerseyNumbers(const AppState &state, qint64 teamId,
                                std::optional<qint64> exceptPlayerId = std::nullopt);

qsizetype teamGamesCount(const AppState &state, qint64 teamId);
QString deleteTeamSubtitle(const QString &teamName);
// The warning of the team delete confirmation; none without games.
std::optional<QString> deleteTeamNotice(qsizetype gamesCount);

// "Ana (#7)", "este atleta (#12)", "este atleta".
QString playerDisplayLabel(const Player &player);
QString deletePlayerTitle(const Player &player);

// ---- Synchronisation banner ----

enum class SyncBannerLook { none, warning, danger, success, running };

struct SyncBannerForm {
    SyncBannerLook look = SyncBannerLook::none;
    QString text;
    std::optional<QString> action; // the queue forms only; they are tappable
    char32_t icon = 0;             // 0 for the running ring
    double iconSize = 0;

    friend bool operator==(const SyncBannerForm &, const SyncBannerForm &) = default;
};

SyncBannerForm syncBannerForm(const SyncStatus &status, bool syncFailed, qsizetype queuedSaves);

// ---- Pictures ----

// The crop view's side for a window's logical width: width - 80 within 240..360.
double cropSide(double windowWidth);

// "team_<id>_<millis>.png" / "player_<id>_<millis>.png".
QString teamLogoFileName(qint64 teamId, qint64 epochMillis);
QString playerPhotoFileName(qint64 playerId, qint64 epochMillis);

} // namespace tessaly::home
