#pragma once

#include "core/theme/app_tokens.h"
#include "presentation/kit/logic/chart_palette.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace tessaly {

// Labels under one x position of a chart: the main word and a smaller second line.
struct ChartPointLabel {
    QString title;
    QString subtitle;
    friend bool operator==(const ChartPointLabel &, const ChartPointLabel &) = default;
};

// A fixed value range of the y axis, shared by every series.
struct ChartValueRange {
    double hi = 1;
    double lo = 0;
    friend bool operator==(const ChartValueRange &, const ChartValueRange &) = default;
};

// One series of a chart: its label (legend and tooltip) and one value per x position;
// none means no point there.
struct ChartSeries {
    QString label;
    QList<std::optional<qint64>> values;
    friend bool operator==(const ChartSeries &, const ChartSeries &) = default;
};
using ChartSeriesMap = QList<ChartSeries>;

// Series keyed by label: a later series with a label already present replaces that one's
// values in its place, as an ordered map would.
void putChartSeries(ChartSeriesMap &map, const QString &label,
                    const QList<std::optional<qint64>> &values);

struct ChartGeometry {
    double leftPadding = 52;
    double rightPadding = 14;
    double topPadding = 18;
    double bottomPadding = 22;
    double aspectRatio = 170.0 / 63.0;
    friend bool operator==(const ChartGeometry &, const ChartGeometry &) = default;
};

ChartGeometry chartGeometryFor(double windowWidth, int seriesCount, bool hasXLabels = false);

// Number of x positions: the length of the longest list.
int chartPositionCount(const ChartSeriesMap &series);
// Whether any series has at least one value.
bool chartHasData(const ChartSeriesMap &series);

struct ChartBaseline {
    double base = 0;
    double span = 1;
    friend bool operator==(const ChartBaseline &, const ChartBaseline &) = default;
};
// Base and span of one series' y scale. With one series in the chart the scale gets a
// quarter of the spread as padding and never goes below 0; with several, every series
// fills the plot on its own scale.
ChartBaseline chartSeriesBaseline(const QList<std::optional<qint64>> &values, int seriesCount,
                                  const std::optional<ChartValueRange> &range);

// A scale value: rounded to one decimal, whole numbers without decimals, decimal comma.
QString formatChartValue(double value);
// Rounds halves away from zero, as the scale and the cursor do.
qint64 roundHalfAway(double value);

// The plot inside a chart box of `size`.
struct ChartPlot {
    double left = 0;
    double top = 18;
    double width = 0;  // W
    double height = 0; // H
    double bottom() const { return top + height; }
};
ChartPlot chartPlotFor(QSizeF size, const ChartGeometry &geometry);

double chartXAt(const ChartPlot &plot, int index, int count);
double chartYAt(const ChartPlot &plot, double value, const ChartBaseline &baseline);

// The position index under a pointer x, or none when the pointer lies outside the plot.
std::optional<int> chartSnapIndex(const ChartPlot &plot, double x, int count);

// Whether the label of position `index` is drawn (a narrow window with more than five
// positions draws every second one, counted back from the last).
bool chartLabelShown(int index, int count, bool narrow);

// The positions whose labels are drawn under a plot `plotWidth` wide, ascending. The narrow
// window rule above comes first; when labels `labelWidth` wide (gap included) would still run
// into each other, only every k-th is drawn, counted back from the last so that the latest
// game always keeps its label, and the first takes the place of the one that would crowd it.
QList<int> chartLabelIndices(int count, int labelCount, bool narrow, double plotWidth,
                             double labelWidth);

// One line of the tooltip; the heading has no colour.
struct ChartTooltipLine {
    QString label;
    QString value;
    std::optional<QColor> color;
};
// The heading and one line per series that reaches `index`.
QList<ChartTooltipLine> chartTooltipLines(const ChartSeriesMap &series, const QList<QColor> &colors,
                                          int index,
                                          const std::function<QString(qint64)> &valueFormatter,
                                          const std::function<std::optional<QString>(int)> &title);
// Where the tooltip box goes for a cursor at `cursorX`, given its size, the chart width
// and the plot bottom.
QPointF chartTooltipOrigin(double cursorX, QSizeF box, double chartWidth, double plotBottom);

} // namespace tessaly
