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
        tableGroup(t, layout, all);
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
        tableGroup(t, layout, withKeys(groups[g]));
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

// One row of a table group, each of its cells broken into the lines its column holds.
struct PdfTableRow {
    QList<QStringList> lines; // per column of the group
    double height = 0;
    const QFont *font = nullptr;
    const QFontMetricsF *metrics = nullptr;
    std::optional<QColor> fill;
    QColor text = Qt::black;
    // A piece of a row too tall for a page: its cells are written from the top, so the text
    // reads on from the bottom of one page to the top of the next.
    bool piece = false;
};

double tableRowHeight(qsizetype lines, double lineHeight) {
    return double(std::max<qsizetype>(lines, 1)) * lineHeight + 2 * kCellPadY;
}

// The lines of `row` that fit in `room` (at least one), and the row's other lines.
std::pair<PdfTableRow, PdfTableRow> splitTableRow(const PdfTableRow &row, double room) {
    const double lineHeight = row.metrics->height();
    const auto kept =
        std::max<qsizetype>(1, qsizetype(std::floor((room - 2 * kCellPadY + 0.01) / lineHeight)));
    PdfTableRow head = row, tail = row;
    head.piece = tail.piece = true;
    qsizetype headMost = 0, tailMost = 0;
    for (qsizetype k = 0; k < row.lines.size(); ++k) {
        head.lines[k] = row.lines[k].mid(0, kept);
        tail.lines[k] = row.lines[k].mid(kept);
        headMost = std::max(headMost, head.lines[k].size());
        tailMost = std::max(tailMost, tail.lines[k].size());
    }
    head.height = tableRowHeight(headMost, lineHeight);
    tail.height = tableRowHeight(tailMost, lineHeight);
    return {head, tail};
}

PdfTableRow wrappedTableRow(const QStringList &cells, const QList<int> &columns,
                            const QList<double> &widths, const QFont &font, const QFontMetricsF &m,
                            const std::optional<QColor> &fill, const QColor &text) {
    PdfTableRow row{{}, 0, &font, &m, fill, text};
    qsizetype most = 1;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        row.lines.append(pdfWrapLines(cells.value(columns[k]), m, widths[k] - 2 * kCellPadX + 0.5));
        most = std::max(most, row.lines.last().size());
    }
    row.height = tableRowHeight(most, m.height());
    return row;
}

} // namespace

void PdfDocument::tableGroup(const PdfTable &t, const TableLayout &layout,
                             const QList<int> &columns) {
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
    body.reserve(layout.rows.size() + 1);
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

    QPainter &p = *m_painter;
    const auto draw = [&](const PdfTableRow &row) {
        double x = left();
        p.setFont(*row.font);
        const double lineHeight = row.metrics->height();
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const int c = columns[k];
            const QRectF cell(x, m_y, widths[k], row.height);
            if (row.fill) p.fillRect(cell, *row.fill);
            p.setPen(QPen(t.grid, t.gridWidth));
            p.drawRect(cell);
            p.setPen(row.text);
            const bool fromLeft =
                c == t.leftAlignedColumn || (c >= 1 && c < t.leftAlignedColumnsUntil);
            const Qt::Alignment align = (fromLeft || !t.centred) ? Qt::AlignLeft : Qt::AlignHCenter;
            const QStringList &lines = row.lines[k];
            // Shorter cells sit in the middle of a row that another cell made taller.
            double y = row.piece ? m_y + kCellPadY
                                 : m_y + (row.height - double(lines.size()) * lineHeight) / 2;
            for (const QString &line : lines) {
                p.drawText(QRectF(x + kCellPadX, y, widths[k] - 2 * kCellPadX, lineHeight),
                           align | Qt::AlignVCenter | Qt::TextDontClip, line);
                y += lineHeight;
            }
            x += widths[k];
        }
        m_y += row.height;
    };

    // What a page of the flow holds under the table's header; a row taller than that is
    // drawn in pieces, page after page.
    const double pageRoom = bottom() - m_pageTop - header.height;
    const auto tooTall = [&](const PdfTableRow &row) { return row.height > pageRoom + 0.01; };
    const auto fewLines = [](const PdfTableRow &row) {
        return std::min(row.height, tableRowHeight(kKeptRows, row.metrics->height()));
    };
    // The heading above, the header row and the first rows (or a tall row's first lines)
    // stay together.
    const auto opening = [&](qsizetype rows) {
        double height = header.height;
        for (qsizetype i = 0; i < rows; ++i) {
            if (tooTall(body[i])) return height + fewLines(body[i]);
            height += body[i].height;
        }
        return height;
    };
    const qsizetype kept = std::min(kKeptRows, body.size());
    // A table too short to leave kKeptRows rows on each of two pages moves whole, when a
    // page can hold it.
    double first = opening(body.size() < 2 * kKeptRows ? body.size() : kept);
    if (first > pageRoom + header.height + 0.01) first = opening(kept);
    placeBlock(first);
    qsizetype next = 0;
    while (true) {
        draw(header);
        if (next >= body.size()) break;
        qsizetype fit = 0;
        double y = m_y;
        while (next + fit < body.size() && y + body[next + fit].height <= bottom() + 0.01)
            y += body[next + fit++].height;
        bool split = false;
        if (next + fit < body.size()) {
            const PdfTableRow &row = body[next + fit];
            const double left = bottom() - y;
            // A row no page holds starts here when a few of its lines fit, and goes on under
            // the header of the next page; nothing is drawn past the bottom margin.
            if (fit == 0 || (tooTall(row) && left + 0.01 >= fewLines(row))) {
                auto [head, tail] = splitTableRow(row, left);
                body[next + fit] = std::move(head);
                body.insert(next + fit + 1, std::move(tail));
                ++fit;
                split = true;
            }
        }
        // No page keeps fewer than kKeptRows rows when the rows allow it: a short tail takes
        // rows from this page, as long as this page keeps kKeptRows itself (a page that goes
        // on with the end of a tall row is short of whole rows anyway).
        const qsizetype remaining = body.size() - next;
        const qsizetype keep = body[next].piece ? 1 : std::min(fit, kKeptRows);
        if (!split && remaining - fit > 0 && remaining - fit < kKeptRows)
            fit = std::max(remaining - kKeptRows, keep);
        for (qsizetype i = 0; i < fit; ++i) draw(body[next + i]);
        next += fit;
        if (next >= body.size()) break;
        newPageOfFlow();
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
