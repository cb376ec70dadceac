/*
 * Wraps the shared text-fitting kit for the standings painters. drawFittedText shrinks one line to
 * its box, drawElidedText sets the pen and hands the cut to paintFittedText, and pixelFont builds
 * a font from size, weight, letter spacing and tabular figures through appFont.
 */
#include "presentation/standings/standings_paint.h"

#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tessaly::standings {

// One line of text, shrunk to fit its box when it is too wide.
void drawFittedText(QPainter &p, const QRectF &box, const QString &text, QFont font,
                    const QColor &color, Qt::Alignment align) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    // The font shrinks by box width over text width, with a floor of 5 px, or 4 pt for point-sized
    // fonts. For example, a 120 px line in a 90 px box at 12 px becomes int(12 × 0.75) = 9 px. The
    // w > 0 test keeps the division away from zero.
    if (w > box.width() && w > 0) {
        const double ratio = box.width() / w;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(5, int(font.pixelSize() * ratio)));
        else
            font.setPointSizeF(std::max(4.0, font.pointSizeF() * ratio));
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, align | Qt::TextSingleLine | Qt::TextDontClip, text);
    noteFittedText(paintedWidget(p), text, text, box, QFontMetricsF(font).horizontalAdvance(text));
}

QString drawElidedText(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
                       const QColor &color, Qt::Alignment align, TextFitMode mode) {
    p.setPen(color);
    return paintFittedText(p, paintedWidget(p), box, text, font, align, mode);
}

QFont pixelFont(double size, int weight, double letterSpacing, bool tabular) {
    AppTextStyle style;
    style.size = size;
    style.weight = weight;
    style.letterSpacing = letterSpacing;
    style.tabularFigures = tabular;
    return appFont(style);
}

} // namespace tessaly::standings
