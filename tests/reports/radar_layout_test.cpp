// Where the player radar puts its ring labels: beside the upper axis, clear of the player's
// outline and dots and of the axis labels, for any number of axes, values and sizes.
#include "presentation/reports/logic/radar_layout.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaly;

namespace {

QList<QSizeF> ringLabelSizes() {
    return {QSizeF(19, 12), QSizeF(13, 12), QSizeF(19, 12), QSizeF(13, 12)};
}

QList<QRectF> axisLabelBoxes(const RadarFrame &frame) {
    QList<QRectF> out;
    for (int i = 0; i < frame.axes; ++i) {
        const QPointF at = frame.at(i, frame.radius + 17);
        out.append(QRectF(at.x() - 12, at.y() - 7, 24, 14));
    }
    return out;
}

double distanceToBox(QPointF p, const QRectF &box) {
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

// However small the chart, its axis labels stay inside its box.
TEST(RadarLayout, AxisLabelsStayInsideTheChart) {
    for (double side : {280.0, 240.0, 200.0, 150.0, 120.0}) {
        for (int k = 3; k <= 8; ++k) {
            SCOPED_TRACE(testing::Message() << side << " px, " << k << " axes");
            const RadarFrame frame = radarFrame(QSizeF(side, side), k);
            ASSERT_GT(frame.radius, 0);
            for (const QRectF &box : axisLabelBoxes(frame))
                EXPECT_TRUE(QRectF(0, 0, side, side).contains(box))
                    << box.left() << "," << box.top();
        }
    }
    // At the chart's usual size the ring keeps its proportion.
    EXPECT_DOUBLE_EQ(radarFrame(QSizeF(240, 240), 6).radius, 120 - 34);
}

TEST(RadarLayout, RingLabelsKeepClearOfTheOutlineTheDotsAndTheAxisLabels) {
    QRandomGenerator random(50);
    for (double side : {280.0, 200.0, 150.0}) {
        for (int k = 3; k <= 8; ++k) {
            QList<QList<double>> cases{QList<double>(k, 1.0), QList<double>(k, 0.5),
                                       QList<double>(k, 0.0), QList<double>(k, 0.75),
                                       QList<double>(k, 0.25)};
            QList<double> alternate;
            for (int i = 0; i < k; ++i) alternate.append(i % 2 ? 0.0 : 1.0);
            cases.append(alternate);
            for (int n = 0; n < 8; ++n) {
                QList<double> values;
                for (int i = 0; i < k; ++i) values.append(random.generateDouble());
                cases.append(values);
            }
            const QSizeF size(side, side);
            const RadarFrame frame = radarFrame(size, k);
            for (const QList<double> &values : cases) {
                SCOPED_TRACE(testing::Message()
                             << side << " px, " << k << " axes, first value " << values.first());
                const QList<QRectF> axisBoxes = axisLabelBoxes(frame);
                const QList<QRectF> boxes =
                    radarRingLabelBoxes(frame, size, values, ringLabelSizes(), axisBoxes);
                ASSERT_EQ(boxes.size(), 4);
                const QList<QPointF> outline = radarOutline(frame, values);
                for (qsizetype j = 0; j < boxes.size(); ++j) {
                    const QRectF &box = boxes[j];
                    EXPECT_EQ(box.size(), ringLabelSizes()[j]);
                    EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(box)) << j;
                    // Clear of the outline's stroke and of every dot.
                    const double pad = kRadarOutlineWidth / 2;
                    for (qsizetype i = 0; i < outline.size(); ++i)
                        EXPECT_FALSE(segmentMeetsBox(outline[i], outline[(i + 1) % outline.size()],
                                                     box.adjusted(-pad, -pad, pad, pad)))
                            << "ring label " << j << " on the outline";
                    for (QPointF dot : outline)
                        EXPECT_GE(distanceToBox(dot, box), kRadarDotRadius)
                            << "ring label " << j << " on a dot";
                    for (const QRectF &other : axisBoxes) EXPECT_FALSE(box.intersects(other));
                    for (qsizetype o = 0; o < j; ++o) EXPECT_FALSE(box.intersects(boxes[o]));
                    // Near where its ring crosses an axis: the reader can tell its ring.
                    double nearest = 1e9;
                    for (int i = 0; i < k; ++i)
                        nearest = std::min(
                            nearest,
                            distanceToBox(frame.at(i, (j + 1) * 0.25 * frame.radius), box));
                    EXPECT_LE(nearest, 16.0) << j;
                }
            }
        }
    }
}

// With the player at twice the reference on the upper axis, its dot sits where the "2×"
// label stood; the label moves off it and stays beside the upper axis.
TEST(RadarLayout, TheTopDotPushesTheLabelAsideOnItsAxis) {
    const QSizeF size(280, 280);
    const RadarFrame frame = radarFrame(size, 6);
    const QList<double> values{1.0, 0.5, 0.5, 0.5, 0.5, 0.5};
    const QList<QRectF> boxes =
        radarRingLabelBoxes(frame, size, values, ringLabelSizes(), axisLabelBoxes(frame));
    ASSERT_EQ(boxes.size(), 4);
    const QPointF top = frame.at(0, frame.radius);
    EXPECT_GE(distanceToBox(top, boxes[3]), kRadarDotRadius);
    EXPECT_LE(std::abs(boxes[3].center().x() - frame.centre.x()), 30);
    EXPECT_LE(std::abs(boxes[3].center().y() - top.y()), 16);
}

// Where the player's outline leaves room, a label sits just beside the crossing of its ring
// with the upper axis, on the right, as before.
TEST(RadarLayout, AnOpenChartKeepsTheLabelsBesideTheUpperAxis) {
    const QSizeF size(280, 280);
    const RadarFrame frame = radarFrame(size, 6);
    const QList<double> values(6, 0.1);
    const QList<QRectF> boxes =
        radarRingLabelBoxes(frame, size, values, ringLabelSizes(), axisLabelBoxes(frame));
    ASSERT_EQ(boxes.size(), 4);
    for (qsizetype j = 1; j < 4; ++j) {
        const QPointF crossing = frame.at(0, (j + 1) * 0.25 * frame.radius);
        EXPECT_GE(boxes[j].left(), crossing.x() - 3) << j;
        EXPECT_LE(boxes[j].left(), crossing.x() + 15) << j;
        EXPECT_LE(std::abs(boxes[j].center().y() - crossing.y()), 14) << j;
    }
}
