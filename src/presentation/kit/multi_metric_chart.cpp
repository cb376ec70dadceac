/*
 * Paints several series as lines over a shared grid of positions, with an optional value scale,
 * labels under the x axis, and a cursor with markers and a tooltip that follows the mouse. The
 * series are not stroked on every paint: paintEvent builds a wanted SeriesLayer, and seriesLayer
 * either returns a kept image, draws one in place, or starts a worker and lends a kept image of
 * the same lines at another size to be stretched meanwhile. Up to four layers are kept, the most
 * recently kept or used first. MultiMetricChart puts the canvas above a "Sem dados" box and a
 * legend of pills, showing one or the other by whether the series hold data. EvolutionChartPanel
 * keeps every series with on/off switches, rebuilds its chips and the chart input from the visible
 * ones on each change, and settles colours over all series so a toggle never recolours the rest.
 */
#include "presentation/kit/multi_metric_chart.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_theme_change.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/wrap_layout.h"

#include <QEasingCurve>
#include <QFutureWatcher>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// xLabelSpots measures with these fonts and paintEvent draws with them, so the boxes that decide
// crowding match what is painted.
QFont xLabelTitleFont() { return appSansFont(9, 700); }
QFont xLabelSubtitleFont() { return appSansFont(8, 400); }

// An axis label's room: a short club name whole, a long one cut in its middle, so that two
// clubs whose names differ at the end ("…NOVA A", "…NOVA B") still read apart.
constexpr double kXLabelTitleRoom = 84;

// Measuring in xLabelSpots and drawing in paintEvent both take the title from here, so the width
// used to avoid overlaps is the width of the text shown.
QString shownXLabelTitle(const QString &title) {
    return fitText(title, xLabelTitleFont(), kXLabelTitleRoom, TextFitMode::middle).shown;
}

// A formatter takes whole numbers, so the value is rounded by roundHalfAway before it; without
// one, formatChartValue gets the double unrounded.
QString scaleText(double value, const std::function<QString(qint64)> &formatter) {
    if (formatter) return formatter(roundHalfAway(value));
    return formatChartValue(value);
}

// A legend pill: swatch and label on the subtle fill. The swatch asks the chart for its
// colour when painting, so after a change of theme it still matches the line.
class LegendPill final : public QWidget {
public:
    // The colour is a callback rather than a value, called on every paint.
    LegendPill(const QString &label, std::function<QColor()> color, QWidget *parent = nullptr)
        : QWidget(parent), m_label(label), m_color(std::move(color)) {}
    QColor swatchColor() const { return m_color(); }
    // The width is 10 of padding, 12 of swatch and 7 of gap before the label, then 10 after; 10 +
    // 12 + 7 = 29 is where paintEvent starts the text.
    QSize sizeHint() const override {
        const QFontMetricsF fm(appSansFont(12, 700));
        return QSize(10 + 12 + 7 + static_cast<int>(std::ceil(fm.horizontalAdvance(m_label))) + 10,
                     12 + static_cast<int>(std::ceil(fm.height())));
    }

protected:
    // The text room is clamped at zero, so a pill squeezed under 39 pixels gets an empty rect
    // rather than a negative width.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        fillRoundedRect(p, box, 9, t.subtleFill);
        strokeRoundedRect(p, box, 9, t.border, 1.0);
        fillRoundedRect(p, QRectF(10, (height() - 8) / 2.0, 12, 8), 6, m_color());
        p.setPen(t.text);
        // Labels are mostly athletes and clubs: a cut keeps the end that tells them apart.
        paintFittedText(p, this, QRectF(29, 0, std::max(0, width() - 29 - 10), height()), m_label,
                        appSansFont(12, 700), Qt::AlignLeft | Qt::AlignVCenter,
                        TextFitMode::middle);
    }

private:
    QString m_label;
    std::function<QColor()> m_color;
};

// A toggle chip of the evolution panel.
class MetricChip final : public AppTappable {
public:
    // Selection lives in m_selected and is drawn by paintEvent, not kept as the button's checked
    // state.
    MetricChip(const QString &label, const QColor &color, bool selected, QWidget *parent = nullptr)
        : AppTappable(parent), m_color(color), m_selected(selected) {
        setText(label);
        setAccessibleName(label);
        setCheckable(false);
    }
    void setSelected(bool s) {
        m_selected = s;
        update();
    }
    bool selected() const { return m_selected; }
    // Same layout as the legend pill with a 6-pixel gap: 10 + 12 + 6 = 28 is the text start used
    // by paintEvent.
    QSize sizeHint() const override {
        const QFontMetricsF fm(appSansFont(12, 700));
        return QSize(10 + 12 + 6 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 10,
                     12 + static_cast<int>(std::ceil(fm.height())));
    }

