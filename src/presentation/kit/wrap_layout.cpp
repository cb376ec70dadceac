/*
 * Lays items left to right in runs, starting a new run when the next item would pass the right
 * edge. doLayout does both jobs: heightForWidth runs it only to measure, and setGeometry runs it
 * to place the items. A run's items are held until the run closes, because centring needs the
 * run's height and the right edge of its last item.
 */
#include "presentation/kit/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace tessaly {

WrapLayout::WrapLayout(QWidget *parent, int spacing, int runSpacing)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// Each takeAt(0) removes the first item, so the loop deletes all of them.
WrapLayout::~WrapLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
    // The runs change: cached heights of this layout and of the layouts around it go.
    invalidate();
}

QLayoutItem *WrapLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrapLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return doLayout(QRect(0, 0, width, 0).marginsRemoved(m), false) + m.top() + m.bottom();
}

QSize WrapLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem *item : m_items) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) continue;
        if (w > 0) w += m_spacing;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    return QSize(w, h);
}

void WrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    doLayout(rect.marginsRemoved(contentsMargins()), true);
}

int WrapLayout::doLayout(const QRect &rect, bool apply) const {
    const int right = rect.right();
    int x = rect.x(), y = rect.y();
    QList<std::pair<QLayoutItem *, QRect>> run;
    int runHeight = 0;
    int total = 0;
    // Closes a run. With runs centred, the whole run shifts right by half the spare width: a last
    // right edge of 86 against an edge of 99 gives a shift of 6. It reads runHeight, so it must
    // run before that is reset.
    const auto flush = [&] {
        if (apply && !run.isEmpty()) {
            const int spare = right - run.last().second.right();
            const int shift = m_runsCentred ? std::max(0, spare / 2) : 0;
            for (auto &[item, r] : run) {
                QRect g = r.translated(shift, 0);
                if (m_centred) g.moveTop(r.y() + (runHeight - r.height()) / 2);
                item->setGeometry(g);
            }
        }
        run.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(std::min(s.width(), rect.width())));
        // An item wider than the area is cut to the area's width, and never below 1 px.
        s.setWidth(std::min(s.width(), std::max(1, rect.width())));
        // Only an item that is not first in its run wraps. In width 100 with spacing 7, items of
        // 40 and 40 end at 86; a third item of 30 would start at x 94 and end at 123, so it opens
        // a new run.
        if (x > rect.x() && x + s.width() - 1 > right) {
            flush();
            y += runHeight + m_runSpacing;
            x = rect.x();
            runHeight = 0;
        }
        run.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + m_spacing;
        runHeight = std::max(runHeight, s.height());
        total = y + runHeight - rect.y();
    }
    flush();
    return total;
}

} // namespace tessaly
