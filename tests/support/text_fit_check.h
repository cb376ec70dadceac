#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessaly::test {

// Paints `root` with all it holds, then lists every shown text that is cut without a trace:
// a fitted text that is neither whole, nor marked with "…", nor a shortened form of a person's
// name; one wider than its room, a room outside its widget, or a one-line label narrower than
// its text. Empty when all is well.
QStringList textsCutWithoutTrace(QWidget *root);

// The same for one widget, as its last paint fitted its texts.
QStringList textCutFaults(const QWidget *widget);

// What is wrong with `shown` as `whole` cut once in its middle between whole words: a "…"
// with a word of `whole` ending before it and one starting after it, and no comma or dash
// left against it. Empty when it is such a cut or `whole` itself.
QString middleCutFault(const QString &whole, const QString &shown);

// The whole texts that `root`'s widgets fitted at their last paint, in widget order.
QStringList fittedWholeTexts(QWidget *root);

} // namespace tessaly::test
