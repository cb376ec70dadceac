/*
 * Paints a compact report action: an 18px glyph and a label on a rounded, bordered panel, with the
 * ink effect only while the button is enabled.
 */
#include "presentation/kit/action_button.h"

#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessaly {

ReportActionButton::ReportActionButton(char32_t icon, const QString &label,
                                       std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_icon(icon) {
    setText(label);
    setAccessibleName(label);
    // Without an action the button is disabled, so it neither reacts nor paints ink.
    if (onTap)
        setOnTap(std::move(onTap));
    else
        setEnabled(false);
}

QSize ReportActionButton::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    // Left padding 12 + glyph 18 + gap 6 + text + right padding 12; a 60-wide label gives 108. The
    // height is 9 above and 9 below the taller of the glyph or the font.
    return QSize(12 + 18 + 6 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 12,
                 9 + std::max(18, static_cast<int>(std::ceil(fm.height()))) + 9);
}

void ReportActionButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    fillRoundedRect(p, box, 11, t.surfaceContainer);
    if (isEnabled()) paintInk(p, box, 11, t.text);
    // The border takes the accent colour while focus is shown.
    strokeRoundedRect(p, box, 11, showsFocus() ? t.accent : t.border, 1.0);
    paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), m_icon, 18, t.textMuted);
    p.setPen(t.text);
    drawTextCentredV(p, 12 + 18 + 6, height() / 2.0, text(), appSansFont(13, 600));
}

} // namespace tessaly
