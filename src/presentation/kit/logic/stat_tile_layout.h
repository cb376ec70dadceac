#pragma once

#include <optional>

namespace tessaly {

// How a row of equal tiles fits a width: none when the width is unknown, so the tiles keep
// their own widths.
struct StatTileLayout {
    int columns = 1;
    int tileWidth = 0;
    friend bool operator==(const StatTileLayout &, const StatTileLayout &) = default;
};
std::optional<StatTileLayout> statTileLayout(int tileCount, double availableWidth, double spacing,
                                             std::optional<double> minTileWidth,
                                             double maxTileWidth, bool wideWindow);

} // namespace tessaly
