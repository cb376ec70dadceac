#pragma once

#include "core/app_state/app_state.h"
#include "presentation/reports/logic/player_report_model.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/widgets/pdf_export.h"
#include "presentation/training/training_report_section.h"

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
class ReportsPlayerTab;

// How the player report hands its document over; tests put their own in.
struct PlayerReportPdfInput {
    QList<Game> teamGames;
    QList<PlayerGameStats> teamStats;
    PdfComparisonMode mode = PdfComparisonMode::vsTeam;
    QList<StatKey> metrics;
    QList<Game> playerGames;
    QString playerName;
    std::optional<qint64> jersey;
    QList<PlayerGameStats> playerStats;
    qint64 teamId = 0;
    QString teamName;
    QList<Team> teams;
};
using PlayerReportPdfExporter =
    std::function<QCoro::Task<PdfExportResult>(QWidget *, PlayerReportPdfInput)>;

// The full-page player report of one athlete of a team. It keeps the coach's choices (team,
// player, comparison, filter, statistics, chart switches) and shows the report of the state
// on this machine, a loading view during a synchronisation with progress, or a notice.
class ReportsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(AppContext &context, std::optional<qint64> initialTeamId = std::nullopt,
                           std::optional<qint64> initialPlayerId = std::nullopt,
                           std::optional<QString> initialCompetition = std::nullopt,
                           QWidget *parent = nullptr);
    std::optional<qint64> initialTeamId() const { return m_initialTeamId; }
    std::optional<qint64> initialPlayerId() const { return m_initialPlayerId; }
    std::optional<QString> initialCompetition() const { return m_initialCompetition; }

    std::optional<qint64> teamId() const { return m_teamId; }
    std::optional<qint64> playerId() const { return m_playerId; }
    ComparisonMode comparisonMode() const { return m_mode; }
    const ReportsFilterState &filter() const { return m_filter; }
    bool isExporting() const { return m_exporting; }
    ReportsPlayerTab *tab() const;
    QWidget *noticeView() const;
    QAbstractButton *actionButton(const QString &label) const;
    void setPdfExporter(PlayerReportPdfExporter exporter) { m_exporter = std::move(exporter); }

    QCoro::Task<> _openFilters();
    QCoro::Task<> _editMetrics(QWidget *context);
    QString _metricsSummary();
    QList<StatKey> _availableMetrics();
    QCoro::Task<> _openComparisonMode();
    QCoro::Task<> _exportPdf();
    void _refresh();
    void _avisaSemAtleta();
    void setTeam(qint64 teamId);
    void setPlayer(qint64 playerId, ComparisonMode mode);
    void setFilter(const ReportsFilterState &filter);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render(const AppState &state, bool force = false);
    void showBody(QWidget *body);
    QCoro::Task<> pickTeam();
    QCoro::Task<> pickPlayer();
    QList<Player> teamPlayers(const ServerDataState &data) const;

    AppContext &m_context;
    std::optional<qint64> m_initialTeamId;
    std::optional<qint64> m_initialPlayerId;
    std::optional<QString> m_initialCompetition;
    TrainingExerciseHandle m_exerciseHandle;
    std::optional<qint64> m_teamId;
    std::optional<qint64> m_playerId;
    ComparisonMode m_mode = ComparisonMode::vsTeam;
    ReportsFilterState m_filter;
    QList<StatKey> m_metrics;
    bool m_showEvolutionChart = true;
    bool m_showRadarChart = true;
    bool m_metricsLoaded = false;
    bool m_exporting = false;
    ReportDataPacker m_packer;
    PlayerReportPdfExporter m_exporter;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    // What the model is computed from.
    struct ModelInputs {
        StateVersions versions;
        qint64 teamId = 0;
        std::optional<qint64> playerId;
        ReportsFilterState filter;
        QList<StatKey> metrics;
        ComparisonMode mode = ComparisonMode::vsTeam;
        friend bool operator==(const ModelInputs &, const ModelInputs &) = default;
    };
    // What the shown body was built from; an equal key keeps the body.
    enum class BodyKind { none, loading, offline, empty, report };
    struct BodyKey {
        BodyKind kind = BodyKind::none;
        QString syncMessage;
        ModelInputs model;
        bool showEvolutionChart = false;
        bool showRadarChart = false;
        bool syncFailed = false;
        bool exporting = false;
        bool canGoBack = false;
        QString logo;
        friend bool operator==(const BodyKey &, const BodyKey &) = default;
    };
    BodyKey m_bodyKey;
    // The last model and what it was computed from, so unchanged inputs cost nothing.
    ModelInputs m_modelInputs;
    std::optional<PlayerReportModel> m_model;
};

} // namespace tessaly
