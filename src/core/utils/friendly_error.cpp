#include "core/utils/friendly_error.h"

#include <array>

namespace tessaly {

QString friendlyError(const QString &errorText) {
    static const std::array<QString, 5> prefixes = {
        QStringLiteral("Exception: "), QStringLiteral("_Exception: "),
        QStringLiteral("ClientException: "), QStringLiteral("StateError: "),
        QStringLiteral("Erro: ")};
    QString s = errorText.trimmed();
    bool changed = true;
    while (changed) {
        changed = false;
        for (const QString &prefix : prefixes) {
            if (s.startsWith(prefix)) {
                s = s.mid(prefix.size()).trimmed();
                changed = true;
            } else if (!s.isEmpty() && s == prefix.trimmed()) {
                // An error with an empty message reads "Exception: ", which trimming turns
                // into a bare "Exception:"; that is no sentence for the user either.
                s.clear();
                changed = true;
            }
        }
    }
    if (s.isEmpty()) return QStringLiteral("Não foi possível concluir a operação.");
    return s;
}

QString friendlyError(const std::exception &error) {
    return friendlyError(QString::fromUtf8(error.what()));
}

} // namespace tessaly
