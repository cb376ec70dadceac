#include "presentation/kit/logic/text_fit.h"

#include "domain/text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <optional>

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

// A comma or a dash next to the "…" reads as a sentence broken off ("RECREATIVA,…MIL"):
// the cut takes it along. A full stop stays, since it closes an abbreviation ("F.C.…").
bool dropsAtCut(QChar c) {
    static const QString marks = QStringLiteral(",;:·/-–—");
    return c.isSpace() || marks.contains(c);
}

// `start` + "…" + `end`, without the blanks and marks that would stand against the "…".
QString joinAtCut(QString start, QString end) {
    start = start.trimmed();
    end = end.trimmed();
    while (!start.isEmpty() && dropsAtCut(start.back())) start.chop(1);
    qsizetype from = 0;
    while (from < end.size() && dropsAtCut(end.at(from))) ++from;
    return start + kEllipsis + end.mid(from);
}

QString joinCut(const QString &text, const QList<int> &bounds, int head, int tail) {
    const int n = int(bounds.size()) - 1;
    return joinAtCut(text.left(bounds[head]), text.mid(bounds[n - tail]));
}

// `text` cut at letter boundaries, at its end or in its middle (see fitText), when it does
// not fit `room`.
FittedText cutAtLetters(const QString &text, const QFontMetricsF &fm, double room,
                        TextFitMode mode) {
    const QList<int> bounds = graphemeBounds(text);
    const int letters = int(bounds.size()) - 1;
    // The most letters kept for which the cut text still fits (the width grows with them).
    const auto shownFor = [&](int kept) {
        if (mode == TextFitMode::end) return joinCut(text, bounds, kept, 0);
        // The end is the larger half: with room for one letter, it is the end's ("…2").
        int tail = (kept + 1) / 2;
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
            tail = (kept + 1) / 2;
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

// The words a middle cut keeps or drops whole. A mark standing alone between two words ("VILA
// NOVA - B") goes with the word after it: counted as a word, it took the place of the word a
// short end keeps, and the cut dropped it along with the mark ("…B").
QStringList cutWordsOf(const QString &text) {
    QStringList words;
    QString marks;
    for (const QString &token : wordsOf(text)) {
        if (std::all_of(token.begin(), token.end(), dropsAtCut)) {
            marks += token + QLatin1Char(' ');
            continue;
        }
        words.append(marks + token);
        marks.clear();
    }
    if (!marks.isEmpty()) {
        if (words.isEmpty())
            words.append(marks.trimmed());
        else
            words.last() += QLatin1Char(' ') + marks.trimmed();
    }
    return words;
}

// `text` cut in its middle between whole words, keeping as many as fit, the end's the larger
// half (it tells clubs apart); none when not even its first and last words fit.
std::optional<QString> cutAtWords(const QString &text, const QFontMetricsF &fm, double room) {
    for (const QString &shown : middleCutsAtWords(text))
        if (fm.horizontalAdvance(shown) <= room) return shown;
    return std::nullopt;
}

// A person's name cut in its middle at letters: the shortened forms have already dropped
// whole words, and the letters are what tell two people apart ("Ana Pau…Souza").
FittedText cutPersonAtLetters(const QString &name, const QFont &font, double room) {
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(name) <= room) return {name, false};
    if (fm.horizontalAdvance(kEllipsis) > room) return {QString(), true};
    return cutAtLetters(name, fm, room, TextFitMode::middle);
}

// The letter cut, unless the name is cut in the middle and keeps a word on each side.
FittedText cutToFit(const QString &text, const QFontMetricsF &fm, double room, TextFitMode mode) {
    if (mode == TextFitMode::middle)
        if (const std::optional<QString> atWords = cutAtWords(text, fm, room))
            return {*atWords, true};
    return cutAtLetters(text, fm, room, mode);
}

// A figure or a letter or two at the end ("Arremesso de 2", "Vila Nova A", "Quarto 3") is
// what tells a label from its neighbours: cut at its end, they would all read the same.
bool endsInDistinguishingMark(const QString &text) {
    const QStringList words = wordsOf(text);
    if (words.size() < 2) return false;
    int letters = 0;
    int digits = 0;
    for (const QChar c : words.last()) {
        if (c.isLetter()) ++letters;
        if (c.isDigit()) ++digits;
    }
    return letters + digits > 0 && letters <= 2;
}

} // namespace

