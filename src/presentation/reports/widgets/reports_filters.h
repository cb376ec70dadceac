#pragma once

#include "domain/date_time.h"
#include "presentation/kit/app_modal.h"
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {

class AppText;
class AppButton;

// Lets a started task run on without anyone awaiting it.
void detachReportTask(QCoro::Task<> task, const QString &label);

// A period of whole days: local midnights, start never after end.
struct ReportDateRange {
    DateTime start;
    DateTime end;
};

// The compact month grid in which a first tap chooses the first day and a second tap the
// last; yields the range, or none when cancelled or dismissed.
QCoro::Task<std::optional<ReportDateRange>>
showCompactDateRangePicker(QWidget *context, std::optional<ReportDateRange> initial);

class CompactDateRangeDialog final : public AppAlertDialog {
    Q_OBJECT
public:
    CompactDateRangeDialog(std::optional<ReportDateRange> initial, AppModal<ReportDateRange> modal,
                           QWidget *parent = nullptr);
    const DateRangeSelection &selection() const { return m_selection; }
    QDate displayedMonth() const { return m_month; }
    void tapDay(QDate day);
    void showPreviousMonth();
    void showNextMonth();
    QString monthTitleText() const;
    QString captionText() const;
    AppButton *okButton() const { return m_ok; }
    QAbstractButton *clearButton() const;
    QAbstractButton *cancelButton() const { return m_cancel; }
    // The cell of a day of the displayed month, for pointer input.
    QAbstractButton *dayCell(int day) const;

private:
    void refresh();
    DateRangeSelection m_selection;
    QDate m_month;
    AppModal<ReportDateRange> m_modal;
    QWidget *m_grid;
    AppText *m_title;
    AppText *m_caption;
    AppButton *m_ok;
    AppButton *m_clear;
    AppButton *m_cancel;
};

// What the filter dialog is given besides the filter.
struct ReportsFiltersOptions {
    QStringList opponentOptions;
    QStringList competitionOptions;
    std::function<QString()> metricsSummary;
    std::function<QCoro::Task<>(QWidget *)> onEditMetrics;
    std::function<QString()> exerciseSummary;
    std::function<QCoro::Task<>(QWidget *)> onEditExercise;
};

// The working copy of a filter with its period, opponent and competition, and the two
// rows that act at once (statistics, training exercise).
class ReportsFiltersDialog final : public AppAlertDialog {
    Q_OBJECT
public:
    ReportsFiltersDialog(const ReportsFilterState &initial, ReportsFiltersOptions options,
                         std::function<void(const ReportsFilterState &)> onApply,
                         QWidget *parent = nullptr);

    ReportsFilterState workingFilter() const;
    // The period chips as they are drawn: text and whether chosen.
    QList<std::pair<QString, bool>> periodChoices() const;
    QAbstractButton *periodChip(int index) const;
    QAbstractButton *rowLabelled(const QString &label) const;
    QString rowValue(const QString &label) const;
    QAbstractButton *actionButton(const QString &label) const;

    // The period choices, as the chips run them.
    void chooseWholeSeason();
    void chooseLastGames();
    QCoro::Task<> chooseDates();
    QCoro::Task<> pickOpponent();
    QCoro::Task<> pickCompetition();
    void clearAll();

private:
    void refresh();
    QCoro::Task<> editMetrics();
    QCoro::Task<> editExercise();

    ReportsFiltersOptions m_options;
    std::optional<DateTime> m_dateFrom;
    std::optional<DateTime> m_dateTo;
    std::optional<QString> m_competition;
    std::optional<QString> m_opponent;
    std::optional<qint64> m_lastGames;
    QList<QAbstractButton *> m_periodChips;
    QList<QAbstractButton *> m_rows;
    QList<QAbstractButton *> m_actions;
};

// Opens the filter dialog; yields the applied filter, or none when cancelled.
QCoro::Task<std::optional<ReportsFilterState>>
showReportsFiltersDialog(QWidget *context, const ReportsFilterState &initial,
                         ReportsFiltersOptions options);

// The option picker of the filter dialog: none when dismissed, an empty value for "all".
struct OptionChoice {
    QString value;
};
QCoro::Task<std::optional<OptionChoice>> pickReportOption(QWidget *context, QString current,
                                                          QString allLabel, QStringList options,
                                                          QString title);

} // namespace tessaly
