/*
 * A family of clickable widgets built on AppTappable, a QAbstractButton that records hover, press
 * and keyboard focus, feeds an AppInk with them and runs a stored callback on click. Each event
 * handler updates that state first, then calls the base handler and interactionChanged. AppButton,
 * AppIconButton, AppChip and RoundCloseButton each paint themselves from the theme tokens, with
 * the ink laid over their fill and a focus ring shown only for keyboard focus. AppButton also has
 * a busy mode: it swaps in a busy label, spins a timer-driven spinner and ignores input. AppButton
 * and AppChip cut their labels to fit the width they are given.
 */
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_text_fit.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_widgets.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace tessaly {

AppTappable::AppTappable(QWidget *parent) : QAbstractButton(parent), m_ink(new AppInk(this)) {
    // Reached by Tab, not taken by a click: a tap leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // A tap surface (a row, a tile, a chip) narrows with the room it is given and fits its
    // texts there, where a button would keep the width of its whole texts and run past a
    // narrow window. The kit's push buttons keep their labels' width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // clicked fires both on a mouse release over the button and on animateClick from the keyboard,
    // so both paths reach m_onTap; an empty callback makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) m_onTap();
    });
}

void AppTappable::setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

// A ring is shown only when focus came from Tab, Backtab or a shortcut; focus given any other way
// leaves m_keyboardFocus false.
bool AppTappable::showsFocus() const { return hasFocus() && m_keyboardFocus; }

void AppTappable::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    // m_hovered records the pointer even when disabled, but the ink only shows hover on an enabled
    // widget.
    m_ink->setHovered(isEnabled());
    QAbstractButton::enterEvent(event);
    interactionChanged();
}

void AppTappable::paintInk(QPainter &p, const QRectF &box, double radius,
                           const QColor &color) const {
    const QPainterPath shape = roundedPath(box, radius);
    m_ink->paint(p, shape, color);
}

// Order matters: fill, then ink over the fill, then the border on top so the ink never covers it.
// The border turns accent when highlighted or keyboard-focused.
void AppTappable::paintTappableBox(QPainter &p, const QRectF &box, double radius,
                                   const QBrush &fill, bool highlighted) const {
    const AppTokens &t = AppTokensOf::tokens();
    fillRoundedRect(p, box, radius, fill);
    paintInk(p, box, radius, t.text);
    strokeRoundedRect(p, box, radius, highlighted || showsFocus() ? t.accent : t.border, 1.0);
}

void AppTappable::leaveEvent(QEvent *event) {
    m_hovered = false;
    // Clearing the press here stops a press dragged out of the widget from still looking pressed.
    m_pressed = false;
    m_ink->setHovered(false);
    QAbstractButton::leaveEvent(event);
    interactionChanged();
}

void AppTappable::mousePressEvent(QMouseEvent *event) {
    const bool left = event->button() == Qt::LeftButton;
    // The press is recorded for any enabled state, but the ink ripple starts only on an enabled
    // widget, at the press point.
    if (left) m_pressed = true;
    if (left && isEnabled()) m_ink->press(event->position());
    QAbstractButton::mousePressEvent(event);
    interactionChanged();
}

void AppTappable::mouseReleaseEvent(QMouseEvent *event) {
    m_pressed = false;
    // m_pressed clears for any button, while the ink is released only for the left one that
    // started it.
    if (event->button() == Qt::LeftButton) m_ink->release();
    // Before the tap runs: it may close the screen this button is on.
    interactionChanged();
    QAbstractButton::mouseReleaseEvent(event);
}

void AppTappable::keyPressEvent(QKeyEvent *event) {
    // Auto-repeat is ignored so holding the key fires once. The key is accepted even when
    // disabled, so it does not pass on to parent widgets.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        if (isEnabled()) animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppTappable::focusInEvent(QFocusEvent *event) {
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
    interactionChanged();
}

void AppTappable::focusOutEvent(QFocusEvent *event) {
    m_keyboardFocus = false;
    // Losing focus cancels any ripple so none is left running on an unfocused widget.
    m_ink->cancel();
    QAbstractButton::focusOutEvent(event);
    update();
    interactionChanged();
}

