#include "presentation/kit/app_animations.h"

#include <QGuiApplication>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessaly {

namespace {
std::optional<bool> g_animationsEnabled;
} // namespace

bool appAnimationsEnabled() {
    // Nobody watches the offscreen platform (tests, renders to files): there everything
    // reaches its end state at once unless a test asks for motion.
    if (!g_animationsEnabled)
        g_animationsEnabled = QGuiApplication::platformName() != QLatin1String("offscreen");
    return *g_animationsEnabled;
}

void setAppAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

double cubicBezierCurve(double x1, double y1, double x2, double y2, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0.0 || t == 1.0) return t;
    const auto at = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    // Bisection on x(m) = t; the curve's x is monotonic for control x in 0..1.
    double lo = 0, hi = 1, m = t;
    for (int i = 0; i < 40; ++i) {
        m = (lo + hi) / 2;
        const double x = at(x1, x2, m);
        if (std::abs(x - t) < 1e-7) break;
        if (x < t)
            lo = m;
        else
            hi = m;
    }
    return at(y1, y2, m);
}

double easeCurve(double t) { return cubicBezierCurve(0.25, 0.1, 0.25, 1.0, t); }
double modalEntranceCurve(double t) { return cubicBezierCurve(0.2, 0.8, 0.2, 1.0, t); }

void animateTo(QVariantAnimation *anim, double from, double to) {
    const QVariant end = anim->endValue();
    const bool heading = end.isValid() && end.toDouble() == to;
    if (heading && (anim->state() == QAbstractAnimation::Running || from == to)) return;
    anim->stop();
    if (!appAnimationsEnabled()) {
        anim->setStartValue(to);
        anim->setEndValue(to);
        emit anim->valueChanged(to);
        return;
    }
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->start();
}

} // namespace tessaly
