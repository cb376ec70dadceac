/*
 * Checks how widgets fitted their texts by reading the notes fittedTextNotes keeps from each
 * widget's last paint. textsCutWithoutTrace forces that paint by grabbing the root, then runs
 * textCutFaults on the root and on each visible child that has a size; fittedWholeTexts walks the
 * same widgets. middleCutFault judges one shortened text on its own. Each check returns readable
 * fault lines, empty when nothing is wrong.
 */
#include "support/text_fit_check.h"

#include "presentation/kit/app_text_fit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>

namespace tessaly::test {

namespace {

// The root is kept whatever its own visibility or size; a child is kept only when it is visible
// relative to the root and has nonzero width and height.
QList<QWidget *> shownWidgets(QWidget *root) {
    QList<QWidget *> out{root};
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisibleTo(root) && w->width() > 0 && w->height() > 0) out.append(w);
    return out;
}

QString describe(const QWidget *w, const FittedTextNote &n) {
    return QStringLiteral("%1 \"%2\" shows \"%3\" (%4 px in %5 px)")
        .arg(QString::fromLatin1(w->metaObject()->className()), n.whole, n.shown)
        .arg(n.shownWidth, 0, 'f', 1)
        .arg(n.room.width(), 0, 'f', 1);
}

// Punctuation a cut may sit next to in place of a space.
bool isCutMark(QChar c) { return QStringLiteral(",;:·/-–—").contains(c); }

} // namespace

// For whole "Alpha Beta Gamma" and shown "Alpha", the ellipsis, "Gamma": head is "Alpha" and tail
// is "Gamma", the characters at 5 and 10 are spaces, so no fault comes back.
QString middleCutFault(const QString &whole, const QString &shown) {
    if (shown == whole) return {};
    const QString quoted = QStringLiteral("\"%1\" for \"%2\": ").arg(shown, whole);
    if (shown.count(kEllipsis) != 1) return quoted + QStringLiteral("not one \"…\"");
    const qsizetype at = shown.indexOf(kEllipsis);
    const QString head = shown.left(at);
    const QString tail = shown.mid(at + 1);
    if (head.isEmpty() || tail.isEmpty()) return quoted + QStringLiteral("an end is gone");
    if (!whole.startsWith(head) || !whole.endsWith(tail))
        return quoted + QStringLiteral("not the name's start and end");
    // after is the first character cut away and before is the last; both must be a space or a cut
    // mark, or the cut split a word.
    const QChar after = whole.at(head.size());
    const QChar before = whole.at(whole.size() - tail.size() - 1);
    if (!(after.isSpace() || isCutMark(after)) || !(before.isSpace() || isCutMark(before)))
        return quoted + QStringLiteral("cut inside a word");
    // A kept end that finishes on a mark fails, so "Alpha," with the ellipsis and then "Gamma" is
    // a fault.
    if (isCutMark(head.back()) || isCutMark(tail.front()))
        return quoted + QStringLiteral("a mark left against the cut");
    return {};
}

QStringList textCutFaults(const QWidget *w) {
    QStringList faults;
    // Widened by half a pixel on each side, so a room on a fractional edge is not taken as
    // outside.
    const QRectF inside = QRectF(w->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const FittedTextNote &n : fittedTextNotes(w)) {
        // A person's name may also show one of its shortened forms ("C. Gonçalves").
        const bool traced = n.shown == n.whole || n.shown.contains(kEllipsis) ||
                            personNameForms(n.whole).contains(n.shown);
        if (!traced) faults << QStringLiteral("cut without …: ") + describe(w, n);
        if (n.shownWidth > n.room.width() + 0.5)
            faults << QStringLiteral("wider than its room: ") + describe(w, n);
        // The right edge uses the narrower of room and drawn width, so a short text in a wide room
        // is judged by where it actually ends.
        const double l = n.room.left(), r = n.room.left() + std::min(n.room.width(), n.shownWidth);
        if (!n.shown.isEmpty() && (l < inside.left() || r > inside.right()))
            faults << QStringLiteral("outside its widget: ") + describe(w, n);
        // A cut text passes only when its whole text is in the tooltip or the accessible
        // description.
        if (n.shown != n.whole && !w->toolTip().contains(n.whole) &&
            !w->accessibleDescription().contains(n.whole))
            faults << QStringLiteral("cut with no whole text to read: ") + describe(w, n);
    }
    // Only plain one-line labels without a pixmap are measured directly; wrapped, rich-text or
    // picture labels do not lay out as one advance width.
    if (auto *label = qobject_cast<const QLabel *>(w); label && !label->wordWrap() &&
                                                       label->textFormat() != Qt::RichText &&
                                                       label->pixmap().isNull()) {
        const double need = QFontMetricsF(label->font()).horizontalAdvance(label->text());
        const QRect room = label->contentsRect();
        if (!label->text().contains(QLatin1Char('\n')) && need > room.width() + 0.5)
            faults << QStringLiteral("label cut: \"%1\"").arg(label->text());
    }
    return faults;
}

QStringList textsCutWithoutTrace(QWidget *root) {
    // Rendering sends each widget its paint event, which is when texts are fitted.
    (void)root->grab();
    QStringList faults;
    // The grab's picture is thrown away; only the notes its paint left behind are read.
    for (QWidget *w : shownWidgets(root)) faults << textCutFaults(w);
    return faults;
}

// Order is the root first, then its children as findChildren lists them.
QStringList fittedWholeTexts(QWidget *root) {
    QStringList out;
    for (QWidget *w : shownWidgets(root))
        for (const FittedTextNote &n : fittedTextNotes(w)) out << n.whole;
    return out;
}

} // namespace tessaly::test
