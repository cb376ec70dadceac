/*
 * Builds the two report-page factories the standings tab holds; each call creates a new team or
 * player report screen with its own training factory. Both lambdas capture the AppContext by
 * reference, so it must outlive the returned pages.
 */
#include "presentation/home/report_pages.h"

#include "presentation/home/report_training.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/reports/team_report_screen.h"

namespace tessaly {

StandingsReportPages standingsReportPages(AppContext &context) {
    StandingsReportPages pages;
    pages.teamReport = [&context](qint64 teamId, std::optional<QString> competitionLabel) {
        // The cast makes each lambda return a plain QWidget pointer rather than the concrete
        // screen type.
        return static_cast<QWidget *>(new TeamReportScreen(context, reportTrainingFactory(), teamId,
                                                           std::move(competitionLabel)));
    };
    pages.playerReport = [&context](std::optional<qint64> teamId, qint64 playerId,
                                    std::optional<QString> competitionLabel) {
        return static_cast<QWidget *>(new ReportsScreen(context, reportTrainingFactory(), teamId,
                                                        playerId, std::move(competitionLabel)));
    };
    return pages;
}

} // namespace tessaly
