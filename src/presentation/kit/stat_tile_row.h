#pragma once

#include <QList>
#include <QWidget>

#include <optional>

namespace tessaly {

// Tiles of equal width in wrapping rows, as many columns as fit the base width.
class StatTileRow final : public QWidget {
    Q_OBJECT
public:
    StatTileRow(const QList<QWidget *> &tiles, double spacing, std::optional<double> minTileWidth,
                double maxTileWidth, QWidget *parent = nullptr);
    QList<QWidget *> tiles() const { return m_tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int layoutTiles(int width, bool apply) const;
    bool wideWindow() const;
    QList<QWidget *> m_tiles;
    double m_spacing;
    std::optional<double> m_minTileWidth;
    double m_maxTileWidth;
};

} // namespace tessaly
