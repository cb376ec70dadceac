/*
 * Builds and hands over the team and player report PDFs in two layers. The widget overloads wrap
 * the parent widget, under a QPointer, together with the share-or-print service into a
 * PdfExportContext and delegate to the context overloads. Those assemble the document input, stamp
 * it with pdfToday, pick a file name and a cover image, and pass everything with the matching
 * builder function to runCoveredPdfExport. For the player report only the widget overload builds
 * the game-by-id lookup.
 */
#include "presentation/reports/widgets/pdf_export.h"

#include "presentation/reports/logic/team_report_document.h"

#include <QHash>
#include <QPointer>

namespace tessaly {

QCoro::Task<PdfExportOutcome> exportTeamReportPdf(PdfExportContext context, ServerDataState data,
                                                  QList<StatKey> metrics,
                                                  QList<PlayerGameStats> teamStats,
                                                  QList<Game> games, Team team) {
    // Fields fill in TeamReportDocumentInput's declaration order; team is copied rather than moved
    // because teamReportFileName still reads it afterwards.
    TeamReportDocumentInput input{
        std::move(data), std::move(metrics), std::move(teamStats), std::move(games), team,
        pdfToday(),      std::nullopt};
    const QString fileName = teamReportFileName(team);
    auto task =
        runCoveredPdfExport(context, std::move(input), QStringLiteral("cover-pdf-team-dark.jpg"),
                            &buildTeamReportDocument, fileName);
    co_return co_await task;
}

QCoro::Task<PdfExportOutcome> exportPlayerReportPdf(
    PdfExportContext context, QList<Game> teamGames, QList<PlayerGameStats> teamStats,
    PdfComparisonMode mode, QList<StatKey> metrics, QList<Game> playerGames,
    QHash<qint64, Game> gamesById, QString playerName, std::optional<qint64> jersey,
    QList<PlayerGameStats> playerStats, qint64 teamId, QString teamName, QList<Team> teams) {
    PlayerReportDocumentInput input;
    // The document gets only the count of team games, not the games themselves.
    input.teamGameCount = teamGames.size();
    input.teamStats = std::move(teamStats);
    input.mode = mode;
    input.metrics = std::move(metrics);
    input.playerGames = std::move(playerGames);
    input.gamesById = std::move(gamesById);
    // Copied, not moved, because playerReportFileName still needs the name two lines later.
    input.playerName = playerName;
    input.jersey = jersey;
    input.playerStats = std::move(playerStats);
    input.teamId = teamId;
    input.teamName = std::move(teamName);
    input.teams = std::move(teams);
    input.today = pdfToday();
    const QString fileName = playerReportFileName(playerName);
    auto task =
        runCoveredPdfExport(context, std::move(input), QStringLiteral("cover-pdf-player-dark.jpg"),
                            &buildPlayerReportDocument, fileName);
    co_return co_await task;
}

QCoro::Task<PdfExportResult> exportTeamReportPdf(QWidget *context, ShareOrPrint *share,
                                                 ServerDataState data, QList<StatKey> metrics,
                                                 QList<PlayerGameStats> teamStats,
                                                 QList<Game> games, Team team) {
    // The QPointer lets later steps notice that the widget was deleted while the export awaited.
    PdfExportContext where{QPointer<QWidget>(context), share};
    auto task = exportTeamReportPdf(where, std::move(data), std::move(metrics),
                                    std::move(teamStats), std::move(games), std::move(team));
    co_return co_await task;
}

QCoro::Task<PdfExportResult>
exportPlayerReportPdf(QWidget *context, ShareOrPrint *share, QList<Game> teamGames,
                      QList<PlayerGameStats> teamStats, PdfComparisonMode mode,
                      QList<StatKey> metrics, QList<Game> playerGames, QString playerName,
                      std::optional<qint64> jersey, QList<PlayerGameStats> playerStats,
                      qint64 teamId, QString teamName, QList<Team> teams) {
    QHash<qint64, Game> gamesById;
    // QHash::insert replaces an existing entry, so when both lists hold the same id the player's
    // copy of the game is the one kept.
    for (const Game &g : teamGames) gamesById.insert(g.id, g);
    for (const Game &g : playerGames) gamesById.insert(g.id, g);
    PdfExportContext where{QPointer<QWidget>(context), share};
    // teamGames can still be moved, since the hash already holds its own copies of the games.
    auto task = exportPlayerReportPdf(
        where, std::move(teamGames), std::move(teamStats), mode, std::move(metrics),
        std::move(playerGames), std::move(gamesById), std::move(playerName), jersey,
        std::move(playerStats), teamId, std::move(teamName), std::move(teams));
    co_return co_await task;
}

} // namespace tessaly
