#pragma once

#include "core/app_state/app_state.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/logic/team_report_model.h"
#include "presentation/reports/report_screen_base.h"
#include "presentation/reports/widgets/pdf_export.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {

class AppContext;
class ReportsTeamTab;

// How the team report hands its document over; tests put their own in.
using TeamReportPdfExporter = std::function<QCoro::Task<PdfExportResult>(
    QWidget *, ServerDataState, QList<StatKey>, QList<PlayerGameStats>, QList<Game>, Team)>;

// The full-page team report; without an initial team it chooses one itself. It keeps the
// coach's choices (team, filter, statistics, chart switch) and shows the report of the
// state on this machine, a loading view during a synchronisation with progress, or a
// notice when there is no team.
class TeamReportScreen final : public ReportScreenBase {
    Q_OBJECT
public:
    TeamReportScreen(AppContext &context, ReportTrainingFactory training,
                     std::optional<qint64> initialTeamId = std::nullopt,
                     std::optional<QString> initialCompetition = std::nullopt,
                     QWidget *parent = nullptr);

    // The report content shown, or none while loading or without a team.
    ReportsTeamTab *tab() const;
    void setPdfExporter(TeamReportPdfExporter exporter) { m_exporter = std::move(exporter); }

    QCoro::Task<> _editMetrics(QWidget *context) override;
    QCoro::Task<> _exportPdf() override;
    void setTeam(qint64 teamId) override;

private:
    void render(const AppState &state, bool force = false) override;
    void buildReport(const ServerDataState &data, const TeamReportModel &model,
                     const FrameKey &frame);
    void openPlayer(qint64 playerId);

    TeamReportCache m_cache;
    TeamReportPdfExporter m_exporter;
    // What the shown report was built from; an equal key keeps it.
    struct BodyKey {
        FrameKey frame;
        int computeCount = 0;
        friend bool operator==(const BodyKey &, const BodyKey &) = default;
    };
    BodyKey m_bodyKey;
};

} // namespace tessaly