    void setColor(const QColor &color) {
        m_color = color;
        update();
    }

protected:
    // Only a selected chip gets the fill and border; an unselected one shows its swatch at 30% of
    // the colour's own alpha and its label in the muted colour.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        const QPainterPath shape = roundedPath(box, 9);
        if (m_selected) {
            fillRoundedRect(p, box, 9, t.subtleFill);
            strokeRoundedRect(p, box, 9, t.border, 1.0);
        }
        ink()->paint(p, shape, t.text);
        // The focus ring is stroked after the ink so it stays visible over it.
        if (showsFocus()) strokeRoundedRect(p, box, 9, t.accent, 1.5);
        fillRoundedRect(p, QRectF(10, (height() - 8) / 2.0, 12, 8), 6,
                        m_selected ? m_color : withOpacity(m_color, 0.3 * m_color.alphaF()));
        p.setPen(m_selected ? t.text : t.textMuted);
        paintFittedText(p, this, QRectF(28, 0, std::max(0, width() - 28 - 10), height()), text(),
                        appSansFont(12, 700), Qt::AlignLeft | Qt::AlignVCenter,
                        TextFitMode::middle);
    }

private:
    QColor m_color;
    bool m_selected;
};

} // namespace

// What the series layer of a chart is drawn from, kept as copies to compare with the next.
struct MultiMetricChartCanvas::SeriesLayer {
    // Whole copies of what the lines depend on, compared member by member in drawsTheSameLines.
    ChartSeriesMap series;
    QList<QColor> colors;
    std::optional<ChartValueRange> range;
    // The plot rectangle in logical pixels the image was drawn for; paintEvent uses it to stretch
    // the image onto a plot of another size.
    double plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
    QSize size;
    qreal dpr = 1;
    // Empty in the wanted layer paintEvent builds; filled by draw, in place or on the worker.
    QImage image;

