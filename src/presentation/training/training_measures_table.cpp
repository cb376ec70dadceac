/*
 * Paints a table of training measures as two side-by-side painted widgets: a fixed first column,
 * and the remaining columns inside a horizontally scrolling area that can end in a 30 px strip of
 * per-row action icons. TrainingMeasuresTable owns the model, the column widths and the overflow
 * flag. Its friend TrainingTableSide reads them to paint a 40 px header and 44 px rows, and to
 * turn drags into scrolling and taps into row actions. setModel stores the models and calls
 * relayout. relayout measures natural widths (memoized), picks between the fuller and the narrower
 * model, spreads or caps the widths, then places the sides, the edge fades and the swipe hint.
 */
#include "presentation/training/training_measures_table.h"
#include "core/app_context.h"
#include "core/net/errors.h"
#include "core/platform/share_or_print.h"
#include "core/theme/app_icons.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/empty_state.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_document.h"
#include "presentation/training/training_report_section.h"
#include "presentation/training/training_widgets.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFuture>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/training/training_report_widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace tessaly {

namespace tr = trainingreport;
namespace tv = trainingview;

// One side of the table, painted: the fixed first column or the scrolled rest.
class TrainingTableSide final : public QWidget {
public:
    // The side keeps a raw pointer to the table that creates it; both sides are the table's
    // children, so the table outlives them.
    TrainingTableSide(TrainingMeasuresTable *table, bool fixed) : m_table(table), m_fixed(fixed) {
        setMouseTracking(true);
    }
    // The fixed side gets column 0, or nothing when there are no headers; the scrolled side gets
    // every other column. With 4 headers: fixed {0}, scrolled {1, 2, 3}.
    QList<int> columns() const {
        QList<int> out;
        const int n = int(m_table->m_model.headers.size());
        if (m_fixed) return n > 0 ? QList<int>{0} : QList<int>{};
        for (int c = 1; c < n; ++c) out << c;
        return out;
    }
    // Only the scrolled side draws the action strip, and only while an action callback is set.
    bool hasAction() const { return !m_fixed && m_table->m_onAction; }
    // The sum of this side's column widths, plus 30 px for the action strip. relayout compares the
    // scrolled side's value with the room left to decide overflow. For example, widths {120, 60,
    // 70} with an action give the scrolled side 60 + 70 + 30 = 160.
    double contentWidth() const {
        double w = 0;
        for (int c : columns()) w += m_table->m_widths.value(c);
        if (hasAction()) w += 30;
        return w;
    }
    // A 40 px header plus 44 px per row; heightForWidth and minimumSizeHint use the same
    // constants.
    int contentHeight() const { return 40 + 44 * int(m_table->m_model.rows.size()); }
    // The last 30 px of the content width, on row `row`'s band. The rect is empty without an
    // action, which the table's actionRect passes on.
    QRect actionRect(int row) const {
        if (!hasAction()) return {};
        return QRect(int(contentWidth()) - 30, 40 + 44 * row, 30, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        const auto &m = m_table->m_model;
        QFont header = tv::fontOf(AppFontFamily::sans, 10, 800);
        header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        // Lines.
        p.setPen(QPen(t.border, 1));
        for (int r = 0; r <= m.rows.size(); ++r) {
            // One line under the header and one under each row: y = 39.5, 83.5, 127.5 and so on.
            // The half-pixel offset puts a 1 px pen on a single pixel row.
            const double y = (r == 0 ? 40 : 40 + 44 * r) - 0.5;
            p.drawLine(QPointF(0, y), QPointF(contentWidth(), y));
        }
        double x = 0;
        for (int c : columns()) {
            const double w = m_table->m_widths.value(c);
            const auto [pl, pr] = padFor(c);
            const QRectF head(x + pl, 0, w - pl - pr, 40);
            // The trend column has no header text; its cells hold only an icon.
            if (!(m.trendColumn && c == *m.trendColumn)) {
                p.setFont(header);
                p.setPen(t.textMuted);
                // With jersey chips, the first header shifts 42 px right so it lines up with the
                // names drawn after the chip.
                const QRectF hr = (c == 0 && m.jerseys) ? head.adjusted(42, 0, 0, 0) : head;
                p.drawText(hr, alignFor(c), m.headers[c].toUpper());
            }
            for (int r = 0; r < m.rows.size(); ++r) {
                const QRectF cell(x + pl, 40 + 44 * r, w - pl - pr, 44);
                if (m.trendColumn && c == *m.trendColumn)
                    paintTrend(p, cell, r);
                else
                    paintCell(p, cell, r, c);
            }
            x += w;
        }
        if (hasAction()) {
            p.setFont(appIconFont(18));
            p.setPen(t.textMuted);
            for (int r = 0; r < m.rows.size(); ++r)
                p.drawText(actionRect(r), Qt::AlignCenter, appGlyph(m_table->m_actionIcon));
        }
        // The divider on the fixed side's right edge only shows while the other columns overflow.
        if (m_fixed && m_table->m_overflow) {
            p.setPen(QPen(currentAppTheme().outlineVariant, 1));
            p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, contentHeight()));
        }
    }
    // Dragging moves the scrolled side, as a finger would; a tap without a drag is a tap.
    void mousePressEvent(QMouseEvent *e) override {
        // Global coordinates, because dragging scrolls the widget under the pointer and local
        // positions would shift with it. The fixed side has no bar, so its drags do nothing.
        m_pressX = e->globalPosition().x();
        m_dragged = false;
        if (auto *bar = scrollBar()) m_pressValue = bar->value();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        auto *bar = scrollBar();
        if (!bar || !(e->buttons() & Qt::LeftButton)) return;
        const double dx = e->globalPosition().x() - m_pressX;
        // A 4 px threshold tells a drag from a tap; once crossed, the press stays a drag until
        // release. The bar moves opposite the finger: dragging 50 px right lowers the value by 50,
        // and the scroll bar clamps it to its range.
        if (std::abs(dx) > 4) m_dragged = true;
        if (m_dragged) bar->setValue(m_pressValue - int(dx));
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // A release that ends a drag never fires an action.
        if (m_dragged || !hasAction() || e->button() != Qt::LeftButton) return;
        for (int r = 0; r < m_table->m_model.rows.size(); ++r)
            if (actionRect(r).contains(e->position().toPoint())) {
                // The callback is copied before the call: the action can lead to setModel, which
                // replaces m_onAction while it runs.
                auto action = m_table->m_onAction;
                action(r);
                return;
            }
    }
    bool event(QEvent *e) override {
        // Tooltips only show over action cells. Elsewhere the tooltip is hidden and the event
        // consumed, so no default tooltip appears.
        if (e->type() == QEvent::ToolTip && hasAction()) {
            auto *he = static_cast<QHelpEvent *>(e);
            for (int r = 0; r < m_table->m_model.rows.size(); ++r)
                if (actionRect(r).contains(he->pos())) {
                    QToolTip::showText(he->globalPos(), m_table->m_tooltip, this);
                    return true;
                }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

private:
    std::pair<double, double> padFor(int c) const {
        // Cell padding is 5 px in the wide layout and 4 px otherwise. The first column's left edge
        // and the last column's right edge get 2 px, unless an action strip follows. naturalWidths
        // repeats this rule, so the two must change together.
        const double pad = isWideLayout(this) ? 5 : 4;
        const int last = int(m_table->m_model.headers.size()) - 1;
        const double l = c == 0 ? 2 : pad;
        const double r = (c == last && !m_table->m_onAction) ? 2 : pad;
        return {l, r};
    }
    // Names are left-aligned, the optional centre column is centred, and the rest are
    // right-aligned.
    Qt::Alignment alignFor(int c) const {
        const auto &m = m_table->m_model;
        if (c == 0) return Qt::AlignLeft | Qt::AlignVCenter;
        if (m.centerColumn && c == *m.centerColumn) return Qt::AlignCenter;
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    void paintTrend(QPainter &p, const QRectF &cell, int r) const {
        // A row with no trend entry reads as empty. Empty draws flat, true draws up, false draws
        // down; the colour comes from the same tone.
        const auto improved = m_table->m_model.trends.value(r);
        const char32_t g = !improved   ? glyph::trendingFlat
                           : *improved ? glyph::trendingUp
                                       : glyph::trendingDown;
        p.setFont(appIconFont(18));
        p.setPen(tv::tokenColor(tv::toneColor(tr::toneOf(improved), AppColor::textMuted)));
        p.drawText(QRectF(cell.left(), cell.top(), 18, 44), Qt::AlignCenter, appGlyph(g));
    }
    // The shirt number on its chip, left of the first column's text.
    void paintJersey(QPainter &p, const QRectF &cell, std::optional<int> jersey) const {
        // A 32 px chip, 6 px from the top so it is centred in the 44 px row; a dash when the
        // athlete has no number.
        const auto &t = AppTokensOf::tokens();
        const QRectF chip(cell.left(), cell.top() + 6, 32, 32);
        QPainterPath path;
        path.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, t.subtleFill);
        p.setPen(QPen(t.border, 1));
        p.drawPath(path);
        p.setFont(tv::fontOf(AppFontFamily::narrow, 15, 700));
        p.setPen(t.accentText);
        p.drawText(chip, Qt::AlignCenter, jersey ? QString::number(*jersey) : QStringLiteral("–"));
    }
    void paintCell(QPainter &p, const QRectF &cell, int r, int c) {
        const auto &t = AppTokensOf::tokens();
        const auto &m = m_table->m_model;
        QRectF textRect = cell;
        if (c == 0 && m.jerseys) {
            paintJersey(p, cell, m.jerseys->value(r));
            textRect = cell.adjusted(42, 0, 0, 0);
        }
        // Only a cell's first line is drawn, with "…" appended when more lines follow.
        const QString text = m.rows[r].value(c).section(u'\n', 0, 0) +
                             (m.rows[r].value(c).contains(u'\n') ? QStringLiteral("…") : QString());
        QFont f = tv::fontOf(AppFontFamily::sans, 13, 600);
        QColor ink = t.text;
        // In the athlete view, columns 1 and 2 take their own fonts. naturalWidths measures column
        // 1 with the same large narrow font.
        if (m.athleteView && c == 1) f = tv::fontOf(AppFontFamily::narrow, 16, 700);
        if (m.athleteView && c == 2) {
            f = tv::fontOf(AppFontFamily::sans, 13, 700);
            ink = t.textMuted;
        }
        const auto tone = m.rowTones.value(r);
        // From colorColumn onwards, a row with a tone draws in that tone's colour and bold.
        if (m.colorColumn && c >= *m.colorColumn && tone != tr::TrainingTone::none) {
            ink = tv::tokenColor(tv::toneColor(tone, AppColor::text));
            f.setWeight(QFont::Bold);
        }
        p.setFont(f);
        p.setPen(ink);
        if (c == 0 && m.jerseys) {
            // The athletes' names, told apart from one another.
            const QString &whole = m.rows[r].value(0);
            // The name is fitted together with every other row's (see athleteNameShown).
            // noteFittedText is given the whole name, the shown text and the drawn width.
            const QString shown = athleteNameShown(r, p.font(), textRect.width());
            p.drawText(textRect, alignFor(c) | Qt::TextDontClip, shown);
            noteFittedText(this, whole, shown, textRect,
                           QFontMetricsF(p.font()).horizontalAdvance(shown));
        } else if (c == 0) {
            // A session note shows as "…" after the date; the tooltip has it whole.
            const FittedText fit = fitText(text, p.font(), textRect.width());
            // The text counts as cut either when fitText shortened it or when later lines were
            // dropped. In both cases the whole cell text is passed on.
            const bool cut = fit.cut || text != m.rows[r].value(c);
            p.drawText(textRect, alignFor(c) | Qt::TextDontClip, fit.shown);
            noteFittedText(this, cut ? m.rows[r].value(c) : text, fit.shown, textRect,
                           QFontMetricsF(p.font()).horizontalAdvance(fit.shown));
        } else {
            p.drawText(textRect, alignFor(c), text);
        }
    }
    // Row `r`'s name fitted with every other row's in the same room: a table of athletes is
    // one list of people.
    QString athleteNameShown(int r, const QFont &font, double room) {
        const auto &m = m_table->m_model;
        QStringList names;
        for (const QStringList &row : m.rows) names.append(row.value(0));
        // The fitted names are recomputed only when the names, the room or the font change,
        // because paint runs far more often than any of them changes. value(r) gives an empty
        // string for a row the cache lacks.
        if (names != m_names || room != m_nameRoom || font != m_nameFont) {
            m_names = names;
            m_nameRoom = room;
            m_nameFont = font;
            m_shownNames.clear();
            for (const FittedText &fit :
                 fitPersonNames(names, font, QList<double>(names.size(), room)))
                m_shownNames.append(fit.shown);
        }
        return m_shownNames.value(r);
    }
    QScrollBar *scrollBar() const {
        // Only the scrolled side has a bar; a null bar makes the drag handlers return early.
        return m_fixed ? nullptr : m_table->m_scroll->horizontalScrollBar();
    }
    QStringList m_names;
    QStringList m_shownNames;
    // -1 never equals a real room, so the first call always fits the names.
    double m_nameRoom = -1;
    QFont m_nameFont;
    TrainingMeasuresTable *m_table;
    bool m_fixed;
    double m_pressX = 0;
    int m_pressValue = 0;
    bool m_dragged = false;
};

namespace {
// A fade from the bar colour at one edge to transparent, over the scrolled part.
class EdgeFade final : public QWidget {
public:
    EdgeFade(bool left, QWidget *parent) : QWidget(parent), m_left(left) {
        // The fade ignores the mouse, so drags and taps reach the side beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The gradient runs from the table's outer edge inward: opaque card colour at that edge,
        // transparent 24 px later.
        QLinearGradient g(m_left ? QPointF(0, 0) : QPointF(width(), 0),
                          m_left ? QPointF(width(), 0) : QPointF(0, 0));
        QColor c = AppTokensOf::tokens().card2;
        g.setColorAt(0, c);
        c.setAlpha(0);
        g.setColorAt(1, c);
        p.fillRect(rect(), g);
    }

private:
    bool m_left;
};
} // namespace

TrainingMeasuresTable::TrainingMeasuresTable(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("measuresTable"));
    // Both sides get this table as their model. The fixed side is parented here; the scrolled side
    // is reparented by setWidget below.
    m_fixed = new TrainingTableSide(this, true);
    m_fixed->setParent(this);
    m_moving = new TrainingTableSide(this, false);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Both bars start off; relayout turns the horizontal one on while columns overflow. Height
    // comes from heightForWidth, so vertical scrolling is never needed.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_moving);
    // Not resizable: the scrolled side keeps its content width, which is what lets the area
    // scroll.
    m_scroll->setWidgetResizable(false);
    // Transparent backgrounds let the card behind the table show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_moving->setAutoFillBackground(false);
    m_fadeLeft = new EdgeFade(true, this);
    m_fadeRight = new EdgeFade(false, this);
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("swipeHint"));
    auto *hl = new QHBoxLayout(m_hint);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    hl->addWidget(new AppIcon(glyph::swipe, 16, AppColor::textMuted));
    m_hintText = tv::label(QString(), tv::textStyleOf(11), AppColor::textMuted, true);
    hl->addWidget(m_hintText, 1);
    // The left fade shows once the area is scrolled more than 1 px; the right one shows until the
    // area is within 1 px of the end. With max 80 and value 0, only the right fade shows.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int offset = m_scroll->horizontalScrollBar()->value();
        const int max = m_scroll->horizontalScrollBar()->maximum();
        m_fadeLeft->setVisible(m_overflow && offset > 1);
        m_fadeRight->setVisible(m_overflow && offset < max - 1);
    });
}

