#pragma once

#include "presentation/kit/app_text_fit.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text drawing shared by the standings cards, rows and grids.
namespace tessaly::standings {

// One line of text, shrunk to fit its box when it is too wide.
void drawFittedText(QPainter &p, const QRectF &box, const QString &text, QFont font,
                    const QColor &color, Qt::Alignment align);
// One line of text, cut with "…" when it does not fit its box; returns what it shows.
QString drawElidedText(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
                       const QColor &color, Qt::Alignment align,
                       TextFitMode mode = TextFitMode::end);
QFont pixelFont(double size, int weight, double letterSpacing = 0, bool tabular = false);

} // namespace tessaly::standings
