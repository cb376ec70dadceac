#pragma once

#include "core/server/server_data_state.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/reports/logic/report_view_models.h"
#include "presentation/reports/logic/team_report_model.h"
#include "presentation/reports/widgets/reports_utils.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppText;
class ReportTraining;

// One tile of a report's card row: caption, trend, big value and a line under it.
class ReportStatCard final : public AppTappable {
    Q_OBJECT
public:
    ReportStatCard(const QString &label, const QString &value, int trend,
                   std::optional<StatKey> statKey, QList<PlayerGameStats> lines,
                   std::optional<QString> caption, std::function<void()> onTap,
                   QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QString captionText() const;
    int trend() const { return m_trend; }
    // A caption in the trend's colour in place of the trend word.
    void setTrendCaption(const QString &caption);
    // A tap action of its own in place of the statistic's detail.
    void setDetailAction(std::function<void()> action);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    int m_trend;
    std::optional<StatKey> m_statKey;
    std::optional<QString> m_caption;
    std::optional<QString> m_trendCaption;
    std::function<void()> m_detail;
};

char32_t trendGlyph(int trend);

// The one-line scope caption of a report section.
class ReportScopeLine final : public QWidget {
    Q_OBJECT
public:
    ReportScopeLine(const QString &subject, const ReportsFilterState &filter,
                    QWidget *parent = nullptr);
    QString text() const;

private:
    AppText *m_text;
};

// What a report's content is given besides its model, the same for the team and the player.
struct ReportTabInputs {
    qint64 teamId = 0;
    ReportsFilterState filter;
    QList<StatKey> metrics;
    bool showEvolutionChart = true;
    std::optional<QString> teamLogo;
    bool canGoBack = false;
    std::function<void(const ReportsFilterState &)> onFilterChanged;
    std::function<void()> onOpenFilters;
    std::function<void()> onPickTeam;
    std::function<void()> onBack;
    QWidget *actionBar = nullptr;
    // Builds the training section; none leaves the section out.
    ReportTraining *training = nullptr;
    // Sections the coach had opened or closed, by title, kept across rebuilds.
    QHash<QString, bool> sectionStates;
};

// What the team report content is given besides its model.
struct ReportsTeamTabInputs : ReportTabInputs {
    std::function<void(qint64)> onTeamChanged;
    std::function<void(qint64)> onOpenPlayer;
    std::function<void()> onGoHome;
};

// The start of a report tab's scrolling body: the action bar, then the chips of the active
// filters.
QVBoxLayout *startReportBody(QWidget *body, const ReportTabInputs &in);
// The art shown when the filter leaves no game, with `hint` and a button that clears it.
ReportEmptyArt *filteredOutArt(const QString &hint, const ReportTabInputs &in);
// The side padding of a report tab's header and body for its width.
void applyReportPadding(int width, QWidget *header, QWidget *body);

// The body of the team report: the header band and, scrolling under it, the cards, the
// highlights, the charts, the athletes, the training section and the games.
class ReportsTeamTab final : public QWidget {
    Q_OBJECT
public:
    ReportsTeamTab(const ServerDataState &data, const TeamReportModel &model,
                   ReportsTeamTabInputs inputs, QWidget *parent = nullptr);

    QList<ReportStatCard *> statCards() const { return m_cards; }
    QList<ReportGameRowCard *> gameRows() const;
    QList<CollapsibleSection *> sections() const;
    CollapsibleSection *section(const QString &title) const;
    QList<QAbstractButton *> athleteShortcuts() const { return m_athletes; }
    QList<QAbstractButton *> highlightRows() const { return m_highlightRows; }
    QString subtitleText() const;
    QString noteText() const { return m_note; }
    ReportEmptyArt *emptyArt() const { return m_empty; }
    QAbstractButton *teamSwitch() const { return m_switch; }
    QHash<QString, bool> sectionStates() const;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool sectionOpen(const QString &title, bool initially) const;
    // Opens an athlete's report, when the screen gave a way to.
    std::function<void()> opensPlayer(qint64 playerId) const;
    ReportEmptyArt *buildEmptyArt();
    void addCards(QVBoxLayout *col);
    void addSections(QVBoxLayout *col, const Team &team);
    QWidget *buildCharts();
    QWidget *buildHeader(const Team &team, qsizetype games);
    void fitHeader();
    QWidget *buildHighlights(const TeamReportModel &model);
    QWidget *buildGames(const TeamReportModel &model);
    void applyPadding();

    ReportsTeamTabInputs m_in;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    // Narrower than this, the titles beside the crest leave the subtitle under them.
    static constexpr int kNarrowTitles = 220;
    QVBoxLayout *m_titles = nullptr;
    bool m_stacked = false;
    AppText *m_title = nullptr;
    AppText *m_subtitle = nullptr;
    QList<ReportStatCard *> m_cards;
    QList<QAbstractButton *> m_athletes;
    QList<QAbstractButton *> m_highlightRows;
    QString m_note;
    ReportEmptyArt *m_empty = nullptr;
    QAbstractButton *m_switch = nullptr;
    // The games list is built on first opening and reads these.
    ServerDataState m_data;
    TeamReportModel m_model;
};

} // namespace tessaly
