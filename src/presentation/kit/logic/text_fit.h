#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tessaly {

// Where a text that does not fit loses its letters. Names that share a long start (clubs
// called "ASSOCIAÇÃO DESPORTIVA …") keep their end, which is what tells them apart.
enum class TextFitMode { end, middle };

inline const QString kEllipsis = QStringLiteral("…");

struct FittedText {
    QString shown;
    bool cut = false;
};

// `text` on one line in `room` pixels of `font`: the whole text when it fits, otherwise
// cut at a letter boundary with "…" at the end or in the middle. The shown text is never
// wider than `room`; when not even "…" fits, nothing is shown.
FittedText fitText(const QString &text, const QFont &font, double room,
                   TextFitMode mode = TextFitMode::end);

struct FittedLines {
    QStringList lines;
    bool cut = false;
};

// `text` wrapped at word boundaries into at most `maxLines` lines of `width`; the last
// line carries the rest of the text, cut as `fitText` does.
FittedLines fitLines(const QString &text, const QFont &font, double width, int maxLines,
                     TextFitMode mode = TextFitMode::end);

} // namespace tessaly
