/*
 * Implements the widgets the account screens are built from: text links, notice boxes, the
 * six-cell code entry, step bar, badges, gradient button, card and scrolling frame. Widgets that
 * derive from AuthShadowCaster cannot paint outside their own rectangle, so each one's nearest
 * AuthShadowHost ancestor paints the shadow first, and the widget then paints over it. Any caster
 * whose shadow changes must call updateShadowHost so the host repaints. Colours come from the
 * theme tokens at paint time. showAuthFormState and followAuthOutcome connect a form's result to
 * its error line, its button and the caller's callbacks.
 */
#include "presentation/auth/auth_input_styles.h"

#include "core/theme/app_icons.h"
#include "presentation/auth/logic/auth_forms.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_theme_change.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/text_field.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly {

namespace {

// The tokens are fetched on every call and not cached, so each paint reads whatever tokens are
// current at that moment.
const AppTokens &inputTokens() { return AppTokensOf::tokens(); }

// The nearest ancestor that paints shadows for its descendants.
QWidget *shadowHostOf(const QWidget *caster) {
    // The search starts at the parent, not at the caster. If no ancestor is a host, it returns
    // null: nobody paints that shadow, and updateShadowHost does nothing.
    for (QWidget *w = caster->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<AuthShadowHost *>(w) != nullptr) return w;
    }
    return nullptr;
}

} // namespace

// findChildren searches recursively, so casters nested deep inside are found too. The filter below
// keeps only casters whose nearest host is this one, so an inner host such as a card and the frame
// around it never paint the same shadow twice.
void paintCastShadows(QPainter &p, QWidget *host) {
    const auto children = host->findChildren<QWidget *>();
    for (QWidget *w : children) {
        auto *caster = dynamic_cast<AuthShadowCaster *>(w);
        if (caster == nullptr || !w->isVisibleTo(host) || shadowHostOf(w) != host) continue;
        // save and restore keep each caster's translation and any opacity it sets (a busy button
        // sets 0.62) from leaking into the next caster.
        p.save();
        p.translate(w->mapTo(host, QPoint(0, 0)));
        caster->paintCastShadow(p);
        p.restore();
    }
}

void updateShadowHost(QWidget *caster) {
    if (QWidget *host = shadowHostOf(caster)) host->update();
}

// Paints no background of its own, only the shadows. A parent paints before its children, so the
// shadows land beneath them.
void AuthShadowHost::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCastShadows(p, this);
}

// When there is no error, the line keeps its previous text and only its slot is hidden. The text
// is replaced only when a new error arrives.
void showAuthFormState(AuthErrorMessage *line, QWidget *lineSlot, AuthGradientButton *button,
                       const std::optional<QString> &error, bool busy) {
    if (error) line->setError(*error);
    lineSlot->setVisible(error.has_value());
    button->setBusy(busy);
}

// Empty callbacks are skipped. A failed outcome calls neither callback.
void followAuthOutcome(const AuthOutcome &outcome,
                       const std::function<void(QString)> &onNeedsVerification,
                       const std::function<void(QString)> &onSuccess) {
    switch (outcome.kind) {
    case AuthOutcome::Kind::needsVerification:
        if (onNeedsVerification) onNeedsVerification(outcome.email);
        break;
    case AuthOutcome::Kind::signedIn:
        if (onSuccess) onSuccess(outcome.email);
        break;
    case AuthOutcome::Kind::failed:
        break;
    }
}

// ---- link ----

