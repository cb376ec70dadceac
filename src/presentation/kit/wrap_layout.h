#pragma once

#include <QLayout>
#include <QList>

namespace tessaly {

// Items laid left to right, wrapping to new runs; each run optionally centred vertically.
class WrapLayout final : public QLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacing = 7, int runSpacing = 7);
    ~WrapLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    // Items of a run are centred vertically (else aligned to its top).
    void setCentred(bool centred) { m_centred = centred; }
    // Each run stands in the middle of the width (else at its left).
    void setRunsCentred(bool centred) { m_runsCentred = centred; }

private:
    int doLayout(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_runSpacing;
    bool m_centred = true;
    bool m_runsCentred = false;
};

} // namespace tessaly
