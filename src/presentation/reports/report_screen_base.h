#pragma once

#include "core/app_state/app_state.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/logic/reports_filter_state.h"
#include "presentation/reports/report_training.h"
#include "presentation/reports/widgets/pdf_export.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {

class AppContext;
class AppText;
struct ReportTabInputs;

// The view shown while a synchronisation with progress runs.
class ReportLoadingState final : public QWidget {
    Q_OBJECT
public:
    explicit ReportLoadingState(std::optional<QString> message, QWidget *parent = nullptr);
    QString messageText() const;

private:
    AppText *m_message;
};

// What the player and the team report screens have alike: the frame and the body shown in
// it, the coach's team, filter and statistics, the loading view and the notice without a
// team, the action bar, the filter dialog and the course of a PDF export. A screen renders
// its own report and says when its body must be built again.
class ReportScreenBase : public QWidget {
    Q_OBJECT
public:
    std::optional<qint64> initialTeamId() const { return m_initialTeamId; }
    std::optional<QString> initialCompetition() const { return m_initialCompetition; }
    std::optional<qint64> teamId() const { return m_teamId; }
    const ReportsFilterState &filter() const { return m_filter; }
    const QList<StatKey> &metrics() const { return m_metrics; }
    bool isExporting() const { return m_exporting; }
    // The view shown while loading, or none.
    ReportLoadingState *loadingView() const;
    QWidget *noticeView() const;
    QAbstractButton *actionButton(const QString &label) const;
    QWidget *staleChip() const;
    int renderCount() const { return m_renders; }

    // The screen's operations, as its buttons run them.
    QCoro::Task<> _openFilters();
    virtual QCoro::Task<> _editMetrics(QWidget *context) = 0;
    QString _metricsSummary();
    QList<StatKey> _availableMetrics();
    void _refresh();
    virtual QCoro::Task<> _exportPdf() = 0;
    virtual void setTeam(qint64 teamId) = 0;
    void setFilter(const ReportsFilterState &filter);

protected:
    // `labelPrefix` names the screen in the log of its background tasks.
    ReportScreenBase(AppContext &context, ReportTrainingFactory training,
                     std::optional<qint64> initialTeamId, std::optional<QString> initialCompetition,
                     QList<StatKey> metrics, QString labelPrefix, QWidget *parent);

    // What every report body is built from besides the screen's own model.
    struct FrameKey {
        qint64 teamId = 0;
        ReportsFilterState filter;
        QList<StatKey> metrics;
        bool showEvolutionChart = false;
        bool syncFailed = false;
        bool exporting = false;
        bool canGoBack = false;
        QString logo;
        friend bool operator==(const FrameKey &, const FrameKey &) = default;
    };

    void showEvent(QShowEvent *event) override;
    virtual void render(const AppState &state, bool force = false) = 0;
    void renderNow() { render(currentState()); }
    const AppState &currentState() const;
    // The statistics the coach chose last time, read once from the stored names.
    void loadMetricsOnce(const QStringList &storedNames);
    // Shows the loading view during a synchronisation with progress, or the notice while
    // there is no team; true when one of them is what the screen shows now.
    bool renderLoading(const AppState &state, bool force);
    bool renderNoTeam(const AppState &state, const ServerDataState &data, bool force,
                      const QString &emptyTitle, const QString &emptyText);
    // Keeps the chosen team when the data knows it, or takes the first team.
    void settleTeam(const ServerDataState &data);
    FrameKey frameKey(const AppState &state) const;
    // Whether the report body shown is still the one to show; otherwise the screen builds
    // a new one and hands it to showReport.
    bool reportIsCurrent(bool force) const { return !force && m_kind == BodyKind::report; }
    // The frame's share of a tab's inputs: the key's values, the action bar (with `extra`
    // after the PDF button) and the callbacks every report has.
    void fillTabInputs(ReportTabInputs &in, const FrameKey &key, QList<QWidget *> extra);
    QWidget *body() const { return m_body; }
    void showReport(QWidget *content, QScrollArea *scrollArea, int scrollToKeep);
    // Hides the toast, marks the export as running, and tells how it went once `start`'s
    // document has been made and handed over.
    QCoro::Task<> runExport(std::function<QCoro::Task<PdfExportResult>()> start);
    QCoro::Task<> pickTeam();
    void warn(const QString &text);
    QString taskLabel(const QString &what) const;

    AppContext &m_context;
    std::optional<qint64> m_teamId;
    ReportsFilterState m_filter;
    QList<StatKey> m_metrics;
    bool m_showEvolutionChart = true;
    bool m_exporting = false;
    ReportDataPacker m_packer;
    std::unique_ptr<ReportTraining> m_training;
    ReportTrainingFactory m_trainingFactory;

private:
    enum class BodyKind { none, loading, offline, empty, report };
    void showBody(QWidget *body, BodyKind kind);

    std::optional<qint64> m_initialTeamId;
    std::optional<QString> m_initialCompetition;
    QString m_labelPrefix;
    bool m_metricsLoaded = false;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    BodyKind m_kind = BodyKind::none;
    QString m_syncMessage;
    int m_renders = 0;
};

// The vertical scroll of a tab about to be replaced, to keep in the new one.
int scrollValueOf(const QScrollArea *area);

} // namespace tessaly
