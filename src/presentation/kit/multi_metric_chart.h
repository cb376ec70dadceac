#pragma once

#include "presentation/kit/logic/chart_geometry.h"
#include "presentation/kit/logic/chart_series.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace tessaly {

class AppText;

// What a chart shows.
struct MultiMetricChartInput {
    ChartSeriesMap series;
    QList<QColor> colors;
    bool showScale = true;
    std::function<QString(qint64)> valueFormatter;
    std::function<std::optional<QString>(int)> tooltipTitle;
    std::optional<QList<ChartPointLabel>> xLabels;
    std::optional<ChartValueRange> valueRange;
    std::optional<QString> unitCaption;
    bool showLegend = false;
};

// The plot of a chart with its cursor: hovering snaps to the nearest position and shows
// every series' value there, pressing and dragging scrubs, leaving clears it.
class MultiMetricChartCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit MultiMetricChartCanvas(MultiMetricChartInput in, QWidget *parent = nullptr);
    ~MultiMetricChartCanvas() override;
    void setInput(MultiMetricChartInput in);
    // Whether new lines are being drawn on a worker (they show once drawn).
    bool isDrawingSeries() const;
    const MultiMetricChartInput &input() const { return m_input; }

    std::optional<int> hoverIndex() const { return m_hovering ? m_hoverIndex : std::nullopt; }
    double hoverX() const { return m_hoverX; }
    // The lines of the tooltip shown, or none without a cursor.
    QList<ChartTooltipLine> tooltipLines() const;
    ChartPlot plot() const;
    // The colour of each series as drawn now (the theme's palette fills in for missing or
    // clashing caller colours).
    QList<QColor> seriesColors() const;
    ChartGeometry geometry() const;
    // The x labels drawn at the current size: the position of each, the box its two lines
    // take and its title as drawn (a long club name cut in its middle).
    struct XLabelSpot {
        int index = 0;
        QRectF box;
        QString title;
    };
    QList<XLabelSpot> xLabelSpots() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct SeriesLayer;
    const SeriesLayer *seriesLayer(SeriesLayer wanted);
    void drawOnWorker(std::shared_ptr<const SeriesLayer> wanted);
    void keepLayer(std::shared_ptr<SeriesLayer> layer);
    // Where among the kept layers one drawing `wanted` is; -1 when none is.
    qsizetype keptLayerFor(const SeriesLayer &wanted) const;
    void followWindowWidth();
    void pointAt(double x);
    void clearPoint();
    bool narrow() const;

    MultiMetricChartInput m_input;
    std::optional<int> m_hoverIndex;
    bool m_hovering = false;
    double m_hoverX = 0;
    double m_hoverFromX = 0;
    double m_hoverToX = 0;
    QVariantAnimation *m_anim;
    std::optional<bool> m_wideWindow;
    QList<std::shared_ptr<SeriesLayer>> m_layers; // latest first
    std::shared_ptr<SeriesLayer> m_pending;       // the one drawing under way
    std::shared_ptr<const SeriesLayer> m_wanted;  // what the last paint asked for
    bool m_shownLayer = false;
};

// The one line chart of the application: the canvas, "Sem dados" without any value, and
// the legend pills when asked for.
class MultiMetricChart final : public QWidget {
    Q_OBJECT
public:
    explicit MultiMetricChart(MultiMetricChartInput in, QWidget *parent = nullptr);
    void setInput(MultiMetricChartInput in);
    MultiMetricChartCanvas *canvas() const { return m_canvas; }
    bool showsNoData() const { return m_noData; }
    // The swatch colour of each legend pill, in series order.
    QList<QColor> legendColors() const;

private:
    void rebuild();
    MultiMetricChartCanvas *m_canvas;
    QWidget *m_noDataBox;
    QWidget *m_legend = nullptr;
    QStringList m_legendLabels;
    bool m_noData = false;
};

// One statistic's series of the evolution panel.
struct EvolutionSeries {
    QString name;
    QString label;
    QList<std::optional<qint64>> values;
    QColor color;
    std::optional<QString> unit;
    bool isPercent = false;
};

// A heading, a toggle chip per statistic, the chart of the series switched on and the
// note on how to read its axis.
class EvolutionChartPanel final : public QWidget {
    Q_OBJECT
public:
    EvolutionChartPanel(QList<EvolutionSeries> series,
                        std::optional<QList<ChartPointLabel>> xLabels = std::nullopt,
                        QWidget *parent = nullptr);
    // New series from the report: keeps the switches of series that remain.
    void setSeries(QList<EvolutionSeries> series,
                   std::optional<QList<ChartPointLabel>> xLabels = std::nullopt);
    void toggle(const QString &name);
    QStringList visibleNames() const;
    MultiMetricChart *chart() const { return m_chart; }
    QString noteText() const;
    QList<QAbstractButton *> chips() const { return m_chips; }
    // The colour each series takes (chip swatch and line), in series order.
    QList<QColor> colors() const { return m_colors; }

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();
    void resolveColors();
    QList<EvolutionSeries> m_series;
    QList<QColor> m_colors;
    std::optional<QList<ChartPointLabel>> m_xLabels;
    EvolutionSwitches m_switches;
    QWidget *m_chipRow;
    QList<QAbstractButton *> m_chips;
    MultiMetricChart *m_chart;
    AppText *m_note;
};

} // namespace tessaly
