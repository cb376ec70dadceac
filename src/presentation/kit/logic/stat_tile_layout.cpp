#include "presentation/kit/logic/stat_tile_layout.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

std::optional<StatTileLayout> statTileLayout(int tileCount, double w, double spacing,
                                             std::optional<double> minTileWidth,
                                             double maxTileWidth, bool wideWindow) {
    if (tileCount <= 0 || !std::isfinite(w) || w <= 0) return std::nullopt;
    const double base = minTileWidth.value_or(wideWindow ? 168.0 : 140.0);
    int columns = static_cast<int>(std::floor((w + spacing) / (base + spacing)));
    columns = std::clamp(columns, 1, tileCount);
    // As many rows, but filled evenly: a tile alone under a full row reads as an orphan.
    const int rows = (tileCount + columns - 1) / columns;
    columns = (tileCount + rows - 1) / rows;
    const double width = std::min(maxTileWidth, (w - (columns - 1) * spacing) / columns);
    return StatTileLayout{columns, static_cast<int>(std::floor(width))};
}

} // namespace tessaly