void AppTappable::changeEvent(QEvent *event) {
    // Disabling drops the hover and cancels the ink; enabling again does not bring hover back
    // until the pointer re-enters.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_ink->setHovered(false);
        m_ink->cancel();
    }
    QAbstractButton::changeEvent(event);
}

AppButton::AppButton(const QString &label, AppButtonVariant variant, QWidget *parent)
    : AppTappable(parent), m_variant(variant) {
    setText(label);
    setAccessibleName(label);
    setFont(labelFont());
    // Overrides the Preferred policy set by AppTappable.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

AppButton::Metrics AppButton::metrics() const {
    // The main action stands a little taller, with a spaced label.
    if (m_variant == AppButtonVariant::filled) return {18, 13, 44, 700, 0.28};
    return {18, 12, 42, 700, 0};
}

QFont AppButton::labelFont() const {
    const Metrics m = metrics();
    return appSansFont(14, m.weight, m.letterSpacing);
}

QString AppButton::shownLabel() const {
    // The busy label replaces the text only while busy and only if it is non-empty.
    return (m_busy && !m_busyLabel.isEmpty()) ? m_busyLabel : text();
}

void AppButton::setLeadingGlyph(std::optional<char32_t> glyph, double size) {
    m_glyph = glyph;
    m_glyphSize = size;
    updateGeometry();
    update();
}

void AppButton::setBusy(bool busy, const QString &busyLabel) {
    m_busy = busy;
    m_busyLabel = busyLabel;
    // The timer is made once and reused. With animations off no timer runs, and paint draws the
    // spinner at a fixed phase of 0.3.
    if (busy && appAnimationsEnabled()) {
        if (!m_spinTimer) {
            m_spinTimer = new QTimer(this);
            m_spinTimer->setInterval(16);
            connect(m_spinTimer, &QTimer::timeout, this, [this] {
                // Each 16 ms tick adds 16 and wraps at 1333, so a full spin takes about 83 ticks,
                // roughly 1.33 s.
                m_spin = (m_spin + 16) % 1333;
                update();
            });
        }
        m_spinTimer->start();
    } else if (m_spinTimer) {
        m_spinTimer->stop();
    }
    // Geometry is refreshed because the busy label and spinner change the wanted width.
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    updateGeometry();
    update();
}

QSize AppButton::sizeHint() const {
    const Metrics m = metrics();
    const QFontMetricsF fm(labelFont());
    // The width is the label plus the lead (28 for the spinner: 18 plus a 10 gap, or the glyph
    // size plus an 8 gap), plus padding on both sides. For example, a 60 px label with a 16 px
    // glyph gives 60 + 24 = 84 before padding.
    double w = fm.horizontalAdvance(shownLabel());
    if (m_busy)
        w += 18 + 10;
    else if (m_glyph)
        w += m_glyphSize + 8;
    const double h = std::max<double>(m.minHeight, fm.height() + 2 * m.padV);
    return QSize(static_cast<int>(std::ceil(w)) + 2 * m.padH, static_cast<int>(std::ceil(h)));
}

// The minimum width is only the minimum height, so a layout may squeeze the button well below its
// label, and paintEvent then cuts the label.
QSize AppButton::minimumSizeHint() const { return QSize(metrics().minHeight, sizeHint().height()); }

void AppButton::mousePressEvent(QMouseEvent *event) {
    // While busy, a press is swallowed whole, so it starts no click and no ripple.
    if (m_busy) return;
    AppTappable::mousePressEvent(event);
}

void AppButton::keyPressEvent(QKeyEvent *event) {
    if (m_busy) return;
    AppTappable::keyPressEvent(event);
}

void AppButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const double radius = appMetrics::buttonRadius;
    const QPainterPath shape = roundedPath(box, radius);
    const bool enabled = isEnabled();

    QColor label = t.text;
    QColor inkColour = t.text;
    switch (m_variant) {
    case AppButtonVariant::filled:
        if (enabled) {
            // A diagonal gradient from accent to accentStrong; a disabled filled button falls back
            // to the flat subtle fill.
            QLinearGradient g = alignedGradient(box, QPointF(-0.5, -1), QPointF(0.5, 1));
            g.setColorAt(0, t.accent);
            g.setColorAt(1, t.accentStrong);
            fillRoundedRect(p, box, radius, g);
            label = QColor(255, 255, 255);
        } else {
            fillRoundedRect(p, box, radius, t.subtleFill);
            label = t.textMuted;
        }
        inkColour = QColor(255, 255, 255);
        break;
    case AppButtonVariant::elevated:
    case AppButtonVariant::danger: {
        const QColor fill = m_variant == AppButtonVariant::danger ? t.danger : t.accent;
        fillRoundedRect(p, box, radius, enabled ? fill : t.subtleFill);
        label = enabled ? QColor(255, 255, 255) : t.textMuted;
        inkColour = QColor(255, 255, 255);
        break;
    }
    case AppButtonVariant::tonal:
        fillRoundedRect(p, box, radius, t.subtleFill);
        strokeRoundedRect(p, box, radius, t.border, 1.0);
        label = enabled ? t.text : t.textMuted;
        inkColour = t.text;
        break;
    case AppButtonVariant::outlined:
        strokeRoundedRect(p, box, radius, t.border, 1.0);
        label = enabled ? t.accentText : t.textMuted;
        inkColour = t.accentText;
        break;
    case AppButtonVariant::text:
        label = enabled ? t.textMuted : withOpacity(t.textMuted, 0.5);
        inkColour = t.textMuted;
        break;
    }
    // The ink is skipped when disabled or busy, even though inkColour is set for every variant.
    if (enabled && !m_busy) ink()->paint(p, shape, inkColour);
    if (showsFocus()) {
        const bool onFill = m_variant == AppButtonVariant::filled ||
                            m_variant == AppButtonVariant::elevated ||
                            m_variant == AppButtonVariant::danger;
        // On the three filled variants an accent ring would not stand out, so a translucent white
        // ring is drawn 2 px inside instead.
        if (onFill)
            strokeRoundedRect(p, box.adjusted(2, 2, -2, -2), radius - 2, QColor(255, 255, 255, 200),
                              1.5);
        else
            strokeRoundedRect(p, box, radius, t.accent, appMetrics::focusBorderWidth);
    }

    // Content: optional glyph or spinner, then the label, centred as a group.
    p.setFont(labelFont());
    const QFont f = p.font();
    const QFontMetricsF fm(f);
    double leadW = 0;
    if (m_busy)
        leadW = 18 + 10;
    else if (m_glyph)
        leadW = m_glyphSize + 8;
    // A button squeezed below its label's width keeps its padding and cuts the label.
    const double room = std::max(0.0, box.width() - 2 * metrics().padH - leadW);
    const QString whole = shownLabel();
    const QString text = fitText(whole, f, room).shown;
    const double textW = fm.horizontalAdvance(text);
    const double total = leadW + textW;
    // The lead and the label are centred as one group; x is the group's left edge, and it moves
    // past the lead before the text.
    double x = box.center().x() - total / 2;
    if (m_busy) {
        // m_spin / 1333 gives a phase in [0, 1).
        const double phase = appAnimationsEnabled() ? m_spin / 1333.0 : 0.3;
        paintSpinner(p, QRectF(x, box.center().y() - 9, 18, 18), label, phase, 2.2);
        x += leadW;
    } else if (m_glyph) {
        paintGlyph(p, QRectF(x, box.center().y() - m_glyphSize / 2, m_glyphSize, m_glyphSize),
                   *m_glyph, m_glyphSize, label);
        x += leadW;
    }
    p.setFont(f);
    p.setPen(label);
    // The baseline is set halfway between ascent and descent so the text sits centred on the box's
    // middle.
    const double baseline = box.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.drawText(QPointF(x, baseline), text);
    noteFittedText(this, whole, text, QRectF(x, box.top(), room, box.height()), textW);
}

