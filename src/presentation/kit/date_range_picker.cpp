/*
 * Shows a month grid dialog in which the user picks a range of whole days, and returns it through
 * a modal handle. Taps on day cells go to a DateRangeSelection. After every change, refresh
 * rebuilds the cells, month title, caption and button states from that selection and the displayed
 * month. The calendar width follows the dialog body through followModalBodyWidth, which sets the
 * cell size and refreshes again. OK closes the modal with the chosen days as date-times, Cancel
 * dismisses it and Clear empties the selection.
 */
#include "presentation/kit/date_range_picker.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The double chevrons of a step by year.
constexpr char32_t kYearBack = 0xEAC3;
constexpr char32_t kYearOn = 0xEAC9;

// A day of the month grid.
class DayCell final : public AppTappable {
public:
    DayCell(QDate day, int size, QWidget *parent = nullptr) : AppTappable(parent), m_day(day) {
        // Cells are square, with the side given by the dialog's current cell size.
        setFixedSize(size, size);
        setText(QString::number(day.day()));
        // The accessible name carries the full date, whereas the visible text is only the day
        // number.
        setAccessibleName(day.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // end marks a first or last chosen day, drawn as a filled disc; inside marks a day in the
    // range, drawn as a tinted square band.
    void setLook(bool end, bool inside, bool today) {
        m_end = end;
        m_inside = inside;
        m_today = today;
        update();
    }
    QDate day() const { return m_day; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = currentAppTheme();
        const AppTokens &t = theme.tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // The band is skipped on the end days, so the ends show only their disc.
        if (m_inside && !m_end) p.fillRect(box, withOpacity(t.accent, 0.18));
        QPainterPath shape;
        // The inset circle is the shape that the tap ink is clipped to, whether or not the disc is
        // drawn.
        shape.addEllipse(box.adjusted(2, 2, -2, -2));
        if (m_end) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.accent);
            p.drawEllipse(box.adjusted(2, 2, -2, -2));
        }
        ink()->paint(p, shape, t.text);
        const bool bold = m_end || m_today;
        p.setFont(appSansFont(14, bold ? 700 : 400));
        // The number is drawn in on-primary over the disc, in accent for today, and otherwise in
        // the text colour.
        p.setPen(m_end ? theme.onPrimary : (m_today ? t.accent : t.text));
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    QDate m_day;
    bool m_end = false;
    bool m_inside = false;
    bool m_today = false;
};

} // namespace

CompactDateRangeDialog::CompactDateRangeDialog(std::optional<ReportDateRange> initial,
                                               AppModal<ReportDateRange> modal,
                                               const QWidget *context, QWidget *parent)
    : AppAlertDialog(parent), m_modal(modal) {
    setObjectName(QStringLiteral("CompactDateRangeDialog"));
    if (initial) {
        m_selection.start = dayOf(initial->start);
        m_selection.end = dayOf(initial->end);
    }
    // Opens on the month of the selection's start, or on today's month when there is none; m_month
    // is always the 1st.
    const QDate anchor = m_selection.start.value_or(QDate::currentDate());
    m_month = QDate(anchor.year(), anchor.month(), 1);

    auto *body = new QWidget();
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    // A season two years back is a few taps away by year rather than dozens by month; the
    // four steps share the width the month title leaves in the body.
    const auto stepButton = [this](char32_t icon, const QString &tip,
                                   void (CompactDateRangeDialog::*step)()) {
        auto *b = new AppIconButton(icon, tip);
        // Each step is 30 wide; setCalendarWidth takes these four widths away from the month
        // title.
        b->setFixedSize(30, 40);
        connect(b, &QAbstractButton::clicked, this, step);
        return b;
    };
    auto *prevYear = stepButton(kYearBack, QStringLiteral("Ano anterior"),
                                &CompactDateRangeDialog::showPreviousYear);
    auto *prev = stepButton(glyph::chevronLeft, QStringLiteral("Mês anterior"),
                            &CompactDateRangeDialog::showPreviousMonth);
    auto *next = stepButton(glyph::chevronRight, QStringLiteral("Próximo mês"),
                            &CompactDateRangeDialog::showNextMonth);
    auto *nextYear =
        stepButton(kYearOn, QStringLiteral("Próximo ano"), &CompactDateRangeDialog::showNextYear);
    m_title =
        new AppText(QString(), currentAppTheme().text(AppTextRole::titleSmall).withWeight(700));
    m_title->setWordWrap(false);
    m_title->setAlignment(Qt::AlignCenter);
    titleRow->addStretch(1);
    titleRow->addWidget(prevYear);
    titleRow->addWidget(prev);
    titleRow->addWidget(m_title);
    titleRow->addWidget(next);
    titleRow->addWidget(nextYear);
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    auto *head = new QHBoxLayout();
    head->setSpacing(0);
    // Seven weekday initials, each sized to one cell in setCalendarWidth so that the columns line
    // up over the grid.
    for (const char *d : {"D", "S", "T", "Q", "Q", "S", "S"}) {
        auto *c =
            new AppText(QString::fromLatin1(d), currentAppTheme().text(AppTextRole::labelMedium),
                        AppColor::textMuted);
        c->setAlignment(Qt::AlignCenter);
        m_weekdays.append(c);
        head->addWidget(c);
    }
    col->addLayout(head);
    m_grid = new QWidget();
    col->addWidget(m_grid);
    m_caption =
        new AppText(QString(), currentAppTheme().text(AppTextRole::bodySmall).withWeight(600),
                    AppColor::accent);
    // The caption keeps its line while empty, so that choosing a first day or a month of six
    // weeks never moves the dialog under the pointer.
    m_caption->setWordWrap(false);
    // The sample text is only there to measure a caption line's height for the fixed height below;
    // refresh replaces it.
    m_caption->setText(QStringLiteral("Início: 00/00/0000 — toque no fim"));
    m_caption->setFixedHeight(m_caption->sizeHint().height());
    QSizePolicy keep = m_caption->sizePolicy();
    // Retaining size when hidden keeps the caption's space when refresh hides it.
    keep.setRetainSizeWhenHidden(true);
    m_caption->setSizePolicy(keep);
    col->addWidget(m_caption);

    setTitleText(QStringLiteral("Escolher período"));
    setContent(body);
    m_clear = new AppButton(QStringLiteral("Limpar"), AppButtonVariant::text);
    m_cancel = new AppButton(QStringLiteral("Cancelar"), AppButtonVariant::text);
    m_ok = new AppButton(QStringLiteral("OK"), AppButtonVariant::filled);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_selection = {};
        refresh();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_modal.dismiss(); });
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        // OK does nothing until both ends are chosen, in addition to being disabled in refresh.
        if (!m_selection.complete()) return;
        m_modal.close(
            ReportDateRange{dateTimeOfDay(*m_selection.start), dateTimeOfDay(*m_selection.end)});
    });
    addAction(m_clear);
    addAction(m_cancel);
    addAction(m_ok);
    // Each width the body follows is passed to setCalendarWidth, which resizes the calendar while
    // the dialog is open.
    followModalBodyWidth(body, context, 280 + 44, [this](int width) { setCalendarWidth(width); });
}

