#pragma once

#include "core/help/stats_glossary.h"
#include "core/server/server_data_state.h"
#include "domain/models.h"
#include "presentation/documents/export_outcome.h"
#include "presentation/documents/pdf_export.h"
#include "presentation/reports/logic/player_report_document.h"
#include "presentation/reports/logic/report_stats.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tessaly {

class ShareOrPrint;

// How an export ended: the document was made and handed over, the coach stopped it, or it
// failed (the export has told the coach already).
using PdfExportResult = ExportOutcome;

// The team report document of the filtered games, under "relatorio_<team>.pdf".
QCoro::Task<PdfExportResult> exportTeamReportPdf(QWidget *context, ShareOrPrint *share,
                                                 ServerDataState data, QList<StatKey> metrics,
                                                 QList<PlayerGameStats> teamStats,
                                                 QList<Game> games, Team team);

// The player report document, under "relatorio_<player>.pdf".
QCoro::Task<PdfExportResult>
exportPlayerReportPdf(QWidget *context, ShareOrPrint *share, QList<Game> teamGames,
                      QList<PlayerGameStats> teamStats, PdfComparisonMode mode,
                      QList<StatKey> metrics, QList<Game> playerGames, QString playerName,
                      std::optional<qint64> jersey, QList<PlayerGameStats> playerStats,
                      qint64 teamId, QString teamName, QList<Team> teams);

// The same two documents for a caller that already holds the export context.
QCoro::Task<PdfExportOutcome> exportTeamReportPdf(PdfExportContext context, ServerDataState data,
                                                  QList<StatKey> metrics,
                                                  QList<PlayerGameStats> teamStats,
                                                  QList<Game> games, Team team);

QCoro::Task<PdfExportOutcome> exportPlayerReportPdf(
    PdfExportContext context, QList<Game> teamGames, QList<PlayerGameStats> teamStats,
    PdfComparisonMode mode, QList<StatKey> metrics, QList<Game> playerGames,
    QHash<qint64, Game> gamesById, QString playerName, std::optional<qint64> jersey,
    QList<PlayerGameStats> playerStats, qint64 teamId, QString teamName, QList<Team> teams);

} // namespace tessaly