    // True when this image can be drawn at (0, 0) as it is: same widget size, same plot rectangle
    // and same lines. The image itself is not compared.
    bool drawsAsWell(const SeriesLayer &o) const {
        return size == o.size && plotLeft == o.plotLeft && plotTop == o.plotTop &&
               plotWidth == o.plotWidth && plotHeight == o.plotHeight && drawsTheSameLines(o);
    }
    // The same lines, at whatever size.
    bool drawsTheSameLines(const SeriesLayer &o) const {
        // Leaves out size and plot, so a layer found by this can only stand in once stretched; dpr
        // is included, as the image's pixels depend on it.
        return dpr == o.dpr && range == o.range && colors == o.colors && series == o.series;
    }
    // Counts every value slot, gaps included, since ChartSeries values are optionals; seriesLayer
    // compares this with 200.
    int pointCount() const {
        int n = 0;
        for (const ChartSeries &s : series) n += int(s.values.size());
        return n;
    }
    // Strokes broken at gaps, then dots; on a transparent picture of the canvas' size.
    QImage draw() const {
        // The image is in device pixels, rounded up: a 601×300 canvas at dpr 1.5 becomes 902×450.
        QImage out(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                   QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter below works in the same logical coordinates as the
        // widget.
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        ChartPlot pl;
        pl.left = plotLeft;
        pl.top = plotTop;
        pl.width = plotWidth;
        pl.height = plotHeight;
        const int seriesCount = static_cast<int>(series.size());
        // One count of positions for all series, so index j lands at the same x in every series.
        const int count = chartPositionCount(series);
        for (int s = 0; s < seriesCount; ++s) {
            const ChartSeries &one = series[s];
            if (one.values.isEmpty()) continue;
            // Computed as paintEvent computes it for the hover markers, so those markers land on
            // these dots.
            const ChartBaseline b = chartSeriesBaseline(one.values, seriesCount, range);
            // Colours repeat when there are fewer than series: with three colours the fourth
            // series takes the first.
            QColor c = colors[s % colors.size()];
            // With several series each line is a little translucent, at 95% of its colour's alpha,
            // and thinner (2.2 against 2.4).
            QColor stroke = seriesCount > 1 ? withOpacity(c, 0.95 * c.alphaF()) : c;
            QPen pen(stroke, seriesCount == 1 ? 2.4 : 2.2, Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QList<QPointF> points;
            QPainterPath path;
            bool open = false;
            for (int j = 0; j < count; ++j) {
                // A missing slot, or one past the end of a shorter series, closes the stroke, and
                // the next value starts a new subpath. Values [5, —, 7, 8] give a lone moveTo at
                // 0, which strokes nothing, and a segment from 2 to 3; the dot still marks
                // position 0.
                if (j >= one.values.size() || !one.values[j]) {
                    open = false;
                    continue;
                }
                const QPointF pt(chartXAt(pl, j, count),
                                 chartYAt(pl, static_cast<double>(*one.values[j]), b));
                points.append(pt);
                if (!open) {
                    path.moveTo(pt);
                    open = true;
                } else {
                    path.lineTo(pt);
                }
            }
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // Dots are drawn after the path, so they sit over the joins; smaller when several
            // series share the plot.
            const double r = seriesCount == 1 ? 4 : 3.2;
            for (const QPointF &pt : points) p.drawEllipse(pt, r, r);
        }
        return out;
    }
};

// ---- canvas ----

MultiMetricChartCanvas::MultiMetricChartCanvas(MultiMetricChartInput in, QWidget *parent)
    : QWidget(parent), m_input(std::move(in)) {
    // Mouse tracking lets the cursor follow the pointer without a button held.
    setObjectName(QStringLiteral("MultiMetricChartCanvas"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::CrossCursor);
    // The animation only runs t from 0 to 1; the lambda turns it into m_hoverX between
    // m_hoverFromX and m_hoverToX, which pointAt sets before each start.
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(180);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hoverX = m_hoverFromX + (m_hoverToX - m_hoverFromX) * v.toDouble();
        update();
    });
    // Height-for-width lets the layout take the height from heightForWidth, keeping the chart's
    // proportion.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

MultiMetricChartCanvas::~MultiMetricChartCanvas() = default;

// The proportion depends on the series count and on whether there are x labels, so the layout is
// asked again; kept layers stay, and the next paint decides whether one still matches.
void MultiMetricChartCanvas::setInput(MultiMetricChartInput in) {
    m_input = std::move(in);
    updateGeometry();
    update();
}

// True from the moment drawOnWorker hands a job out until its result comes back.
bool MultiMetricChartCanvas::isDrawingSeries() const { return m_pending != nullptr; }

// The layers of the last few inputs are kept, so a filter set and cleared again draws at once.
// A canvas that already shows its lines and gets many new points draws them on a worker:
// the lines appear a moment later instead of the window stalling for the whole drawing. The
// first drawing is made in place, so a chart never shows up without its lines. While a size's
// lines are being drawn, the lines last shown at another size stand in for them, stretched.
const MultiMetricChartCanvas::SeriesLayer *MultiMetricChartCanvas::seriesLayer(SeriesLayer wanted) {
    // At or under this many slots the lines are drawn during the paint; more go to the worker once
    // the canvas has shown lines at least once.
    constexpr int kPointsDrawnInPlace = 200;
    // m_wanted is replaced only when it differs, and it is what a returning worker is compared
    // with to know whether its result is still wanted.
    if (!m_wanted || !m_wanted->drawsAsWell(wanted))
        m_wanted = std::make_shared<SeriesLayer>(wanted);
    // A layer in use moves to the front, so keepLayer, which drops from the back, drops the one
    // least recently used.
    if (const qsizetype kept = keptLayerFor(wanted); kept >= 0) {
        if (kept > 0) m_layers.move(kept, 0);
        m_shownLayer = true;
        return m_layers.first().get();
    }
    // Three series of 50 slots (150) are drawn here; three of 100 (300) go to the worker, unless
    // no lines have been shown yet.
    if (!m_shownLayer || wanted.pointCount() <= kPointsDrawnInPlace) {
        wanted.image = wanted.draw();
        keepLayer(std::make_shared<SeriesLayer>(std::move(wanted)));
        m_shownLayer = true;
        return m_layers.first().get();
    }
    // One drawing at a time: while the window is being resized, the size it has when the
    // drawing under way comes back is the next one drawn, and none of those in between.
    if (!m_pending) drawOnWorker(m_wanted);
    // Any kept layer with these lines at another size is lent out for paintEvent to stretch. With
    // none, nothing is returned and the plot stays empty until the worker's image comes back.
    for (const std::shared_ptr<SeriesLayer> &layer : m_layers)
        if (layer->drawsTheSameLines(wanted)) return layer.get();
    return nullptr;
}

void MultiMetricChartCanvas::drawOnWorker(std::shared_ptr<const SeriesLayer> wanted) {
    // The job is a copy, so the worker reads its own data while m_wanted is replaced by later
    // paints.
    auto job = std::make_shared<SeriesLayer>(*wanted);
    m_pending = job;
    auto *watcher = new QFutureWatcher<QImage>(this);
    // The watcher lives in the canvas' thread, so this runs there: m_layers and m_pending are only
    // touched from the GUI thread.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, job] {
        job->image = watcher->result();
        watcher->deleteLater();
        m_pending.reset();
        // Lines for a size or an input no longer shown are dropped: kept, they would push
        // out of the few kept layers the ones that are shown again. The size shown now is
        // drawn next at once, so the canvas is never idle without its own lines.
        if (m_wanted && job->drawsAsWell(*m_wanted)) {
            keepLayer(job);
        } else if (m_wanted && keptLayerFor(*m_wanted) < 0) {
            drawOnWorker(m_wanted);
        }
        update();
    });
    // The lambda holds its own reference to the job, so the data it draws from stays alive however
    // the canvas changes m_pending meanwhile.
    watcher->setFuture(QtConcurrent::run([job] { return job->draw(); }));
}

// The index of the first kept layer that can be drawn as it is, or -1 when none.
qsizetype MultiMetricChartCanvas::keptLayerFor(const SeriesLayer &wanted) const {
    for (qsizetype i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->drawsAsWell(wanted)) return i;
    return -1;
}

void MultiMetricChartCanvas::keepLayer(std::shared_ptr<SeriesLayer> layer) {
    // Four layers at most; the newest goes to the front and the oldest falls off the back.
    constexpr qsizetype kKeptLayers = 4;
    m_layers.prepend(std::move(layer));
    while (m_layers.size() > kKeptLayers) m_layers.removeLast();
}

// Goes by the window's width class, not by the canvas' own width.
bool MultiMetricChartCanvas::narrow() const { return !AppLayout::isWide(windowWidthOf(this)); }

