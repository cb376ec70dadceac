#pragma once

#include "core/app_state/app_state.h"
#include "core/server/server_data_state.h"
#include "presentation/reports/logic/player_report_model.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {

// The player's profile against its reference on one axis per counting statistic.
class RadarChart final : public QWidget {
    Q_OBJECT
public:
    explicit RadarChart(QList<RadarAxis> axes, QWidget *parent = nullptr);
    const QList<RadarAxis> &axes() const { return m_axes; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(280, 280); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RadarAxis> m_axes;
};

// "Modo de comparação": yields the chosen mode, or none when closed.
QCoro::Task<std::optional<ComparisonMode>> showComparisonModeDialog(QWidget *context,
                                                                    ComparisonMode current);

// The searchable grid of the team's players; yields the chosen id, or none.
QCoro::Task<std::optional<qint64>> showPlayerPicker(QWidget *context, QList<Player> players,
                                                    std::optional<qint64> current,
                                                    QHash<qint64, QString> avatars);

// Whether a player matches the picker's search text.
bool playerMatchesSearch(const Player &player, const QString &search);

struct ReportsPlayerTabInputs : ReportTabInputs {
    std::optional<qint64> playerId;
    QList<Player> players;
    bool showRadarChart = true;
    ComparisonMode comparisonMode = ComparisonMode::vsTeam;
    std::function<void()> onPickPlayer;
};

// The page of the player report: header with the player and the switches, then the action
// bar, the filter chips and the report of the chosen player.
class ReportsPlayerTab final : public QWidget {
    Q_OBJECT
public:
    ReportsPlayerTab(const ServerDataState &data, const PlayerReportModel *model,
                     ReportsPlayerTabInputs inputs, QWidget *parent = nullptr);

    QString titleText() const;
    QString subtitleText() const;
    QList<ReportStatCard *> metricCards() const { return m_cards; }
    QString summaryText() const;
    QList<ReportGameRowCard *> gameRows() const { return findChildren<ReportGameRowCard *>(); }
    CollapsibleSection *section(const QString &title) const;
    RadarChart *radar() const { return findChild<RadarChart *>(); }
    ReportEmptyArt *emptyArt() const { return m_empty; }
    QAbstractButton *pickPlayerButton() const { return m_pickPlayer; }
    QAbstractButton *pickTeamButton() const { return m_pickTeam; }
    QHash<QString, bool> sectionStates() const;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader(const Team &team, const Player *player, int scoutedGames);
    void buildContent(QVBoxLayout *col);
    QWidget *buildSummary();
    QWidget *buildCharts();
    QWidget *buildGames();
    void applyPadding();
    void fitHeader();

    ServerDataState m_data;
    PlayerReportModel m_model;
    bool m_hasModel = false;
    ReportsPlayerTabInputs m_in;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    // Narrower than this, the titles beside the crest go under the header's row.
    static constexpr int kNarrowTitles = 160;
    QVBoxLayout *m_titles = nullptr;
    bool m_stacked = false;
    AppText *m_title = nullptr;
    AppText *m_subtitle = nullptr;
    QWidget *m_summary = nullptr;
    QList<ReportStatCard *> m_cards;
    ReportEmptyArt *m_empty = nullptr;
    QAbstractButton *m_pickPlayer = nullptr;
    QAbstractButton *m_pickTeam = nullptr;
};

} // namespace tessaly
