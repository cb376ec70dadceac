#include "presentation/scout/logic/sumula_document.h"

#include "domain/event_type.h"
#include "domain/text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace tessaly {
namespace {

const QString kBlank = QStringLiteral("_________________________");

QList<const Player *> rosterOf(const SumulaExportData &d, const QList<const GameEvent *> &ours) {
    QList<const Player *> roster;
    QSet<qint64> listed;
    if (d.starters.size() < 5) {
        for (const Player &p : d.players) roster.append(&p);
    } else {
        QSet<qint64> starters(d.starters.begin(), d.starters.end());
        QSet<qint64> entered;
        for (const Substitution &s : d.substitutions)
            if (s.gameId == d.game.id) entered.insert(s.playerInId);
        for (const Player &p : d.players)
            if (starters.contains(p.id) || entered.contains(p.id)) roster.append(&p);
        std::stable_sort(roster.begin(), roster.end(), [&](const Player *a, const Player *b) {
            const bool sa = starters.contains(a->id), sb = starters.contains(b->id);
            if (sa != sb) return sa;
            return a->jerseyNumber.value_or(999) < b->jerseyNumber.value_or(999);
        });
    }
    for (const Player *p : roster) listed.insert(p->id);
    QSet<qint64> withEvents;
    for (const GameEvent *e : ours) withEvents.insert(e->playerId);
    for (const Player &p : d.players)
        if (withEvents.contains(p.id) && !listed.contains(p.id)) {
            roster.append(&p);
            listed.insert(p.id);
        }
    return roster;
}

} // namespace

QString sumulaPeriodLabel(int index) {
    return index < 4 ? QStringLiteral("Q") + QString::number(index + 1)
                     : QStringLiteral("OT") + QString::number(index - 3);
}

SumulaFigures sumulaFiguresOf(const SumulaExportData &d) {
    SumulaFigures f;
    QList<const GameEvent *> ours;
    QList<const OpponentEvent *> theirs;
    for (const GameEvent &e : d.events)
        if (e.gameId == d.game.id) ours.append(&e);
    for (const OpponentEvent &e : d.opponentEvents)
        if (e.gameId == d.game.id) theirs.append(&e);
    const PeriodMap manual = d.opponentManualQuarterScores.value(d.game.id);

    qint64 maxPeriod = 0;
    for (const GameEvent *e : ours) maxPeriod = std::max(maxPeriod, e->period);
    for (const OpponentEvent *e : theirs) maxPeriod = std::max(maxPeriod, e->period);
    for (const qint64 period : manual.keys()) maxPeriod = std::max(maxPeriod, period);
    if (maxPeriod < 1) maxPeriod = std::clamp<qint64>(d.currentPeriod, 1, 4);
    f.periods = int(std::clamp<qint64>(maxPeriod, 1, 10));

    f.ourPeriodPoints = QList<qint64>(f.periods, 0);
    f.opponentPeriodPoints = QList<qint64>(f.periods, 0);
    QList<bool> opponentEventsIn(f.periods, false);
    for (const GameEvent *e : ours)
        if (e->period >= 1 && e->period <= f.periods)
            f.ourPeriodPoints[e->period - 1] += eventTypePoints(e->type);
    QList<qint64> fromEvents(f.periods, 0);
    for (const OpponentEvent *e : theirs)
        if (e->period >= 1 && e->period <= f.periods) {
            fromEvents[e->period - 1] += eventTypePoints(e->type);
            opponentEventsIn[e->period - 1] = true;
        }
    for (int p = 0; p < f.periods; ++p)
        f.opponentPeriodPoints[p] =
            d.opponentStatsEnabled && opponentEventsIn[p] ? fromEvents[p] : manual.value(p + 1, 0);
    qint64 ourSum = 0, theirSum = 0;
    for (int p = 0; p < f.periods; ++p) {
        ourSum += f.ourPeriodPoints[p];
        theirSum += f.opponentPeriodPoints[p];
    }
    f.ourTotal = d.game.ourScore.value_or(ourSum);
    f.opponentTotal = d.game.opponentScore.value_or(theirSum);

    // Each player's events grouped once.
    QHash<qint64, QList<const GameEvent *>> byPlayer;
    for (const GameEvent *e : ours) byPlayer[e->playerId].append(e);
    for (const Player *p : rosterOf(d, ours)) {
        SumulaRosterRow row;
        row.number = p->jerseyNumber ? QString::number(*p->jerseyNumber) : QStringLiteral("-");
        row.name = capitalizeWords(p->nickname);
        row.periodPoints = QList<qint64>(f.periods, 0);
        for (const GameEvent *e : byPlayer.value(p->id)) {
            if (e->period >= 1 && e->period <= f.periods)
                row.periodPoints[e->period - 1] += eventTypePoints(e->type);
            if (e->type == EventType::foulCommitted) ++row.fouls;
        }
        for (qint64 v : row.periodPoints) row.points += v;
        f.ourRows.append(row);
    }
    const bool opponentCounted = d.opponentStatsEnabled && !theirs.isEmpty();
    QHash<qint64, QList<const OpponentEvent *>> byOpponent;
    if (opponentCounted)
        for (const OpponentEvent *e : theirs) byOpponent[e->opponentPlayerId].append(e);
    for (const OpponentPlayer &p : d.opponentPlayers) {
        SumulaRosterRow row;
        row.number = QString::number(p.jerseyNumber);
        const QString name = p.name.value_or(QString()).trimmed();
        row.name =
            name.isEmpty() ? QStringLiteral("Jogador #") + QString::number(p.jerseyNumber) : name;
        row.periodPoints = QList<qint64>(f.periods, 0);
        for (const OpponentEvent *e : byOpponent.value(p.id)) {
            if (e->period >= 1 && e->period <= f.periods)
                row.periodPoints[e->period - 1] += eventTypePoints(e->type);
            if (e->type == EventType::foulCommitted) ++row.fouls;
        }
        for (qint64 v : row.periodPoints) row.points += v;
        f.opponentRows.append(row);
    }
    return f;
}