AuthTextLink::AuthTextLink(const QString &text, double fontSize, int fontWeight,
                           std::optional<AppColor> color, QMargins padding, QWidget *parent)
    : AppTappable(parent), m_fontSize(fontSize), m_fontWeight(fontWeight), m_color(color),
      m_padding(padding) {
    setText(text);
    setAccessibleName(text);
    setFont(linkFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A new link is disabled until setAction gives it a callable. The tap handler below reads
    // m_onTap when it is invoked, so a later setAction replaces the action without registering a
    // new handler.
    setEnabled(false);
    setOnTap([this] {
        if (m_onTap) m_onTap();
    });
}

QFont AuthTextLink::linkFont() const { return appSansFont(m_fontSize, m_fontWeight); }

// The enabled state, cursor and colour all follow whether the callable is non-empty. Passing an
// empty function makes the link inert and muted again.
void AuthTextLink::setAction(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setEnabled(bool(m_onTap));
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// A different weight changes the text's width, so the geometry is recomputed as well as the paint.
void AuthTextLink::setFontWeight(int weight) {
    if (weight == m_fontWeight) return;
    m_fontWeight = weight;
    setFont(linkFont());
    updateGeometry();
    update();
}

// Width is ceil(advance) + 4 + the horizontal padding. For example, an advance of 100.3 with 8 on
// each side gives 101 + 4 + 16 = 121.
QSize AuthTextLink::sizeHint() const {
    const QFontMetricsF fm(linkFont(), this);
    const QSizeF text(fm.horizontalAdvance(this->text()), fm.height());
    // Two spare pixels: hinted glyphs may come out a little wider than their advance.
    return QSize(int(std::ceil(text.width())) + 4 + m_padding.left() + m_padding.right(),
                 int(std::ceil(text.height())) + m_padding.top() + m_padding.bottom());
}

void AuthTextLink::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isActive() ? inputTokens().color(m_color.value_or(AppColor::accentText))
                                    : inputTokens().textMuted;
    // The tap highlight hugs the text with its padding.
    const QSize hint = sizeHint();
    // The highlight box is the hint size, clamped to the widget and centred. A widget wider than
    // its hint still gets a highlight that hugs the text.
    QRectF box(0, 0, std::min(hint.width(), width()), std::min(hint.height(), height()));
    box.moveCenter(QRectF(rect()).center());
    if (isActive()) paintInk(p, box, 11, color);
    p.setFont(linkFont());
    p.setPen(color);
    // Drawn from a baseline point, so the text is never cut by a layout rectangle.
    const QFontMetricsF fm(linkFont(), this);
    const QRectF inner = box.marginsRemoved(QMarginsF(m_padding));
    // Centred horizontally by the text's advance. The baseline is centre + (ascent − descent)/2:
    // with ascent 12, descent 3 and centre y 20, it sits at 24.5, which centres the glyph box
    // vertically.
    const double x = inner.center().x() - fm.horizontalAdvance(text()) / 2;
    const double baseline = inner.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.drawText(QPointF(x, baseline), text());
}

// ---- notices ----

namespace {

// One entry per notice kind: the soft background fill, the icon and text colour, and the icon
// glyph.
struct KindLook {
    AppColor fill;
    AppColor color;
    char32_t glyph;
};

KindLook lookOf(AuthNoticeKind kind) {
    switch (kind) {
    case AuthNoticeKind::bad:
        return {AppColor::dangerSoft, AppColor::danger, glyph::error};
    case AuthNoticeKind::good:
        return {AppColor::successSoft, AppColor::success, glyph::checkCircle};
    case AuthNoticeKind::info:
        return {AppColor::warnSoft, AppColor::warn, glyph::info};
    }
    // Reached only for a value outside the three enumerators, and then falls back to the info
    // look.
    return {AppColor::warnSoft, AppColor::warn, glyph::info};
}

} // namespace

AuthNoticeBox::AuthNoticeBox(const QString &message, AuthNoticeKind kind, AuthNoticeStyle style,
                             QWidget *parent)
    : QWidget(parent), m_kind(kind), m_style(style) {
    const KindLook look = lookOf(kind);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.padding);
    row->setSpacing(style.gap);
    // The icon is top-aligned so it stays beside the first line when the message wraps. The text
    // takes all remaining width.
    auto *icon = new AppIcon(look.glyph, style.iconSize, look.color, this);
    row->addWidget(icon, 0, Qt::AlignTop);
    AppTextStyle textStyle;
    textStyle.size = style.fontSize;
    textStyle.lineHeight = style.lineHeight;
    // With mutedText, the message uses the plain text colour while the icon keeps the colour of
    // its kind.
    m_text = new AppText(message, textStyle, style.mutedText ? AppColor::text : look.color, this);
    row->addWidget(m_text, 1);
    // A Minimum vertical policy lets the box grow with wrapped text but never shrink below its
    // hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setSizePolicy(policy);
}

void AuthNoticeBox::setMessage(const QString &message) { m_text->setText(message); }
QString AuthNoticeBox::message() const { return m_text->text(); }

void AuthNoticeBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the rounded background is painted here. The icon and text are child widgets drawn on
    // top of it.
    fillRoundedRect(p, QRectF(rect()), m_style.radius, inputTokens().color(lookOf(m_kind).fill));
}

