/*
 * Draws and drives StandingsGrid, a table whose cells are painted by callbacks set from outside,
 * with a Geometry that geometryFor recomputes from the width on every resize. When the geometry is
 * frozen, the numeric block is shifted left by m_offset, kept within 0 and maxScroll. Drags, the
 * wheel and the bar all move it through setScrollOffset. A release, or a pause after wheel input,
 * calls snap, which animates m_snap towards the offset standingsSnapTarget picks. A sticky header
 * tracks the nearest enclosing QScrollArea and repaints on its scroll, so headerShift can keep the
 * header in view. rowAt returns -1 for the header and -2 below the rows, and mouse, tooltip and
 * cursor handling branch on that.
 */
#include "presentation/standings/standings_grid.h"

#include "presentation/standings/logic/standings_view_logic.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tessaly {

// ---- StandingsGrid ----

StandingsGrid::StandingsGrid(QWidget *parent) : QWidget(parent) {
    // Hover and cursor changes need move events without a pressed button.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_snap.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame goes through setScrollOffset, so the clamping to the scroll range also
    // holds while snapping.
    connect(&m_snap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setScrollOffset(v.toDouble()); });
    // Every wheel event restarts this single-shot timer, so the snap with zero velocity runs only
    // after 160 ms without wheel input.
    m_wheelSettle = new QTimer(this);
    m_wheelSettle->setSingleShot(true);
    m_wheelSettle->setInterval(160);
    connect(m_wheelSettle, &QTimer::timeout, this, [this] { snap(0); });
}

void StandingsGrid::setRowCount(int rows) {
    // The old hover index may lie past the new count. updateGeometry is needed because
    // heightForWidth depends on m_rows.
    m_rows = rows;
    m_hoverRow = -1;
    updateGeometry();
    update();
}

void StandingsGrid::relayout() {
    // The width is raised to at least 1, so geometryFor never sees zero. Passing m_offset back
    // re-clamps it against the new maxScroll.
    if (geometryFor) m_geometry = geometryFor(std::max(1, width()));
    setScrollOffset(m_offset);
    updateGeometry();
    update();
}

void StandingsGrid::setStickyHeader(bool sticky) {
    m_stickyHeader = sticky;
    followPageScroll();
    update();
}

void StandingsGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followPageScroll();
}