AppDangerButton::AppDangerButton(const QString &label, std::function<void()> onTap, QWidget *parent)
    : AppButton(label, AppButtonVariant::danger, parent) {
    // A default onTap is given only when non-empty; otherwise no callback is set.
    if (onTap) setOnTap(std::move(onTap));
}

AppIconButton::AppIconButton(char32_t glyph, const QString &tooltip, QWidget *parent,
                             double glyphSize, AppColor color)
    : AppTappable(parent), m_glyph(glyph), m_glyphSize(glyphSize), m_color(color) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The button is fixed at 40×40 whatever the glyph size.
    setFixedSize(40, 40);
}

void AppIconButton::setGlyph(char32_t glyph) {
    m_glyph = glyph;
    update();
}

void AppIconButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const QPainterPath shape = roundedPath(box, appMetrics::buttonRadius);
    // One colour serves both ink and glyph; a disabled button shows muted text at half opacity and
    // no ink.
    const QColor colour = isEnabled() ? t.color(m_color) : withOpacity(t.textMuted, 0.5);
    if (isEnabled()) ink()->paint(p, shape, colour);
    if (showsFocus())
        strokeRoundedRect(p, box, appMetrics::buttonRadius, t.accent, appMetrics::focusBorderWidth);
    paintGlyph(p, box, m_glyph, m_glyphSize, colour);
}

} // namespace tessaly