void TrainingMeasuresTable::setModel(tr::TrainingTableModel model, QString actionTooltip,
                                     char32_t actionIcon, std::function<void(int)> onAction,
                                     std::optional<tr::TrainingTableModel> narrower) {
    m_model = model;
    m_fuller.reset();
    m_narrower = std::move(narrower);
    // Given a narrower model, the full one is kept in m_fuller and relayout chooses between them.
    // Without one, both stay empty and m_model is shown as given.
    if (m_narrower) m_fuller = std::move(model);
    m_tooltip = std::move(actionTooltip);
    // An icon of 0 falls back to the "more" glyph.
    m_actionIcon = actionIcon ? actionIcon : glyph::moreHoriz;
    m_onAction = std::move(onAction);
    m_hintText->setText(tr::swipeHint(m_model.headers));
    relayout();
    // The height depends on the row count, so the parent layout is asked to re-query it.
    updateGeometry();
}

QList<double> TrainingMeasuresTable::naturalWidths(const tr::TrainingTableModel &model) {
    const double pad = isWideLayout(this) ? 5 : 4;
    const double scale = tv::textScale(this);
    const bool action = bool(m_onAction);
    // A memo matches on content, not identity, and on every input that changes a width: padding,
    // text scale, action and layout flags.
    for (const Memo &memo : std::as_const(m_memos))
        if (memo.headers == model.headers && memo.rows == model.rows &&
            memo.leading == model.jerseys.has_value() && memo.trendColumn == model.trendColumn &&
            memo.athleteView == model.athleteView && memo.action == action && memo.cellPad == pad &&
            memo.scale == scale)
            return memo.widths;
    // Counts misses only; measureCount exposes the count.
    ++m_measures;
    QFont header = tv::fontOf(AppFontFamily::sans, 10, 800);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const QFontMetricsF hm(header), bm(tv::fontOf(AppFontFamily::sans, 13, 700)),
        big(tv::fontOf(AppFontFamily::narrow, 16, 700));
    const int n = int(model.headers.size());
    const int last = n - 1;
    QList<double> natural;
    for (int c = 0; c < n; ++c) {
        const double l = c == 0 ? 2 : pad;
        const double r = (c == last && !action) ? 2 : pad;
        double w;
        if (model.trendColumn && c == *model.trendColumn) {
            // The trend column is a fixed 18 px icon plus its padding.
            w = l + r + 18;
        } else {
            // The widest of the uppercase header and each row's first line, plus 42 px for the
            // jersey chip and the padding, rounded up. For example, a 30 px header and a 52.3 px
            // cell with 4 + 4 padding give 60.3, rounded to 61.
            w = hm.horizontalAdvance(model.headers[c].toUpper());
            const QFontMetricsF &fm = (model.athleteView && c == 1) ? big : bm;
            for (const auto &row : model.rows)
                if (c < row.size())
                    w = std::max(w, fm.horizontalAdvance(row[c].section(u'\n', 0, 0)));
            if (c == 0 && model.jerseys) w += 42;
            w += l + r;
        }
        natural << std::ceil(w);
    }
    // One set for each of the two models a table chooses between.
    if (m_memos.size() >= 2) m_memos.removeFirst();
    m_memos.append(Memo{model.headers, model.rows, model.jerseys.has_value(), model.trendColumn,
                        model.athleteView, action, pad, scale, natural});
    return natural;
}

