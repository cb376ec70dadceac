/*
 * Draws the pill of one active filter with a round remove control at its right end, and a
 * text-only "clear all" button sized from its bold label. The padding numbers used in sizeHint are
 * repeated in resizeEvent and paintEvent, so a change to one has to be made in the others as well.
 */
#include "presentation/kit/filter_chips.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_text_fit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessaly {

ClearAllFiltersButton::ClearAllFiltersButton(QWidget *parent) : AppTappable(parent) {
    setText(QStringLiteral("Limpar tudo"));
}

QSize ClearAllFiltersButton::sizeHint() const {
    const QFontMetricsF fm(appSansFont(12, 700));
    // 11 of padding on each side of the text, which is drawn from x 11: an advance of 60.2 gives
    // 61 + 22 = 83.
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 22,
                 static_cast<int>(std::ceil(fm.height())) + 14);
}

void ClearAllFiltersButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    paintInk(p, box, 11, t.text);
    p.setPen(t.textMuted);
    drawTextCentredV(p, 11, height() / 2.0, text(), appSansFont(12, 700));
}

ActiveFilterChip::ActiveFilterChip(const QString &label, std::function<void()> onRemove,
                                   QWidget *parent)
    : QWidget(parent), m_label(label) {
    m_remove = new RoundCloseButton(20, true, this);
    m_remove->setToolTip(QStringLiteral("Remover filtro"));
    m_remove->setAccessibleName(QStringLiteral("Remover filtro"));
    // Without a callback, the remove button is shown but has no effect.
    if (onRemove) connect(m_remove, &QAbstractButton::clicked, this, [onRemove] { onRemove(); });
    setAccessibleName(label);
}

QSize ActiveFilterChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(12, 700));
    // 12 of left padding, the label, 7 of gap, the 20 button and 7 of right padding.
    const int w = 12 + static_cast<int>(std::ceil(fm.horizontalAdvance(m_label))) + 7 + 20 + 7;
    return QSize(w, 7 + std::max(20, static_cast<int>(std::ceil(fm.height()))) + 7);
}

void ActiveFilterChip::resizeEvent(QResizeEvent *) {
    // Keeps the button 7 from the right edge and centred vertically, matching sizeHint.
    m_remove->move(width() - 7 - 20, (height() - 20) / 2);
}

void ActiveFilterChip::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    fillRoundedRect(p, box, 11, t.accentSoft);
    strokeRoundedRect(p, box, 11, t.accent, 1.0);
    p.setPen(t.accentText);
    const QFont f = appSansFont(12, 700);
    const QFontMetricsF fm(f);
    p.setFont(f);
    // Centres the text on the middle of the widget's height. The 34 left out (7 + 20 + 7) keeps
    // the fitted label from running under the button.
    paintFittedTextAt(p, this, QPointF(12, height() / 2.0 + (fm.ascent() - fm.descent()) / 2),
                      width() - 12 - 34, m_label, f);
}

} // namespace tessaly
