#pragma once

#include "domain/date_time.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/logic/date_range_logic.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;

namespace tessaly {

class AppText;
class AppButton;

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
    // The calendar is as wide as a dialog body in the window of `context`, 280 at most, its
    // days in seven equal columns; it follows the window while open.
    CompactDateRangeDialog(std::optional<ReportDateRange> initial, AppModal<ReportDateRange> modal,
                           const QWidget *context = nullptr, QWidget *parent = nullptr);
    const DateRangeSelection &selection() const { return m_selection; }
    QDate displayedMonth() const { return m_month; }
    void tapDay(QDate day);
    void showPreviousMonth();
    void showNextMonth();
    void showPreviousYear();
    void showNextYear();
    QString monthTitleText() const;
    QString captionText() const;
    AppButton *okButton() const { return m_ok; }
    QAbstractButton *clearButton() const;
    QAbstractButton *cancelButton() const { return m_cancel; }
    // The cell of a day of the displayed month, for pointer input.
    QAbstractButton *dayCell(int day) const;

private:
    void refresh();
    void setCalendarWidth(int width);
    DateRangeSelection m_selection;
    QDate m_month;
    AppModal<ReportDateRange> m_modal;
    QWidget *m_grid;
    AppText *m_title;
    AppText *m_caption;
    AppButton *m_ok;
    AppButton *m_clear;
    AppButton *m_cancel;
    QList<AppText *> m_weekdays;
    int m_cell = 40;
};

} // namespace tessaly