namespace tessaly {

AppChip::AppChip(const QString &label, std::optional<char32_t> glyph, std::function<void()> onTap,
                 QWidget *parent)
    : AppTappable(parent), m_glyph(glyph), m_tappable(static_cast<bool>(onTap)) {
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_tappable) {
        setOnTap(std::move(onTap));
    } else {
        // A display-only chip takes no focus, shows an arrow cursor and lets mouse events pass
        // through to the widget beneath.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QSize AppChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    // The chip is 10 px of padding each side, plus 22 for a glyph (16 plus a 6 gap). For example,
    // a 50 px label with a glyph gives 50 + 20 + 22 = 92 px wide.
    double w = fm.horizontalAdvance(text()) + 20;
    if (m_glyph) w += 16 + 6;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(fm.height() + 12)) + 2);
}

void AppChip::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const double r = appMetrics::chipRadius;
    fillRoundedRect(p, box, r, t.subtleFill);
    if (m_tappable && isEnabled()) paintInk(p, box, r, t.text);
    // Keyboard focus both recolours and thickens the chip's border.
    strokeRoundedRect(p, box, r, showsFocus() ? t.accent : t.border,
                      showsFocus() ? appMetrics::focusBorderWidth : 1.0);
    double x = 10;
    if (m_glyph) {
        paintGlyph(p, QRectF(x, (height() - 16) / 2.0, 16, 16), *m_glyph, 16, t.textMuted);
        x += 22;
    }
    p.setFont(appSansFont(13, 600));
    const QFont f = p.font();
    const QFontMetricsF fm(f);
    p.setPen(isEnabled() ? t.text : t.textMuted);
    // Room runs from after the glyph to 10 px short of the right edge, clamped at 0.
    const double room = std::max(0.0, width() - x - 10);
    const QString shown = fitText(text(), f, room).shown;
    p.drawText(QPointF(x, height() / 2.0 + (fm.ascent() - fm.descent()) / 2), shown);
    noteFittedText(this, text(), shown, QRectF(x, 0, room, height()), fm.horizontalAdvance(shown));
}

RoundCloseButton::RoundCloseButton(int size, bool accent, QWidget *parent)
    : AppTappable(parent), m_accent(accent) {
    // Fixed square size; the circle fills the whole box.
    setFixedSize(size, size);
}

void RoundCloseButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    p.setPen(Qt::NoPen);
    p.setBrush(m_accent ? t.accent : t.border);
    p.drawEllipse(box);
    const QColor mark = m_accent ? QColor(Qt::white) : t.text;
    // Only the accent close button shows ink, clipped to the circle.
    if (m_accent) {
        QPainterPath shape;
        shape.addEllipse(box);
        ink()->paint(p, shape, mark);
    }
    paintGlyph(p, box, glyph::close, 14, mark);
}

} // namespace tessaly
