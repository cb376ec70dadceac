#pragma once

#include <QDate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPaintEvent;
class QMouseEvent;

namespace tessaly {

class AppIconButton;
class AppText;

// One month of days in the kit's look, weeks starting on Sunday: a title with the month and
// year between two arrows, the weekday initials, and six rows of days. Days outside the
// allowed range are drawn faint and ignore taps. A date range can be shaded, so that a
// range picker can be built from two taps on the same calendar.
class AppMonthCalendar final : public QWidget {
    Q_OBJECT
public:
    explicit AppMonthCalendar(QWidget *parent = nullptr);

    void setDateRange(QDate first, QDate last);
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }

    // Selecting a date also shows its month.
    void setSelectedDate(QDate date);
    QDate selectedDate() const { return m_selected; }
    void setShadedRange(QDate from, QDate to);

    // The first day of the month shown.
    QDate shownMonth() const { return m_month; }
    void showMonth(QDate anyDayOfMonth);
    void showPreviousMonth();
    void showNextMonth();

    // Where a day of the shown grid is drawn (empty when it is not in the grid).
    QRect dayRect(QDate date) const;
    // "dezembro de 2026".
    static QString monthTitle(QDate month);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dateTapped(QDate date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate gridStart() const;
    QRectF gridArea() const;
    QDate dateAt(QPoint pos) const;
    bool selectable(QDate date) const;
    void syncHeader();

    QDate m_first{2020, 1, 1};
    QDate m_last{2100, 1, 1};
    QDate m_selected;
    QDate m_month;
    QDate m_shadeFrom;
    QDate m_shadeTo;
    QDate m_pressed;
    AppIconButton *m_prev;
    AppIconButton *m_next;
    AppText *m_title;
};

// The date dialog of the application: a month calendar with "Cancelar" and "OK". Yields
// the chosen day, or none when it is dismissed.
QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget *context, QDate initial, QDate first,
                                                    QDate last);

} // namespace tessaly
