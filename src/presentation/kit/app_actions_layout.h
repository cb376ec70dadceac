#pragma once

#include <QLayout>
#include <QList>

namespace tessaly {

// A set of actions (a dialog's, a notice's): in a row, 8 apart, at the right or centred; when
// the row does not fit the width, stacked across it, the last one on top, 4 apart. The last
// action is the main one: at the row's right end, or on top of the stack.
class AppActionsLayout final : public QLayout {
public:
    explicit AppActionsLayout(QWidget *parent = nullptr) : QLayout(parent) {}
    ~AppActionsLayout() override;
    // The row stands in the middle of the width rather than at its right.
    void setCentred(bool centred) {
        m_centred = centred;
        invalidate();
    }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shown() const;
    int rowWidth() const;
    int rowHeight() const;
    // Lays the actions into `rect` (when `apply`) and returns the height they take.
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    bool m_centred = false;
};

} // namespace tessaly
