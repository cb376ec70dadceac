/*
 * Equips a StandingsGrid for the players table by filling its callbacks: geometry from
 * playersTableLayout, painters for the name header, column headers, name cells and value cells,
 * and the tooltips. Each callback captures copies of the page, columns and sort state from
 * PlayersGridContent, so the grid paints from that snapshot until paintPlayersGrid runs again. Tap
 * handlers are left as they were.
 */
#include "presentation/standings/standings_players_grid.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/standings/standings_grid.h"
#include "presentation/standings/standings_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace tessaly {
namespace {

// Sorted or not, the header keeps one face; the arrow marks the sorted column.
QFont playersHeaderFont() { return standings::pixelFont(10, 800, 0.4); }

void paintPlayersHeader(StandingsGrid &grid, const PlayersGridContent &content) {
    const QList<PlayerColumn> &columns = content.columns;
    const PlayerColumn sort = content.sort;
    const bool descending = content.descending;
    // Captures only the column count, so the grid can ask for any width. Each layout field is
    // copied across one to one, at a fixed scale of 1.0.
    grid.geometryFor = [n = int(columns.size())](double w) {
        const PlayersTableLayout l = playersTableLayout(w, 1.0, n);
        StandingsGrid::Geometry g;
        g.leftWidth = l.nameWidth;
        g.sidePad = l.sidePad;
        g.colWidth = l.colWidth;
        g.columns = n;
        g.viewport = l.visible;
        g.rowHeight = l.rowHeight;
        g.headerHeight = l.headerHeight;
        g.frozen = l.frozen;
        return g;
    };
    grid.paintLeftHeader = [sort, descending](QPainter &p, const QRectF &r) {
        const AppTokens &t = AppTokensOf::tokens();
        // The name column counts as sorted only for PlayerColumn::name. Then the label turns
        // accent and an arrow follows it 2 px to its right, pointing down for descending.
        const bool sorted = sort == PlayerColumn::name;
        const QRectF box = r.adjusted(12, 0, -4, -5);
        const QFont f = playersHeaderFont();
        const QString label = playerColumnLabel(PlayerColumn::name).toUpper();
        standings::drawElidedText(p, box, label, f, sorted ? t.accentText : t.textMuted,
                                  Qt::AlignLeft | Qt::AlignBottom);
        if (sorted) {
            const double w = QFontMetricsF(f).horizontalAdvance(label);
            paintGlyph(p, QRectF(box.left() + w + 2, box.bottom() - 14, 13, 13),
                       descending ? glyph::arrowDownward : glyph::arrowUpward, 13, t.accentText);
        }
    };
    grid.paintHeaderCell = [columns, sort, descending](QPainter &p, const QRectF &r, int c) {
        const AppTokens &t = AppTokensOf::tokens();
        const bool sorted = columns[c] == sort;
        const QRectF box = r.adjusted(2, 0, -8, -5);
        const QString label = playerColumnLabel(columns[c]).toUpper();
        const QFont f = playersHeaderFont();
        standings::drawFittedText(p, box, label, f, sorted ? t.accentText : t.textMuted,
                                  Qt::AlignRight | Qt::AlignBottom);
        if (sorted) {
            // The arrow sits 15 px left of where the label starts. The label width is capped at
            // the box, because a wider label is shrunk by drawFittedText to fill the box exactly,
            // which keeps the arrow beside it.
            const double w = std::min(box.width(), QFontMetricsF(f).horizontalAdvance(label));
            paintGlyph(p, QRectF(box.right() - w - 15, box.bottom() - 14, 13, 13),
                       descending ? glyph::arrowDownward : glyph::arrowUpward, 13, t.accentText);
        }
    };
    grid.headerTooltip = [columns](int c) {
        // A negative index stands for the name header.
        const PlayerColumn column = c < 0 ? PlayerColumn::name : columns[c];
        return QStringLiteral("Ordenar por ") + playerColumnWord(column);
    };
}

void paintPlayersRows(StandingsGrid &grid, const PlayersGridContent &content) {
    const QList<PlayerRow> &page = content.page;
    const QList<PlayerColumn> &columns = content.columns;
    const PlayerColumn sort = content.sort;
    const bool perGame = content.perGame;
    // The page's names are one list of people: fitted together, at the column's width.
    auto fitted = std::make_shared<std::pair<double, QStringList>>(-1.0, QStringList());
    grid.paintLeftCell = [page, fitted](QPainter &p, const QRectF &r, int row) {
        const AppTokens &t = AppTokensOf::tokens();
        const StandingsLeader &l = page[row].leader;
        const QRectF box = r.adjusted(12, 0, -4, 0);
        const double cy = box.center().y();
        const double textW = std::max(0.0, box.width() - 17 - 6);
        const QFont nameFont = standings::pixelFont(14, 600);
        // The whole page is refitted only when the text width changes, as on a resize; otherwise
        // each row reads the stored list. textW leaves 17 px for the chevron and a 6 px gap.
        if (fitted->first != textW) {
            QStringList names;
            for (const PlayerRow &pr : page) names.append(pr.leader.name);
            fitted->first = textW;
            fitted->second.clear();
            for (const FittedText &fit :
                 fitPersonNames(names, nameFont, QList<double>(names.size(), textW)))
                fitted->second.append(fit.shown);
        }
        // value() gives an empty string for a row past the list.
        const QString shown = fitted->second.value(row);
        const QRectF nameBox(box.left(), cy - 19, textW, 20);
        p.setFont(nameFont);
        p.setPen(t.text);
        p.drawText(nameBox,
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
        noteFittedText(paintedWidget(p), l.name, shown, nameBox,
                       QFontMetricsF(nameFont).horizontalAdvance(shown));
        // A team name that is blank after trimming reads "SEM TIME".
        const QString team = l.teamName.trimmed();
        // Clubs of one family differ at their end.
        standings::drawElidedText(p, QRectF(box.left(), cy + 1, textW, 16),
                                  team.isEmpty() ? QStringLiteral("SEM TIME") : team.toUpper(),
                                  standings::pixelFont(11, 500), t.textMuted,
                                  Qt::AlignLeft | Qt::AlignVCenter, TextFitMode::middle);
        paintGlyph(p, QRectF(box.right() - 17, cy - 8.5, 17, 17), glyph::chevronRight, 17,
                   t.textMuted);
    };
    // The grid is captured by reference so its width is read at paint time; this callback is
    // stored in that same grid.
    grid.paintValueCell = [page, columns, sort, perGame, &grid](QPainter &p, const QRectF &r,
                                                                int row, int c) {
        const AppTokens &t = AppTokensOf::tokens();
        const PlayerRow &pr = page[row];
        QString text;
        // Games shows the count. Stat columns show the total, or in per-game mode the one-decimal
        // average, with "—" for a player with zero games instead of an average over none. Any
        // other column stays blank.
        if (columns[c] == PlayerColumn::games) {
            text = QString::number(pr.leader.games);
        } else if (const std::optional<LeaderStat> stat = playerColumnStat(columns[c])) {
            if (!perGame)
                text = QString::number(pr.total(*stat));
            else
                text = pr.leader.games == 0 ? QStringLiteral("—")
                                            : standingsOneDecimal(pr.average(*stat));
        }
        // From 600 px of grid width, values use 13 px instead of 12, with tabular figures so the
        // digits line up.
        const bool wide = grid.width() >= 600;
        standings::drawFittedText(
            p, r.adjusted(2, 0, -8, 0), text, standings::pixelFont(wide ? 13 : 12, 600, 0, true),
            columns[c] == sort ? t.accentText : t.text, Qt::AlignRight | Qt::AlignVCenter);
    };
    grid.rowTooltip = [page](int row) {
        const StandingsLeader &l = page[row].leader;
        const QString team = l.teamName.trimmed();
        // Gives the name alone when the trimmed team is empty, otherwise "name · team".
        return team.isEmpty() ? l.name : l.name + QStringLiteral(" · ") + team;
    };
}

} // namespace

// Both steps only assign callbacks on the grid.
void paintPlayersGrid(StandingsGrid &grid, const PlayersGridContent &content) {
    paintPlayersHeader(grid, content);
    paintPlayersRows(grid, content);
}

} // namespace tessaly
