#pragma once

// Painting pieces shared by the art scenes and the empty-state pictures.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

class QPainter;

namespace tessaly::art::detail {

// A transparent (or `fill`) picture of `size` to paint on.
QImage canvas(QSize size, const QColor &fill = Qt::transparent);
QColor rgba(int r, int g, int b, double a = 1.0);
// A soft round light: `colour` at the centre (solid out to `core` of the radius), fading out.
void glow(QPainter &p, QPointF centre, double radius, const QColor &colour, double core = 0.0);

} // namespace tessaly::art::detail
