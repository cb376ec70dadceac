/*
 * Lays out actions in one row when they fit the width, and otherwise stacks them at full width in
 * reverse order. place() both measures and positions, so heightForWidth and setGeometry always use
 * the same rules. Items that report themselves empty are skipped everywhere.
 */
#include "presentation/kit/app_actions_layout.h"

#include <algorithm>

namespace tessaly {

namespace {
constexpr int kActionsRowGap = 8;
constexpr int kActionsStackGap = 4;
} // namespace

// The layout owns its items and deletes them.
AppActionsLayout::~AppActionsLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void AppActionsLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem *AppActionsLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize AppActionsLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    return QSize(rowWidth(), rowHeight()) + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize AppActionsLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    int widest = 0;
    // The minimum width is the widest single action, because the stack can shrink to that.
    for (const QLayoutItem *item : shown()) widest = std::max(widest, item->sizeHint().width());
    return QSize(widest + m.left() + m.right(), rowHeight() + m.top() + m.bottom());
}

void AppActionsLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

QList<QLayoutItem *> AppActionsLayout::shown() const {
    QList<QLayoutItem *> out;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty()) out.append(item);
    return out;
}

int AppActionsLayout::rowWidth() const {
    int w = 0;
    const QList<QLayoutItem *> items = shown();
    for (const QLayoutItem *item : items) w += item->sizeHint().width();
    // Gaps come only between shown items: widths 80, 90 and 100 give 270 + 2×8 = 286.
    return w + kActionsRowGap * std::max<int>(0, int(items.size()) - 1);
}

int AppActionsLayout::rowHeight() const {
    int h = 0;
    for (const QLayoutItem *item : shown()) h = std::max(h, item->sizeHint().height());
    return h;
}

int AppActionsLayout::place(const QRect &rect, bool apply) const {
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    const QList<QLayoutItem *> items = shown();
    // With nothing shown, only the margins take height.
    if (items.isEmpty()) return m.top() + m.bottom();
    if (rowWidth() <= inner.width()) {
        const int h = rowHeight();
        const int spare = inner.width() - rowWidth();
        // The spare width goes to the left, pushing the row right; centred splits it in half.
        // Inner 400 and row 286 start the row at 114 past the left edge, or 57 when centred.
        int x = inner.left() + (m_centred ? spare / 2 : spare);
        for (QLayoutItem *item : items) {
            const QSize s = item->sizeHint();
            if (apply)
                item->setGeometry(
                    QRect(x, inner.top() + (h - s.height()) / 2, s.width(), s.height()));
            x += s.width() + kActionsRowGap;
        }
        return h + m.top() + m.bottom();
    }
    // Stacked, each spans the width: a column of one width rather than a ragged edge.
    int y = inner.top();
    // Walking backwards puts the last, main action on top.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QSize s = items[i]->sizeHint();
        if (apply) items[i]->setGeometry(QRect(inner.left(), y, inner.width(), s.height()));
        y += s.height() + kActionsStackGap;
    }
    // Drops the gap added after the last item: two 36-high items end at y = 80 and take 76.
    return y - kActionsStackGap - inner.top() + m.top() + m.bottom();
}

} // namespace tessaly
