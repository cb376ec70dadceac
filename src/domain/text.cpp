#include "domain/text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tessaly {

QString capitalizeWords(const QString &text) {
    if (text.trimmed().isEmpty()) return text;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    for (QString &w : words) w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(u' ');
}

} // namespace tessaly
