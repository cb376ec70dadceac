#pragma once

#include "domain/models.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tessaly {

// The teams the picker shows, in list order: only favourites on that tab, and only names
// containing the trimmed query ignoring case (accents are not folded).
QList<Team> teamPickerVisibleTeams(const QList<Team> &teams, const QSet<qint64> &favorites,
                                   const QString &query, bool onlyFavorites);

// The message of an empty grid.
QString teamPickerEmptyMessage(const QString &query);

struct TeamPickerGrid {
    int columns = 1;
    int tileWidth = 0;
    double tileHeight = 0;
};
inline constexpr int kTeamPickerGap = 10;
// Tiles of at least 120 across `width`, tall enough for two lines of a `fontSize` name.
TeamPickerGrid teamPickerGrid(double width, double fontSize = 12);

// The monogram of a team without a logo: the first letter of its name, or "?".
QString teamMonogram(const QString &name);

} // namespace tessaly
