#include "presentation/kit/logic/text_fit.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

namespace tessaly {

namespace {

// Positions between letters as a reader sees them, so a cut never splits an accent from
// its letter or a surrogate pair.
QList<int> graphemeBounds(const QString &text) {
    QList<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bounds.append(0);
    while (finder.toNextBoundary() > 0) bounds.append(finder.position());
    if (bounds.last() != text.size()) bounds.append(int(text.size()));
    return bounds;
}

QString joinCut(const QString &text, const QList<int> &bounds, int head, int tail) {
    const int n = int(bounds.size()) - 1;
    const QString start = text.left(bounds[head]).trimmed();
    const QString end = text.mid(bounds[n - tail]).trimmed();
    return start + kEllipsis + end;
}

} // namespace

FittedText fitText(const QString &text, const QFont &font, double room, TextFitMode mode) {
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= room) return {text, false};
    if (fm.horizontalAdvance(kEllipsis) > room) return {QString(), true};
    const QList<int> bounds = graphemeBounds(text);
    const int letters = int(bounds.size()) - 1;
    // The most letters kept for which the cut text still fits (the width grows with them).
    const auto shownFor = [&](int kept) {
        if (mode == TextFitMode::end) return joinCut(text, bounds, kept, 0);
        int tail = kept / 2;
        int head = kept - tail;
        // The end keeps its last word whole when the start can give up the letters: the
        // word is what tells "…FLAMENGO" from "…VASCO DA GAMA".
        int start = letters - tail;
        while (start > 0 && start < letters && !text.at(bounds[start - 1]).isSpace() && head > 1) {
            --start;
            --head;
            ++tail;
        }
        if (start > 0 && start < letters && !text.at(bounds[start - 1]).isSpace()) {
            tail = kept / 2;
            head = kept - tail;
        }
        return joinCut(text, bounds, head, tail);
    };
    int lo = 0, hi = letters - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(shownFor(mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Trimming blanks can make a shorter cut wider than a longer one: step down until it fits.
    QString shown = shownFor(lo);
    while (lo > 0 && fm.horizontalAdvance(shown) > room) shown = shownFor(--lo);
    return {shown, true};
}

FittedLines fitLines(const QString &text, const QFont &font, double width, int maxLines,
                     TextFitMode mode) {
    FittedLines out;
    if (maxLines <= 1) {
        const FittedText one = fitText(text, font, width, mode);
        out.lines.append(one.shown);
        out.cut = one.cut;
        return out;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const bool last = i == maxLines - 1;
        if (last) {
            const FittedText rest =
                fitText(text.mid(line.textStart()).trimmed(), font, width, mode);
            out.lines.append(rest.shown);
            out.cut = rest.cut;
        } else {
            out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    return out;
}

} // namespace tessaly
