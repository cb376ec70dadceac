#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>

namespace tessaly {

// Where the player radar is drawn in a box: its centre, the outer ring's radius and the
// number of axes, the first pointing up and the others clockwise.
struct RadarFrame {
    QPointF centre;
    double radius = 0;
    int axes = 0;
    // The point at distance `r` along axis `axis`.
    QPointF at(int axis, double r) const;
};

// The least room between the outer ring and the chart's edge: the axis labels' distance from
// the ring (17) and half of the widest label.
constexpr double kRadarLabelMargin = 32;

// The frame in a box of `size`; a radius of 0 or less means nothing is drawn.
RadarFrame radarFrame(QSizeF size, int axes);

// The ring labels in order ("0,5×", "1×", "1,5×", "2×").
QStringList radarRingLabels();

// Stroke widths and the dot radius of the player's outline, which the ring labels keep clear of.
inline constexpr double kRadarOutlineWidth = 2.0;
inline constexpr double kRadarDotRadius = 2.8;

// The boxes of the four ring labels, given their sizes: each beside the point where its ring
// crosses the upper axis (or, when the player's outline leaves no room there, another
// axis), moved as little as it takes to keep clear of the player's outline and dots
// (`values`, 0..1 per axis), of the boxes in `avoid` (the axis labels), of each other and of
// the box's edges, and preferably of the rings and spokes, which the chart then leaves out
// under the labels.
QList<QRectF> radarRingLabelBoxes(const RadarFrame &frame, QSizeF size, const QList<double> &values,
                                  const QList<QSizeF> &labelSizes, const QList<QRectF> &avoid);

// The lines of the chart: grid rings and spokes, and the player's outline.
QList<std::pair<QPointF, QPointF>> radarGridSegments(const RadarFrame &frame);
QList<QPointF> radarOutline(const RadarFrame &frame, const QList<double> &values);

// Whether the segment from `a` to `b` passes through `box`.
bool segmentMeetsBox(QPointF a, QPointF b, const QRectF &box);

} // namespace tessaly
