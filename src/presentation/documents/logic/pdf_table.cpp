// The tables of the documents: column widths, column groups, and rows laid out over pages.
#include "presentation/documents/logic/pdf_kit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr double kCellPadX = 4, kCellPadY = 3;
// A table never starts with fewer rows than this under its header, nor leaves fewer than this
// for its last page.
constexpr qsizetype kKeptRows = 3;

double sumOf(const QList<double> &values) {
    double total = 0;
    for (double v : values) total += v;
    return total;
}

// Widths for columns whose content wants `natural` and can wrap down to `minimum` (their
// longest word). Room to spare goes to the flexible columns (or to all, by their width); a
// shortfall is taken from the widest texts first. None when even the longest words do not fit.
std::optional<QList<double>> fitWidths(const QList<double> &natural, const QList<double> &minimum,
                                       const QList<double> &flex, double available) {
    if (natural.isEmpty() || sumOf(minimum) > available + 0.01) return std::nullopt;
    QList<double> widths = natural;
    const double naturalTotal = sumOf(natural);
    if (naturalTotal <= available) {
        const double extra = available - naturalTotal;
        const double flexTotal = sumOf(flex);
        for (qsizetype c = 0; c < widths.size(); ++c)
            widths[c] +=
                flexTotal > 0 ? extra * flex[c] / flexTotal : extra * natural[c] / naturalTotal;
        return widths;
    }
    double low = 0, high = *std::max_element(natural.begin(), natural.end());
    const auto squeezed = [&](double cap, qsizetype c) {
        return std::max(minimum[c], std::min(natural[c], cap));
    };
    for (int step = 0; step < 40; ++step) {
        const double cap = (low + high) / 2;
        double total = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) total += squeezed(cap, c);
        (total > available ? high : low) = cap;
    }
    for (qsizetype c = 0; c < widths.size(); ++c) widths[c] = squeezed(low, c);
    const double scale = available / sumOf(widths);
    for (double &w : widths) w *= scale;
    return widths;
}

} // namespace

struct PdfDocument::TableLayout {
    QFont headerFont, bodyFont, highlightFont, footerFont;
    QFontMetricsF headerMetrics, bodyMetrics, highlightMetrics, footerMetrics;
    QStringList header;
    QList<QStringList> rows;
    std::optional<QStringList> footer;
    QList<double> natural, minimum, flex;
    // The note under the table, wrapped across its width; none when empty.
    QStringList noteLines;
    QFont noteFont;
    std::optional<QFontMetricsF> noteMetrics;
};

