/*
 * Builds the sentence shown when a save fails, taking the taken-folder band or the disk advice by
 * cause.
 */
#include "core/app_state/save_failure.h"

namespace tessaly {

QString folderTakenText() {
    return QStringLiteral("Esta janela não salva mais: outro Tessaly abriu a mesma pasta de "
                          "dados. O que for feito aqui fica só nesta janela. Feche-a e continue "
                          "no outro Tessaly.");
}

QString saveFailureText(SaveFailure cause, const QString &notSaved, const QString &diskAdvice) {
    const QString why = cause == SaveFailure::folderTaken ? folderTakenText() : diskAdvice;
    // A disk failure with no advice shows only notSaved, with no trailing space.
    if (why.isEmpty()) return notSaved;
    return notSaved + u' ' + why;
}

} // namespace tessaly
