#pragma once

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace tessaly {

// A table of a name part and numeric columns, painted row by row. When the numeric columns
// do not fit beside the name part it keeps the name part in place and scrolls the numeric
// block sideways (drag, wheel or its bar), always coming to rest on a whole column.
class StandingsGrid final : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        double leftWidth = 0; // the frozen part: position and name
        double sidePad = 0;
        double colWidth = 40;
        int columns = 0;
        double viewport = 0; // the numeric block's visible width
        double rowHeight = 52;
        double headerHeight = 26;
        bool frozen = false;
    };
    explicit StandingsGrid(QWidget *parent = nullptr);

    std::function<Geometry(double width)> geometryFor;
    std::function<void(QPainter &, const QRectF &)> paintLeftHeader;
    std::function<void(QPainter &, const QRectF &, int row)> paintLeftCell;
    std::function<void(QPainter &, const QRectF &, int column)> paintHeaderCell;
    std::function<void(QPainter &, const QRectF &, int row, int column)> paintValueCell;
    std::function<std::optional<QColor>(int row)> rowTint;
    std::function<QString(int row)> rowTooltip;
    std::function<QString(int column)> headerTooltip; // -1: the name header
    std::function<void(int column)> onHeaderTap;      // -1: the name header
    std::function<void(int row)> onRowTap;

    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    // The header row stays at the top of the page's view while the rows scroll under it.
    void setStickyHeader(bool sticky);
    // How far the header is drawn below the table's top to stay in view.
    double headerShift() const;
    // Recomputes the geometry for the current width and repaints.
    void relayout();
    const Geometry &geometry() const { return m_geometry; }
    bool isFrozen() const { return m_geometry.frozen; }
    double scrollOffset() const { return m_offset; }
    double maxScroll() const;
    void setScrollOffset(double offset);
    // Where things are drawn, in this widget's coordinates.
    QRectF headerCellRect(int column) const; // -1: the name header
    QRectF rowRect(int row) const;
    QRectF leftRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followPageScroll();
    double numericLeft() const;
    double rowTop(int row) const;
    int rowAt(double y) const;
    int columnAt(double x) const; // -1 outside the numeric block
    void snap(double velocity);
    bool inScrollStrip(QPointF pos) const;

    Geometry m_geometry;
    int m_rows = 0;
    double m_offset = 0;
    int m_hoverRow = -1;
    // Dragging the numeric block.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_barDrag = false;
    QPointF m_pressPos;
    double m_pressOffset = 0;
    qint64 m_lastMoveAt = 0;
    double m_lastMoveX = 0;
    double m_velocity = 0;
    QVariantAnimation m_snap;
    QTimer *m_wheelSettle;
    bool m_stickyHeader = false;
    QPointer<QScrollArea> m_page;
};

} // namespace tessaly