void PdfDocument::table(const PdfTable &t) {
    const qsizetype columns = t.header.size();
    if (columns == 0) return;
    const QFont headerFont = m_fonts.bold(t.headerFontSize);
    const QFont bodyFont = t.boldBody ? m_fonts.bold(t.fontSize) : m_fonts.regular(t.fontSize);
    const QFont boldFont = m_fonts.bold(t.fontSize);
    TableLayout layout{headerFont,
                       bodyFont,
                       boldFont,
                       boldFont,
                       QFontMetricsF(headerFont, m_writer.get()),
                       QFontMetricsF(bodyFont, m_writer.get()),
                       QFontMetricsF(boldFont, m_writer.get()),
                       QFontMetricsF(boldFont, m_writer.get()),
                       pdfRow(t.header),
                       {},
                       std::nullopt,
                       QList<double>(columns, 0.0),
                       QList<double>(columns, 0.0),
                       QList<double>(columns, 0.0)};
    layout.rows.reserve(t.rows.size());
    for (const QStringList &r : t.rows) layout.rows.append(pdfRow(r));
    if (t.footer) layout.footer = pdfRow(*t.footer);
    for (qsizetype c = 0; c < columns && c < t.flex.size(); ++c) layout.flex[c] = t.flex[c];

    // Every text measured in the face it is drawn in: the whole text, and its longest word,
    // the narrowest the column can wrap it to.
    const auto measure = [&](const QStringList &cells, const QFontMetricsF &m) {
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c) {
            layout.natural[c] =
                std::max(layout.natural[c], m.horizontalAdvance(cells[c]) + 2 * kCellPadX);
            for (const QString &word : cells[c].split(u' ', Qt::SkipEmptyParts))
                layout.minimum[c] =
                    std::max(layout.minimum[c], m.horizontalAdvance(word) + 2 * kCellPadX);
        }
    };
    measure(layout.header, layout.headerMetrics);
    for (qsizetype i = 0; i < layout.rows.size(); ++i)
        measure(layout.rows[i],
                t.highlightedRows.contains(int(i)) ? layout.highlightMetrics : layout.bodyMetrics);
    if (layout.footer) measure(*layout.footer, layout.footerMetrics);
    if (!t.note.isEmpty()) {
        layout.noteFont = m_fonts.regular(t.noteFontSize);
        layout.noteMetrics.emplace(layout.noteFont, m_writer.get());
        layout.noteLines = pdfWrapLines(pdfText(t.note), *layout.noteMetrics, width());
    }

    const auto pick = [](const QList<double> &values, const QList<int> &cols) {
        QList<double> out;
        for (int c : cols) out.append(values[c]);
        return out;
    };
    const auto fitting = [&](const QList<int> &cols) {
        return fitWidths(pick(layout.natural, cols), pick(layout.minimum, cols),
                         pick(layout.flex, cols), width());
    };
    QList<int> all;
    for (int c = 0; c < int(columns); ++c) all.append(c);
    if (fitting(all)) {
        tableGroup(t, layout, all, true);
        return;
    }

    // Too many columns for one page width: groups of columns one under the other, each with
    // the columns that name its rows. The groups are made even, so none is left with one
    // column.
    const int keys = std::clamp(t.keyColumns, 0, int(columns) - 1);
    // The naming columns keep up to two fifths of the width, so long names wrap little.
    double keyMinimum = 0, keyNatural = 0;
    for (int c = 0; c < keys; ++c) {
        keyMinimum += layout.minimum[c];
        keyNatural += layout.natural[c];
    }
    const double keyWidth = std::max(keyMinimum, std::min(keyNatural, 0.4 * width()));
    QList<QList<int>> greedy{{}};
    double used = keyWidth;
    for (int c = keys; c < int(columns); ++c) {
        if (!greedy.last().isEmpty() && used + layout.natural[c] > width()) {
            greedy.append(QList<int>());
            used = keyWidth;
        }
        greedy.last().append(c);
        used += layout.natural[c];
    }
    const qsizetype spread = int(columns) - keys;
    const qsizetype per = (spread + greedy.size() - 1) / greedy.size();
    QList<QList<int>> even;
    for (int c = keys; c < int(columns); c += int(per)) {
        even.append(QList<int>());
        for (int k = c; k < std::min<int>(int(columns), c + int(per)); ++k) even.last().append(k);
    }
    const auto withKeys = [&](const QList<int> &group) {
        QList<int> cols;
        for (int c = 0; c < keys; ++c) cols.append(c);
        return cols + group;
    };
    bool evenFits = true;
    for (const QList<int> &group : even) evenFits = evenFits && fitting(withKeys(group));
    const QList<QList<int>> &groups = evenFits ? even : greedy;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0) m_y += 8;
        tableGroup(t, layout, withKeys(groups[g]), g + 1 == groups.size());
    }
}

namespace {

// The widths of a group's columns across `available`.
QList<double> groupWidths(const QList<double> &natural, const QList<double> &minimum,
                          const QList<double> &flex, double available) {
    if (const auto fitted = fitWidths(natural, minimum, flex, available)) return *fitted;
    // Not even one word a column fits: the words themselves break, nothing is dropped.
    QList<double> widths;
    const double scale = available / sumOf(minimum);
    for (double m : minimum) widths.append(m * scale);
    return widths;
}

// The gap between a table and its note.
constexpr double kNoteGap = 6;

// One row of a table group, each of its cells broken into the lines its column holds; or the
// note under the table, one run of lines across the table's width.
struct PdfTableRow {
    QList<QStringList> lines; // per column of the group; the note's one
    const QFont *font = nullptr;
    const QFontMetricsF *metrics = nullptr;
    std::optional<QColor> fill;
    QColor text = Qt::black;
    double padTop = kCellPadY;
    double padBottom = kCellPadY;
    double height = 0;
    // A piece of a row too tall for a page, or a header drawn once, cut over pages like one:
    // its cells are written from the top, so the text reads on from the bottom of one page to
    // the top of the next.
    bool piece = false;
    bool note = false;

