#pragma once

class QVariantAnimation;

namespace tessaly {

// One switch for every animation of the kit (dialog entrances, fades, ripples, theme
// cross-fades). Off, everything reaches its end state at once; timers that are behaviour
// rather than motion (a toast's duration) still run. It starts off on the offscreen
// platform, where tests run, and on everywhere else.
bool appAnimationsEnabled();
void setAppAnimationsEnabled(bool enabled);

// Curves of the kit, as functions of t in 0..1.
double easeCurve(double t);          // the standard ease, cubic (0.25, 0.1, 0.25, 1)
double modalEntranceCurve(double t); // cubic (0.2, 0.8, 0.2, 1)
double cubicBezierCurve(double x1, double y1, double x2, double y2, double t);

// Runs `anim` from `from` to `to`, or, with animations off, hands out `to` at once. Asked for
// the value it already runs to or rests at, it carries on as it is: hover, press and focus
// often ask again for the same look.
void animateTo(QVariantAnimation *anim, double from, double to);

} // namespace tessaly