QStringList middleCutsAtWords(const QString &text) {
    const QStringList words = cutWordsOf(text);
    const qsizetype n = words.size();
    // A short last word keeps the word before it ("…NOVA A", not "…A"), as on a wrapped line.
    const bool shortEnd = n > 0 && wordsOf(words.last()).last().size() <= 3;
    const qsizetype leastTail = n >= 3 && shortEnd ? 2 : 1;
    QStringList cuts;
    for (qsizetype kept = n - 1; kept > leastTail; --kept) {
        const qsizetype tail = std::max(leastTail, (kept + 1) / 2);
        const qsizetype head = kept - tail;
        cuts.append(joinAtCut(words.mid(0, head).join(QLatin1Char(' ')),
                              words.mid(n - tail).join(QLatin1Char(' '))));
    }
    return cuts;
}

FittedText fitText(const QString &text, const QFont &font, double room, TextFitMode mode) {
    if (mode == TextFitMode::person) return fitPersonName(text, font, room);
    if (mode == TextFitMode::end && endsInDistinguishingMark(text)) mode = TextFitMode::middle;
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= room) return {text, false};
    if (fm.horizontalAdvance(kEllipsis) > room) return {QString(), true};
    return cutToFit(text, fm, room, mode);
}

namespace {

// The width a line of `text` takes when QTextLayout lays it out.
double laidWidthOf(const QString &text, const QFont &font) {
    QTextLayout line(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    line.setTextOption(option);
    line.beginLayout();
    QTextLine only = line.createLine();
    if (only.isValid()) only.setLineWidth(1e7);
    line.endLayout();
    return only.isValid() ? only.naturalTextWidth() : 0.0;
}

// A line may hold a hair more than its width: what a rounding costs, not a letter.
constexpr double kLineSlack = 0.01;

QFont fontAt(qsizetype position, const QFont &font,
             const QList<QTextLayout::FormatRange> &formats) {
    QFont f = font;
    for (const QTextLayout::FormatRange &r : formats)
        if (position >= r.start && position < r.start + r.length &&
            r.format.hasProperty(QTextFormat::FontWeight))
            f.setWeight(QFont::Weight(r.format.fontWeight()));
    return f;
}

// Whether the letter at `position` belongs to a file's path ("/home/…", "C:\\…"): the words of
// a text stand between blanks.
bool inPath(const QString &text, qsizetype position) {
    qsizetype start = position;
    while (start > 0 && !text.at(start - 1).isSpace()) --start;
    qsizetype end = position;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    const QStringView word = QStringView(text).mid(start, end - start);
    return word.startsWith(u'/') || word.startsWith(u"~/") || word.contains(u'\\');
}

// A path too long for a line, given places to break: after each separator, and, in a part
// still wider than a line, between its letters. All of a path is needed to find the file, so
// it is never cut.
QString brokenPath(const QString &path, const QFont &font, double width) {
    const QFontMetricsF fm(font);
    QStringList parts{QString()};
    for (const QChar c : path) {
        parts.last() += c;
        if (c == u'/' || c == u'\\') parts.append(QString());
    }
    if (parts.last().isEmpty()) parts.removeLast();
    QString out;
    for (const QString &part : std::as_const(parts)) {
        if (!out.isEmpty()) out += kBreakHere;
        if (fm.horizontalAdvance(part) <= width) {
            out += part;
            continue;
        }
        const QList<int> bounds = graphemeBounds(part);
        QString piece;
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            const QString letter = part.mid(bounds[i], bounds[i + 1] - bounds[i]);
            if (!piece.isEmpty() && fm.horizontalAdvance(piece + letter) > width - 1) {
                out += piece + kBreakHere;
                piece.clear();
            }
            piece += letter;
        }
        out += piece;
    }
    return out;
}

} // namespace

