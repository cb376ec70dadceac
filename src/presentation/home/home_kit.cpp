/*
 * Home-screen widgets and helpers, each painted by hand from the theme tokens. The tappable
 * controls take their label and tap action at construction. Each works out its size hint from the
 * same font and padding values that its paint code uses, and its fixed size policy keeps it at
 * that hint. Each paints its fill, then the ink response, then a focus outline while showsFocus()
 * holds, then its content. The two hover effects drive a QVariantAnimation of kHoverMs from
 * interactionChanged(). Each frame's value goes into a field that place() or paintEvent reads.
 */
#include "presentation/home/home_kit.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tessaly::home {

namespace {
// Hover easing time in milliseconds, shared by the HoverLift and PhotoAvatar animations.
constexpr int kHoverMs = 150;

} // namespace

// ---- HoverLift ----

HoverLift::HoverLift(bool pressEffect, QWidget *parent)
    : AppTappable(parent), m_pressEffect(pressEffect), m_anim(new QVariantAnimation(this)) {
    m_anim->setDuration(kHoverMs);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame stores the new offset before place() runs, because place() reads
    // m_offset to position the surface.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        place();
    });
}

// The surface must not be null, because it is dereferenced straight away. A previous surface is
// deleted later rather than at once. The QPointer member turns null if the surface is destroyed
// elsewhere.
void HoverLift::setSurface(QWidget *surface) {
    if (m_surface) m_surface->deleteLater();
    m_surface = surface;
    surface->setParent(this);
    // Hover and press then land on this widget and not on the surface child, which is what lets
    // isHovered() and isPressedDown() drive the lift.
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->show();
    place();
}

// Lets the surface, which does the painting, draw this widget's press ink clipped to the surface's
// own shape.
void HoverLift::paintInk(QPainter &p, const QPainterPath &shape, const QColor &color) const {
    ink()->paint(p, shape, color);
}

// The size hints follow the surface. Without one, the preferred size is 100×100 and the minimum is
// an empty QSize.
QSize HoverLift::sizeHint() const { return m_surface ? m_surface->sizeHint() : QSize(100, 100); }
QSize HoverLift::minimumSizeHint() const {
    return m_surface ? m_surface->minimumSizeHint() : QSize();
}

void HoverLift::interactionChanged() {
    // With pressEffect, a press while hovered counts as sunk, so the target drops from 2 back to 0
    // until the press ends. Without it, the lift holds through presses.
    const bool sunk = m_pressEffect && isPressedDown();
    animateTo(m_anim, m_offset, isHovered() && !sunk ? 2.0 : 0.0);
    // The surface paints the ink and the hover look; it is a child, not this widget.
    if (m_surface) m_surface->update();
}

void HoverLift::resizeEvent(QResizeEvent *event) {
    AppTappable::resizeEvent(event);
    place();
}

void HoverLift::place() {
    // The surface keeps this widget's size and moves up by the rounded offset, past this widget's
    // top edge. For example, an offset of 1.4 sets y to -1, and an offset of 2 sets y to -2.
    if (m_surface) m_surface->setGeometry(0, -int(std::round(m_offset)), width(), height());
}

QImage brightened(const QImage &image) {
    // Converting to premultiplied ARGB32 keeps each colour channel at or below alpha. Scaling by
    // 1.07 and clamping to alpha keeps every pixel a valid premultiplied value. With a = 255, a
    // channel of 200 becomes 214 and 250 becomes 268, which is clamped to 255. With a = 128, 125
    // becomes 134, which is clamped to 128.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            auto up = [a](int v) { return std::min(a, int(std::lround(v * 1.07))); };
            line[x] = qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), a);
        }
    }
    return out;
}

// ---- PrimaryButton ----

PrimaryButton::PrimaryButton(const QString &label, std::function<void()> onTap, bool large,
                             QWidget *parent)
    : AppTappable(parent), m_large(large) {
    setText(label);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PrimaryButton::sizeHint() const {
    // This is the font paintEvent draws with, so the measured text matches what is drawn. For
    // example, a large button is the text advance plus 40 wide, and the line height plus 26 tall.
    const QFontMetricsF fm(appSansFont(14, 700));
    const int padH = m_large ? 20 : 18;
    const int padV = m_large ? 13 : 12;
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 2 * padH,
                 int(std::ceil(fm.height())) + 2 * padV);
}

void PrimaryButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const double r = m_large ? 14 : 13;
    // The fill shades from accentText at the first gradient point to accent at the second, under
    // white ink, a white focus outline and white centred text.
    QLinearGradient g = alignedGradient(box, QPointF(-0.5, -0.87), QPointF(0.5, 0.87));
    g.setColorAt(0, t.accentText);
    g.setColorAt(1, t.accent);
    fillRoundedRect(p, box, r, g);
    paintInk(p, box, r, QColor(255, 255, 255));
    if (showsFocus())
        strokeRoundedRect(p, box, r, QColor(255, 255, 255), appMetrics::focusBorderWidth);
    p.setFont(appSansFont(14, 700));
    p.setPen(QColor(255, 255, 255));
    p.drawText(box, Qt::AlignCenter, text());
}

// ---- IconChip ----

IconChip::IconChip(char32_t icon, AppColor background, AppColor foreground, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_bg(background), m_fg(foreground) {
    setFixedSize(36, 36);
    // The chip only decorates, so clicks pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Once set, these colours take precedence over the theme colours in paintEvent. Nothing shown here
// clears them again.
void IconChip::setFixedColors(QColor background, QColor foreground) {
    m_fixedBg = background;
    m_fixedFg = foreground;
    update();
}

void IconChip::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    // Without fixed colours, the theme colours are looked up at each paint, so the chip follows
    // theme changes.
    fillRoundedRect(p, box, 11, m_fixedBg.value_or(t.color(m_bg)));
    paintGlyph(p, box, m_icon, 21, m_fixedFg.value_or(t.color(m_fg)));
}

// ---- PillButton ----

PillButton::PillButton(const QString &label, char32_t icon, std::function<void()> onTap,
                       bool primary, bool compact, QWidget *parent)
    : AppTappable(parent), m_icon(icon), m_primary(primary), m_compact(compact) {
    setText(label);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillButton::sizeHint() const {
    // The icon size, gap and padding are repeated in paintEvent and must stay equal to these. For
    // example, a compact pill is 24 + 18 + 6 + text advance wide, and 16 + max(18, line height)
    // tall.
    const QFontMetricsF fm(appSansFont(13, m_primary ? 700 : 600));
    const double iconSize = m_compact ? 18 : 19;
    const double gap = m_compact ? 6 : 7;
    const double padH = m_compact ? 12 : 14;
    const double padV = m_compact ? 8 : 10;
    const double w = 2 * padH + iconSize + gap + fm.horizontalAdvance(text());
    const double h = 2 * padV + std::max(iconSize, fm.height());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void PillButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const double r = m_compact ? 11 : 12;
    const QPainterPath shape = roundedPath(box, r);
    QColor fg;
    // Primary pills get a solid accent fill with white text. The others get a low surface fill, a
    // 1 px border and theme text.
    if (m_primary) {
        fillRoundedRect(p, box, r, t.accent);
        fg = QColor(255, 255, 255);
    } else {
        fillRoundedRect(p, box, r, t.surfaceContainerLow);
        strokeRoundedRect(p, box, r, t.border, 1.0);
        fg = t.text;
    }
    ink()->paint(p, shape, m_primary ? QColor(255, 255, 255) : t.text);
    if (showsFocus()) strokeRoundedRect(p, box, r, t.accent, appMetrics::focusBorderWidth);
    const double iconSize = m_compact ? 18 : 19;
    const double padH = m_compact ? 12 : 14;
    const double gap = m_compact ? 6 : 7;
    // Only secondary compact pills tint their icon with accentText. Every other pill draws the
    // icon in the text colour.
    const QColor iconColour = (!m_primary && m_compact) ? t.accentText : fg;
    paintGlyph(p, QRectF(padH, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon, iconSize,
               iconColour);
    const QFont f = appSansFont(13, m_primary ? 700 : 600);
    p.setFont(f);
    p.setPen(fg);
    // The text box starts after the icon and the gap, and ends padH short of the right edge. Its
    // width is clamped to 0 when the pill is narrower than its fixed parts.
    const QRectF textBox(padH + iconSize + gap, 0,
                         std::max(0.0, width() - padH - iconSize - gap - padH), height());
    paintFittedText(p, this, textBox, text(), f, Qt::AlignVCenter | Qt::AlignLeft);
}

// ---- DialogTextButton ----

DialogTextButton::DialogTextButton(const QString &label, DialogButtonStyle style,
                                   std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_style(style) {
    setText(label);
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {
// Both sizeHint and paintEvent take their font from here, so measuring and drawing agree.
QFont dialogButtonFont(DialogButtonStyle style) {
    return style == DialogButtonStyle::plainLink ? appSansFont(13, 600) : appSansFont(14, 700);
}
} // namespace

QSize DialogTextButton::sizeHint() const {
    const QFontMetricsF fm(dialogButtonFont(m_style));
    const QSize text(int(std::ceil(fm.horizontalAdvance(this->text()))),
                     int(std::ceil(fm.height())));
    // Links get no padding. The other styles add 36×24, which is 18 on each side and 12 above and
    // below.
    if (m_style == DialogButtonStyle::plainLink) return text;
    return text + QSize(36, 24);
}

void DialogTextButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    // Only dangerGhost uses the danger colour; ghost and plainLink are both muted. Links get no
    // ink, and only a 1 px focus outline of radius 4.
    const QColor colour = m_style == DialogButtonStyle::dangerGhost ? t.danger : t.textMuted;
    if (m_style != DialogButtonStyle::plainLink) {
        paintInk(p, box, 13, colour);
        if (showsFocus()) strokeRoundedRect(p, box, 13, t.accent, appMetrics::focusBorderWidth);
    } else if (showsFocus()) {
        strokeRoundedRect(p, box, 4, t.accent, 1.0);
    }
    p.setFont(dialogButtonFont(m_style));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text());
}

// ---- EmptyState ----

EmptyState::EmptyState(const QString &art, const QString &title, const QString &message,
                       const QString &actionLabel, std::function<void()> onAction, QWidget *parent)
    : QWidget(parent), m_title(title) {
    setMaximumWidth(380);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *picture = new QLabel();
    picture->setFixedSize(104, 104);
    // The art is loaded and scaled at 208 px and tagged with a device-pixel ratio of 2, so it
    // fills the 104 label at double density.
    const QImage image = appAssetImage(art, QSize(208, 208));
    QPixmap pm =
        QPixmap::fromImage(image.scaled(208, 208, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(2.0);
    picture->setPixmap(pm);
    picture->setAlignment(Qt::AlignCenter);
    l->addWidget(picture, 0, Qt::AlignHCenter);
    l->addSpacing(8);
    // From the top, the column runs: picture, 8 gap, title, 8 gap, message, 18 gap, button.
    auto *titleText = new AppText(title, AppTextRole::titleLarge);
    titleText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(titleText);
    l->addSpacing(8);
    auto *messageText =
        new AppText(message, AppTextStyle{}.withSize(13).withLineHeight(1.6), AppColor::textMuted);
    messageText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(messageText);
    l->addSpacing(18);
    m_button = new PrimaryButton(actionLabel, std::move(onAction), true);
    l->addWidget(m_button, 0, Qt::AlignHCenter);
}

// ---- PhotoAvatar ----

PhotoAvatar::PhotoAvatar(double size, const QString &placeholder, bool isCircle, QImage picture,
                         std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_size(size), m_placeholder(placeholder), m_isCircle(isCircle),
      m_picture(std::move(picture)), m_anim(new QVariantAnimation(this)) {
    // The widget size is truncated to int, while painting uses the unrounded m_size.
    setFixedSize(int(size), int(size));
    setOnTap(std::move(onTap));
    m_anim->setDuration(kHoverMs);
    // The animation keeps its default easing. Each frame stores the 0..1 hover amount and
    // repaints.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toDouble();
        update();
    });
}

void PhotoAvatar::setPicture(QImage picture) {
    m_picture = std::move(picture);
    update();
}

void PhotoAvatar::setPlaceholder(const QString &placeholder) {
    m_placeholder = placeholder;
    update();
}

// This one path serves as hit area, clip, fill, ink area and hover veil: a circle for photos, or a
// square with 26 rounded corners for logos.
QPainterPath PhotoAvatar::shape() const {
    QPainterPath path;
    const QRectF box(0, 0, m_size, m_size);
    if (m_isCircle)
        path.addEllipse(box);
    else
        path.addRoundedRect(box, 26, 26);
    return path;
}

// Presses in the corners outside a circle do not count as taps.
bool PhotoAvatar::hitButton(const QPoint &pos) const { return shape().contains(QPointF(pos)); }

void PhotoAvatar::interactionChanged() { animateTo(m_anim, m_hover, isHovered() ? 1.0 : 0.0); }

void paintCover(QPainter &p, const QRectF &box, const QImage &image) {
    if (image.isNull()) return;
    // Expanding the size makes the image cover the box on both axes, centred. The overflow is cut
    // off by the caller's clip. For example, a 400×200 image in a 100×100 box is drawn at 200×100,
    // from x = -50 to 150.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

void PhotoAvatar::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    const AppTheme &theme = AppTokensOf::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    const QPainterPath path = shape();
    p.save();
    // The fill, picture, text, ink and veil are all clipped to the shape. The border and focus
    // outline come after restore() and are not clipped.
    p.setClipPath(path);
    if (m_isCircle) {
        p.fillPath(path, t.accentSoft);
    } else {
        p.fillPath(path, accentGradient(box, QPointF(-0.5, -0.87), QPointF(0.5, 0.87)));
    }
    if (!m_picture.isNull()) {
        paintCover(p, box, m_picture);
    } else {
        QColor colour = m_isCircle ? t.accentText : QColor(255, 255, 255);
        // At full hover the placeholder falls to a quarter of its alpha, so the glyph drawn over
        // it reads clearly.
        colour.setAlphaF(colour.alphaF() * (1.0 - 0.75 * m_hover));
        // The placeholder font scales with the control. For example, a size of 100 gives 30.
        p.setFont(appFont(
            theme.text(AppTextRole::displayLarge).withSize(0.3 * m_size).withLetterSpacing(0)));
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, m_placeholder);
    }
    ink()->paint(p, path, QColor(255, 255, 255));
    // The veil reaches 0.55 alpha and the glyph full alpha at hover 1. Wide layouts show the
    // folder glyph and others the camera glyph.
    if (m_hover > 0) {
        QColor veil(0x06, 0x0A, 0x12);
        veil.setAlphaF(0.55 * m_hover);
        p.fillPath(path, veil);
        QColor white(255, 255, 255);
        white.setAlphaF(m_hover);
        paintGlyph(p, box, isWideLayout(this) ? glyph::folderOpen : glyph::photoCamera, 30, white);
    }
    p.restore();
    const QColor border = lerpColor(t.border, t.accent, m_hover);
    if (m_isCircle) {
        p.setPen(QPen(border, 1.5));
        p.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, so the stroke stays inside the box.
        p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
        strokeRoundedRect(p, box, 26, border, 1.5);
    }
    if (showsFocus()) {
        p.setPen(QPen(t.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

const AppTextStyle &themeStyle(AppTextRole role) { return AppTokensOf::theme().text(role); }

void clearLayout(QLayout *layout) {
    // takeAt(0) is repeated until it returns null. Widgets are deleted later. A nested layout's
    // item is the layout itself, so it is emptied first and then deleted along with its item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        if (QLayout *l = item->layout()) clearLayout(l);
        delete item;
    }
}

QVBoxLayout *bareColumn(QWidget *host, int spacing) {
    // The layout is installed on host straight away, with no margins.
    auto *l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

} // namespace tessaly::home