    qsizetype mostLines() const {
        qsizetype most = 0;
        for (const QStringList &cell : lines) most = std::max(most, cell.size());
        return most;
    }
    void measure() {
        height =
            double(std::max<qsizetype>(mostLines(), 1)) * metrics->height() + padTop + padBottom;
    }
};

double tableRowHeight(qsizetype lines, double lineHeight) {
    return double(std::max<qsizetype>(lines, 1)) * lineHeight + 2 * kCellPadY;
}

// How many lines of a row of two lines or more a cut leaves in `room`: as many as fit, but at
// least one and never all, so that both pieces hold some and the layout always moves on.
qsizetype linesWithin(const PdfTableRow &row, double room) {
    const double fitting =
        std::floor((room - row.padTop - row.padBottom + 0.01) / row.metrics->height());
    return std::clamp<qsizetype>(qsizetype(std::clamp(fitting, 0.0, 1e6)), 1, row.mostLines() - 1);
}

// The row's first `kept` lines, and its other lines.
std::pair<PdfTableRow, PdfTableRow> cutTableRow(const PdfTableRow &row, qsizetype kept) {
    PdfTableRow head = row, tail = row;
    head.piece = tail.piece = true;
    for (qsizetype k = 0; k < row.lines.size(); ++k) {
        head.lines[k] = row.lines[k].mid(0, kept);
        tail.lines[k] = row.lines[k].mid(kept);
    }
    // A note that goes on is not set apart from the table a second time.
    if (row.note) tail.padTop = 0;
    head.measure();
    tail.measure();
    return {head, tail};
}

PdfTableRow wrappedTableRow(const QStringList &cells, const QList<int> &columns,
                            const QList<double> &widths, const QFont &font, const QFontMetricsF &m,
                            const std::optional<QColor> &fill, const QColor &text) {
    PdfTableRow row{{}, &font, &m, fill, text};
    for (qsizetype k = 0; k < columns.size(); ++k)
        row.lines.append(pdfWrapLines(cells.value(columns[k]), m, widths[k] - 2 * kCellPadX + 0.5));
    row.measure();
    return row;
}

// Draws a row of a group (or the note) with its top left corner at `at`; the group's columns
// span `width`.
void paintTableRow(QPainter &p, const PdfTable &t, const QList<int> &columns,
                   const QList<double> &widths, const PdfTableRow &row, QPointF at, double width) {
    p.setFont(*row.font);
    const double lineHeight = row.metrics->height();
    if (row.note) {
        p.setPen(row.text);
        double y = at.y() + row.padTop;
        for (const QString &line : row.lines.first()) {
            p.drawText(QRectF(at.x(), y, width, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            y += lineHeight;
        }
        return;
    }
    double x = at.x();
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const int c = columns[k];
        const QRectF cell(x, at.y(), widths[k], row.height);
        if (row.fill) p.fillRect(cell, *row.fill);
        p.setPen(QPen(t.grid, t.gridWidth));
        p.drawRect(cell);
        p.setPen(row.text);
        const bool fromLeft = c == t.leftAlignedColumn || (c >= 1 && c < t.leftAlignedColumnsUntil);
        const Qt::Alignment align = (fromLeft || !t.centred) ? Qt::AlignLeft : Qt::AlignHCenter;
        const QStringList &lines = row.lines[k];
        // Shorter cells sit in the middle of a row that another cell made taller.
        double y = row.piece ? at.y() + row.padTop
                             : at.y() + (row.height - double(lines.size()) * lineHeight) / 2;
        for (const QString &line : lines) {
            p.drawText(QRectF(x + kCellPadX, y, widths[k] - 2 * kCellPadX, lineHeight),
                       align | Qt::AlignVCenter | Qt::TextDontClip, line);
            y += lineHeight;
        }
        x += widths[k];
    }
}

// How the rows of a table group fall onto the pages of the flow. `body` holds the rows (the
// footer among them) and, last, the note when there is one; a row that is cut becomes two.
struct TablePaging {
    QList<PdfTableRow> &body;
    qsizetype rowEnd = 0; // where the rows end and the note starts
    double pageRoom = 0;  // what a page of the flow holds under the repeated header
    double bottom = 0;

    bool tooTall(const PdfTableRow &row) const { return row.height > pageRoom + 0.01; }
    static double fewLines(const PdfTableRow &row) {
        return std::min(row.height, tableRowHeight(kKeptRows, row.metrics->height()));
    }
    void cut(qsizetype at, qsizetype kept) {
        auto [head, tail] = cutTableRow(body[at], kept);
        body[at] = std::move(head);
        body.insert(at + 1, std::move(tail));
        if (at < rowEnd) ++rowEnd;
    }

    // The first `items` rows, or a tall row's first lines: what the heading above and the
    // header keep under them.
    double opening(qsizetype items) const {
        double height = 0;
        for (qsizetype i = 0; i < items; ++i) {
            if (tooTall(body[i])) return height + fewLines(body[i]);
            height += body[i].height;
        }
        return height;
    }

    // How many of the rows from `next` a page holds below `y`, cutting the row it ends in
    // when that row is tall. At least one where the page's rows start (`top`): a page always
    // takes some of the table. Below what the page holds already (the headings above the
    // table), none when not even a line of the next row fits: nothing goes past the margin.
    qsizetype onPage(qsizetype next, double y, double top) {
        qsizetype fit = 0;
        while (next + fit < body.size() && y + body[next + fit].height <= bottom + 0.01)
            y += body[next + fit++].height;
        if (next + fit >= body.size()) return fit;
        const PdfTableRow &row = body[next + fit];
        const double room = bottom - y;
        if (fit == 0 && y > top + 0.01 &&
            room + 0.01 < row.padTop + row.padBottom + row.metrics->height())
            return 0;
        // A row no page holds starts here when a few of its lines fit, and goes on under the
        // header of the next page; nothing is drawn past the bottom margin, unless one line
        // is taller than the whole page.
        if (fit == 0 || (tooTall(row) && room + 0.01 >= fewLines(row))) {
            if (row.mostLines() > 1) {
                cut(next + fit, linesWithin(row, room));
                return fit + 1;
            }
            if (fit == 0) return 1;
        }
        return keptOnPage(next, fit);
    }

    // No page keeps fewer than kKeptRows rows when the rows allow it, and the note never
    // goes on alone: a short tail takes rows from this page, as long as this page keeps
    // kKeptRows itself.
    qsizetype keptOnPage(qsizetype next, qsizetype fit) {
        if (body[next].piece) {
            if (const auto kept = keptAfterPiece(next, fit)) return *kept;
        }
        if (rowEnd - (next + fit) >= kKeptRows) return fit;
        const qsizetype keep = body[next].piece ? 1 : std::min(fit, kKeptRows);
        qsizetype kept = std::max(rowEnd - next - kKeptRows, keep);
        if (next + kept < rowEnd || rowEnd == body.size()) return kept;
        // Rows too tall to leave kKeptRows on each page: the last one at least goes with the
        // note; and when it is the page's only row (the end of a tall row, or a row that took
        // the page), its last lines go.
        if (rowEnd - next >= 2) return rowEnd - next - 1;
        if (const auto keeps = linesKept(next, body.size() - 1)) cut(next, *keeps);
        return 1;
    }

    // A page that goes on with the end of a tall row is short of whole rows anyway. The page
    // where that row ends holds kKeptRows - 1 rows after it (all that follow, when fewer do)
    // and leaves kKeptRows for the table's last page; when it cannot, the row leaves its last
    // few lines to the next page, which holds them with the next kKeptRows - 1 rows, or with
    // all the rows and the note when too few would be left after those. None when no row
    // follows, or when the rows' heights allow neither.
    std::optional<qsizetype> keptAfterPiece(qsizetype next, qsizetype fit) {
        const qsizetype after = rowEnd - next - 1;
        if (after < 1) return std::nullopt;
        const qsizetype rows = std::min(fit - 1, after - kKeptRows);
        if (rows >= kKeptRows - 1) return rows + 1;
        const qsizetype with =
            after - (kKeptRows - 1) >= kKeptRows ? next + kKeptRows - 1 : body.size() - 1;
        if (const auto keeps = linesKept(next, with)) {
            cut(next, *keeps);
            return 1;
        }
        return std::nullopt;
    }

    // How many rows each page takes, from the page the table starts on (its rows below `y`,
    // from `top` where they start) to its last; none on that first page when not even a line
    // fits under the headings there. The pages after it start at `flowTop`.
    QList<qsizetype> pages(double y, double top, double flowTop, double headerHeight) {
        QList<qsizetype> fits;
        qsizetype next = 0;
        do {
            const qsizetype fit = onPage(next, y + headerHeight, top + headerHeight);
            fits.append(fit);
            next += fit;
            y = top = flowTop;
        } while (next < body.size());
        return fits;
    }

    // The lines that the row at `at` keeps on its page so that its last few lines go on with
    // the rows after it up to `last` (the note, when it is the last); none when even one line
    // does not fit with them.
    std::optional<qsizetype> linesKept(qsizetype at, qsizetype last) const {
        const PdfTableRow &row = body[at];
        double rest = 0;
        for (qsizetype i = at + 1; i <= last; ++i) rest += body[i].height;
        const double room = std::floor((pageRoom - rest - row.padTop - row.padBottom + 0.01) /
                                       row.metrics->height());
        if (room < 1) return std::nullopt;
        const qsizetype keeps =
            row.mostLines() - std::min(qsizetype(std::min(room, 1e6)), kKeptRows);
        if (keeps < 1) return std::nullopt;
        return keeps;
    }
};

// Whether the header is repeated on every page: when a page holds it under the headings kept
// with the table, with the rows the table's first page must hold under it (the first
// kKeptRows, a tall one by its first few lines, or a short table whole, note and all). A taller
// header opens the table once, cut over pages like a tall row, so that no page holds it over
// one or two rows (the pages after the first are asked in everyPageKeepsRows); but one no taller
// than the headings is not what crowds a page, and still opens every page.
bool repeatsHeader(const QList<PdfTableRow> &body, qsizetype rowEnd, double header, double flowRoom,
                   double headings) {
    double under = 0;
    for (qsizetype i = 0; i < body.size() && (i < kKeptRows || rowEnd <= kKeptRows); ++i)
        under += TablePaging::fewLines(body[i]);
    return header <= headings || headings + header + under <= flowRoom + 0.01;
}

// Whether every page that the repeated header opens holds kKeptRows rows under it (all of
// them, when the table has fewer): the page after the first can be left with the one or two rows
// the first did not hold. A page with a piece of a row taller than a page is short of rows
// anyway, and keeps the rules of such rows.
bool everyPageKeepsRows(const QList<PdfTableRow> &body, qsizetype rowEnd,
                        const QList<qsizetype> &pages) {
    const qsizetype need = std::min(rowEnd, kKeptRows);
    qsizetype next = 0;
    for (qsizetype fit : pages) {
        qsizetype rows = 0;
        bool piece = false;
        for (qsizetype i = next; i < next + fit; ++i) {
            if (i < rowEnd) ++rows;
            piece = piece || body[i].piece;
        }
        next += fit;
        if (fit > 0 && !piece && rows < need) return false;
    }
    return true;
}

// A table group laid out over pages: its rows (the header among them when it is drawn once),
// how many each page takes, and what its first page must hold under the headings.
struct TablePages {
    QList<PdfTableRow> body;
    qsizetype rowEnd = 0;
    double headerHeight = 0; // of the header on every page, none when it is drawn once
    double first = 0;
    QList<qsizetype> pages;
};

} // namespace

void PdfDocument::tableGroup(const PdfTable &t, const TableLayout &layout,
                             const QList<int> &columns, bool withNote) {
    QList<double> natural, minimum, flex;
    for (int c : columns) {
        natural.append(layout.natural[c]);
        minimum.append(layout.minimum[c]);
        flex.append(layout.flex[c]);
    }
    const QList<double> widths = groupWidths(natural, minimum, flex, width());
    const auto makeRow = [&](const QStringList &cells, const QFont &font, const QFontMetricsF &m,
                             const std::optional<QColor> &fill, const QColor &text) {
        return wrappedTableRow(cells, columns, widths, font, m, fill, text);
    };
    const PdfTableRow header =
        makeRow(layout.header, layout.headerFont, layout.headerMetrics, t.headerFill, t.headerText);
    QList<PdfTableRow> body;
    body.reserve(layout.rows.size() + 3);
    for (qsizetype i = 0; i < layout.rows.size(); ++i) {
        if (t.highlightedRows.contains(int(i))) {
            body.append(makeRow(layout.rows[i], layout.highlightFont, layout.highlightMetrics,
                                QColor(0xE3, 0xF2, 0xFD), Qt::black));
            continue;
        }
        const bool shaded = t.shadeEvenRows && i % 2 == 1;
        body.append(makeRow(layout.rows[i], layout.bodyFont, layout.bodyMetrics,
                            shaded ? std::optional<QColor>(QColor(0xFA, 0xFA, 0xFA)) : std::nullopt,
                            Qt::black));
    }
    if (layout.footer)
        body.append(makeRow(*layout.footer, layout.footerFont, layout.footerMetrics,
                            QColor(0xF5, 0xF5, 0xF5), Qt::black));
    const qsizetype rowEnd = body.size();
    if (withNote && !layout.noteLines.isEmpty()) {
        PdfTableRow note{{layout.noteLines},
                         &layout.noteFont,
                         &*layout.noteMetrics,
                         std::nullopt,
                         t.noteColor,
                         kNoteGap,
                         0};
        note.note = true;
        note.measure();
        body.append(note);
    }
    const double flowRoom = bottom() - m_flowTop;
    const double headings = headingsHeight();
    const auto layOut = [&](bool repeatHeader) {
        TablePages laid{body, rowEnd, repeatHeader ? header.height : 0, 0, {}};
        if (!repeatHeader) {
            laid.body.prepend(header);
            laid.body.first().piece = true;
            ++laid.rowEnd;
        }
        TablePaging paging{laid.body, laid.rowEnd, flowRoom - laid.headerHeight, bottom()};
        // A table too short to leave kKeptRows rows on each of two pages moves whole, note and
        // all, when a page can hold it.
        const qsizetype kept = laid.rowEnd <= kKeptRows ? laid.body.size() : kKeptRows;
        laid.first = laid.headerHeight +
                     paging.opening(laid.rowEnd < 2 * kKeptRows ? laid.body.size() : kept);
        if (laid.first > flowRoom + 0.01) laid.first = laid.headerHeight + paging.opening(kept);
        const bool moves = movesOn(laid.first + headings);
        laid.pages = paging.pages((moves ? m_flowTop : m_y) + headings,
                                  moves ? m_flowTop : m_pageTop, m_flowTop, laid.headerHeight);
        laid.rowEnd = paging.rowEnd;
        return laid;
    };
    bool repeatHeader = repeatsHeader(body, rowEnd, header.height, flowRoom, headings);
    TablePages laid = layOut(repeatHeader);
    if (repeatHeader && header.height > headings &&
        !everyPageKeepsRows(laid.body, laid.rowEnd, laid.pages)) {
        repeatHeader = false;
        laid = layOut(false);
    }

    const auto draw = [&](const PdfTableRow &row) {
        paintTableRow(*m_painter, t, columns, widths, row, QPointF(left(), m_y), width());
        m_y += row.height;
    };
    placeBlock(laid.first);
    qsizetype next = 0;
    for (qsizetype page = 0; page < laid.pages.size(); ++page) {
        if (page > 0) newPageOfFlow();
        const qsizetype fit = laid.pages[page];
        // Not even a line under the headings: the table starts on the next page.
        if (fit == 0 && next < laid.body.size()) continue;
        if (repeatHeader) draw(header);
        for (qsizetype i = 0; i < fit; ++i) draw(laid.body[next + i]);
        next += fit;
    }
}

void PdfDocument::metricsTable(const QList<StatKey> &keys, const QMap<StatKey, QString> &values) {
    PdfTable t;
    QStringList row;
    for (StatKey k : keys) {
        t.header.append(pdfStatCode(k));
        row.append(values.value(k, QStringLiteral("-")));
    }
    if (keys.isEmpty()) return;
    t.rows = {row};
    t.fontSize = 9;
    t.boldBody = true;
    t.shadeEvenRows = false;
    table(t);
}

} // namespace tessaly