FittedText fitLaidText(const QString &text, const QFont &font, double room, TextFitMode mode) {
    FittedText fit = fitText(text, font, room, mode);
    const QFontMetricsF fm(font);
    double tighter = room;
    for (int i = 0; i < 3 && fm.horizontalAdvance(fit.shown) > room - 2; ++i) {
        const double over = laidWidthOf(fit.shown, font) - room;
        if (over <= kLineSlack) break;
        tighter -= over + kLineSlack;
        fit = fitText(text, font, tighter, mode);
    }
    return fit;
}

QList<WordCut> wordsCutToLines(const QString &text, const QFont &font, double width,
                               TextFitMode mode, const QList<QTextLayout::FormatRange> &formats) {
    QList<WordCut> cuts;
    if (width <= 0 || text.isEmpty()) return cuts;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Lines break between words, so only a word no line holds makes one too wide, and it
        // stands alone on it.
        if (line.naturalTextWidth() <= width + kLineSlack) continue;
        qsizetype start = line.textStart();
        qsizetype end = start + line.textLength();
        while (end > start && text.at(end - 1).isSpace()) --end;
        while (start < end && text.at(start).isSpace()) ++start;
        if (end <= start) continue;
        const QString word = text.mid(start, end - start);
        const QFont wordFont = fontAt(start, font, formats);
        if (inPath(text, start)) {
            cuts.append({start, end - start, brokenPath(word, wordFont, width)});
            continue;
        }
        const FittedText fit = fitLaidText(word, wordFont, width, mode);
        if (fit.shown != word) cuts.append({start, end - start, fit.shown});
    }
    layout.endLayout();
    return cuts;
}

QString withWordCuts(const QString &text, const QList<WordCut> &cuts) {
    if (cuts.isEmpty()) return text;
    QString out;
    qsizetype at = 0;
    for (const WordCut &cut : cuts) {
        out += QStringView(text).mid(at, cut.start - at);
        out += cut.shown;
        at = cut.start + cut.length;
    }
    out += QStringView(text).mid(at);
    return out;
}

qsizetype positionAfterCuts(qsizetype position, const QList<WordCut> &cuts) {
    qsizetype shift = 0;
    for (const WordCut &cut : cuts) {
        if (position <= cut.start) break;
        if (position < cut.start + cut.length)
            return cut.start + shift + std::min(position - cut.start, cut.shown.size());
        shift += cut.shown.size() - cut.length;
    }
    return position + shift;
}

QString readableText(QString laid) {
    laid.remove(kWordJoiner);
    laid.remove(kBreakHere);
    laid.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    return laid;
}

FittedLines fitLines(const QString &whole, const QFont &font, double width, int maxLines,
                     TextFitMode mode) {
    FittedLines out;
    if (maxLines <= 1) {
        const FittedText one = fitText(whole, font, width, mode);
        out.lines.append(one.shown);
        out.cut = one.cut;
        return out;
    }
    const QList<WordCut> cuts = wordsCutToLines(whole, font, width, mode);
    const QString text = withWordCuts(whole, cuts);
    out.cut = std::any_of(cuts.cbegin(), cuts.cend(),
                          [](const WordCut &c) { return c.shown.contains(kEllipsis); });
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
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
            out.cut = out.cut || rest.cut;
        } else {
            out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    return out;
}