// The proportion and margins depend on the window width, the number of series and whether x labels
// are shown; a change of window class comes through followWindowWidth.
ChartGeometry MultiMetricChartCanvas::geometry() const {
    return chartGeometryFor(windowWidthOf(this), static_cast<int>(m_input.series.size()),
                            m_input.xLabels.has_value());
}

ChartPlot MultiMetricChartCanvas::plot() const { return chartPlotFor(QSizeF(size()), geometry()); }

// The label boxes that are drawn: those chartLabelIndices keeps, minus those that would crowd a
// neighbour, in order of position.
QList<MultiMetricChartCanvas::XLabelSpot> MultiMetricChartCanvas::xLabelSpots() const {
    QList<XLabelSpot> spots;
    const int count = chartPositionCount(m_input.series);
    const ChartPlot pl = plot();
    // No labels, no positions or a plot with no room give no spots, and paintEvent then draws no
    // labels.
    if (!m_input.xLabels || m_input.xLabels->isEmpty() || count <= 0 || pl.width <= 0 ||
        pl.height <= 0)
        return spots;
    const QList<ChartPointLabel> &labels = *m_input.xLabels;
    // Labels past the last position are ignored; positions past the last label get none.
    const int n = std::min<int>(count, static_cast<int>(labels.size()));
    const QFontMetricsF tfm(xLabelTitleFont()), sfm(xLabelSubtitleFont());
    QStringList titles;
    QList<double> widths;
    double widest = 0;
    for (int i = 0; i < n; ++i) {
        titles.append(shownXLabelTitle(labels[i].title));
        // A label is as wide as the wider of its fitted title and its subtitle.
        widths.append(std::max(tfm.horizontalAdvance(titles.last()),
                               sfm.horizontalAdvance(labels[i].subtitle)));
        widest = std::max(widest, widths.last());
    }
    // A few pixels between neighbours keep two names from reading as one.
    constexpr double kLabelGap = 8;
    // The band reaches from half a title line above the title's centre at bottom + 15 to half a
    // subtitle line below the subtitle's centre at bottom + 26, the same centres paintEvent draws
    // at.
    const double top = pl.bottom() + 15 - tfm.height() / 2;
    const double bottom = pl.bottom() + 26 + sfm.height() / 2;
    // The widest label plus the gap is the spacing handed to chartLabelIndices, so the choice of
    // indices assumes every label is as wide as the widest.
    const QList<int> shown = chartLabelIndices(count, n, narrow(), pl.width, widest + kLabelGap);
    for (int i : shown) {
        const double x = chartXAt(pl, i, count);
        // A label at either end is held inside the chart rather than cut by its edge.
        const double left = std::clamp(x - widths[i] / 2, 0.0, std::max(0.0, width() - widths[i]));
        const QRectF box(left, top, widths[i], bottom - top);
        // Crowded when the previous box ends less than half the gap, 4 pixels, before this one
        // starts.
        const auto crowds = [&](const XLabelSpot &before) {
            return before.box.right() + kLabelGap / 2 > box.left();
        };
        // Held in, an end label may come close to its neighbour: the inner one gives way.
        if (i == shown.last()) {
            while (!spots.isEmpty() && crowds(spots.last())) spots.removeLast();
        } else if (!spots.isEmpty() && crowds(spots.last())) {
            continue;
        }
        spots.append({i, box, titles[i]});
    }
    return spots;
}

// Taken at each call from the current theme tokens, so painting and the legend pills follow a
// change of theme without a new input.
QList<QColor> MultiMetricChartCanvas::seriesColors() const {
    return chartColorsFor(m_input.colors, static_cast<int>(m_input.series.size()),
                          AppTokensOf::tokens());
}

int MultiMetricChartCanvas::heightForWidth(int width) const {
    // With an aspect ratio of 2, a width of 600 gives a height of 300.
    return static_cast<int>(std::round(width / geometry().aspectRatio));
}

QSize MultiMetricChartCanvas::sizeHint() const { return QSize(600, heightForWidth(600)); }
QSize MultiMetricChartCanvas::minimumSizeHint() const { return QSize(120, 60); }

QList<ChartTooltipLine> MultiMetricChartCanvas::tooltipLines() const {
    // Empty unless a position is being pointed at.
    if (!m_hovering || !m_hoverIndex) return {};
    return chartTooltipLines(m_input.series, seriesColors(), *m_hoverIndex, m_input.valueFormatter,
                             m_input.tooltipTitle);
}

void MultiMetricChartCanvas::pointAt(double x) {
    const int count = chartPositionCount(m_input.series);
    const ChartPlot pl = plot();
    // The x is snapped to a position index; with no index there is nothing to point at, and the
    // current state stays.
    const std::optional<int> index = chartSnapIndex(pl, x, count);
    if (!index) return;
    // Moving within the same position changes nothing and does not restart the animation.
    if (m_hovering && m_hoverIndex == index) return;
    const double target = chartXAt(pl, *index, count);
    // The first point, or any when animations are off, jumps straight to its position.
    if (!m_hovering || !m_hoverIndex || !appAnimationsEnabled()) {
        m_anim->stop();
        m_hoverX = m_hoverFromX = m_hoverToX = target;
    } else {
        // The glide starts from where the cursor is now, which may be partway through an earlier
        // glide.
        m_hoverFromX = m_hoverX;
        m_hoverToX = target;
        m_anim->stop();
        m_anim->start();
    }
    m_hoverIndex = index;
    m_hovering = true;
    update();
}