// The page scrolls by moving pixels already drawn; a header that holds its place has to be
// drawn again at every step.
void StandingsGrid::followPageScroll() {
    // Only the nearest QScrollArea ancestor counts, and the connection is redone only when that
    // ancestor changes. This also runs from showEvent, once the widget sits in its final parent
    // chain.
    if (!m_stickyHeader) return;
    QScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (area == m_page) return;
    if (m_page) disconnect(m_page->verticalScrollBar(), nullptr, this, nullptr);
    m_page = area;
    if (area)
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

double StandingsGrid::headerShift() const {
    if (!m_stickyHeader || !m_page) return 0;
    // This is how far the widget's top lies above the viewport's top. For example, a table whose
    // top is at -100 in the viewport gives 100. A table still below the top gives a negative
    // value, which the clamp turns into 0.
    const double hidden = -mapTo(m_page->viewport(), QPoint(0, 0)).y();
    // It stops with the last row, so that it never covers the card below the table.
    const double lastStop = rowTop(m_rows) - 1 - m_geometry.headerHeight;
    return std::clamp(hidden, 0.0, std::max(0.0, lastStop));
}

double StandingsGrid::maxScroll() const {
    if (!m_geometry.frozen) return 0;
    // For example, 8 columns of 40 give 320. With a viewport of 200, the block can move by 120. It
    // cannot move at all when the geometry is not frozen.
    return std::max(0.0, m_geometry.columns * m_geometry.colWidth - m_geometry.viewport);
}

void StandingsGrid::setScrollOffset(double offset) {
    const double clamped = std::clamp(offset, 0.0, maxScroll());
    // An unchanged value skips the repaint.
    if (clamped == m_offset) return;
    m_offset = clamped;
    update();
}

double StandingsGrid::numericLeft() const {
    // A frozen grid draws its name part from x = 0. Otherwise the side padding comes first.
    return m_geometry.frozen ? m_geometry.leftWidth : m_geometry.sidePad + m_geometry.leftWidth;
}

double StandingsGrid::rowTop(int row) const {
    // Each row has a 1 px separator above it, so row 0 starts at headerHeight + 1. rowTop(m_rows)
    // is one past the last row's bottom.
    return m_geometry.headerHeight + row * (m_geometry.rowHeight + 1) + 1;
}

QRectF StandingsGrid::headerCellRect(int column) const {
    const double top = headerShift();
    if (column < 0)
        return QRectF(m_geometry.frozen ? 0 : m_geometry.sidePad, top, m_geometry.leftWidth,
                      m_geometry.headerHeight);
    // Only a frozen grid moves header cells by the scroll offset.
    return QRectF(numericLeft() + column * m_geometry.colWidth - (m_geometry.frozen ? m_offset : 0),
                  top, m_geometry.colWidth, m_geometry.headerHeight);
}

QRectF StandingsGrid::rowRect(int row) const {
    return QRectF(0, rowTop(row), width(), m_geometry.rowHeight);
}

QRectF StandingsGrid::leftRect() const {
    return QRectF(m_geometry.frozen ? 0 : m_geometry.sidePad, 0, m_geometry.leftWidth, height());
}

int StandingsGrid::heightForWidth(int width) const {
    const Geometry g = geometryFor ? geometryFor(std::max(1, width)) : m_geometry;
    // The height is the header, plus each row with its separator, plus 10 px for the scroll bar
    // when frozen. For example, 26 + 10*53 + 10 = 566.
    return int(std::ceil(g.headerHeight + m_rows * (g.rowHeight + 1) + (g.frozen ? 10 : 0)));
}

QSize StandingsGrid::sizeHint() const { return QSize(400, heightForWidth(400)); }
QSize StandingsGrid::minimumSizeHint() const { return QSize(120, heightForWidth(400)); }

void StandingsGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The sticky header is tested before the rows it covers, so clicks on it count as header clicks.
// For example, with the header unshifted, y = 100 gives (100 - 26) / 53 = 1, so row 1. Positions
// past the last row give -2.
int StandingsGrid::rowAt(double y) const {
    const double shift = headerShift();
    if (y < m_geometry.headerHeight || (y >= shift && y < shift + m_geometry.headerHeight))
        return -1;
    const int row = int((y - m_geometry.headerHeight) / (m_geometry.rowHeight + 1));
    return row >= 0 && row < m_rows ? row : -2;
}

int StandingsGrid::columnAt(double x) const {
    const double left = numericLeft();
    // When frozen, only the visible viewport of the block can be hit. Otherwise every column can.
    const double visibleEnd = m_geometry.frozen ? left + m_geometry.viewport
                                                : left + m_geometry.columns * m_geometry.colWidth;
    if (x < left || x >= visibleEnd) return -1;
    // The offset is added back, so the result is a column index within the scrolled block.
    const double inside = x - left + (m_geometry.frozen ? m_offset : 0);
    const int c = int(inside / m_geometry.colWidth);
    return c >= 0 && c < m_geometry.columns ? c : -1;
}

bool StandingsGrid::inScrollStrip(QPointF pos) const {
    if (!m_geometry.frozen) return false;
    // The strip below the last row and right of the name part holds the scroll bar.
    const double top = rowTop(m_rows) - 1;
    return pos.y() >= top && pos.x() >= numericLeft();
}

void StandingsGrid::paintEvent(QPaintEvent *event) {
    const AppTokens &t = AppTokensOf::tokens();
    const Geometry &g = m_geometry;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The whole table is clipped to a 14 px rounded rectangle.
    clip.addRoundedRect(QRectF(rect()), 14, 14);
    p.setClipPath(clip);
    const double left = g.frozen ? 0 : g.sidePad;
    const double numLeft = numericLeft();
    const QRect dirty = event->rect();

    // When frozen, the clip is narrowed to the numeric block, so cells scrolled left never paint
    // over the name part.
    const auto paintNumeric = [&](const std::function<void()> &draw) {
        p.save();
        if (g.frozen) {
            QPainterPath area;
            area.addRect(QRectF(numLeft, 0, g.viewport, height()));
            p.setClipPath(clip.intersected(area));
        }
        draw();
        p.restore();
    };
    const double shift = g.frozen ? -m_offset : 0;
    // A column scrolled wholly out of the block is not painted, so it leaves no text behind.
    const auto onShow = [&](int c) {
        const double x = numLeft + c * g.colWidth + shift;
        return !g.frozen || (x + g.colWidth > numLeft && x < numLeft + g.viewport);
    };
    // Only the rows touched by the dirty rectangle are painted, with one extra row on each side.
    // When the dirty area lies below all rows, first exceeds last and no row is painted.
    const int first = std::max(0, int((dirty.top() - g.headerHeight) / (g.rowHeight + 1)) - 1);
    const int last =
        std::min(m_rows - 1, int((dirty.bottom() - g.headerHeight) / (g.rowHeight + 1)) + 1);
    for (int r = first; r <= last; ++r) {
        const double top = rowTop(r);
        p.fillRect(QRectF(0, top - 1, width(), 1), t.border);
        const QRectF line(0, top, width(), g.rowHeight);
        // The tint goes first and the hover wash over it, so a tinted row still shows hover.
        if (rowTint)
            if (std::optional<QColor> tint = rowTint(r)) p.fillRect(line, *tint);
        if (r == m_hoverRow) p.fillRect(line, withOpacity(t.text, 0.04));
        if (paintLeftCell) paintLeftCell(p, QRectF(left, top, g.leftWidth, g.rowHeight), r);
        paintNumeric([&] {
            for (int c = 0; c < g.columns; ++c)
                if (paintValueCell && onShow(c))
                    paintValueCell(
                        p, QRectF(numLeft + c * g.colWidth + shift, top, g.colWidth, g.rowHeight),
                        r, c);
        });
    }
    // The header band behind both parts, drawn last so that rows pass under it.
    const double headerTop = headerShift();
    // The header fill is opaque, so when it is shifted down it hides the rows beneath it.
    p.fillRect(QRectF(0, headerTop, width(), g.headerHeight), t.card2);
    if (paintLeftHeader) paintLeftHeader(p, QRectF(left, headerTop, g.leftWidth, g.headerHeight));
    paintNumeric([&] {
        for (int c = 0; c < g.columns; ++c)
            if (paintHeaderCell && onShow(c))
                paintHeaderCell(
                    p,
                    QRectF(numLeft + c * g.colWidth + shift, headerTop, g.colWidth, g.headerHeight),
                    c);
    });
    if (!g.frozen) return;
    // The seam: a hairline and, once the block has moved, a shade over its first column.
    const double seam = g.leftWidth;
    const double bottom = rowTop(m_rows) - 1;
    // The shade appears only once some content has moved under the seam. Its colours differ
    // between dark and light themes.
    if (m_offset > 0.5) {
        const bool dark = AppTokensOf::theme().dark;
        QLinearGradient shade(seam, 0, seam + 10, 0);
        shade.setColorAt(0, dark ? QColor(0, 0, 0, 0x99) : QColor(0x14, 0x1E, 0x37, 0x38));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(seam, 0, 10, bottom), shade);
    }
    p.fillRect(QRectF(seam, 0, 1, bottom), t.border);
    // The always visible bar under the rows.
    const double total = g.columns * g.colWidth;
    // The track is inset by 2 px on each side and drawn 3 px below the rows, 4 px tall, inside the
    // 10 px that heightForWidth reserves.
    const QRectF track(numLeft + 2, bottom + 3, g.viewport - 4, 4);
    fillRoundedRect(p, track, 2, withOpacity(t.text, 0.06));
    // The thumb is sized by the visible fraction, with a minimum of 18 px. For example, a 196 px
    // track with viewport 200 and total 320 gives 122.5.
    const double thumbW = std::max(18.0, track.width() * g.viewport / std::max(1.0, total));
    const double maxS = maxScroll();
    // For example, offset 60 of maxS 120 puts the thumb at half of 196 - 122.5, so 36.75 px in.
    const double thumbX =
        track.left() + (maxS > 0 ? (track.width() - thumbW) * m_offset / maxS : 0);
    fillRoundedRect(p, QRectF(thumbX, track.top(), thumbW, 4), 2, withOpacity(t.textMuted, 0.7));
}

