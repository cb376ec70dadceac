/*
 * Geometry and formatting helpers for line charts. Series live in a label-keyed list, and padding
 * and aspect follow the window width. Each series gets its own y baseline unless a fixed range is
 * given. Callers build a ChartPlot first, then use it to map positions to coordinates, snap the
 * pointer, thin x labels, and build and place the tooltip.
 */
#include "presentation/kit/logic/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

void putChartSeries(ChartSeriesMap &map, const QString &label,
                    const QList<std::optional<qint64>> &values) {
    // A linear scan keeps insertion order, so a replaced label keeps its original position.
    for (ChartSeries &s : map) {
        if (s.label == label) {
            s.values = values;
            return;
        }
    }
    map.append(ChartSeries{label, values});
}

ChartGeometry chartGeometryFor(double windowWidth, int seriesCount, bool hasXLabels) {
    const bool wide = AppLayout::isWide(windowWidth);
    ChartGeometry g;
    if (wide)
        g.leftPadding = seriesCount > 1 ? 58 : 52;
    else
        g.leftPadding = seriesCount > 1 ? 48 : 42;
    g.rightPadding = 14;
    g.topPadding = 18;
    g.bottomPadding = hasXLabels ? 40 : 22;
    g.aspectRatio = wide ? 170.0 / 63.0 : 186.0 / 109.0;
    return g;
}

int chartPositionCount(const ChartSeriesMap &series) {
    qsizetype count = 0;
    for (const ChartSeries &s : series) count = std::max(count, s.values.size());
    return static_cast<int>(count);
}

bool chartHasData(const ChartSeriesMap &series) {
    for (const ChartSeries &s : series)
        for (const auto &v : s.values)
            if (v) return true;
    return false;
}

