#pragma once

#include "core/app_state/app_state.h"
#include "presentation/reports/logic/player_report_model.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/report_screen_base.h"
#include "presentation/reports/widgets/pdf_export.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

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
class ReportsScreen final : public ReportScreenBase {
    Q_OBJECT
public:
    ReportsScreen(AppContext &context, ReportTrainingFactory training,
                  std::optional<qint64> initialTeamId = std::nullopt,
                  std::optional<qint64> initialPlayerId = std::nullopt,
                  std::optional<QString> initialCompetition = std::nullopt,
                  QWidget *parent = nullptr);
    std::optional<qint64> initialPlayerId() const { return m_initialPlayerId; }

    std::optional<qint64> playerId() const { return m_playerId; }
    ComparisonMode comparisonMode() const { return m_mode; }
    ReportsPlayerTab *tab() const;
    void setPdfExporter(PlayerReportPdfExporter exporter) { m_exporter = std::move(exporter); }

    QCoro::Task<> _editMetrics(QWidget *context) override;
    QCoro::Task<> _openComparisonMode();
    QCoro::Task<> _exportPdf() override;
    void _avisaSemAtleta();
    void setTeam(qint64 teamId) override;
    void setPlayer(qint64 playerId, ComparisonMode mode);

private:
    void render(const AppState &state, bool force = false) override;
    // Keeps the chosen player when the team has it, or takes the team's first.
    QList<Player> settlePlayer(const ServerDataState &data);
    struct ModelInputs;
    ModelInputs computeModel(const AppState &state, const ServerDataState &data);
    void buildReport(const ServerDataState &data, const QList<Player> &players,
                     const FrameKey &frame);
    QCoro::Task<> pickPlayer();
    std::optional<PlayerReportPdfInput> pdfInput(const ServerDataState &data) const;
    QList<Player> teamPlayers(const ServerDataState &data) const;

    std::optional<qint64> m_initialPlayerId;
    std::optional<qint64> m_playerId;
    ComparisonMode m_mode = ComparisonMode::vsTeam;
    bool m_showRadarChart = true;
    PlayerReportPdfExporter m_exporter;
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
    // What the shown report was built from; an equal key keeps it.
    struct BodyKey {
        FrameKey frame;
        ModelInputs model;
        bool showRadarChart = false;
        friend bool operator==(const BodyKey &, const BodyKey &) = default;
    };
    BodyKey m_bodyKey;
    // The last model and what it was computed from, so unchanged inputs cost nothing.
    ModelInputs m_modelInputs;
    std::optional<PlayerReportModel> m_model;
};

} // namespace tessaly