// Both the constructor and setError route the message through padronizar, so both paths show it in
// the same form.
AuthErrorMessage::AuthErrorMessage(const QString &message, QWidget *parent)
    : AuthNoticeBox(padronizar(message), AuthNoticeKind::bad, AuthNoticeStyle{}, parent) {}

void AuthErrorMessage::setError(const QString &message) { setMessage(padronizar(message)); }

// ---- code cells ----

AuthCodeCells::AuthCodeCells(QWidget *parent) : QWidget(parent) {
    m_edit = new QLineEdit(this);
    makeBareLineEdit(m_edit);
    // Present for input and accessibility tools, but it draws nothing: no text, cursor or box.
    auto *invisible = new QGraphicsOpacityEffect(m_edit);
    invisible->setOpacity(0.0);
    m_edit->setGraphicsEffect(invisible);
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_edit->setAccessibleName(QStringLiteral("Código de 6 dígitos"));
    m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    // textEdited fires only for user edits. Writing the filtered text back with setText emits
    // textChanged but not textEdited, so this handler does not run again for its own correction.
    // Listeners always receive the filtered text.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString filtered = filterCodeInput(typed);
        if (filtered != typed) m_edit->setText(filtered);
        update();
        emit edited(filtered);
    });
    // This also covers setText from code, which textEdited misses, so the cells repaint either
    // way.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { update(); });
    // Sends whatever is typed on Return, whatever its length. Checking for six digits is left to
    // the receiver.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit submitted(m_edit->text()); });
    // Focusing the cells widget passes focus to the hidden field, which is where the keystrokes
    // go.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString AuthCodeCells::text() const { return m_edit->text(); }
void AuthCodeCells::setText(const QString &text) { m_edit->setText(filterCodeInput(text)); }

// The width of one cell depends on the widget's current width.
double AuthCodeCells::cellWidth() const { return codeCellWidth(double(width())); }

QSize AuthCodeCells::sizeHint() const { return QSize(316, 56); }
// Six 26-wide cells plus five 8-pixel gaps: 156 + 40 = 196. The same 8-pixel gap is used when
// painting.
QSize AuthCodeCells::minimumSizeHint() const { return QSize(6 * 26 + 40, 56); }

// The invisible field covers the whole widget, so a click anywhere on the cells lands in it and
// gives it focus.
void AuthCodeCells::resizeEvent(QResizeEvent *) { m_edit->setGeometry(rect()); }

void AuthCodeCells::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The zero-delay timer runs after the show event finishes. Using the field as the timer's
    // context drops the call if the field is destroyed first.
    QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->setFocus(Qt::OtherFocusReason); });
}

void AuthCodeCells::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = cellWidth();
    // The row is centred. For example, a 40-wide cell gives a row of 6·40 + 40 = 280, so in a
    // 316-wide widget drawing starts at x = 18.
    const double rowWidth = 6 * w + 5 * 8;
    double x = (width() - rowWidth) / 2.0;
    const QString code = m_edit->text();
    const QFont font = appFont(AppTextRole::headlineSmall);
    for (int i = 0; i < 6; ++i) {
        const QRectF cell(x, 0, w, 56);
        fillRoundedRect(p, cell, 14, inputTokens().subtleFill);
        strokeRoundedRect(p, cell, 14,
                          i == code.size() ? inputTokens().accent : inputTokens().border, 1.5);
        if (i < code.size()) {
            p.setFont(font);
            p.setPen(inputTokens().text);
            p.drawText(cell, Qt::AlignCenter, code.mid(i, 1));
        }
        x += w + 8;
    }
}

// ---- step bar, badges ----

AuthStepBar::AuthStepBar(int total, QWidget *parent) : QWidget(parent), m_total(total) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The value is not clamped. Any value at or beyond total − 1 lights every segment.
void AuthStepBar::setCurrent(int current) {
    m_current = current;
    update();
}

void AuthStepBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The width is shared by total segments with 6-pixel gaps between them. For width 200 and
    // total 4, each segment is (200 − 18)/4 = 45.5, starting at 0, 51.5, 103 and 154.5.
    const double segment = (width() - 6.0 * (m_total - 1)) / m_total;
    for (int i = 0; i < m_total; ++i) {
        const QRectF r(i * (segment + 6), 0, segment, 4);
        // Every segment up to and including current is accented, so current 0 lights the first
        // one.
        fillRoundedRect(p, r, 2, i <= m_current ? inputTokens().accent : inputTokens().subtleFill);
    }
}

