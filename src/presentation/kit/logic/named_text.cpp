#include "presentation/kit/logic/named_text.h"

#include <QFontMetricsF>
#include <QRegularExpression>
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

namespace {

// The lines of `laid` in `width`, and whether a word overflowed one (then to be cut).
std::pair<int, bool> laidLineCount(const QString &laid, const QFont &font, double width) {
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    bool overflow = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        overflow = overflow || line.naturalTextWidth() > width + 0.01;
        ++lines;
    }
    layout.endLayout();
    return {std::max(1, lines), overflow};
}

} // namespace

int wrappedLineCount(const QString &text, const QFont &font, double width, bool wordsWhole) {
    if (text.isEmpty()) return 1;
    constexpr int kNever = std::numeric_limits<int>::max();
    if (width <= 0) return kNever;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    const auto [lines, overflow] = laidLineCount(laid, font, width);
    if (!overflow) return lines;
    if (wordsWhole) return kNever;
    return laidLineCount(withWordCuts(laid, wordsCutToLines(laid, font, width)), font, width).first;
}

namespace {

// `name` as lines may break it: a cut name in a sentence on one line; a cut name alone
// between its words, not beside its "…"; and never before a short last word.
QString laidName(const QString &name, bool cut, bool alone) {
    QString laid;
    laid.reserve(name.size() + 8);
    const qsizetype lastBlank = name.lastIndexOf(QLatin1Char(' '));
    const bool shortLast = lastBlank > 0 && name.size() - lastBlank - 1 <= 3;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == kEllipsis.front() && cut) {
            laid += kWordJoiner;
            laid += c;
            laid += kWordJoiner;
            continue;
        }
        const bool glued =
            c == QLatin1Char(' ') && ((cut && !alone) || (shortLast && i == lastBlank));
        laid += glued ? QChar(QChar::Nbsp) : c;
    }
    return laid;
}

// A score between the names ("2 × 3") reads as one figure: a line never parts it.
QString laidWords(const QString &words) {
    static const QRegularExpression score(QStringLiteral("(\\d) × (?=\\d)"));
    QString laid = words;
    laid.replace(score, QStringLiteral("\\1\u00a0×\u00a0"));
    return laid;
}

} // namespace

FittedNamedText fitNamedText(const NamedText &text, const QFont &font, double width, int maxLines,
                             bool wordsWhole) {
    const bool alone = text.runs().size() == 1;
    const QFontMetricsF fm(font);
    // Each name's forms as fitText cuts it in the middle, widest first: whole, then between
    // words, each measured once.
    struct Form {
        QString text;
        double width;
    };
    QList<QList<Form>> forms;
    for (const NamedText::Run &r : text.runs()) {
        QList<Form> own;
        if (r.name) {
            own.append({r.text, fm.horizontalAdvance(r.text)});
            for (const QString &cut : middleCutsAtWords(r.text))
                own.append({cut, fm.horizontalAdvance(cut)});
        }
        forms.append(own);
    }
    // Every name wider than `budget` is cut to it: a larger budget keeps more of each.
    const auto fittedFor = [&](double budget) {
        FittedNamedText out;
        for (qsizetype i = 0; i < text.runs().size(); ++i) {
            const NamedText::Run &r = text.runs()[i];
            if (!r.name) {
                out.shown += r.text;
                out.laid += laidWords(r.text);
                continue;
            }
            const QList<Form> &own = forms[i];
            const auto form = std::find_if(own.cbegin(), own.cend(),
                                           [&](const Form &f) { return f.width <= budget; });
            // Below its last cut between words a name loses letters.
            const FittedText name = form != own.cend()
                                        ? FittedText{form->text, form != own.cbegin()}
                                        : fitText(r.text, font, budget, TextFitMode::middle);
            out.shown += name.shown;
            out.laid += laidName(name.shown, name.cut, alone);
            out.cut = out.cut || name.cut;
        }
        return out;
    };
    const auto fits = [&](const FittedNamedText &fit) {
        return wrappedLineCount(fit.laid, font, width, wordsWhole) <= maxLines;
    };
    const FittedNamedText whole = fittedFor(std::numeric_limits<double>::max());
    if (maxLines <= 0 || !text.hasNames() || fits(whole)) return whole;
    // The budgets at which a name takes another cut between words, largest first: a name
    // held on one line can fit at a budget only above one where it does not, so each is
    // tried rather than searched for.
    QList<double> budgets;
    for (const QList<Form> &own : std::as_const(forms))
        for (const Form &f : own) budgets.append(f.width);
    std::sort(budgets.begin(), budgets.end(), std::greater<>());
    budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
    for (const double budget : std::as_const(budgets)) {
        const FittedNamedText fit = fittedFor(budget);
        if (fit.cut && fits(fit)) return fit;
    }
    // Below every cut between words, names lose letters: the largest budget that fits.
    double lo = 0;
    double hi = budgets.isEmpty() ? 0 : budgets.last();
    FittedNamedText best = fittedFor(fm.horizontalAdvance(kEllipsis));
    for (int step = 0; step < 16 && hi - lo > 0.5; ++step) {
        const double mid = (lo + hi) / 2;
        const FittedNamedText fit = fittedFor(mid);
        if (fits(fit)) {
            lo = mid;
            best = fit;
        } else {
            hi = mid;
        }
    }
    return best;
}

int namelessLineCount(const NamedText &text, const QFont &font, double width) {
    QString out;
    for (const NamedText::Run &r : text.runs()) out += r.name ? kEllipsis : r.text;
    return wrappedLineCount(out, font, width);
}

} // namespace tessaly
