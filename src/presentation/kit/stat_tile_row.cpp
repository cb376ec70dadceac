/*
 * Lays out a fixed list of tile widgets in rows of equal-width columns, reparenting them onto the
 * row and placing them by hand rather than through a layout. A single pass, layoutTiles, serves
 * both heightForWidth (measure only) and resizeEvent (place the tiles), so the reported height and
 * the applied geometry come from the same arithmetic. statTileLayout supplies the column count and
 * tile width from the tile count, width, spacing, width bounds and whether the window is wide.
 */
#include "presentation/kit/stat_tile_row.h"

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/logic/stat_tile_layout.h"

#include <algorithm>

namespace tessaly {

StatTileRow::StatTileRow(const QList<QWidget *> &tiles, double spacing,
                         std::optional<double> minTileWidth, double maxTileWidth, QWidget *parent)
    : QWidget(parent), m_tiles(tiles), m_spacing(spacing), m_minTileWidth(minTileWidth),
      m_maxTileWidth(maxTileWidth) {
    // Reparenting makes the tiles children of the row, so Qt deletes them with it.
    for (QWidget *t : m_tiles) t->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets the parent layout ask heightForWidth, because the height depends on
    // how many rows the width allows.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

bool StatTileRow::wideWindow() const { return AppLayout::isWide(windowWidthOf(this)); }

int StatTileRow::layoutTiles(int width, bool apply) const {
    if (m_tiles.isEmpty()) return 0;
    const auto layout = statTileLayout(static_cast<int>(m_tiles.size()), width, m_spacing,
                                       m_minTileWidth, m_maxTileWidth, wideWindow());
    // Without a layout result every tile goes in one row at its own hinted width.
    const int cols = layout ? layout->columns : static_cast<int>(m_tiles.size());
    int y = 0;
    int total = 0;
    for (qsizetype i = 0; i < m_tiles.size(); i += cols) {
        // Each row is as tall as its tallest tile at the chosen width, and every tile in the row
        // is stretched to that height; tiles of 80, 96 and 88 give a row of 96.
        int rowHeight = 0;
        for (qsizetype j = i; j < std::min<qsizetype>(i + cols, m_tiles.size()); ++j) {
            QWidget *tile = m_tiles[j];
            const int w = layout ? layout->tileWidth : tile->sizeHint().width();
            const int h =
                tile->hasHeightForWidth() ? tile->heightForWidth(w) : tile->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        int x = 0;
        for (qsizetype j = i; j < std::min<qsizetype>(i + cols, m_tiles.size()); ++j) {
            QWidget *tile = m_tiles[j];
            const int w = layout ? layout->tileWidth : tile->sizeHint().width();
            if (apply) tile->setGeometry(x, y, w, rowHeight);
            x += w + static_cast<int>(m_spacing);
        }
        // The total stops at the bottom of the last row, so trailing spacing is not counted: two
        // rows of 96 with spacing 8 give 200.
        total = y + rowHeight;
        y += rowHeight + static_cast<int>(m_spacing);
    }
    return total;
}

int StatTileRow::heightForWidth(int width) const { return layoutTiles(width, false); }
QSize StatTileRow::sizeHint() const { return QSize(600, heightForWidth(600)); }
// A zero minimum lets the row shrink, and narrower widths wrap the tiles into more rows instead.
QSize StatTileRow::minimumSizeHint() const { return QSize(0, 0); }
void StatTileRow::resizeEvent(QResizeEvent *) { layoutTiles(width(), true); }

} // namespace tessaly