namespace {

// A name as its words: the run of words that start with a letter, and whatever stands
// before it ("#7") or after it ("(#7) · Lance livre"), which the shortened forms keep.
struct NameParts {
    QStringList before;
    QStringList words;
    QStringList after;
};

NameParts nameParts(const QString &name) {
    NameParts parts;
    for (const QString &token : wordsOf(name)) {
        const bool word = token.at(0).isLetter();
        if (word && parts.after.isEmpty())
            parts.words.append(token);
        else if (parts.words.isEmpty())
            parts.before.append(token);
        else
            parts.after.append(token);
    }
    return parts;
}

// "da Silva", "dos Santos": the small words of Portuguese (and a few other) surnames, which
// stay with the surname and have no initial of their own.
bool isParticle(const QString &word) {
    static const QStringList particles{
        QStringLiteral("da"), QStringLiteral("das"), QStringLiteral("de"),  QStringLiteral("del"),
        QStringLiteral("di"), QStringLiteral("do"),  QStringLiteral("dos"), QStringLiteral("du"),
        QStringLiteral("e"),  QStringLiteral("van"), QStringLiteral("von")};
    return particles.contains(word.toLower());
}

// "Júnior", "Filho", "Neto": part of the surname before them.
bool isGenerational(const QString &word) {
    static const QStringList words{QStringLiteral("júnior"),  QStringLiteral("junior"),
                                   QStringLiteral("jr"),      QStringLiteral("jr."),
                                   QStringLiteral("filho"),   QStringLiteral("neto"),
                                   QStringLiteral("sobrinho")};
    return words.contains(word.toLower());
}

QString initialOf(const QString &word) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype first = finder.toNextBoundary();
    if (first <= 0 || first >= word.size()) return word;
    return word.left(first) + QLatin1Char('.');
}

QString nameText(const QStringList &before, const QStringList &words, const QStringList &after) {
    return (before + words + after).join(QLatin1Char(' '));
}

// Widths of the candidate texts of one fitting, each measured once.
class TextWidths {
public:
    explicit TextWidths(const QFont &font) : m_fm(font) {}
    double operator()(const QString &text) {
        const auto known = m_widths.constFind(text);
        if (known != m_widths.cend()) return *known;
        const double w = m_fm.horizontalAdvance(text);
        m_widths.insert(text, w);
        return w;
    }

private:
    QFontMetricsF m_fm;
    QHash<QString, double> m_widths;
};

void appendNew(QStringList &list, const QString &text) {
    if (!text.isEmpty() && text != kEllipsis && !list.contains(text)) list.append(text);
}

// Every split of `text` into a start and an end around "…" that fits, the longest end for
// each start, from the end cut down to the start cut. The last resort of a list: one of them
// shows the letters where two names differ.
void appendSplits(const QString &text, double room, TextWidths &measure, QStringList &out) {
    const QList<int> bounds = graphemeBounds(text);
    const int letters = int(bounds.size()) - 1;
    for (int head = letters - 1; head >= 0; --head) {
        int lo = -1, hi = letters - 1 - head;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (measure(joinCut(text, bounds, head, mid)) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo >= 0 && head + lo > 0) appendNew(out, joinCut(text, bounds, head, lo));
    }
}

struct NameEntry {
    QString name;
    double room = 0;
    QStringList candidates;
    bool widened = false;
    int choice = 0;
    QString shown() const { return candidates.value(choice); }
};

// The forms a name shows on its own, best first: whole, shortened, cut in the middle.
QStringList firstCandidates(const QString &name, double room, const QFont &font,
                            TextWidths &measure) {
    QStringList out;
    if (measure(name) <= room) out.append(name);
    for (const QString &form : personNameForms(name))
        if (measure(form) <= room) appendNew(out, form);
    const QString cut = cutPersonAtLetters(name, font, room).shown;
    if (out.isEmpty() && (cut.isEmpty() || cut == kEllipsis))
        out.append(cut);
    else
        appendNew(out, cut);
    return out;
}

// The forms kept for a name that reads like another's: the cuts at the end, the shortened
// forms cut, then every split.
void widen(NameEntry &entry, const QFont &font, TextWidths &measure) {
    entry.widened = true;
    QStringList &out = entry.candidates;
    appendNew(out, fitText(entry.name, font, entry.room, TextFitMode::end).shown);
    const QStringList forms = personNameForms(entry.name);
    for (auto form = forms.crbegin(); form != forms.crend(); ++form) {
        appendNew(out, fitText(*form, font, entry.room, TextFitMode::end).shown);
        appendNew(out, cutPersonAtLetters(*form, font, entry.room).shown);
    }
    appendSplits(entry.name, entry.room, measure, out);
}

} // namespace

