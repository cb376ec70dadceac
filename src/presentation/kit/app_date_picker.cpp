/*
 * Draws and drives a Sunday-first month grid, and builds the date dialog around it. The calendar
 * keeps the allowed range, the selection, an optional shaded span, and the first day of the shown
 * month. Each setter or navigation step rewrites one of these, refreshes the header through
 * syncHeader when the month or range changes, and repaints. Mouse and keyboard both pass through
 * selectable before they change the selection and emit dateTapped. showAppDatePicker puts one
 * calendar in an alert dialog and yields the calendar's selection when OK is tapped.
 */
#include "presentation/kit/app_date_picker.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/logic/date_range_logic.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace tessaly {
namespace {

constexpr int kHeaderHeight = 44;
constexpr int kWeekdayHeight = 28;
constexpr int kCell = 40;

QDate firstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

} // namespace

AppMonthCalendar::AppMonthCalendar(QWidget *parent)
    : QWidget(parent),
      m_prev(new AppIconButton(glyph::chevronLeft, QStringLiteral("Mês anterior"), this)),
      m_next(new AppIconButton(glyph::chevronRight, QStringLiteral("Próximo mês"), this)),
      m_title(new AppText(QString(), AppTextStyle{}.withSize(15).withWeight(700), AppColor::text,
                          this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Calendário"));
    m_prev->setObjectName(QStringLiteral("calendarPrevious"));
    m_next->setObjectName(QStringLiteral("calendarNext"));
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setWordWrap(false);
    m_title->setAlignment(Qt::AlignCenter);
    connect(m_prev, &QAbstractButton::clicked, this, &AppMonthCalendar::showPreviousMonth);
    connect(m_next, &QAbstractButton::clicked, this, &AppMonthCalendar::showNextMonth);
    // The calendar opens on the current month until a selection or showMonth moves it; syncHeader
    // needs m_month set, since the title and both arrow states are derived from it.
    m_month = firstOfMonth(QDate::currentDate());
    syncHeader();
}

// Neither the shown month nor the selection is pulled into the new range; only the arrows and the
// faint look of out-of-range days follow it.
void AppMonthCalendar::setDateRange(QDate first, QDate last) {
    m_first = first;
    m_last = last;
    syncHeader();
    update();
}

// An invalid date clears the selection and leaves the shown month where it is.
void AppMonthCalendar::setSelectedDate(QDate date) {
    m_selected = date;
    if (date.isValid()) showMonth(date);
    update();
}

void AppMonthCalendar::setShadedRange(QDate from, QDate to) {
    m_shadeFrom = from;
    m_shadeTo = to;
    update();
}

void AppMonthCalendar::showMonth(QDate anyDayOfMonth) {
    if (!anyDayOfMonth.isValid()) return;
    m_month = firstOfMonth(anyDayOfMonth);
    syncHeader();
    update();
}

// Goes back only while the previous month still holds an allowed day. With m_first 2020-01-15,
// February 2020 steps back to January, whose last day, the 31st, is not before it. January does
// not step back to December 2019.
void AppMonthCalendar::showPreviousMonth() {
    const QDate prev = m_month.addMonths(-1);
    if (prev.addMonths(1).addDays(-1) < m_first) return;
    showMonth(prev);
}

// next is the first of the following month, so a month is reachable once its first day is not
// after m_last. With m_last 2100-01-01, December 2099 still steps forward to January 2100.
void AppMonthCalendar::showNextMonth() {
    const QDate next = m_month.addMonths(1);
    if (next > m_last) return;
    showMonth(next);
}

QString AppMonthCalendar::monthTitle(QDate month) {
    // One heading form for every month grid of the application.
    return tessaly::monthTitle(month);
}

// The arrows use the same tests as showPreviousMonth and showNextMonth: the day before m_month is
// the last day of the previous month.
void AppMonthCalendar::syncHeader() {
    m_title->setText(monthTitle(m_month));
    m_prev->setEnabled(m_month.addDays(-1) >= m_first);
    m_next->setEnabled(m_month.addMonths(1) <= m_last);
}

QSize AppMonthCalendar::sizeHint() const {
    return QSize(7 * kCell, kHeaderHeight + kWeekdayHeight + 6 * kCell);
}

QSize AppMonthCalendar::minimumSizeHint() const {
    return QSize(7 * 32, kHeaderHeight + kWeekdayHeight + 6 * 32);
}

// Both arrows sit vertically centred in the header strip, one at each edge. The title takes the
// space between them, reserving the left arrow's width on both sides, and its width never goes
// below zero.
void AppMonthCalendar::resizeEvent(QResizeEvent *) {
    const int h = kHeaderHeight;
    m_prev->move(0, (h - m_prev->height()) / 2);
    m_next->move(width() - m_next->width(), (h - m_next->height()) / 2);
    m_title->setGeometry(m_prev->width(), 0, std::max(0, width() - 2 * m_prev->width()), h);
}

// A month starting on a Wednesday (3) backs up three days to the Sunday before. One starting on a
// Sunday (7 % 7 = 0) starts the grid on its own first day.
QDate AppMonthCalendar::gridStart() const {
    // Sunday-first weeks: dayOfWeek is 1 (Monday) .. 7 (Sunday).
    return m_month.addDays(-(m_month.dayOfWeek() % 7));
}

// Everything below the header and weekday rows; the height is clamped at zero when the widget is
// shorter than those two rows.
QRectF AppMonthCalendar::gridArea() const {
    const double top = kHeaderHeight + kWeekdayHeight;
    return QRectF(0, top, width(), std::max(0, height() - int(top)));
}

// Cells are numbered 0..41 from gridStart, seven to a row, so index 9 falls in column 2 of row 1.
// Days before the grid or after its six weeks get an empty rect.
QRect AppMonthCalendar::dayRect(QDate date) const {
    const qint64 index = gridStart().daysTo(date);
    if (index < 0 || index >= 42) return {};
    const QRectF area = gridArea();
    const double cw = area.width() / 7;
    const double ch = area.height() / 6;
    return QRectF(area.left() + (index % 7) * cw, area.top() + (index / 7) * ch, cw, ch)
        .toAlignedRect();
}

QDate AppMonthCalendar::dateAt(QPoint pos) const {
    const QRectF area = gridArea();
    if (!area.contains(pos)) return {};
    // Clamping keeps a point on the right or bottom edge, where the quotient reaches 7 or 6, in
    // the last column or row.
    const int col = std::clamp(int((pos.x() - area.left()) / (area.width() / 7)), 0, 6);
    const int row = std::clamp(int((pos.y() - area.top()) / (area.height() / 6)), 0, 5);
    return gridStart().addDays(row * 7 + col);
}

bool AppMonthCalendar::selectable(QDate date) const {
    return date.isValid() && date >= m_first && date <= m_last;
}

// Remembers the day under a left press, or nothing for other buttons, so the release can check
// that it ended on the same day.
void AppMonthCalendar::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton ? dateAt(event->position().toPoint()) : QDate();
}