AuthSoftBadge::AuthSoftBadge(char32_t icon, double size, double radius, double iconSize,
                             QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_radius(radius), m_iconSize(iconSize) {
    // Only the height is fixed. The layout decides the width, and the square is centred within it.
    setFixedHeight(int(size));
}

void AuthSoftBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, m_size, m_size);
    r.moveCenter(QRectF(rect()).center());
    fillRoundedRect(p, r, m_radius, inputTokens().accentSoft);
    strokeRoundedRect(p, r, m_radius, inputTokens().accent, 1.0);
    paintGlyph(p, r, m_icon, m_iconSize, inputTokens().accentText);
}

// Positional initialisers in field order: size, radius, icon, iconSize, softGradient,
// deepGradient, topHighlight, shadowBlur, shadowOffsetY. For example, registration is 70 wide with
// a soft gradient, and splash is 96 with a deep one.
AuthLogoBadgeStyle AuthLogoBadgeStyle::login() {
    return {78, 24, glyph::basketball, 42, false, false, true, 40, 18};
}
AuthLogoBadgeStyle AuthLogoBadgeStyle::registration() {
    return {70, 22, glyph::personAdd, 38, true, false, false, 36, 16};
}
AuthLogoBadgeStyle AuthLogoBadgeStyle::splash() {
    return {96, 30, glyph::basketball, 52, false, true, false, 50, 22};
}

AuthLogoBadge::AuthLogoBadge(AuthLogoBadgeStyle style, QWidget *parent)
    : QWidget(parent), m_style(style) {
    setFixedHeight(int(style.size));
}

namespace {
QRectF centredSquare(const QWidget *w, double size) {
    QRectF r(0, 0, size, size);
    r.moveCenter(QRectF(w->rect()).center());
    return r;
}
} // namespace

// The glow has no spread. It is offset straight down and blurred according to the style.
void AuthLogoBadge::paintCastShadow(QPainter &p) const {
    const QRectF r = centredSquare(this, m_style.size);
    paintBoxShadow(p, r, m_style.radius,
                   BoxShadow{inputTokens().accentGlow, QPointF(0, m_style.shadowOffsetY),
                             m_style.shadowBlur, 0});
}

void AuthLogoBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = centredSquare(this, m_style.size);
    QLinearGradient g = alignedGradient(r, QPointF(-0.6, -1), QPointF(0.6, 1));
    // softGradient is tested first, so a style with both flags set gets the soft gradient. Without
    // either flag, a third stop puts the accent at 65 % of the way.
    if (m_style.softGradient) {
        g.setColorAt(0, inputTokens().accentText);
        g.setColorAt(1, inputTokens().accent);
    } else if (m_style.deepGradient) {
        g.setColorAt(0, inputTokens().accentText);
        g.setColorAt(1, inputTokens().accentStrong);
    } else {
        g.setColorAt(0, inputTokens().accentText);
        g.setColorAt(0.65, inputTokens().accent);
        g.setColorAt(1, inputTokens().accentStrong);
    }
    QPainterPath clip;
    clip.addRoundedRect(r, m_style.radius, m_style.radius);
    p.save();
    // Clipping to the rounded path makes the fill and the one-pixel top highlight follow the
    // corners. The glyph is drawn after restore, without the clip.
    p.setClipPath(clip);
    p.fillRect(r, g);
    if (m_style.topHighlight)
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), QColor(255, 255, 255, 89));
    p.restore();
    paintGlyph(p, r, m_style.icon, m_style.iconSize, Qt::white);
}

// ---- gradient button ----