void MultiMetricChartCanvas::clearPoint() {
    m_anim->stop();
    // Repaints only when a cursor was shown; the animation is stopped either way.
    if (m_hoverIndex || m_hovering) {
        m_hoverIndex.reset();
        m_hovering = false;
        update();
    }
}

// Each move re-snaps, so the cursor glides from position to position.
void MultiMetricChartCanvas::mouseMoveEvent(QMouseEvent *event) { pointAt(event->position().x()); }

// A press points as a move does, for input that has no hover.
void MultiMetricChartCanvas::mousePressEvent(QMouseEvent *event) { pointAt(event->position().x()); }

void MultiMetricChartCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // A mouse keeps pointing after the press, so the cursor stays; a release outside the
    // chart clears it as a lifted finger would.
    if (!rect().contains(event->position().toPoint())) clearPoint();
}

void MultiMetricChartCanvas::leaveEvent(QEvent *) { clearPoint(); }

// Both a resize and showing may come with a change of the window's width class.
void MultiMetricChartCanvas::resizeEvent(QResizeEvent *) { followWindowWidth(); }
void MultiMetricChartCanvas::showEvent(QShowEvent *) { followWindowWidth(); }

// The proportion follows the window's width class, which the layout cannot see.
void MultiMetricChartCanvas::followWindowWidth() {
    const bool wide = !narrow();
    // The layout is asked again only when the class changes, not on every resize.
    if (m_wideWindow != wide) {
        m_wideWindow = wide;
        updateGeometry();
    }
}

namespace {

// The values at the grid lines for one series; "maior" and "menor" for several, whose
// scales differ.
void paintChartScale(QPainter &p, const MultiMetricChartInput &in, const ChartPlot &pl,
                     const AppTokens &t) {
    const double left = pl.left, H = pl.height, B = pl.bottom();
    const int seriesCount = static_cast<int>(in.series.size());
    // With one series the grid lines carry its own values; with several the scales differ, so only
    // the two ends are named.
    if (seriesCount == 1) {
        const ChartBaseline b = chartSeriesBaseline(in.series.first().values, 1, in.valueRange);
        const QFont f = appSansFont(11, 600);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(t.textMuted);
        for (int i = 0; i <= 3; ++i) {
            // The line at i from the top holds (1 − i/3)·span + base: base 0 and span 30 give 30,
            // 20, 10 and 0.
            const QString text = scaleText((1 - i / 3.0) * b.span + b.base, in.valueFormatter);
            // An empty text or an em dash is left out, so a line without a value shows no label.
            if (text.isEmpty() || text == u"—") continue;
            // The same y as paintEvent's grid lines, 18 pixels from the top and H/3 apart.
            const double y = 18 + i / 3.0 * H;
            const double w = fm.horizontalAdvance(text);
            // Right-aligned 8 pixels left of the plot; adding half of ascent minus descent centres
            // the text on the line.
            p.drawText(QPointF(left - 8 - w, y + (fm.ascent() - fm.descent()) / 2), text);
        }
        // The unit caption sits at the top left corner, over the values.
        if (in.unitCaption && !in.unitCaption->isEmpty()) {
            const QFont cf = appSansFont(11, 700);
            p.setFont(cf);
            p.drawText(QPointF(6, 4 + QFontMetricsF(cf).ascent()), *in.unitCaption);
        }
    } else {
        const QFont f = appSansFont(11, 700);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(t.textMuted);
        const auto label = [&](const QString &text, double cy) {
            p.drawText(QPointF(left - 8 - fm.horizontalAdvance(text),
                               cy + (fm.ascent() - fm.descent()) / 2),
                       text);
        };
        // "maior" near the top line at 28, "menor" just above the bottom axis.
        label(QStringLiteral("maior"), 28);
        label(QStringLiteral("menor"), B - 2);
    }
}

// The box beside the cursor with each series' value at the hovered position.
void paintChartTooltip(QPainter &p, const QList<ChartTooltipLine> &lines, double X, double B,
                       int width, const AppTokens &t) {
    const QFont hf = appSansFont(11, 700), bf = appSansFont(11, 400);
    const QFontMetricsF hfm(hf), bfm(bf);
    double widest = 0;
    // A line without a colour is a heading, measured in bold; a value line is measured as "label:
    // value" plus 14 for its dot.
    for (const ChartTooltipLine &l : lines) {
        if (!l.color)
            widest = std::max(widest, hfm.horizontalAdvance(l.label));
        else
            widest = std::max(widest,
                              bfm.horizontalAdvance(l.label + QStringLiteral(": ") + l.value) + 14);
    }
    // 10 of padding on each side and 18 per row plus 8 above and below: three lines make a box 70
    // high.
    const QSizeF box(20 + widest, 18.0 * lines.size() + 16);
    const QPointF origin = chartTooltipOrigin(X, box, width, B);
    const QRectF boxRect(origin, box);
    fillRoundedRect(p, boxRect, 11, t.card);
    strokeRoundedRect(p, boxRect, 11, t.border, 1.0);
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const ChartTooltipLine &l = lines[j];
        // Each row is 18 high and centred at 9 from its top: the dot at 14 from the left edge, the
        // text from 24.
        const double rowTop = origin.y() + 8 + 18.0 * j;
        if (!l.color) {
            p.setFont(hf);
            p.setPen(t.text);
            p.drawText(QPointF(origin.x() + 10, rowTop + 9 + (hfm.ascent() - hfm.descent()) / 2),
                       l.label);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(*l.color);
            p.drawEllipse(QPointF(origin.x() + 14, rowTop + 9), 4, 4);
            p.setFont(bf);
            p.setPen(withOpacity(t.text, 0.9 * t.text.alphaF()));
            p.drawText(QPointF(origin.x() + 24, rowTop + 9 + (bfm.ascent() - bfm.descent()) / 2),
                       l.label + QStringLiteral(": ") + l.value);
        }
    }
}

} // namespace