void CompactDateRangeDialog::setCalendarWidth(int width) {
    // Cells are at most 40. Example: width 252 gives cells of 36, a grid of 252 by 216 and a title
    // of 252 − 120 = 132.
    m_cell = std::min(40, width / 7);
    // The month's title takes what the four steps leave.
    m_title->setFixedWidth(std::max(0, 7 * m_cell - 4 * 30));
    for (AppText *day : std::as_const(m_weekdays)) day->setFixedSize(m_cell, 24);
    m_grid->setFixedSize(7 * m_cell, 6 * m_cell);
    refresh();
}

QAbstractButton *CompactDateRangeDialog::clearButton() const { return m_clear; }

QString CompactDateRangeDialog::monthTitleText() const { return m_title->text(); }
QString CompactDateRangeDialog::captionText() const { return m_caption->text(); }

// Looks only at visible cells of the displayed month; returns null for a day outside it.
QAbstractButton *CompactDateRangeDialog::dayCell(int day) const {
    for (auto *cell : m_grid->findChildren<DayCell *>())
        if (!cell->isHidden() && cell->day().month() == m_month.month() &&
            cell->day().year() == m_month.year() && cell->day().day() == day)
            return cell;
    return nullptr;
}

void CompactDateRangeDialog::tapDay(QDate day) {
    // The selection decides whether the tap sets a start, an end or a new start; refresh then
    // redraws from it.
    m_selection.tap(day);
    refresh();
}

void CompactDateRangeDialog::showPreviousMonth() {
    // m_month is always the 1st, so stepping by months or years never falls on a missing day.
    m_month = m_month.addMonths(-1);
    refresh();
}

void CompactDateRangeDialog::showNextMonth() {
    m_month = m_month.addMonths(1);
    refresh();
}

void CompactDateRangeDialog::showPreviousYear() {
    m_month = m_month.addYears(-1);
    refresh();
}

void CompactDateRangeDialog::showNextYear() {
    m_month = m_month.addYears(1);
    refresh();
}

void CompactDateRangeDialog::refresh() {
    m_title->setText(monthTitle(m_month));
    // Old cells go later instead of at once, because refresh can run inside a cell's own click
    // handler through tapDay.
    for (QWidget *old : m_grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    const QDate today = QDate::currentDate();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            // Grid slots with no day of the displayed month get no cell.
            const std::optional<int> d = monthGridDay(m_month, r, c);
            if (!d) continue;
            const QDate day(m_month.year(), m_month.month(), *d);
            auto *cell = new DayCell(day, m_cell, m_grid);
            cell->move(c * m_cell, r * m_cell);
            cell->setLook(m_selection.isStart(day) || m_selection.isEnd(day),
                          m_selection.inRange(day), day == today);
            // Each cell captures its own date, so a tap reports that day even after the month
            // changes.
            connect(cell, &QAbstractButton::clicked, this, [this, day] { tapDay(day); });
            cell->show();
        }
    const QString caption = m_selection.caption();
    m_caption->setText(caption);
    // The caption and Clear show once either end is chosen; OK is enabled only when both are.
    m_caption->setVisible(m_selection.start || m_selection.end);
    m_clear->setVisible(m_selection.start || m_selection.end);
    m_ok->setEnabled(m_selection.complete());
}

QCoro::Task<std::optional<ReportDateRange>>
showCompactDateRangePicker(QWidget *context, std::optional<ReportDateRange> initial) {
    // The modal handle is passed into the dialog, which closes or dismisses it through its
    // buttons.
    auto builder = [initial, context](AppModal<ReportDateRange> modal) -> QWidget * {
        return new CompactDateRangeDialog(initial, modal, context);
    };
    auto task = showAppModal<ReportDateRange>(context, builder);
    // The result is empty when the modal is dismissed rather than closed with a range.
    std::optional<ReportDateRange> result = co_await task;
    co_return result;
}

} // namespace tessaly