AuthGradientButton::AuthGradientButton(const QString &label, AuthButtonStyle style, QWidget *parent)
    : AppTappable(parent), m_style(style) {
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A 16 ms tick repaints the spinner. It runs only while the button is busy and animations are
    // enabled.
    m_spinTimer.setInterval(16);
    connect(&m_spinTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QFont AuthGradientButton::labelFont() const {
    return appSansFont(14, 700, m_style.letterSpacing.value_or(0));
}

// Keeps the accessible name in step with the visible label, and recomputes geometry because the
// width follows the text.
void AuthGradientButton::setLabel(const QString &label) {
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void AuthGradientButton::setIcon(std::optional<char32_t> icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void AuthGradientButton::setBusy(bool busy, const QString &busyLabel) {
    // Repeating the same state and label does nothing, so the spinner's start time is not reset.
    if (busy == m_busy && busyLabel == m_busyLabel) return;
    m_busy = busy;
    m_busyLabel = busyLabel;
    if (busy) {
        // A button that turns busy mid-press does not stay lowered, nor tinted.
        m_pressed = false;
        setDown(false);
        // The spinner's phase is measured from here. With animations off the timer never starts,
        // and the spinner shows whatever phase it has when something else triggers a repaint.
        m_spinStart = QDateTime::currentMSecsSinceEpoch();
        if (appAnimationsEnabled()) m_spinTimer.start();
    } else {
        m_spinTimer.stop();
    }
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
    // Busy lowers the shadow's opacity, so its host must repaint it too.
    updateShadowHost(this);
}

QSize AuthGradientButton::sizeHint() const {
    const QFontMetricsF fm(labelFont());
    double w = fm.horizontalAdvance(text());
    if (m_icon) w += m_style.iconSize + 9;
    const double h = std::max(44.0, fm.height() + 2 * m_style.verticalPadding);
    // Width is text + optional icon (iconSize + 9) + 32 for the 16 inset on each side used in
    // paint. For example, 80 of text with a 21 icon gives 80 + 30 + 32 = 142. The height is never
    // below 44: a 17-high font with 13 of padding gives 43, which becomes 44.
    return QSize(int(std::ceil(w)) + 32, int(std::ceil(h)));
}

// The button can shrink to 44 wide but always keeps its preferred height.
QSize AuthGradientButton::minimumSizeHint() const { return QSize(44, sizeHint().height()); }

void AuthGradientButton::setPressedDown(bool pressed) {
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    update();
    // Pressing moves the shadow down by one, so the host repaints as well.
    updateShadowHost(this);
}

void AuthGradientButton::interactionChanged() {
    // The hover tint shows on a disabled button too, which the ink does not repaint for.
    update();
}

void AuthGradientButton::mousePressEvent(QMouseEvent *event) {
    // While busy, the press is accepted and never reaches AppTappable, so a tap cannot start.
    if (m_busy) {
        event->accept();
        return;
    }
    // Only the left button lowers the button. The base class still sees every button.
    if (event->button() == Qt::LeftButton) setPressedDown(true);
    AppTappable::mousePressEvent(event);
}

void AuthGradientButton::mouseReleaseEvent(QMouseEvent *event) {
    if (m_busy) {
        event->accept();
        return;
    }
    setPressedDown(false);
    AppTappable::mouseReleaseEvent(event);
}

void AuthGradientButton::keyPressEvent(QKeyEvent *event) {
    // Swallowing keys while busy also blocks activation from the keyboard.
    if (m_busy) {
        event->accept();
        return;
    }
    AppTappable::keyPressEvent(event);
}

void AuthGradientButton::focusOutEvent(QFocusEvent *event) {
    // Clears the lowered state if focus leaves mid-press, so the button does not stay down.
    setPressedDown(false);
    AppTappable::focusOutEvent(event);
}

void AuthGradientButton::paintCastShadow(QPainter &p) const {
    // The shadow uses the same 0.62 opacity as the busy button's body, and shifts down one pixel
    // only when pressed and not busy.
    if (m_busy) p.setOpacity(0.62);
    const QRectF r = QRectF(rect()).translated(0, m_pressed && !m_busy ? 1 : 0);
    paintBoxShadow(p, r, m_style.radius,
                   BoxShadow{inputTokens().accentGlow, QPointF(0, m_style.shadowOffsetY),
                             m_style.shadowBlur, m_style.shadowSpread});
}

void AuthGradientButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_busy ? 0.62 : 1.0);
    const bool lowered = m_pressed && !m_busy;
    // Lowered by one: the top row shows what lies beneath, as the whole button moves down.
    const QRectF r = QRectF(rect()).adjusted(0, lowered ? 1 : 0, 0, 0);
    QColor from = inputTokens().accentText;
    QColor to = inputTokens().accent;
    if (isHovered() && !m_busy) {
        // Hover lightens both gradient stops by 8 % toward white.
        from = mixToward(from, Qt::white, 0.08);
        to = mixToward(to, Qt::white, 0.08);
    }
    QLinearGradient g = alignedGradient(r, QPointF(-0.6, -1), QPointF(0.6, 1));
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    fillRoundedRect(p, r, m_style.radius, g);
    if (!m_busy) paintInk(p, r, m_style.radius, Qt::white);

    const QRectF content = r.adjusted(16, 0, -16, 0);
    p.setPen(Qt::white);
    p.setFont(labelFont());
    const QFontMetricsF fm(labelFont());
    if (m_busy) {
        const double phase =
            double((QDateTime::currentMSecsSinceEpoch() - m_spinStart) % 1333) / 1333.0;
        const double textW = m_busyLabel.isEmpty() ? 0 : 9 + fm.horizontalAdvance(m_busyLabel);
        const double total = 18 + textW;
        const double x = content.center().x() - total / 2;
        paintSpinner(p, QRectF(x, content.center().y() - 9, 18, 18), Qt::white, phase, 2);
        if (!m_busyLabel.isEmpty()) {
            // The label starts 27 after the spinner's left edge: 18 of spinner plus a 9 gap. The
            // spinner and label are centred together as one block.
            p.drawText(QPointF(x + 27, content.center().y() + (fm.ascent() - fm.descent()) / 2),
                       m_busyLabel);
        }
        return;
    }
    const double textW = fm.horizontalAdvance(text());
    const double total = textW + (m_icon ? m_style.iconSize + 9 : 0);
    double x = content.center().x() - total / 2;
    if (m_icon) {
        // The icon and label are centred as one block, with a 9-pixel gap after the icon.
        paintGlyph(p,
                   QRectF(x, content.center().y() - m_style.iconSize / 2, m_style.iconSize,
                          m_style.iconSize),
                   *m_icon, m_style.iconSize, Qt::white);
        x += m_style.iconSize + 9;
    }
    p.drawText(QPointF(x, content.center().y() + (fm.ascent() - fm.descent()) / 2), text());
}

// ---- card and frame ----

AuthCard::AuthCard(QWidget *parent) : AuthShadowHost(parent) {
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(22, 22, 22, 22);
    m_body->setSpacing(0);
}

void AuthCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    fillRoundedRect(p, r, 22, inputTokens().surfaceContainer);
    strokeRoundedRect(p, r, 22, inputTokens().border, 1.0);
    // The card paints its own casters' shadows over its surface but under its children. The card's
    // outer shadow lies outside its rectangle, so FrameContent paints that instead.
    paintCastShadows(p, this);
}

namespace {

// The whole scrolling area hosts the shadows, so glows reach past the 380-wide column.
class FrameContent final : public AuthShadowHost {
public:
    using AuthShadowHost::AuthShadowHost;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // findChildren is recursive, so every visible card anywhere inside gets the shadows token
        // around its box. After that, only casters whose nearest host is this widget are painted.
        for (AuthCard *card : findChildren<AuthCard *>()) {
            if (!card->isVisibleTo(this)) continue;
            const QRectF box(card->mapTo(this, QPoint(0, 0)), card->size());
            paintBoxShadows(p, box, 22, inputTokens().shadows);
        }
        paintCastShadows(p, this);
    }
};

} // namespace