void MultiMetricChartCanvas::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    const ChartPlot pl = plot();
    const int seriesCount = static_cast<int>(m_input.series.size());
    // Nothing is painted, not even the grid, when there are no series or the plot has no room.
    if (m_input.series.isEmpty() || pl.width <= 0 || pl.height <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double left = pl.left, W = pl.width, H = pl.height, B = pl.bottom();
    const QList<QColor> cols = seriesColors();
    const int count = chartPositionCount(m_input.series);

    // Grid and axes.
    p.setPen(QPen(t.border, 1));
    // Four grid lines from 18 down to 18 + H; the vertical axis starts 2 pixels higher, at 16.
    for (int i = 0; i <= 3; ++i) {
        const double y = 18 + i / 3.0 * H;
        p.drawLine(QPointF(left, y), QPointF(left + W, y));
    }
    p.drawLine(QPointF(left, 16), QPointF(left, B));
    p.drawLine(QPointF(left, B), QPointF(left + W, B));

    if (m_input.showScale) paintChartScale(p, m_input, pl, t);

    // Series, from the layer drawn for these values at this size.
    SeriesLayer wanted{m_input.series, cols,   m_input.valueRange,  pl.left, pl.top, pl.width,
                       pl.height,      size(), devicePixelRatioF(), {}};
    if (const SeriesLayer *layer = seriesLayer(std::move(wanted))) {
        // Same size and plot as now, so the image is drawn pixel for pixel.
        if (layer->size == size() && layer->plotLeft == pl.left && layer->plotTop == pl.top &&
            layer->plotWidth == pl.width && layer->plotHeight == pl.height) {
            p.drawImage(QPointF(0, 0), layer->image);
        } else {
            // Lines of another size, their plot stretched onto this one's.
            const double sx = pl.width / layer->plotWidth, sy = pl.height / layer->plotHeight;
            const QRectF target(pl.left - layer->plotLeft * sx, pl.top - layer->plotTop * sy,
                                layer->size.width() * sx, layer->size.height() * sy);
            // The smooth transform hint is set only for this stretched draw and undone after it.
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, layer->image, QRectF(layer->image.rect()));
            p.restore();
        }
    }

    // X labels.
    const QList<XLabelSpot> spots = xLabelSpots();
    if (!spots.isEmpty()) {
        const QFont tf = xLabelTitleFont(), sf = xLabelSubtitleFont();
        const QFontMetricsF tfm(tf), sfm(sf);
        p.setPen(t.textMuted);
        for (const XLabelSpot &spot : spots) {
            // Centred on the box, which may be held in from the edge, not on the position's own x.
            const double x = spot.box.center().x();
            const ChartPointLabel &l = (*m_input.xLabels)[spot.index];
            const QString &title = spot.title;
            const double titleWidth = tfm.horizontalAdvance(title);
            p.setFont(tf);
            p.drawText(QPointF(x - titleWidth / 2, B + 15 + (tfm.ascent() - tfm.descent()) / 2),
                       title);
            // The full title goes to the kit along with the text shown and the rect it fills, so
            // the kit can relate a cut title to the whole one.
            noteFittedText(
                this, l.title, title,
                QRectF(x - titleWidth / 2, spot.box.top(), titleWidth, spot.box.height()),
                titleWidth);
            p.setFont(sf);
            p.drawText(QPointF(x - sfm.horizontalAdvance(l.subtitle) / 2,
                               B + 26 + (sfm.ascent() - sfm.descent()) / 2),
                       l.subtitle);
        }
    }

    // Cursor, markers and tooltip.
    if (!m_hovering || !m_hoverIndex || count <= 0) return;
    const int hi = *m_hoverIndex;
    const double X = m_hoverX;
    p.setPen(QPen(withOpacity(t.textMuted, 0.55 * t.textMuted.alphaF()), 1.2));
    // The cursor line follows m_hoverX, which may be mid-glide.
    p.drawLine(QPointF(X, 18), QPointF(X, B));
    p.setPen(Qt::NoPen);
    for (int s = 0; s < seriesCount; ++s) {
        const ChartSeries &series = m_input.series[s];
        // A series with no value at the pointed position gets no marker.
        if (hi >= series.values.size() || !series.values[hi]) continue;
        const ChartBaseline b = chartSeriesBaseline(series.values, seriesCount, m_input.valueRange);
        // Markers sit at the position's own x, not at the gliding cursor, and use the same
        // baseline as SeriesLayer::draw, so they land on its dots.
        const QPointF pt(chartXAt(pl, hi, count),
                         chartYAt(pl, static_cast<double>(*series.values[hi]), b));
        const QColor c = cols[s % cols.size()];
        // Three rings: a halo of radius 6 at 30% of the colour's alpha, the dot of radius 4, and a
        // centre of radius 2 in the card colour.
        p.setBrush(withOpacity(c, 0.3 * c.alphaF()));
        p.drawEllipse(pt, 6, 6);
        p.setBrush(c);
        p.drawEllipse(pt, 4, 4);
        p.setBrush(t.card);
        p.drawEllipse(pt, 2, 2);
    }
    paintChartTooltip(p, tooltipLines(), X, B, width(), t);
}

