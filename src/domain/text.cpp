/*
 * Small text helpers: splitting a text at white space, capitalising each word, and choosing the
 * singular or plural word for a count.
 */
#include "domain/text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tessaly {

QString capitalizeWords(const QString &text) {
    if (text.trimmed().isEmpty()) return text;
    QStringList words = wordsOf(text);
    // Each word gets an upper-cased first character and a lower-cased rest: "bAND  rio" becomes
    // "Band Rio", and the join leaves a single blank.
    for (QString &w : words) w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(u' ');
}

QStringList wordsOf(const QString &text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString wordForCount(qint64 n, const char *one, const char *many) {
    return QString::fromUtf8(n == 1 ? one : many);
}

QString countedWord(qint64 n, const char *one, const char *many) {
    return QString::number(n) + u' ' + wordForCount(n, one, many);
}

} // namespace tessaly
