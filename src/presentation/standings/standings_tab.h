#pragma once

#include "core/app_state/app_state.h"
#include "presentation/documents/pdf_export.h"
#include "presentation/standings/logic/standings_view_logic.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QPainter;
class QRectF;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {

class AppContext;
class AppText;
class StandingsCard;
class StandingsGrid;
class StandingsLeaders;

// The ranked table of one competition: sortable by any column, spread over the width or
// with a frozen team column beside sideways-scrolling numbers when narrow.
class StandingsTable final : public QWidget {
    Q_OBJECT
public:
    StandingsTable(std::function<void(const StandingsRow &)> onOpenTeamReport,
                   std::function<void(const StandingsRow &)> onShowCampaign,
                   QWidget *parent = nullptr);
    void setData(std::shared_ptr<const StandingsData> data, QHash<qint64, QString> teamLogos);
    StandingsColumn sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }
    QList<StandingsColumn> columns() const;
    // The rows in the order shown.
    const QList<StandingsRow> &shownRows() const { return m_rows; }
    void _onSort(StandingsColumn column);
    StandingsGrid *grid() const { return m_grid; }

private:
    void refresh();
    void paintPlace(QPainter &p, const QRectF &pos, int place) const;
    void paintTeamCell(QPainter &p, const QRectF &r, int rowIndex) const;
    std::function<void(const StandingsRow &)> m_onOpenTeamReport;
    std::function<void(const StandingsRow &)> m_onShowCampaign;
    std::shared_ptr<const StandingsData> m_data;
    QHash<qint64, QString> m_logos;
    StandingsColumn m_sortColumn = StandingsColumn::points;
    bool m_descending = true;
    QList<StandingsRow> m_rows;
    StandingsGrid *m_grid;
};

// How the standings document is handed over; tests put their own in.
using StandingsPdfExporter = std::function<QCoro::Task<PdfExportOutcome>(
    QWidget *, StandingsData, std::optional<DateTime>, std::optional<DateTime>)>;

// The report pages the standings open: the screen that holds the tab builds them, so the
// standings area needs nothing of the reports area.
struct StandingsReportPages {
    std::function<QWidget *(qint64 teamId, std::optional<QString> competitionLabel)> teamReport;
    std::function<QWidget *(std::optional<qint64> teamId, qint64 playerId,
                            std::optional<QString> competitionLabel)>
        playerReport;
};

// The standings view of the home screen: a competition's table and its leaders, with the
// competition and period filters, the export of the document and the way to the reports.
class StandingsTab final : public QWidget {
    Q_OBJECT
public:
    StandingsTab(AppContext &context, StandingsReportPages reportPages, QWidget *parent = nullptr);

    // What is shown, for tests and the pictures.
    enum class Content { none, loading, error, noCompetition, empty, table };
    Content content() const { return m_content; }
    QString scopeSummary() const;
    QList<CompetitionOption> competitions() const { return m_competitions; }
    QString effectiveKey() const { return m_effectiveKey; }
    std::shared_ptr<const StandingsData> data() const { return m_data; }
    StandingsTable *table() const { return m_table; }
    StandingsLeaders *leaders() const { return m_leaders; }
    QComboBox *competitionField() const { return m_competitionField; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *contentWidget() const { return m_contentWidget; }
    bool isExporting() const { return m_exporting; }
    std::optional<DateTime> periodFrom() const { return m_from; }
    std::optional<DateTime> periodTo() const { return m_to; }
    void setPdfExporter(StandingsPdfExporter exporter) { m_exporter = std::move(exporter); }

    // The view's operations, as its controls run them.
    void selectCompetition(const QString &key);
    void setPeriod(const DateTime &from, const DateTime &to);
    QCoro::Task<> _pickPeriod();
    void _clearPeriod();
    QCoro::Task<> _exportPdf();
    void _openTeamReport(const StandingsRow &row, const std::optional<QString> &competitionLabel);
    QCoro::Task<> _showTeamCampaign(StandingsRow row, std::optional<QString> competitionLabel);
    void _openPlayerReport(const StandingsLeader &leader,
                           const std::optional<QString> &competitionLabel);

private:
    void render(const AppState &state);
    void renderHeader(const AppState &state, bool visible);
    QHBoxLayout *headerTitleRow(const QString &summary);
    QWidget *headerFilters();
    QComboBox *buildCompetitionField();
    void showContent(Content content, const AppState &state);
    QWidget *tableView();
    std::optional<QString> competitionLabel() const;
    bool periodInForce() const { return m_from && m_to; }

    AppContext &m_context;
    StandingsReportPages m_reportPages;
    StandingsCache m_cache;
    std::optional<QString> m_selectedKey;
    std::optional<DateTime> m_from;
    std::optional<DateTime> m_to;
    bool m_exporting = false;
    StandingsPdfExporter m_exporter;

    QList<CompetitionOption> m_competitions;
    QString m_effectiveKey;
    std::shared_ptr<const StandingsData> m_data;
    Content m_content = Content::none;
    // What the header and the content were built from; equal inputs keep the widgets.
    struct HeaderInputs {
        QString competitionKey;
        QString summary;
        bool exporting = false;
        QString period;
        QList<CompetitionOption> competitions;
        friend bool operator==(const HeaderInputs &, const HeaderInputs &) = default;
    };
    std::optional<HeaderInputs> m_headerInputs;
    struct ContentInputs {
        Content content = Content::none;
        QString detail;
        friend bool operator==(const ContentInputs &, const ContentInputs &) = default;
    };
    ContentInputs m_contentInputs;

    QVBoxLayout *m_layout;
    QWidget *m_header = nullptr;
    QComboBox *m_competitionField = nullptr;
    AppText *m_summary = nullptr;
    QPointer<QWidget> m_contentWidget;
    QScrollArea *m_scroll = nullptr;
    StandingsCard *m_tableCard = nullptr;
    StandingsTable *m_table = nullptr;
    StandingsLeaders *m_leaders = nullptr;
    AppText *m_notes = nullptr;
};

} // namespace tessaly
