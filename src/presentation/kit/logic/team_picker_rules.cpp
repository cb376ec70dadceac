/*
 * Rules for the team picker: which teams to list for the favourites tab and search query, the
 * message for an empty list, the tile grid for a width, and the monogram letter.
 */
#include "presentation/kit/logic/team_picker_rules.h"

#include <algorithm>

namespace tessaly {

QList<Team> teamPickerVisibleTeams(const QList<Team> &teams, const QSet<qint64> &favorites,
                                   const QString &query, bool onlyFavorites) {
    const QString q = query.trimmed().toLower();
    QList<Team> out;
    for (const Team &t : teams) {
        if (onlyFavorites && !favorites.contains(t.id)) continue;
        if (!q.isEmpty() && !t.name.toUpper().toLower().contains(q)) continue;
        out.append(t);
    }
    return out;
}

QString teamPickerEmptyMessage(const QString &query) {
    const QString q = query.trimmed();
    if (!q.isEmpty())
        return QStringLiteral("Nenhum time encontrado para \"") + q + QStringLiteral("\".");
    return QStringLiteral(
        "Nenhum time favorito ainda. Use a estrela no bloco para marcar seus favoritos.");
}

TeamPickerGrid teamPickerGrid(double width, double fontSize) {
    TeamPickerGrid g;
    // A width of 400 gives floor(410 / 130) = 3 columns, each floor((400 - 20) / 3) = 126 wide.
    g.columns = std::max(1, int(std::floor((width + kTeamPickerGap) / 130)));
    g.tileWidth =
        std::max(0, int(std::floor((width - (g.columns - 1) * kTeamPickerGap) / g.columns)));
    // Two name lines at 1.3 times the font size, plus a fixed 82: 113.2 at size 12.
    g.tileHeight = 2 * 1.3 * fontSize + 82;
    return g;
}

QString teamMonogram(const QString &name) {
    const QString t = name.toUpper().trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1);
}

} // namespace tessaly
