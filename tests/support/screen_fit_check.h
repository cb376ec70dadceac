#pragma once

#include <QStringList>

class QWidget;

namespace tessaly::test {

// What keeps the screen in `window` from fitting it, one line a fault, naming the widget
// (class, object name, text) and what is wrong; empty when all is well:
// - a shown widget that reaches past the window's left or right side (what a scroll area
//   hides is scrolled away, not past the window);
// - a text cut without a trace, a cut that shows none of its text, a figure cut, and two
//   texts that read alike while they differ (see also textsCutWithoutTrace); a field's
//   placeholder drawn otherwise than the kit fitted it (cut by Qt itself);
// - a text that needs more room than it has: a wrapping kit text or label shorter than its
//   lines, a one-line one narrower or lower than its text, a standard button or tab narrower
//   than its label;
// - a wrapped kit text whose lines part a word between its letters without "…" (a file's path
//   aside), or a cut name at its "…";
// - a text cut by the edge of a box around it or by the window's edge (inside a scroll area,
//   up to the scrolling content: beyond it the text is only scrolled away).
QStringList screenFitFaults(QWidget *window);

} // namespace tessaly::test