// ---- chart ----

MultiMetricChart::MultiMetricChart(MultiMetricChartInput in, QWidget *parent) : QWidget(parent) {
    // Canvas, then the no-data box, in one column with no margins or spacing; rebuild adds the
    // legend last.
    setObjectName(QStringLiteral("MultiMetricChart"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_canvas = new MultiMetricChartCanvas(std::move(in));
    l->addWidget(m_canvas);
    m_noDataBox = new QWidget();
    // The no-data box keeps a fixed 200 pixels of height, so the page does not jump when data goes
    // away.
    m_noDataBox->setFixedHeight(200);
    auto *nl = new QVBoxLayout(m_noDataBox);
    auto *nt =
        new AppText(QStringLiteral("Sem dados"), AppTextRole::bodyMedium, AppColor::textMuted);
    nt->setAlignment(Qt::AlignCenter);
    nl->addWidget(nt);
    l->addWidget(m_noDataBox);
    rebuild();
}

// The canvas holds the input; rebuild reads it back from there.
void MultiMetricChart::setInput(MultiMetricChartInput in) {
    m_canvas->setInput(std::move(in));
    rebuild();
}

QList<QColor> MultiMetricChart::legendColors() const {
    QList<QColor> out;
    // No legend gives an empty list.
    if (!m_legend) return out;
    for (const LegendPill *pill : m_legend->findChildren<LegendPill *>())
        out.append(pill->swatchColor());
    return out;
}

void MultiMetricChart::rebuild() {
    const MultiMetricChartInput &in = m_canvas->input();
    // Without data the canvas is hidden and the box shown, and the legend is left out.
    m_noData = !chartHasData(in.series);
    m_canvas->setVisible(!m_noData);
    m_noDataBox->setVisible(m_noData);
    // The pills ask the canvas for their colours, so the same labels keep their pills.
    QStringList labels;
    if (!m_noData && in.showLegend)
        for (const ChartSeries &series : in.series) labels.append(series.label);
    // Same labels and a legend already there: the pills stay, since they ask the canvas for their
    // colours at paint time.
    if (m_legend && labels == m_legendLabels) return;
    m_legendLabels = labels;
    if (m_legend) {
        // Removed with deleteLater, so it stays valid until control returns to the event loop.
        m_legend->deleteLater();
        m_legend = nullptr;
    }
    if (!m_noData && in.showLegend) {
        m_legend = new QWidget();
        auto *wrap = new WrapLayout(m_legend, 10, 6);
        wrap->setContentsMargins(0, 8, 0, 0);
        for (qsizetype i = 0; i < in.series.size(); ++i) {
            // Guarded, so a pill that outlives the canvas returns an invalid colour instead of
            // reading a deleted canvas.
            QPointer<MultiMetricChartCanvas> canvas(m_canvas);
            wrap->addWidget(new LegendPill(in.series[i].label, [canvas, i] {
                if (!canvas) return QColor();
                const QList<QColor> cols = canvas->seriesColors();
                // Same wrap as the canvas' own drawing, so a pill's swatch matches the colour of
                // its line.
                return cols[i % cols.size()];
            }));
        }
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        m_legend->setSizePolicy(sp);
        // Added after the no-data box, which is hidden whenever a legend is shown.
        layout()->addWidget(m_legend);
    }
}

// ---- evolution panel ----

EvolutionChartPanel::EvolutionChartPanel(QList<EvolutionSeries> series,
                                         std::optional<QList<ChartPointLabel>> xLabels,
                                         QWidget *parent)
    : QWidget(parent), m_series(std::move(series)), m_xLabels(std::move(xLabels)) {
    setObjectName(QStringLiteral("EvolutionChartPanel"));
    QStringList names;
    for (const EvolutionSeries &s : m_series) names.append(s.name);
    // The switches start from every series name; setSeries later has them follow names as series
    // come and go.
    m_switches = EvolutionSwitches::allOf(names);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_chipRow = new QWidget();
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    m_chipRow->setSizePolicy(sp);
    // The wrap layout is owned by the row and found again through layout() in rebuild.
    new WrapLayout(m_chipRow, 6, 6);
    l->addWidget(m_chipRow);
    l->addSpacing(10);
    // Created empty; the rebuild at the end of the constructor gives it the visible series.
    m_chart = new MultiMetricChart(MultiMetricChartInput{});
    l->addWidget(m_chart);
    l->addSpacing(8);
    m_note = new AppText(
        QString(), currentAppTheme().text(AppTextRole::bodySmall).withSize(11).withLineHeight(1.5),
        AppColor::textMuted);
    l->addWidget(m_note);
    rebuild();
}

void EvolutionChartPanel::setSeries(QList<EvolutionSeries> series,
                                    std::optional<QList<ChartPointLabel>> xLabels) {
    // The old names are taken before m_series is replaced, so the switches can map old names to
    // new ones.
    QStringList previous, current;
    for (const EvolutionSeries &s : m_series) previous.append(s.name);
    for (const EvolutionSeries &s : series) current.append(s.name);
    m_series = std::move(series);
    m_xLabels = std::move(xLabels);
    m_switches.follow(previous, current);
    rebuild();
}

void EvolutionChartPanel::toggle(const QString &name) {
    // A toggle rebuilds chips and chart alike, since both depend on what is visible.
    m_switches.toggle(name);
    rebuild();
}

QStringList EvolutionChartPanel::visibleNames() const {
    QStringList names;
    for (const EvolutionSeries &s : m_series) names.append(s.name);
    return m_switches.visible(names);
}

QString EvolutionChartPanel::noteText() const { return m_note->text(); }

// Colours are settled over every series, shown or not, so that switching a chip never
// repaints the others; two statistics whose own colours look alike part here.
void EvolutionChartPanel::resolveColors() {
    QList<QColor> wanted;
    for (const EvolutionSeries &s : m_series) wanted.append(s.color);
    m_colors = chartColorsFor(wanted, static_cast<int>(wanted.size()), AppTokensOf::tokens());
}

bool EvolutionChartPanel::event(QEvent *event) {
    // On a theme change the chips are recoloured in place and the chart gets new colours for the
    // visible series, in the order rebuild gives them.
    if (event->type() == appThemeChangeEvent()) {
        resolveColors();
        // Bounded by both lists, so a chips list shorter than the colours is not overrun.
        for (qsizetype i = 0; i < m_chips.size() && i < m_colors.size(); ++i)
            static_cast<MetricChip *>(m_chips[i])->setColor(m_colors[i]);
        MultiMetricChartInput in = m_chart->canvas()->input();
        QList<QColor> colors;
        const QStringList visible = visibleNames();
        for (qsizetype i = 0; i < m_series.size(); ++i)
            if (visible.contains(m_series[i].name)) colors.append(m_colors[i]);
        in.colors = colors;
        m_chart->setInput(in);
    }
    return QWidget::event(event);
}

void EvolutionChartPanel::rebuild() {
    auto *wrap = static_cast<WrapLayout *>(m_chipRow->layout());
    // Every item leaves the row, the old heading included, and its widget is deleted later.
    while (QLayoutItem *item = wrap->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    m_chips.clear();
    // The heading is made again on each rebuild, as the row's first item.
    auto *heading = new AppText(QStringLiteral("EVOLUÇÃO POR JOGO"),
                                currentAppTheme()
                                    .text(AppTextRole::labelSmall)
                                    .withSize(11)
                                    .withWeight(800)
                                    .withLetterSpacing(0.88),
                                AppColor::textMuted);
    heading->setWordWrap(false);
    wrap->addWidget(heading);
    const QStringList visible = visibleNames();
    // Colours are settled before the chips are made, which take them by index.
    resolveColors();
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const EvolutionSeries &s = m_series[i];
        auto *chip = new MetricChip(s.name, m_colors[i], visible.contains(s.name));
        const QString name = s.name;
        // The chip toggles by name, so a later change in series order does not point it at another
        // series.
        connect(chip, &QAbstractButton::clicked, this, [this, name] { toggle(name); });
        wrap->addWidget(chip);
        m_chips.append(chip);
    }
    // The row's height depends on how the chips wrap, so the layout is asked again.
    m_chipRow->updateGeometry();

    MultiMetricChartInput in;
    in.showScale = true;
    // The chips serve as the legend, so the chart shows none.
    in.showLegend = false;
    in.xLabels = m_xLabels;
    const EvolutionSeries *only = nullptr;
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        const EvolutionSeries &s = m_series[i];
        if (!visible.contains(s.name)) continue;
        putChartSeries(in.series, s.label, s.values);
        // Colours are appended in the same visible order as the series, so the chart's i-th series
        // takes the i-th colour.
        in.colors.append(m_colors[i]);
        only = &s;
    }
    // A unit caption is given only when exactly one series is visible; only then is `only` that
    // series.
    if (visible.size() == 1 && only) in.unitCaption = only->unit;
    m_chart->setInput(in);
    std::optional<QString> unit;
    // With several series, or none visible, no unit is named and the note is left to
    // chartScaleNoteText.
    if (visible.size() == 1 && only)
        unit = only->isPercent ? QStringLiteral("porcentagem") : QStringLiteral("valor por jogo");
    m_note->setText(chartScaleNoteText(static_cast<int>(visible.size()), unit));
}

} // namespace tessaly
