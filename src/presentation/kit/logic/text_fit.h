#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>

namespace tessaly {

// Where a text that does not fit loses its letters. Names that share a long start (clubs
// called "ASSOCIAÇÃO DESPORTIVA …") keep their end, which is what tells them apart. A
// person's name is shortened as people write it (see fitPersonName).
enum class TextFitMode { end, middle, person };

inline const QString kEllipsis = QStringLiteral("…");
// Keeps the letters on each side of it on one line, and is not seen: what the kit lays out
// between words that a line may not part.
inline constexpr QChar kWordJoiner = QChar(0x2060);
// A place where a line may break, not seen: what the kit lays out in a file's path.
inline constexpr QChar kBreakHere = QChar(0x200B);

struct FittedText {
    QString shown;
    bool cut = false;
};

// `text` on one line in `room` pixels of `font`: the whole text when it fits, otherwise
// cut with "…" at the end or in the middle. A middle cut falls between whole words, as many
// as fit, the end's the larger half ("ASSOCIAÇÃO ATLÉTICA…NOVA B"); at a letter boundary
// only when not even the first and last words fit. A comma or a dash before or after the
// "…" goes with the cut. A text that ends in a figure or a letter or two ("Arremesso de 2",
// "VILA NOVA A") is cut in the middle even when asked for its end ("Arrem…de 2"): that end is
// what tells it from the labels beside it. The shown text is never wider than `room`; when
// not even "…" fits, nothing is shown.
FittedText fitText(const QString &text, const QFont &font, double room,
                   TextFitMode mode = TextFitMode::end);

// The cuts in the middle between whole words that fitText tries for `text`, most words first.
QStringList middleCutsAtWords(const QString &text);

// fitText measured as a line of QTextLayout lays the text out: shaping and the font's metrics
// can differ by a fraction of a pixel, and a line is what the text is drawn as.
FittedText fitLaidText(const QString &text, const QFont &font, double room,
                       TextFitMode mode = TextFitMode::end);

// A word of a wrapped text that not even a line of its own holds: `length` characters from
// `start` show as `shown`.
struct WordCut {
    qsizetype start = 0;
    qsizetype length = 0;
    QString shown;
};

// The words of `text` wider than a line of `width`, as QTextLayout breaks lines between words
// (`formats` as the layout has them), each cut as fitLaidText cuts it in the font of its first
// letter, in order: a wrapped text breaks between words only, never between the letters of
// one, and a word that does not fit shows "…". A file's path is the exception: every letter of
// it is needed, so it is given places to break instead (after its separators, and between the
// letters of a part longer than a line), and is never cut.
QList<WordCut> wordsCutToLines(const QString &text, const QFont &font, double width,
                               TextFitMode mode = TextFitMode::end,
                               const QList<QTextLayout::FormatRange> &formats = {});
// `text` with `cuts` made.
QString withWordCuts(const QString &text, const QList<WordCut> &cuts);
// Where the letter at `position` of the whole text stands once `cuts` are made (a position
// inside a cut word stays inside what it shows).
qsizetype positionAfterCuts(qsizetype position, const QList<WordCut> &cuts);

// A text as it was laid out, as a reader takes it (notes, tooltips): without the marks that
// only keep words together on a line or part them (word joiners, the breaks of a path, and
// no-break spaces, which the kit lays between words only for that).
QString readableText(QString laid);

struct FittedLines {
    QStringList lines;
    bool cut = false;
};

// `text` wrapped at word boundaries into at most `maxLines` lines of `width`, a word wider
// than a line cut (see wordsCutToLines); the last line carries the rest of the text, cut as
// `fitText` does.
FittedLines fitLines(const QString &text, const QFont &font, double width, int maxLines,
                     TextFitMode mode = TextFitMode::end);

// A person's name on one line in `room`: whole when it fits; otherwise shortened so that what
// tells two people apart stays: middle names to their initials, then the first name to its
// initial before the surname ("C. Gonçalves"); then cut in the middle; cut at the end only
// when nothing else fits. Numbers and marks around the name ("#7 Ana Souza", "Ana (#7)")
// stay whole in the shortened forms.
FittedText fitPersonName(const QString &name, const QFont &font, double room);

// The names of one list of people, each in its own room, fitted together: each as
// fitPersonName does, except that where two different names would read alike, both take
// other forms (other cuts, at last any split of start and end that fits) until they differ.
// Equal names read equal, fitted to the narrowest of their rooms. Different names read alike
// only when no form that fits tells them apart (a room for little more than "…").
QList<FittedText> fitPersonNames(const QStringList &names, const QFont &font,
                                 const QList<double> &rooms);

// The shortened forms fitPersonName may show for `name` before any cut, longest first.
QStringList personNameForms(const QString &name);

} // namespace tessaly
