#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QTimer>

class QPainter;
class QWidget;

namespace tessaly {

// The ink response of tappable kit surfaces: a hover and press overlay plus a ripple that
// spreads from the pressed point and fades after release. The owner forwards pointer and
// focus events and paints the ink inside its shape.
class AppInk final : public QObject {
    Q_OBJECT
public:
    explicit AppInk(QWidget *owner);

    void setHovered(bool hovered);
    void press(const QPointF &at);
    void release();
    void cancel();
    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }

    // Overlay opacities of `color` in the usual Material proportions.
    void paint(QPainter &p, const QPainterPath &shape, const QColor &color) const;

private:
    void tick();

    QWidget *m_owner;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointF m_center;
    QElapsedTimer m_rippleClock;
    qint64 m_releasedAt = -1;
    QTimer m_timer;
};

} // namespace tessaly
