#include "presentation/reports/logic/radar_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tessaly {

QPointF RadarFrame::at(int axis, double r) const {
    const double a = -std::numbers::pi / 2 + axis * 2 * std::numbers::pi / std::max(1, axes);
    return {centre.x() + r * std::cos(a), centre.y() + r * std::sin(a)};
}

RadarFrame radarFrame(QSizeF size, int axes) {
    const double s = std::min(size.width(), size.height());
    // The axis labels stand 17 beyond the outer ring: in a small chart the ring draws in
    // further, so that a label (up to about 28 px wide) stays inside the chart's box.
    const double margin = std::max(34 * s / 240, kRadarLabelMargin);
    return {QPointF(size.width() / 2, size.height() / 2), s / 2 - margin, axes};
}

QStringList radarRingLabels() {
    return {QStringLiteral("0,5×"), QStringLiteral("1×"), QStringLiteral("1,5×"),
            QStringLiteral("2×")};
}

bool segmentMeetsBox(QPointF a, QPointF b, const QRectF &box) {
    // Liang–Barsky: clip the segment's parameter range against each side of the box.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double sides[4][2] = {{-dx, a.x() - box.left()},
                                {dx, box.right() - a.x()},
                                {-dy, a.y() - box.top()},
                                {dy, box.bottom() - a.y()}};
    for (const auto &[p, q] : sides) {
        if (p == 0) {
            if (q < 0) return false;
            continue;
        }
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

QList<std::pair<QPointF, QPointF>> radarGridSegments(const RadarFrame &frame) {
    QList<std::pair<QPointF, QPointF>> out;
    const int k = frame.axes;
    for (double f : {0.25, 0.5, 0.75, 1.0})
        for (int i = 0; i < k; ++i)
            out.append({frame.at(i, f * frame.radius), frame.at((i + 1) % k, f * frame.radius)});
    for (int i = 0; i < k; ++i) out.append({frame.centre, frame.at(i, frame.radius)});
    return out;
}

QList<QPointF> radarOutline(const RadarFrame &frame, const QList<double> &values) {
    QList<QPointF> out;
    for (int i = 0; i < frame.axes && i < values.size(); ++i)
        out.append(frame.at(i, std::clamp(values[i], 0.0, 1.0) * frame.radius));
    return out;
}

namespace {

// Room kept between a label and what it must not touch.
constexpr double kClearance = 1.5;
// How far a label may move from its place beside the crossing, across and along the axis.
constexpr int kShiftX = 12;
constexpr int kShiftY = 10;

bool boxMeetsDot(const QRectF &box, QPointF dot, double radius) {
    const double nx = std::clamp(dot.x(), box.left(), box.right());
    const double ny = std::clamp(dot.y(), box.top(), box.bottom());
    return std::hypot(nx - dot.x(), ny - dot.y()) < radius;
}

struct Obstacles {
    QList<std::pair<QPointF, QPointF>> outline;
    QList<QPointF> dots;
    QList<std::pair<QPointF, QPointF>> grid;
    QList<QRectF> boxes;
    QRectF bounds;
};

// How many grid lines cross the box, or none when the box may not stand there.
std::optional<int> crossings(const QRectF &box, const Obstacles &o) {
    if (!o.bounds.contains(box)) return std::nullopt;
    const double outlinePad = kClearance + kRadarOutlineWidth / 2;
    const QRectF nearOutline = box.adjusted(-outlinePad, -outlinePad, outlinePad, outlinePad);
    for (const auto &[a, b] : o.outline)
        if (segmentMeetsBox(a, b, nearOutline)) return std::nullopt;
    for (QPointF dot : o.dots)
        if (boxMeetsDot(box, dot, kRadarDotRadius + kClearance)) return std::nullopt;
    const QRectF spaced = box.adjusted(-kClearance, -kClearance, kClearance, kClearance);
    for (const QRectF &other : o.boxes)
        if (spaced.intersects(other)) return std::nullopt;
    int n = 0;
    for (const auto &[a, b] : o.grid)
        if (segmentMeetsBox(a, b, spaced)) ++n;
    return n;
}

// Axes nearest the top first: 0, 1, k−1, 2, k−2, …
QList<int> axesFromTheTop(int k) {
    QList<int> order;
    for (int i = 0; i < k; ++i) order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [k](int a, int b) { return std::min(a, k - a) < std::min(b, k - b); });
    return order;
}

} // namespace

QList<QRectF> radarRingLabelBoxes(const RadarFrame &frame, QSizeF size, const QList<double> &values,
                                  const QList<QSizeF> &labelSizes, const QList<QRectF> &avoid) {
    QList<QRectF> placed;
    if (frame.axes < 3 || frame.radius <= 0) return placed;
    Obstacles o;
    const QList<QPointF> outline = radarOutline(frame, values);
    for (qsizetype i = 0; i < outline.size(); ++i)
        o.outline.append({outline[i], outline[(i + 1) % outline.size()]});
    o.dots = outline;
    o.grid = radarGridSegments(frame);
    o.boxes = avoid;
    o.bounds = QRectF(QPointF(0, 0), size);
    const QList<int> axes = axesFromTheTop(frame.axes);
    for (qsizetype j = 0; j < labelSizes.size(); ++j) {
        const QSizeF label = labelSizes[j];
        const double r = double(j + 1) / labelSizes.size() * frame.radius;
        // Beside the crossing, just below it: where the reader looks for the ring's value.
        const auto spot = [&](QPointF crossing, bool right) {
            const double left = right ? crossing.x() + 3 : crossing.x() - 3 - label.width();
            return QRectF(QPointF(left, crossing.y() - label.height() / 2 + 4), label);
        };
        std::optional<QRectF> best;
        int bestScore = 0;
        for (int axis : axes) {
            const QPointF crossing = frame.at(axis, r);
            for (bool right : {true, false}) {
                const QRectF home = spot(crossing, right);
                for (int dx = -kShiftX; dx <= kShiftX; ++dx)
                    for (int dy = -kShiftY; dy <= kShiftY; ++dy) {
                        const QRectF box = home.translated(dx, dy);
                        const std::optional<int> lines = crossings(box, o);
                        if (!lines) continue;
                        // A line under a label is left out; a clear place nearby is better.
                        const int score =
                            30 * *lines + std::abs(dx) + std::abs(dy) + (right ? 0 : 5);
                        if (!best || score < bestScore) {
                            best = box;
                            bestScore = score;
                        }
                    }
            }
            if (best) break;
        }
        // The outline leaves no room near any axis: the label keeps its usual place.
        const QRectF box = best.value_or(spot(frame.at(0, r), true));
        placed.append(box);
        o.boxes.append(box);
    }
    return placed;
}

} // namespace tessaly
