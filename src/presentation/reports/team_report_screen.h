#pragma once

#include "core/app_state/app_state.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/logic/team_report_model.h"
#include "presentation/reports/widgets/pdf_export.h"
#include "presentation/training/training_report_section.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace tessaly {

class AppContext;
class AppShellBar;
class AppText;
class ReportsTeamTab;

// The view shown while a synchronisation with progress runs.
class ReportLoadingState final : public QWidget {
    Q_OBJECT
public:
    explicit ReportLoadingState(std::optional<QString> message, QWidget *parent = nullptr);
    QString messageText() const;

private:
    AppText *m_message;
};

// How the team report hands its document over; tests put their own in.
using TeamReportPdfExporter = std::function<QCoro::Task<PdfExportResult>(
    QWidget *, ServerDataState, QList<StatKey>, QList<PlayerGameStats>, QList<Game>, Team)>;

// The full-page team report; without an initial team it chooses one itself. It keeps the
// coach's choices (team, filter, statistics, chart switch) and shows the report of the
// state on this machine, a loading view during a synchronisation with progress, or a
// notice when there is no team.
class TeamReportScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TeamReportScreen(AppContext &context,
                              std::optional<qint64> initialTeamId = std::nullopt,
                              std::optional<QString> initialCompetition = std::nullopt,
                              QWidget *parent = nullptr);
    std::optional<qint64> initialTeamId() const { return m_initialTeamId; }
    std::optional<QString> initialCompetition() const { return m_initialCompetition; }

    std::optional<qint64> teamId() const { return m_teamId; }
    const ReportsFilterState &filter() const { return m_filter; }
    const QList<StatKey> &metrics() const { return m_metrics; }
    bool isExporting() const { return m_exporting; }
    // The report content shown, or none while loading or without a team.
    ReportsTeamTab *tab() const;
    ReportLoadingState *loadingView() const;
    QWidget *noticeView() const;
    QAbstractButton *actionButton(const QString &label) const;
    QWidget *staleChip() const;
    int renderCount() const { return m_renders; }
    void setPdfExporter(TeamReportPdfExporter exporter) { m_exporter = std::move(exporter); }

    // The screen's operations, as its buttons run them.
    QCoro::Task<> _openFilters();
    QCoro::Task<> _editMetrics(QWidget *context);
    QString _metricsSummary();
    QList<StatKey> _availableMetrics();
    QCoro::Task<> _exportPdf();
    void _refresh();
    void setTeam(qint64 teamId);
    void setFilter(const ReportsFilterState &filter);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render(const AppState &state, bool force = false);
    void showBody(QWidget *body);
    void openPlayer(qint64 playerId);
    QCoro::Task<> pickTeam();

    AppContext &m_context;
    std::optional<qint64> m_initialTeamId;
    std::optional<QString> m_initialCompetition;
    TrainingExerciseHandle m_exerciseHandle;
    std::optional<qint64> m_teamId;
    ReportsFilterState m_filter;
    QList<StatKey> m_metrics;
    bool m_showEvolutionChart = true;
    bool m_metricsLoaded = false;
    bool m_exporting = false;
    ReportDataPacker m_packer;
    TeamReportCache m_cache;
    TeamReportPdfExporter m_exporter;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    // What the shown body was built from; an equal key keeps the body.
    enum class BodyKind { none, loading, offline, empty, report };
    struct BodyKey {
        BodyKind kind = BodyKind::none;
        QString syncMessage;
        int computeCount = 0;
        qint64 teamId = 0;
        ReportsFilterState filter;
        QList<StatKey> metrics;
        bool showEvolutionChart = false;
        bool syncFailed = false;
        bool exporting = false;
        bool canGoBack = false;
        QString logo;
        friend bool operator==(const BodyKey &, const BodyKey &) = default;
    };
    BodyKey m_bodyKey;
    int m_lastCompute = -1;
    int m_renders = 0;
};

} // namespace tessaly