void AppMonthCalendar::mouseReleaseEvent(QMouseEvent *event) {
    const QDate date = dateAt(event->position().toPoint());
    // The press is taken and cleared in one step, so a later release without a fresh press never
    // matches it. A release off the grid gives an invalid date, which selectable rejects even when
    // the press was also off the grid.
    const QDate pressed = std::exchange(m_pressed, QDate());
    if (event->button() != Qt::LeftButton || date != pressed || !selectable(date)) return;
    // Days of the neighbouring months are shown faint but can be taken too.
    m_selected = date;
    // Tapping a day of a neighbouring month turns the calendar to that day's month.
    if (firstOfMonth(date) != m_month) showMonth(date);
    update();
    emit dateTapped(date);
}

void AppMonthCalendar::keyPressEvent(QKeyEvent *event) {
    // Keys move from the selection, or from the first of the shown month when nothing is selected
    // yet.
    QDate target = m_selected.isValid() ? m_selected : m_month;
    switch (event->key()) {
    case Qt::Key_Left:
        target = target.addDays(-1);
        break;
    case Qt::Key_Right:
        target = target.addDays(1);
        break;
    case Qt::Key_Up:
        target = target.addDays(-7);
        break;
    case Qt::Key_Down:
        target = target.addDays(7);
        break;
    // PageUp and PageDown move by a month. QDate keeps the day where it can and otherwise uses the
    // month's last day, so 31 March goes back to 28 or 29 February.
    case Qt::Key_PageUp:
        target = target.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        target = target.addMonths(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (selectable(m_selected)) emit dateTapped(m_selected);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A move that leaves the allowed range is dropped, so the selection stops at the range's edge.
    // Each accepted move selects the day, turns to its month and emits dateTapped, just as a tap
    // would.
    if (selectable(target)) {
        setSelectedDate(target);
        emit dateTapped(target);
    }
}

void AppMonthCalendar::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    static const QStringList weekdays = {
        QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("Q"),
        QStringLiteral("Q"), QStringLiteral("S"), QStringLiteral("S")};
    // The weekday columns use the same width / 7 as gridArea, so each initial sits above its
    // column of days.
    const double cw = width() / 7.0;
    p.setFont(appSansFont(12, 700));
    p.setPen(t.textMuted);
    for (int i = 0; i < 7; ++i)
        p.drawText(QRectF(i * cw, kHeaderHeight, cw, kWeekdayHeight), Qt::AlignCenter, weekdays[i]);

    const QDate today = QDate::currentDate();
    const QDate start = gridStart();
    for (int i = 0; i < 42; ++i) {
        const QDate d = start.addDays(i);
        const QRectF cell = dayRect(d);
        // The selection disc and the today ring are circles 4 px smaller than the cell's shorter
        // side, centred in the cell.
        const double side = std::min(cell.width(), cell.height()) - 4;
        const QRectF dot(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        // Comparing month numbers alone is enough: the 42 days span at most three consecutive
        // months, which never share a number.
        const bool inMonth = d.month() == m_month.month();
        const bool shaded =
            m_shadeFrom.isValid() && m_shadeTo.isValid() && d >= m_shadeFrom && d <= m_shadeTo;
        // The band is inset 2 px at top and bottom but spans whole cells, so neighbouring shaded
        // days join into one strip.
        if (shaded) p.fillRect(cell.adjusted(0, 2, 0, -2), t.accentSoft);
        QColor ink = inMonth ? t.text : t.textSoft;
        // The selection wins over today: a selected today gets the filled disc, not the ring.
        if (d == m_selected) {
            fillRoundedRect(p, dot, side / 2, t.accent);
            ink = currentAppTheme().onPrimary;
        } else if (d == today) {
            strokeRoundedRect(p, dot, side / 2, t.accent, 1.5);
            ink = t.accentText;
        }
        // Out-of-range days keep their colour at 30 % opacity, even when selected.
        if (!selectable(d)) ink = withOpacity(ink, 0.3);
        p.setPen(ink);
        p.setFont(appSansFont(14, d == m_selected ? 700 : 500));
        p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
    }
}

QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget *context, QDate initial, QDate first,
                                                    QDate last) {
    auto builder = [initial, first, last](const AppModal<QDate> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("datePickerDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Selecionar data")));
        auto *calendar = new AppMonthCalendar();
        calendar->setObjectName(QStringLiteral("monthCalendar"));
        calendar->setDateRange(first, last);
        // An invalid initial date starts on first; a valid one is pulled into [first, last], so
        // 2101-03-10 with last 2100-01-01 opens on 2100-01-01. std::clamp needs first to be no
        // later than last.
        calendar->setSelectedDate(initial.isValid() ? std::clamp(initial, first, last) : first);
        dialog->setContent(calendar, QMargins(22, 0, 22, 12));
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setObjectName(QStringLiteral("dateCancel"));
        QObject::connect(cancel, &QAbstractButton::clicked, dialog, [modal] { modal.dismiss(); });
        auto *ok = new AppFilledButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("dateConfirm"));
        // Tapping a day only selects it; the result is read from the calendar when OK is tapped,
        // so the last selection wins.
        QObject::connect(ok, &QAbstractButton::clicked, dialog,
                         [modal, calendar] { modal.close(calendar->selectedDate()); });
        dialog->addAction(cancel);
        dialog->addAction(ok);
        // The calendar takes focus so the arrow and page keys work as soon as the dialog opens.
        calendar->setFocus();
        return dialog;
    };
    QCoro::Task<std::optional<QDate>> shown = showAppModal<QDate>(context, builder);
    std::optional<QDate> chosen = co_await shown;
    co_return chosen;
}

} // namespace tessaly
