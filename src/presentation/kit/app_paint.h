#pragma once

#include "core/theme/app_tokens.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

class QWidget;

namespace tessaly {

// Painting helpers for what style sheets cannot draw: soft shadows, hairlines of 1.5 logical
// pixels, gradients placed by alignment, glyphs of the symbol font.

// Soft shadow of a rounded box; blur and spread as in CSS box-shadow (blur radius, not sigma).
void paintBoxShadow(QPainter &p, const QRectF &box, double radius, const BoxShadow &shadow);
void paintBoxShadows(QPainter &p, const QRectF &box, double radius,
                     const QList<BoxShadow> &shadows);

void fillRoundedRect(QPainter &p, const QRectF &box, double radius, const QBrush &brush);
// Strokes inside the box, so a 1.5-wide outline keeps the box's outer size.
void strokeRoundedRect(QPainter &p, const QRectF &box, double radius, const QColor &color,
                       double width = 1.0);

// A point of a box given as an alignment: x and y from -1 (left, top) to 1 (right, bottom).
QPointF alignmentPoint(const QRectF &box, double x, double y);
// A linear gradient running between two alignments of the box.
QLinearGradient alignedGradient(const QRectF &box, QPointF from, QPointF to);
// The accent gradient of crests and highlighted marks (`accentText` to `accentStrong`),
// running between two alignments of the box.
QLinearGradient accentGradient(const QRectF &box, QPointF from = QPointF(-1, -1),
                               QPointF to = QPointF(1, 1));

// The opening of a widget's paint event, bound as `auto [t, p, box] = WidgetPainter(this);`:
// the tokens of the theme in effect, an antialiased painter on the widget and the widget's
// box. An `inset` of 0.5 pulls the box in by half a pixel on every side, where a hairline
// outline has to fall on whole pixels.
struct WidgetPainter {
    explicit WidgetPainter(QWidget *widget, double inset = 0);
    const AppTokens &t;
    QPainter p;
    QRectF box;
};

// A rounded rectangle as a path, for clipping or for the ink's shape.
QPainterPath roundedPath(const QRectF &box, double radius);

// One line of text whose x-height is centred on `midY`, starting at `x`.
void drawTextCentredV(QPainter &p, double x, double midY, const QString &text, const QFont &f);

// One glyph of the symbol font centred in `box` (or aligned by `align`).
void paintGlyph(QPainter &p, const QRectF &box, char32_t codePoint, double size,
                const QColor &color, Qt::Alignment align = Qt::AlignCenter);

// Gaussian-like blur of an image's pixels (three box passes), in place; `sigma` in pixels.
void blurImage(QImage &image, double sigma);

} // namespace tessaly