ChartBaseline chartSeriesBaseline(const QList<std::optional<qint64>> &values, int seriesCount,
                                  const std::optional<ChartValueRange> &range) {
    if (range) {
        const double span = range->hi - range->lo;
        // A fixed range overrides the data; an empty or inverted range falls back to span 1, so
        // chartYAt never divides by zero.
        return {range->lo, span > 0 ? span : 1};
    }
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto &v : values) {
        if (!v) continue;
        const double d = static_cast<double>(*v);
        if (!any) {
            lo = hi = d;
            any = true;
        } else {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    if (!any) return {0, 1};
    if (seriesCount == 1) {
        // Example: values 10 and 30 give pad 5, base 5, span 30; values 2 and 10 give pad 2, base
        // clamped to 0, span 12.
        const double pad = hi == lo ? 1 : (hi - lo) / 4;
        const double base = std::max(0.0, lo - pad);
        const double span = hi + pad - base;
        return {base, span > 0 ? span : 1};
    }
    // Each of several series spans exactly its own min to max, so lines of different magnitudes
    // share the plot height; a flat series gets span 1.
    return {lo, hi == lo ? 1 : hi - lo};
}

qint64 roundHalfAway(double value) { return static_cast<qint64>(std::llround(value)); }

QString formatChartValue(double value) {
    const double tenths = static_cast<double>(roundHalfAway(value * 10));
    // Example: 2.96 becomes 30 tenths and prints "3"; 2.94 becomes 29 tenths and prints "2,9".
    if (std::fmod(tenths, 10.0) == 0) return QString::number(static_cast<qint64>(tenths / 10));
    return QString::number(tenths / 10, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

ChartPlot chartPlotFor(QSizeF size, const ChartGeometry &geometry) {
    ChartPlot p;
    p.left = geometry.leftPadding;
    p.top = geometry.topPadding;
    p.width = size.width() - geometry.leftPadding - geometry.rightPadding;
    p.height = size.height() - geometry.topPadding - geometry.bottomPadding;
    return p;
}

double chartXAt(const ChartPlot &plot, int index, int count) {
    if (count <= 1) return plot.left + plot.width / 2;
    return plot.left + static_cast<double>(index) / (count - 1) * plot.width;
}

double chartYAt(const ChartPlot &plot, double value, const ChartBaseline &b) {
    return plot.bottom() - (value - b.base) / b.span * plot.height;
}

std::optional<int> chartSnapIndex(const ChartPlot &plot, double x, int count) {
    if (count <= 0 || plot.width <= 0) return std::nullopt;
    if (x < plot.left || x > plot.left + plot.width) return std::nullopt;
    if (count == 1) return 0;
    // Example: a plot 100 wide at left 50 with 5 positions maps x 88 to 38/100*4 = 1.52, which
    // rounds to index 2.
    const qint64 i = roundHalfAway((x - plot.left) / plot.width * (count - 1));
    return static_cast<int>(std::clamp<qint64>(i, 0, count - 1));
}

bool chartLabelShown(int index, int count, bool narrow) {
    if (!narrow || count <= 5) return true;
    // Keeps the indices whose parity matches the last index, so the last is always shown; count 7
    // shows 0, 2, 4, 6.
    return (index % 2) != (count % 2);
}

QList<int> chartLabelIndices(int count, int labelCount, bool narrow, double plotWidth,
                             double labelWidth) {
    const int n = std::min(count, labelCount);
    QList<int> out;
    if (n <= 0) return out;
    if (count == 1) return {0};
    const double spacing = plotWidth / (count - 1);
    const int base = narrow && count > 5 ? 2 : 1;
    // A hair of tolerance keeps labels that fit exactly from being thinned by rounding.
    const int need = spacing > 0 ? static_cast<int>(std::ceil(labelWidth / spacing - 1e-9)) : count;
    // Example: spacing 20 and labels 45 wide need 3, so every third label is drawn.
    const int step = std::max(base, need);
    if (step == base) {
        for (int i = 0; i < n; ++i)
            if (chartLabelShown(i, count, narrow)) out.append(i);
        return out;
    }
    // Starting at (count-1)%step puts the last index on the stride; count 11 with step 3 picks 1,
    // 4, 7, 10, then the first becomes 0. Indices at or beyond labelCount are dropped.
    for (int i = (count - 1) % step; i < count; i += step)
        if (i < n) out.append(i);
    // The nearest drawn label to the first lies less than a step away; the first replaces
    // it, keeping a full step to the next one. A lone label stays the last.
    if (out.size() > 1 && out.first() != 0) out.first() = 0;
    return out;
}

QList<ChartTooltipLine> chartTooltipLines(const ChartSeriesMap &series, const QList<QColor> &colors,
                                          int index,
                                          const std::function<QString(qint64)> &valueFormatter,
                                          const std::function<std::optional<QString>(int)> &title) {
    QList<ChartTooltipLine> lines;
    std::optional<QString> heading;
    if (title) heading = title(index);
    // The heading falls back to a 1-based game number when there is no title callback or it yields
    // none.
    lines.append(
        {heading.value_or(QStringLiteral("Jogo ") + QString::number(index + 1)), {}, std::nullopt});
    for (qsizetype i = 0; i < series.size(); ++i) {
        const ChartSeries &s = series[i];
        // A series too short to reach the index is left out, not shown with a dash.
        if (index < 0 || index >= s.values.size()) continue;
        const auto &v = s.values[index];
        QString value;
        if (!v)
            value = QStringLiteral("—");
        else if (valueFormatter)
            value = valueFormatter(*v);
        else
            value = QString::number(*v);
        // Colours cycle by series position; with no colours the line gets an invalid QColor.
        const QColor c = colors.isEmpty() ? QColor() : colors[i % colors.size()];
        lines.append({s.label, value, c});
    }
    return lines;
}

QPointF chartTooltipOrigin(double cursorX, QSizeF box, double chartWidth, double plotBottom) {
    double x = cursorX + 14;
    // The box sits 14 px right of the cursor and flips to the left when it would pass the right
    // margin; the clamp keeps it at least 4 px inside.
    if (x + box.width() > chartWidth - 4) x = cursorX - box.width() - 14;
    x = std::clamp(x, 4.0, std::max(4.0, chartWidth - box.width() - 4));
    double y = 26;
    // The box is pinned near the top, lifted when it would pass the plot bottom, but never above
    // 18.
    if (26 + box.height() > plotBottom) y = plotBottom - box.height();
    y = std::clamp(y, 18.0, std::max(18.0, plotBottom - box.height()));
    return {x, y};
}

} // namespace tessaly
