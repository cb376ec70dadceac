#pragma once

#include "presentation/kit/logic/text_fit.h"

#include <QFont>
#include <QList>
#include <QString>

namespace tessaly {

// A text with names in it ("Elenco de " + a club, "ANA 2 × 2 " + a club): the names are
// what may lose letters when the text is too long for its lines, the words around them
// never are.
class NamedText {
public:
    struct Run {
        QString text;
        bool name = false;
        friend bool operator==(const Run &, const Run &) = default;
    };

    NamedText() = default;
    // A text without names, so that a plain text can stand wherever a named one is taken.
    NamedText(const QString &plain) { with(plain); } // NOLINT(google-explicit-constructor)
    static NamedText ofName(const QString &name) { return NamedText().withName(name); }

    NamedText &with(const QString &text);
    NamedText &withName(const QString &name);

    const QList<Run> &runs() const { return m_runs; }
    QString whole() const;
    bool hasNames() const;
    friend bool operator==(const NamedText &, const NamedText &) = default;

private:
    QList<Run> m_runs;
};

// The number of lines `text` takes wrapped in `width` of `font` as the kit's text widget
// wraps it (between words, a word longer than a line cut, see wordsCutToLines). With
// `wordsWhole`, a word that has to be cut makes the text not fit at all (a very large count).
int wrappedLineCount(const QString &text, const QFont &font, double width, bool wordsWhole = false);

// A text with names fitted to its lines: `shown` as a reader takes it, `laid` the same with
// the marks that keep a name's words together where a line may not break.
struct FittedNamedText {
    QString shown;
    QString laid;
    bool cut = false;
};

// `text` wrapped in `width` in at most `maxLines` lines: whole when it fits; otherwise its
// names are cut in the middle (between words where they can, see fitText) to one budget of
// width, the longest first, the largest budget that lets the text fit. `wordsWhole` counts a
// cut word as not fitting. When even the shortest cuts do not fit, the shortest is given
// (the caller's own line limit then cuts the rest).
// A name once cut is never broken again over lines: in a sentence it stands whole on one
// line; a text that is a name alone (a crest's two lines) may break between its words, but
// never beside its "…". A name's short last word ("VILA NOVA A") never starts a line, where
// it would read as part of what follows ("A 7 × 0"), and a score between names ("7 × 0") is
// never parted.
FittedNamedText fitNamedText(const NamedText &text, const QFont &font, double width, int maxLines,
                             bool wordsWhole = false);

// The lines `text` takes in `width` with every name reduced to "…": what a sentence needs
// whatever its names.
int namelessLineCount(const NamedText &text, const QFont &font, double width);

} // namespace tessaly