QStringList personNameForms(const QString &name) {
    const NameParts parts = nameParts(name);
    const QStringList &w = parts.words;
    const qsizetype n = w.size();
    if (n < 2) return {};
    qsizetype surname = n - 1;
    if (n >= 3 && isGenerational(w[n - 1])) --surname;
    while (surname > 1 && isParticle(w[surname - 1])) --surname;
    QStringList middles;
    for (qsizetype i = 1; i < surname; ++i)
        if (!isParticle(w[i])) middles.append(initialOf(w[i]));
    const QStringList last = w.mid(surname);
    const QString first = initialOf(w[0]);
    QStringList forms;
    const auto add = [&](const QStringList &words) {
        const QString form = nameText(parts.before, words, parts.after);
        if (form != name && !forms.contains(form)) forms.append(form);
    };
    if (!middles.isEmpty()) {
        add(QStringList{w[0]} + middles + last);
        add(QStringList{first} + middles + last);
    }
    add(QStringList{first} + last);
    return forms;
}

FittedText fitPersonName(const QString &name, const QFont &font, double room) {
    return fitPersonNames({name}, font, {room}).constFirst();
}

QList<FittedText> fitPersonNames(const QStringList &names, const QFont &font,
                                 const QList<double> &rooms) {
    TextWidths measure(font);
    QList<NameEntry> entries;
    QHash<QString, int> entryOfName;
    QList<int> entryOf;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const double room = rooms.value(i, 0.0);
        const auto known = entryOfName.constFind(names[i]);
        if (known != entryOfName.cend()) {
            entries[*known].room = std::min(entries[*known].room, room);
            entryOf.append(*known);
            continue;
        }
        entryOfName.insert(names[i], int(entries.size()));
        entryOf.append(int(entries.size()));
        entries.append(NameEntry{names[i], room, {}, false, 0});
    }
    QHash<QString, int> uses;
    for (NameEntry &e : entries) {
        e.candidates = firstCandidates(e.name, e.room, font, measure);
        ++uses[e.shown()];
    }
    // Moves a name on to its next form that no other name shows, and if it can, to one that
    // none of the names it was read as could show at all ("A…Souza" fits "Ana Paula Souza"
    // and "Ana Beatriz Souza" alike; "Ana Pau…" only the first).
    const auto advance = [&](NameEntry &e, const QSet<QString> &othersCould) {
        if (!e.widened) widen(e, font, measure);
        --uses[e.shown()];
        for (const bool strict : {true, false}) {
            for (int c = e.choice + 1; c < e.candidates.size(); ++c) {
                const QString &text = e.candidates[c];
                if (uses.value(text) != 0 || (strict && othersCould.contains(text))) continue;
                e.choice = c;
                ++uses[text];
                return true;
            }
        }
        ++uses[e.shown()];
        return false;
    };
    // Each round moves on every shortened or cut name that reads like another; a name shown
    // whole stays, and the list stops when a round moves nothing.
    for (bool moved = true; moved;) {
        moved = false;
        QHash<QString, QList<int>> alike;
        QStringList order;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            const QString shown = entries[k].shown();
            if (shown.isEmpty()) continue;
            if (!alike.contains(shown)) order.append(shown);
            alike[shown].append(int(k));
        }
        for (const QString &shown : order) {
            const QList<int> &group = alike[shown];
            if (group.size() < 2) continue;
            for (int k : group)
                if (!entries[k].widened) widen(entries[k], font, measure);
            for (int k : group) {
                if (entries[k].shown() == entries[k].name) continue;
                QSet<QString> othersCould;
                for (int o : group)
                    if (o != k)
                        for (const QString &text : std::as_const(entries[o].candidates))
                            othersCould.insert(text);
                if (advance(entries[k], othersCould)) moved = true;
            }
        }
    }
    QList<FittedText> out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString shown = entries[entryOf[i]].shown();
        out.append({shown, shown != names[i]});
    }
    return out;
}

} // namespace tessaly