QString sumulaFileName(const SumulaExportData &d) {
    return QStringLiteral("sumula_") + pdfFileName(d.team.name) + QStringLiteral("_vs_") +
           pdfFileName(d.game.opponent) + u'_' +
           d.game.date.toQDateTime().date().toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral("__nosso.pdf");
}

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kBlankInk(0xBD, 0xBD, 0xBD);
const QColor kDarkFill(0x14, 0x1A, 0x24);
constexpr double kGap = 10;

// One labelled field: "Label: value", or a line to fill in by hand. A label or value wider
// than the box wraps and the box grows; `paint` false only measures.
double field(QPainter &p, const PdfFontSet &fonts, const QRectF &box, const QString &label,
             const std::optional<QString> &value, bool paint = true) {
    const QString v = value.value_or(QString()).trimmed();
    const QFont lf = fonts.bold(8);
    const QFont vf = v.isEmpty() ? fonts.regular(8) : fonts.regular(9);
    const QFontMetricsF lm(lf, p.device()), vm(vf, p.device());
    const double innerWidth = box.width() - 8;
    const QString l = pdfText(label) + QStringLiteral(": ");
    const QString shown = v.isEmpty() ? kBlank : pdfText(v);
    // The label's lines, then the value on the label's last line when it fits there.
    QStringList labelLines = pdfWrapLines(l.trimmed(), lm, innerWidth);
    labelLines.last() += u' ';
    const double lastWidth = lm.horizontalAdvance(labelLines.last());
    const bool sameLine = lastWidth + vm.horizontalAdvance(shown) <= innerWidth;
    const QStringList valueLines =
        sameLine ? QStringList{shown} : pdfWrapLines(shown, vm, innerWidth);
    const double lineHeight = std::max(lm.height(), vm.height());
    const double lines = double(labelLines.size() + valueLines.size() - (sameLine ? 1 : 0));
    const double height = std::max(box.height(), lines * lineHeight + 2);
    if (!paint) return height;

    const QRectF frame(box.x(), box.y(), box.width(), height);
    if (!v.isEmpty()) p.fillRect(frame, QColor(0xF7, 0xF7, 0xF7));
    p.setPen(QPen(kGrey, 0.5));
    p.drawRect(frame);
    double y = frame.y() + (height - lines * lineHeight) / 2;
    const double x = frame.x() + 4;
    const auto line = [&](const QString &text, double dx, double w) {
        p.drawText(QRectF(x + dx, y, w, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    };
    p.setFont(lf);
    p.setPen(kGrey);
    for (qsizetype i = 0; i < labelLines.size(); ++i) {
        line(labelLines[i], 0, innerWidth);
        if (i + 1 < labelLines.size()) y += lineHeight;
    }
    p.setFont(vf);
    p.setPen(v.isEmpty() ? kBlankInk : QColor(Qt::black));
    if (sameLine) {
        line(shown, lastWidth, innerWidth - lastWidth);
        return height;
    }
    for (const QString &text : valueLines) {
        y += lineHeight;
        line(text, 0, innerWidth);
    }
    return height;
}

double drawHeading(QPainter &p, const PdfFontSet &fonts, double x, double y, double width,
                   double size, const QString &text) {
    const QFont f = fonts.bold(size);
    const QFontMetricsF m(f, p.device());
    p.setFont(f);
    p.setPen(Qt::black);
    const QStringList lines = pdfWrapLines(pdfText(text), m, width);
    for (const QString &line : lines) {
        p.drawText(QRectF(x, y, width, m.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += m.height();
    }
    return double(lines.size()) * m.height();
}

struct Grid {
    QList<QStringList> rows; // the first is the header
    double size = 8;
    QColor headerFill;
    QColor headerText;
    QList<int> boldColumns;
    int nameColumn = -1;
    // Above 0: the name column keeps what its longest name needs and at least this share of
    // the width; the columns after it share the rest evenly.
    double nameShare = 0;
};

// What a cell's text is given inside its column, to each side.
constexpr double kCellInset = 2;

// What the name column needs: the line for a hand-written name and its longest word, the
// narrowest it can wrap to (`whole` false), or its longest name on one line.
double nameColumnWidth(QPainter &p, const PdfFontSet &fonts, const Grid &g, bool whole) {
    const QFontMetricsF m(fonts.regular(g.size), p.device());
    // A full roster has no blank row, but a name may still be written in by hand.
    double widest = m.horizontalAdvance(kBlank);
    for (qsizetype r = 1; r < g.rows.size(); ++r) {
        const QString name = pdfText(g.rows[r].value(g.nameColumn));
        for (const QString &part : whole ? QStringList{name} : name.split(u' '))
            widest = std::max(widest, m.horizontalAdvance(part));
    }
    return widest + 2 * kCellInset + 1;
}

// Columns as wide as their content; the name column takes what is left and wraps.
QList<double> gridWidths(QPainter &p, const PdfFontSet &fonts, const Grid &g, double width) {
    const QFontMetricsF m(fonts.bold(g.size), p.device());
    const qsizetype columns = g.rows.value(0).size();
    QList<double> widths(columns, 0.0);
    for (const QStringList &row : g.rows)
        for (qsizetype c = 0; c < columns; ++c)
            if (c != g.nameColumn && row.value(c) != kBlank)
                widths[c] = std::max(widths[c], m.horizontalAdvance(pdfText(row.value(c))) +
                                                    2 * kCellInset + 1);
    double used = 0;
    for (double w : widths) used += w;
    if (g.nameColumn >= 0) {
        widths[g.nameColumn] = std::max(0.0, width - used);
        const double names = std::max(nameColumnWidth(p, fonts, g, true), g.nameShare * width);
        const qsizetype after = columns - g.nameColumn - 1;
        const double spare = widths[g.nameColumn] - names;
        if (g.nameShare <= 0 || spare <= 0 || after <= 0) return widths;
        widths[g.nameColumn] = names;
        double total = spare, widest = 0;
        for (qsizetype c = g.nameColumn + 1; c < columns; ++c) {
            total += widths[c];
            widest = std::max(widest, widths[c]);
        }
        // Equal columns when the room allows, so the figures line up in a regular grid.
        const double level = total / double(after);
        for (qsizetype c = g.nameColumn + 1; c < columns; ++c)
            widths[c] = level >= widest ? level : widths[c] + spare / double(after);
        return widths;
    }
    for (double &w : widths) w *= width / used;
    return widths;
}

// A grid's cells wrapped to their columns once: the lines of each cell and the height of each
// row, the header first. `pad` is what a row adds to its lines.
struct WrappedGrid {
    QList<QList<QStringList>> lines;
    QList<double> heights;
};

WrappedGrid wrapGrid(QPainter &p, const PdfFontSet &fonts, const QList<double> &widths,
                     const Grid &g, double pad) {
    const QFontMetricsF rm(fonts.regular(g.size), p.device()), bm(fonts.bold(g.size), p.device());
    WrappedGrid w;
    for (qsizetype r = 0; r < g.rows.size(); ++r) {
        const QStringList cells = pdfRow(g.rows[r]);
        QList<QStringList> lines;
        qsizetype most = 1;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const bool isBold = r == 0 || g.boldColumns.contains(int(c));
            lines.append(pdfWrapLines(cells.value(c), isBold ? bm : rm,
                                      std::max(1.0, widths[c] - 2 * kCellInset) + 0.5));
            most = std::max(most, lines.last().size());
        }
        w.lines.append(lines);
        w.heights.append(double(most) * bm.height() + pad);
    }
    return w;
}

// The header row and then the grid's rows from `from` up to `to` (counted from 1, the first
// under the header), one under the other from `y`; returns the height drawn.
double paintGrid(QPainter &p, const PdfFontSet &fonts, double x, double y,
                 const QList<double> &widths, const Grid &g, const WrappedGrid &w, qsizetype from,
                 qsizetype to) {
    const QFont regular = fonts.regular(g.size), bold = fonts.bold(g.size);
    const double lineHeight = QFontMetricsF(bold, p.device()).height();
    double yy = y;
    QList<qsizetype> rows{0};
    for (qsizetype r = from; r < to; ++r) rows.append(r);
    for (const qsizetype r : rows) {
        const double h = w.heights[r];
        double xx = x;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF cell(xx, yy, widths[c], h);
            if (r == 0) p.fillRect(cell, g.headerFill);
            p.setPen(QPen(kLightGrey, 0.4));
            p.drawRect(cell);
            p.setFont(r == 0 || g.boldColumns.contains(int(c)) ? bold : regular);
            p.setPen(r == 0 ? g.headerText : QColor(Qt::black));
            if (g.rows[r].value(c) == kBlank) p.setPen(kBlankInk);
            const Qt::Alignment align = c == g.nameColumn && r > 0
                                            ? Qt::AlignLeft | Qt::AlignVCenter
                                            : Qt::AlignHCenter | Qt::AlignVCenter;
            const QStringList &lines = w.lines[r][c];
            double ly = yy + (h - double(lines.size()) * lineHeight) / 2;
            for (const QString &line : lines) {
                p.drawText(QRectF(xx + kCellInset, ly, widths[c] - 2 * kCellInset, lineHeight),
                           align | Qt::TextDontClip, line);
                ly += lineHeight;
            }
            xx += widths[c];
        }
        yy += h;
    }
    return yy - y;
}

QList<QStringList> rosterCells(const QList<SumulaRosterRow> &rows, int periods) {
    QList<QStringList> out;
    QStringList header{QStringLiteral("#"), QStringLiteral("Nome")};
    for (int i = 0; i < periods; ++i) header.append(sumulaPeriodLabel(i));
    header << QStringLiteral("PTS") << QStringLiteral("F");
    out.append(header);
    for (const SumulaRosterRow &r : rows) {
        QStringList cells{r.number, r.name};
        for (qint64 v : r.periodPoints) cells.append(QString::number(v));
        cells << QString::number(r.points) << QString::number(r.fouls);
        out.append(cells);
    }
    while (out.size() < 13) {
        QStringList blank{QString(), kBlank};
        for (int i = 0; i < periods + 2; ++i) blank.append(QString());
        out.append(blank);
    }
    return out;
}

// One side's roster: the side's name on a dark bar above its grid, the grid's cells wrapped
// once. The bar and the header row open the box again on every page the roster reaches.
struct RosterBlock {
    const Grid *grid = nullptr;
    QList<double> widths;
    WrappedGrid wrapped;
    QStringList barLines;
    double ownBarHeight = 0; // what its name needs
    double barHeight = 0;    // beside another roster, as tall as the other's

    qsizetype rows() const { return wrapped.heights.size() - 1; }
};

RosterBlock rosterBlock(QPainter &p, const PdfFontSet &fonts, const Grid &grid, const QString &name,
                        double width, double pad) {
    const QFontMetricsF bm(fonts.bold(9), p.device());
    RosterBlock b;
    b.grid = &grid;
    b.barLines = pdfWrapLines(pdfText(name), bm, width - 12);
    b.barHeight = b.ownBarHeight = double(b.barLines.size()) * bm.height() + 6;
    b.widths = gridWidths(p, fonts, grid, width);
    b.wrapped = wrapGrid(p, fonts, b.widths, grid, pad);
    return b;
}

// Rosters side by side share their rows' heights, so that the two grids line up.
void alignRosters(RosterBlock &a, RosterBlock &b) {
    a.barHeight = b.barHeight = std::max(a.barHeight, b.barHeight);
    for (qsizetype r = 0; r < a.wrapped.heights.size() && r < b.wrapped.heights.size(); ++r)
        a.wrapped.heights[r] = b.wrapped.heights[r] =
            std::max(a.wrapped.heights[r], b.wrapped.heights[r]);
}

// The part of a roster on one page, its rows from `from` up to `to` under its bar, `barHeight`
// tall, and its header, in a box.
void paintRosterPart(QPainter &p, const PdfFontSet &fonts, double x, double y, double width,
                     const RosterBlock &b, double barHeight, qsizetype from, qsizetype to) {
    const QFont barFont = fonts.bold(9);
    const double lineHeight = QFontMetricsF(barFont, p.device()).height();
    const double gridH =
        paintGrid(p, fonts, x, y + barHeight, b.widths, *b.grid, b.wrapped, from, to);
    p.fillRect(QRectF(x, y, width, barHeight), kDarkFill);
    p.setFont(barFont);
    p.setPen(Qt::white);
    double ly = y + 3;
    for (const QString &line : b.barLines) {
        p.drawText(QRectF(x + 6, ly, width - 12, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        ly += lineHeight;
    }
    p.setPen(QPen(kGrey, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x, y, width, barHeight + gridH));
}

// A roster never starts with fewer rows than this under its header, nor leaves fewer than
// this for its last page.
constexpr qsizetype kRosterKeptRows = 3;

// How rows of the given heights fall onto pages: the number on each. `room` is what this page
// has left for them, `pageRoom` what a fresh page has (both under the bar and the header);
// `trailer` follows the last row on its page. No page keeps fewer than kRosterKeptRows rows
// when the heights allow it, and the trailer never goes on alone.
QList<qsizetype> rosterPages(const QList<double> &heights, double room, double pageRoom,
                             double trailer) {
    QList<qsizetype> pages;
    const qsizetype n = heights.size();
    qsizetype next = 0;
    while (next < n) {
        qsizetype fit = 0;
        double used = 0;
        while (next + fit < n && used + heights[next + fit] <= room + 0.01)
            used += heights[next + fit++];
        // A row taller than a whole page is drawn whole, so the sheet always goes on.
        if (fit == 0) used = heights[next + fit++];
        const qsizetype left = n - next - fit;
        const bool trailerMoves = left == 0 && used + trailer > room + 0.01;
        if ((left > 0 && left < kRosterKeptRows) || trailerMoves) {
            fit = std::max(n - next - kRosterKeptRows, std::min(fit, kRosterKeptRows));
            if (trailerMoves && fit == n - next && fit >= 2) --fit;
        }
        pages.append(fit);
        next += fit;
        room = pageRoom;
    }
    return pages;
}

} // namespace

namespace {

// How roomy the sheet is: its usual spacing, or a tighter one that keeps a sheet a little too
// long for its page on that page, with the score its signatures certify.
struct SumulaSpacing {
    double afterTitle;
    double fieldGap;
    double afterFields;
    double afterBlock;
    double betweenRosters;
    double rowPad; // what a grid row adds to its lines
};
constexpr SumulaSpacing kRoomySumula{10, 4, 8, 12, 8, 4};
constexpr SumulaSpacing kSnugSumula{7, 3, 6, 9, 6, 2.75};
constexpr SumulaSpacing kTightSumula{4, 2, 4, 6, 4, 1.5};

// The page being laid out: its columns, and where the next block starts.
struct SumulaPage {
    PdfDocument &doc;
    const PdfFontSet &fonts;
    QPainter &p;
    const SumulaSpacing &s;
    double x = 0, w = 0, half = 0, y = 0;
    double top = 0; // where a page's content starts
    int pages = 1;
    // A block that does not fit under the last one starts the next page.
    void room(double height) {
        doc.setY(y);
        doc.ensureSpace(height);
        if (doc.y() < y) ++pages;
        y = doc.y();
    }
    void nextPage() { room(PdfDocument::kPageHeight); }
};

void drawSumulaTitle(SumulaPage &pg) {
    QPainter &p = pg.p;
    const QFont titleFont = pg.fonts.bold(18);
    const double th = QFontMetricsF(titleFont, p.device()).height();
    p.setFont(titleFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(pg.x, pg.y, pg.w, th), Qt::AlignCenter | Qt::TextDontClip,
               pdfText(QStringLiteral("SÚMULA DO JOGO")));
    pg.y += th + pg.s.afterTitle;
}

// The game and the officials, in two columns of fields.
void drawGameFields(SumulaPage &pg, const SumulaExportData &d) {
    QPainter &p = pg.p;
    const PdfFontSet &fonts = pg.fonts;
    const double x = pg.x, half = pg.half;
    const QList<std::pair<QString, std::optional<QString>>> left = {
        {QStringLiteral("Campeonato"), d.game.competition},
        {QStringLiteral("Data"), pdfDate(d.game.date)},
        {QStringLiteral("Hora"),
         d.game.date.toQDateTime().time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("Local"), d.game.location},
    };
    double leftY = pg.y, rightY = pg.y;
    for (const auto &[label, value] : left)
        leftY += field(p, fonts, QRectF(x, leftY, half, 14), label, value) + pg.s.fieldGap;
    for (int i = 0; i < 3; ++i)
        rightY += field(p, fonts, QRectF(x + half + kGap, rightY, half, 14),
                        QStringLiteral("Árbitro ") + QString::number(i + 1), std::nullopt) +
                  pg.s.fieldGap;
    pg.y = std::max(leftY, rightY) + pg.s.afterFields;
}

// The two teams, their whole names over the coach's line; both boxes as tall as the taller.
void drawTeamBoxes(SumulaPage &pg, const SumulaExportData &d) {
    QPainter &p = pg.p;
    const PdfFontSet &fonts = pg.fonts;
    const double x = pg.x, half = pg.half;
    const QFont teamFont = fonts.bold(12);
    const QFontMetricsF tm(teamFont, p.device());
    const QStringList names{d.team.name.toUpper(), d.game.opponent.toUpper()};
    QList<QStringList> nameLines;
    double boxH = 0;
    for (const QString &name : names) {
        nameLines.append(pdfWrapLines(pdfText(name), tm, half - 12));
        const double coachH = field(p, fonts, QRectF(0, 0, half - 12, 12),
                                    QStringLiteral("Técnico"), std::nullopt, false);
        boxH = std::max(boxH, 6 + double(nameLines.last().size()) * tm.height() + 4 + coachH + 6);
    }
    pg.room(boxH);
    for (int i = 0; i < 2; ++i) {
        const QRectF box(x + i * (half + kGap), pg.y, half, boxH);
        p.fillRect(box, QColor(0xF5, 0xF5, 0xF5));
        p.setPen(QPen(kGrey, 0.6));
        p.drawRect(box);
        p.setFont(teamFont);
        p.setPen(Qt::black);
        double ly = box.y() + 6;
        for (const QString &line : nameLines[i]) {
            p.drawText(QRectF(box.x() + 6, ly, box.width() - 12, tm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            ly += tm.height();
        }
        field(p, fonts, QRectF(box.x() + 6, ly + 4, box.width() - 12, 12),
              QStringLiteral("Técnico"), std::nullopt);
    }
    pg.y += boxH + pg.s.afterBlock;
}

Grid scoreGrid(const SumulaExportData &d, const SumulaFigures &f) {
    Grid score;
    score.size = 8;
    score.headerFill = kLightGrey;
    score.headerText = Qt::black;
    score.boldColumns = {f.periods + 1};
    score.nameColumn = 0;
    QStringList header{QString()};
    for (int i = 0; i < f.periods; ++i) header.append(sumulaPeriodLabel(i));
    header.append(QStringLiteral("Total"));
    QStringList ourRow{d.team.name}, theirRow{d.game.opponent};
    for (int i = 0; i < f.periods; ++i) {
        ourRow.append(QString::number(f.ourPeriodPoints[i]));
        theirRow.append(QString::number(f.opponentPeriodPoints[i]));
    }
    ourRow.append(QString::number(f.ourTotal));
    theirRow.append(QString::number(f.opponentTotal));
    score.rows << header << ourRow << theirRow;
    return score;
}

void drawScoreByPeriod(SumulaPage &pg, const SumulaExportData &d, const SumulaFigures &f) {
    QPainter &p = pg.p;
    const PdfFontSet &fonts = pg.fonts;
    const double x = pg.x, w = pg.w;
    const Grid score = scoreGrid(d, f);
    // The period columns share the room the names leave, at least as wide as their figures.
    QList<double> scoreWidths = gridWidths(p, fonts, score, w);
    const double periodWidth = std::max((w - w * 0.34) / (f.periods + 1), scoreWidths.value(1));
    double periodsUsed = 0;
    for (int i = 1; i < scoreWidths.size(); ++i)
        periodsUsed += scoreWidths[i] = std::max(scoreWidths[i], periodWidth);
    scoreWidths[0] = w - periodsUsed;
    const WrappedGrid wrapped = wrapGrid(p, fonts, scoreWidths, score, pg.s.rowPad);
    double height = 0;
    for (double h : wrapped.heights) height += h;
    const QFontMetricsF hm(fonts.bold(10), p.device());
    pg.room(hm.height() + 4 + height);
    pg.y += drawHeading(p, fonts, x, pg.y, w, 10, QStringLiteral("Placar por período")) + 4;
    pg.y += paintGrid(p, fonts, x, pg.y, scoreWidths, score, wrapped, 1, score.rows.size()) +
            pg.s.afterBlock;
}

// Roster boxes side by side at `xs`, over as many pages as their rows need. The heading, the
// boxes' bars and headers and their first rows stay together; `trailer` follows the last rows.
void placeRosters(SumulaPage &pg, const QList<const RosterBlock *> &blocks, const QList<double> &xs,
                  double boxWidth, bool heading, double trailer) {
    QList<double> heights;
    double top = 0;
    for (const RosterBlock *b : blocks) {
        top = std::max(top, b->barHeight + b->wrapped.heights.first());
        for (qsizetype r = 0; r < b->rows(); ++r) {
            if (r == heights.size()) heights.append(0);
            heights[r] = std::max(heights[r], b->wrapped.heights[r + 1]);
        }
    }
    const double lead = heading ? QFontMetricsF(pg.fonts.bold(10), pg.p.device()).height() + 4 : 0;
    const auto rowsHeight = [&](qsizetype from, qsizetype count) {
        double total = 0;
        for (qsizetype r = from; r < from + count && r < heights.size(); ++r) total += heights[r];
        return total;
    };
    // A roster too short to leave kRosterKeptRows rows on each of two pages moves whole with
    // what follows it, when a page can hold them.
    const double pageRoom = pg.doc.bottom() - pg.top;
    const double whole = lead + top + rowsHeight(0, heights.size()) + trailer;
    pg.room(heights.size() < 2 * kRosterKeptRows && whole <= pageRoom + 0.01
                ? whole
                : lead + top + rowsHeight(0, kRosterKeptRows));
    if (heading)
        pg.y += drawHeading(pg.p, pg.fonts, pg.x, pg.y, pg.w, 10,
                            QStringLiteral("Elenco e estatísticas")) +
                4;
    const QList<qsizetype> pages =
        rosterPages(heights, pg.doc.bottom() - pg.y - top, pageRoom - top, trailer);
    qsizetype from = 0;
    for (qsizetype k = 0; k < pages.size(); ++k) {
        if (k > 0) pg.nextPage();
        // A roster that goes on alone needs no more bar than its own name.
        double barHeight = 0, headerHeight = 0;
        for (const RosterBlock *b : blocks)
            if (from < b->rows()) {
                barHeight = std::max(barHeight, k == 0 ? b->barHeight : b->ownBarHeight);
                headerHeight = std::max(headerHeight, b->wrapped.heights.first());
            }
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const RosterBlock &b = *blocks[i];
            if (from < b.rows())
                paintRosterPart(pg.p, pg.fonts, xs[i], pg.y, boxWidth, b, barHeight, from + 1,
                                std::min(from + pages[k], b.rows()) + 1);
        }
        pg.y += barHeight + headerHeight + rowsHeight(from, pages[k]);
        from += pages[k];
    }
}

// Both rosters side by side, each with its side's name; `trailer` is what must follow them.
void drawRosters(SumulaPage &pg, const SumulaExportData &d, const SumulaFigures &f,
                 double trailer) {
    QPainter &p = pg.p;
    const PdfFontSet &fonts = pg.fonts;
    Grid ours, theirs;
    ours.rows = rosterCells(f.ourRows, f.periods);
    theirs.rows = rosterCells(f.opponentRows, f.periods);
    for (Grid *g : {&ours, &theirs}) {
        g->size = 7;
        g->headerFill = QColor(0x42, 0x42, 0x42);
        g->headerText = Qt::white;
        g->nameColumn = 1;
    }
    const QStringList sideNames{d.team.name, d.game.opponent};
    const QList<const Grid *> sides{&ours, &theirs};
    const bool abreast = std::all_of(sides.begin(), sides.end(), [&](const Grid *g) {
        return gridWidths(p, fonts, *g, pg.half)[g->nameColumn] + 0.01 >=
               nameColumnWidth(p, fonts, *g, false);
    });
    if (!abreast) {
        ours.nameShare = theirs.nameShare = 0.34;
        // Too many periods for the tables side by side: one under the other across the page,
        // so the names and the lines for hand-written names keep their width.
        for (int i = 0; i < 2; ++i) {
            const RosterBlock b = rosterBlock(p, fonts, *sides[i], sideNames[i], pg.w, pg.s.rowPad);
            placeRosters(pg, {&b}, {pg.x}, pg.w, i == 0, i == 0 ? 0 : trailer);
            pg.y += i == 0 ? pg.s.betweenRosters : pg.s.afterBlock;
        }
        return;
    }
    RosterBlock left = rosterBlock(p, fonts, ours, sideNames[0], pg.half, pg.s.rowPad);
    RosterBlock right = rosterBlock(p, fonts, theirs, sideNames[1], pg.half, pg.s.rowPad);
    alignRosters(left, right);
    placeRosters(pg, {&left, &right}, {pg.x, pg.x + pg.half + kGap}, pg.half, true, trailer);
    pg.y += pg.s.afterBlock;
}

QStringList timeoutLabels(const SumulaExportData &d) {
    return {QStringLiteral("Tempos técnicos (") + d.team.name + u')',
            QStringLiteral("Tempos técnicos (") + d.game.opponent + u')'};
}

double timeoutsHeight(const SumulaPage &pg, const SumulaExportData &d) {
    double height = 0;
    for (const QString &label : timeoutLabels(d))
        height = std::max(
            height, field(pg.p, pg.fonts, QRectF(0, 0, pg.half, 12), label, std::nullopt, false));
    return height;
}

void drawTimeouts(SumulaPage &pg, const SumulaExportData &d) {
    const QStringList timeouts = timeoutLabels(d);
    const double timeoutsH = timeoutsHeight(pg, d);
    pg.room(timeoutsH);
    for (int i = 0; i < 2; ++i)
        field(pg.p, pg.fonts, QRectF(pg.x + i * (pg.half + kGap), pg.y, pg.half, timeoutsH),
              timeouts[i], std::nullopt);
    pg.y += timeoutsH + pg.s.afterBlock;
}

const QStringList &signatureLabels() {
    static const QStringList labels{QStringLiteral("Árbitro"), QStringLiteral("Fiscal"),
                                    QStringLiteral("Apontador"), QStringLiteral("Cronometrista")};
    return labels;
}

double signatureWidth(const SumulaPage &pg) { return (pg.w - 3 * 6) / 4; }

// The fields' height, without the heading above them.
double signaturesHeight(const SumulaPage &pg) {
    double height = 0;
    for (const QString &label : signatureLabels())
        height = std::max(height, field(pg.p, pg.fonts, QRectF(0, 0, signatureWidth(pg), 20), label,
                                        std::nullopt, false));
    return height;
}

double signaturesHeadingHeight(const SumulaPage &pg) {
    return QFontMetricsF(pg.fonts.bold(9), pg.p.device()).height() + 4;
}

void drawSignatures(SumulaPage &pg) {
    const double quarter = signatureWidth(pg);
    const double signaturesH = signaturesHeight(pg);
    pg.room(signaturesHeadingHeight(pg) + signaturesH);
    pg.y += drawHeading(pg.p, pg.fonts, pg.x, pg.y, pg.w, 9, QStringLiteral("Assinaturas")) + 4;
    for (int i = 0; i < 4; ++i)
        field(pg.p, pg.fonts, QRectF(pg.x + i * (quarter + 6), pg.y, quarter, signaturesH),
              signatureLabels()[i], std::nullopt);
}

struct LaidOutSumula {
    QByteArray bytes;
    int pages = 1;
};

LaidOutSumula layoutSumula(const SumulaExportData &d, const SumulaFigures &f,
                           const PdfFontSet &fonts, const SumulaSpacing &spacing) {
    PdfDocument doc(fonts, QStringLiteral("Súmula do jogo"));
    doc.startPage(PdfDocument::kReportMargin);
    SumulaPage pg{doc, fonts, doc.painter(), spacing};
    pg.x = doc.left();
    pg.w = doc.width();
    pg.half = (pg.w - kGap) / 2;
    pg.y = pg.top = doc.y();
    drawSumulaTitle(pg);
    drawGameFields(pg, d);
    drawTeamBoxes(pg, d);
    drawScoreByPeriod(pg, d, f);
    // The timeouts and the signatures close the sheet on the page of the rosters' last rows:
    // the signed page carries what it certifies.
    drawRosters(pg, d, f,
                spacing.afterBlock + timeoutsHeight(pg, d) + spacing.afterBlock +
                    signaturesHeadingHeight(pg) + signaturesHeight(pg));
    drawTimeouts(pg, d);
    drawSignatures(pg);
    return {doc.finish(), pg.pages};
}

} // namespace

QByteArray buildSumulaDocument(const SumulaExportData &d, const PdfFontSet &fonts) {
    const SumulaFigures f = sumulaFiguresOf(d);
    LaidOutSumula sheet = layoutSumula(d, f, fonts, kRoomySumula);
    // A sheet a little too long for its page is drawn only as much tighter as keeps it on
    // one; a longer one goes on over pages at its usual spacing.
    if (sheet.pages == 1) return sheet.bytes;
    for (const SumulaSpacing &spacing : {kSnugSumula, kTightSumula}) {
        LaidOutSumula tighter = layoutSumula(d, f, fonts, spacing);
        if (tighter.pages == 1) return tighter.bytes;
    }
    return sheet.bytes;
}

} // namespace tessaly