namespace {

// The least the first column (the athletes) keeps when the columns do not all fit: 42 %, and
// in a narrow window up to 128 px of it, so the heading and a name stay readable beside one
// scrolled column.
double firstColumnRoom(double available) {
    // At 200 px available: max(84, min(128, 112)) = 112. At 400 px: max(168, 128) = 168.
    return std::max(0.42 * available, std::min(128.0, 0.56 * available));
}

} // namespace

bool TrainingMeasuresTable::fits(const tr::TrainingTableModel &model, double available) {
    // An empty model always fits. Otherwise every other column counts in full and the first counts
    // at most its room. With natural widths {150, 60, 60} and 250 available: 120 + min(150, 128) =
    // 248 ≤ 250, so it fits.
    const QList<double> natural = naturalWidths(model);
    if (natural.isEmpty()) return true;
    double others = 0;
    for (qsizetype c = 1; c < natural.size(); ++c) others += natural[c];
    return others + std::min(natural[0], firstColumnRoom(available)) <= available;
}

QList<double> TrainingMeasuresTable::computeWidths(double available) {
    QList<double> widths = naturalWidths(m_model);
    double sum = 0;
    for (double w : widths) sum += w;
    // With natural widths {200, 80, 80} and 250 available, the others take 160, and the cap is
    // max(128, 90) = 128. The first column shrinks to 128 and the other 160 px scroll in the 122
    // px left.
    if (sum > available) {
        // The athletes take what the other columns leave, at least their share; the others
        // scroll when that is not enough.
        double others = sum - widths.value(0);
        const double cap = std::max(firstColumnRoom(available), available - others);
        if (!widths.isEmpty() && widths[0] > cap) widths[0] = cap;
    } else if (!widths.isEmpty()) {
        // Spare room is split evenly: {100, 50, 50} in 260 becomes {120, 70, 70}.
        for (double &w : widths) w += (available - sum) / double(widths.size());
    }
    return widths;
}