void StandingsGrid::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A running snap is stopped so that the drag starts from the offset on screen.
    m_snap.stop();
    m_pressed = true;
    m_dragging = false;
    m_barDrag = inScrollStrip(event->position());
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_lastMoveAt = QDateTime::currentMSecsSinceEpoch();
    m_lastMoveX = event->position().x();
    m_velocity = 0;
}

void StandingsGrid::mouseMoveEvent(QMouseEvent *event) {
    const int row = rowAt(event->position().y());
    const int hover = row >= 0 ? row : -1;
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        update();
    }
    // The pointing hand shows over rows and the header (-1), and the arrow shows below the rows
    // (-2).
    setCursor(row >= 0 || row == -1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_pressed || !m_geometry.frozen) return;
    const double dx = event->position().x() - m_pressPos.x();
    // A drag starts only after 6 px of horizontal movement, and only when the press was on the bar
    // or on the numeric block, never on the name part.
    if (!m_dragging && std::abs(dx) > 6 && (m_barDrag || m_pressPos.x() >= numericLeft()))
        m_dragging = true;
    if (!m_dragging) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_barDrag) {
        // A bar drag moves the content in the same direction, scaled by total over viewport. For
        // example, 320/200 turns 10 px into 16 px. A content drag moves it against the pointer and
        // records a velocity.
        const double ratio =
            m_geometry.columns * m_geometry.colWidth / std::max(1.0, m_geometry.viewport);
        setScrollOffset(m_pressOffset + dx * ratio);
        m_velocity = 0;
    } else {
        setScrollOffset(m_pressOffset - dx);
        const double dt = std::max<qint64>(1, now - m_lastMoveAt) / 1000.0;
        // The velocity is in px per second from the last move sample. It is positive when the
        // pointer moves left, which is the direction of a growing offset.
        m_velocity = -(event->position().x() - m_lastMoveX) / dt;
    }
    m_lastMoveAt = now;
    m_lastMoveX = event->position().x();
}

void StandingsGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // A pause before letting go means no fling.
        if (QDateTime::currentMSecsSinceEpoch() - m_lastMoveAt > 80) m_velocity = 0;
        snap(m_velocity);
        return;
    }
    // A press on the bar that never became a drag does nothing. Otherwise a tap on the header
    // reports the column, or -1 for the name header, and a tap on a row reports the row.
    if (m_barDrag) return;
    const QPointF pos = event->position();
    const int row = rowAt(pos.y());
    if (row == -1) {
        const int column = columnAt(pos.x());
        if (column >= 0) {
            if (onHeaderTap) onHeaderTap(column);
        } else if (leftRect().contains(pos)) {
            if (onHeaderTap) onHeaderTap(-1);
        }
        return;
    }
    if (row >= 0 && onRowTap) onRowTap(row);
}

void StandingsGrid::wheelEvent(QWheelEvent *event) {
    QPoint delta = event->angleDelta();
    // With Shift held, a vertical wheel scrolls sideways. Input that does not move this grid is
    // ignored, so the page can scroll vertically.
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0) delta = QPoint(delta.y(), 0);
    if (!m_geometry.frozen || delta.x() == 0) return event->ignore();
    m_snap.stop();
    // The angle delta is halved, so a typical 120-unit notch moves 60 px.
    setScrollOffset(m_offset - delta.x() / 2.0);
    m_wheelSettle->start();
    event->accept();
}

void StandingsGrid::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (m_hoverRow != -1) {
        m_hoverRow = -1;
        update();
    }
}

void StandingsGrid::snap(double velocity) {
    const std::optional<double> target =
        standingsSnapTarget(m_offset, velocity, m_geometry.colWidth, 0, maxScroll());
    // No target, or one within 0.5 px, leaves the offset as it is. Without animations the grid
    // jumps straight to the target.
    if (!target || std::abs(*target - m_offset) < 0.5) return;
    if (!appAnimationsEnabled()) {
        setScrollOffset(*target);
        return;
    }
    m_snap.stop();
    m_snap.setStartValue(m_offset);
    m_snap.setEndValue(*target);
    m_snap.setDuration(260);
    m_snap.start();
}

bool StandingsGrid::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF pos = help->pos();
        const int row = rowAt(pos.y());
        QString tip;
        QRect area;
        // Header tooltips come from headerTooltip, with -1 for the name header. Row tooltips show
        // only over the name part. area bounds the tooltip, which is placed 28 px above it and
        // stays for 4 s.
        if (row == -1) {
            const int column = columnAt(pos.x());
            if (column >= 0 && headerTooltip)
                tip = headerTooltip(column);
            else if (leftRect().contains(pos) && headerTooltip)
                tip = headerTooltip(-1);
            area = QRect(0, int(headerShift()), width(), int(m_geometry.headerHeight));
        } else if (row >= 0 && rowTooltip && leftRect().contains(pos)) {
            tip = rowTooltip(row);
            area = rowRect(row).toRect();
        }
        // An empty tip hides any tooltip already shown. The event is always reported as handled.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(mapToGlobal(QPoint(help->pos().x(), int(area.top()) - 28)), tip,
                               this, area, 4000);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace tessaly