AuthScreenFrame::AuthScreenFrame(AppScreenBg bg, QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = verticalScrollArea();
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

    // FrameContent becomes the scroll area's widget, making it the shadow host for anything
    // outside a card.
    auto *content = new FrameContent();
    auto *vertical = new QVBoxLayout(content);
    vertical->setContentsMargins(28, 28, 28, 28);
    vertical->setSpacing(0);
    m_columnWidget = new QWidget();
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The fade wraps the column widget, and its maximum width caps the column at 380.
    auto *fade = new ScreenFadeUp(m_columnWidget);
    fade->setMaximumWidth(380);
    fade->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred, and as wide as the room allows up to 380.
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->addStretch(1);
    // The 1000-to-1 stretch lets the column take almost all spare width up to 380, while the equal
    // side stretches keep it centred once it hits that cap.
    row->addWidget(fade, 1000);
    row->addStretch(1);
    // The stretches above and below centre the column vertically when it is shorter than the
    // viewport.
    vertical->addStretch(1);
    vertical->addLayout(row);
    vertical->addStretch(1);
    scroll->setWidget(content);
    // Handing a widget to a scroll area turns its fill on: turned off again here, or the
    // palette's plain colour hides the backdrop photograph behind the form.
    content->setAutoFillBackground(false);

    // Only the background widget goes into the outer layout. The scroll area is handed to it and
    // not added here.
    auto *background = new ScreenBackground(bg, scroll, this);
    outer->addWidget(background);
}

QWidget *authPadded(QWidget *child, QMargins margins) {
    // The box has no parent, so the layout it is added to takes ownership. Hiding the box hides
    // the child and its margins together.
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

} // namespace tessaly