void TrainingMeasuresTable::relayout() {
    const double w = width();
    // The 30 px action strip is left out of the room the columns share.
    const double available = m_onAction ? w - 30 : w;
    if (m_fuller && m_narrower) {
        // The fuller model while its columns fit: a window below the wide layout often has
        // the room for them.
        const tr::TrainingTableModel &shown = fits(*m_fuller, available) ? *m_fuller : *m_narrower;
        // m_model is only replaced when the other model's columns differ, so the hint text is only
        // reset on a real switch.
        if (shown.headers != m_model.headers) {
            m_model = shown;
            m_hintText->setText(tr::swipeHint(m_model.headers));
        }
    }
    m_widths = computeWidths(available);
    auto *fixed = static_cast<TrainingTableSide *>(m_fixed);
    auto *moving = static_cast<TrainingTableSide *>(m_moving);
    const double rest = moving->contentWidth();
    const double fixedW = m_widths.value(0);
    // Overflow means the scrolled content is wider than the room beside the first column. The 0.5
    // px margin absorbs rounding.
    m_overflow = rest > w - fixedW + 0.5;
    const int h = fixed->contentHeight();
    // The scrolled columns carry a scroll bar under them when they do not fit, for a mouse
    // without a sideways wheel; dragging the rows still works.
    m_scroll->setHorizontalScrollBarPolicy(m_overflow ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    // barHeight reads m_overflow, so it must come after the overflow flag and the bar policy
    // above.
    const int bar = barHeight();
    m_fixed->setGeometry(0, 0, int(std::round(fixedW)), h);
    // The scroll area is taller than the rows by the bar's height, so the bar sits below the last
    // row.
    m_scroll->setGeometry(int(std::round(fixedW)), 0, std::max(0, int(w - std::round(fixedW))),
                          h + bar);
    m_moving->resize(int(std::ceil(rest)), h);
    m_fadeLeft->setGeometry(m_scroll->x(), 0, 24, h);
    // Each 24 px fade covers one edge of the scroll area. Raising them keeps them above the scroll
    // area after geometry changes.
    m_fadeRight->setGeometry(m_scroll->x() + m_scroll->width() - 24, 0, 24, h);
    const int offset = m_scroll->horizontalScrollBar()->value();
    const int max = m_scroll->horizontalScrollBar()->maximum();
    m_fadeLeft->setVisible(m_overflow && offset > 1);
    m_fadeRight->setVisible(m_overflow && offset < max - 1);
    m_fadeLeft->raise();
    m_fadeRight->raise();
    m_hint->setVisible(m_overflow);
    // The hint sits 8 px below the bar; heightForWidth counts the same gap.
    if (m_overflow) m_hint->setGeometry(0, h + bar + 8, int(w), m_hint->heightForWidth(int(w)));
    m_fixed->update();
    m_moving->update();
}

QRect TrainingMeasuresTable::actionRect(int row) const {
    auto *moving = static_cast<TrainingTableSide *>(m_moving);
    const QRect r = moving->actionRect(row);
    if (r.isEmpty()) return r;
    // The rect is mapped through the scrolled side's position, so it follows the current scroll
    // offset.
    return QRect(m_moving->mapTo(this, r.topLeft()), r.size());
}

QScrollBar *TrainingMeasuresTable::horizontalBar() const { return m_scroll->horizontalScrollBar(); }

int TrainingMeasuresTable::barHeight() const {
    // The bar takes height only while it is shown.
    return m_overflow ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
}

int TrainingMeasuresTable::heightForWidth(int width) const {
    // The extra height for the bar, the gap and the hint follows the current overflow state, not
    // the width asked about.
    const int h = 40 + 44 * int(m_model.rows.size());
    if (!m_overflow || width <= 0) return h;
    return h + barHeight() + 8 + m_hint->heightForWidth(width);
}

QSize TrainingMeasuresTable::sizeHint() const { return QSize(400, heightForWidth(width())); }
QSize TrainingMeasuresTable::minimumSizeHint() const {
    return QSize(120, 40 + 44 * int(m_model.rows.size()));
}

void TrainingMeasuresTable::resizeEvent(QResizeEvent *) {
    const bool was = m_overflow;
    relayout();
    // updateGeometry is called only when overflow flipped, since only then does the height change.
    // Calling it on every resize would make the parent layout resize again.
    if (was != m_overflow) updateGeometry();
}

} // namespace tessaly
