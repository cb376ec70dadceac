#pragma once

#include <QString>
#include <QStringList>

namespace tessaly {

// Trims, splits at runs of white space, capitalises the first letter of every word and
// lower-cases the rest, joining with single blanks. Blank text is returned unchanged.
QString capitalizeWords(const QString &text);

// The words of a text: what stands between runs of white space.
QStringList wordsOf(const QString &text);

// The word that agrees with a count: "jogo" for one, "jogos" for any other number.
QString wordForCount(qint64 n, const char *one, const char *many);
// The count and its word: "1 jogo", "3 jogos".
QString countedWord(qint64 n, const char *one, const char *many);

} // namespace tessaly
