#include "presentation/kit/logic/named_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <limits>

namespace tessaly {

NamedText &NamedText::with(const QString &text) {
    if (!text.isEmpty()) m_runs.append(Run{text, false});
    return *this;
}

NamedText &NamedText::withName(const QString &name) {
    if (!name.isEmpty()) m_runs.append(Run{name, true});
    return *this;
}

QString NamedText::whole() const {
    QString out;
    for (const Run &r : m_runs) out += r.text;
    return out;
}

bool NamedText::hasNames() const {
    return std::any_of(m_runs.cbegin(), m_runs.cend(), [](const Run &r) { return r.name; });
}

int wrappedLineCount(const QString &text, const QFont &font, double width, bool wordsWhole) {
    if (text.isEmpty()) return 1;
    constexpr int kNever = std::numeric_limits<int>::max();
    if (width <= 0) return kNever;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    const QList<WordCut> cuts = wordsCutToLines(laid, font, width);
    if (!cuts.isEmpty()) {
        if (wordsWhole) return kNever;
        laid = withWordCuts(laid, cuts);
    }
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

FittedText fitNamedText(const NamedText &text, const QFont &font, double width, int maxLines,
                        bool wordsWhole) {
    const QString whole = text.whole();
    if (maxLines <= 0 || !text.hasNames() ||
        wrappedLineCount(whole, font, width, wordsWhole) <= maxLines)
        return {whole, false};
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const NamedText::Run &r : text.runs())
        if (r.name) widest = std::max(widest, fm.horizontalAdvance(r.text));
    // Every name wider than `budget` is cut to it: a larger budget keeps more of each.
    const auto shownFor = [&](double budget) {
        QString out;
        for (const NamedText::Run &r : text.runs()) {
            if (!r.name) {
                out += r.text;
                continue;
            }
            out += fitText(r.text, font, budget, TextFitMode::middle).shown;
        }
        return out;
    };
    double lo = 0;
    double hi = widest;
    QString best = shownFor(fm.horizontalAdvance(kEllipsis));
    for (int step = 0; step < 16 && hi - lo > 0.5; ++step) {
        const double mid = (lo + hi) / 2;
        const QString shown = shownFor(mid);
        if (wrappedLineCount(shown, font, width, wordsWhole) <= maxLines) {
            lo = mid;
            best = shown;
        } else {
            hi = mid;
        }
    }
    return {best, best != whole};
}

int namelessLineCount(const NamedText &text, const QFont &font, double width) {
    QString out;
    for (const NamedText::Run &r : text.runs()) out += r.name ? kEllipsis : r.text;
    return wrappedLineCount(out, font, width);
}

} // namespace tessaly
