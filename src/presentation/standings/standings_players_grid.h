#pragma once

#include "presentation/standings/logic/standings_view_logic.h"

#include <QList>

namespace tessaly {

class StandingsGrid;

// What the players table shows: one page of rows, its columns and their order.
struct PlayersGridContent {
    QList<PlayerRow> page;
    QList<PlayerColumn> columns;
    PlayerColumn sort = PlayerColumn::pts;
    bool descending = true;
    bool perGame = false;
};

// Gives the grid the players table's geometry, cells and tooltips; taps stay with the caller.
void paintPlayersGrid(StandingsGrid &grid, const PlayersGridContent &content);

} // namespace tessaly
