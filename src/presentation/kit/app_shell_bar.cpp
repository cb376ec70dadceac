/*
 * Builds the top bar of the app's screens and its square icon buttons. Each button eases an
 * emphasis value between 0 and 1 when hover or keyboard focus changes, and repaints its outline
 * from that value. The bar lays its buttons and title in a row inside a content widget that is
 * capped at 1280 wide and centred. It recomputes insets and height from the window's width on
 * show, on its own resize and, through an event filter, on the window's resize. The menu button
 * opens the destination sheet and reports a different choice to the caller.
 */
#include "presentation/kit/app_shell_bar.h"

#include "core/theme/app_icons.h"
#include "core/theme/app_tokens.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace tessaly {

namespace {
constexpr int kMaxContentWidth = 1280;
} // namespace

AppBarIconButton::AppBarIconButton(char32_t glyph, double glyphSize, std::function<void()> onTap,
                                   const QString &tooltip, QWidget *parent)
    : AppTappable(parent), m_glyph(glyph), m_glyphSize(glyphSize),
      m_anim(new QVariantAnimation(this)) {
    setFixedSize(40, 40);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    if (onTap) setOnTap(std::move(onTap));
    m_anim->setDuration(150);
    // Each animation step stores the emphasis and repaints; the outline blends border into accent
    // by that amount.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_emphasis = v.toDouble();
        update();
    });
}

void AppBarIconButton::interactionChanged() {
    // Eases towards 1 while hovered or showing keyboard focus, and back to 0 otherwise.
    animateTo(m_anim, m_emphasis, (isHovered() || showsFocus()) ? 1.0 : 0.0);
}

void AppBarIconButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    const QRectF box = QRectF(rect());
    const double r = appMetrics::buttonRadius;
    fillRoundedRect(p, box, r, t.subtleFill);
    paintInk(p, box, r, t.text);
    strokeRoundedRect(p, box, r, lerpColor(t.border, t.accent, m_emphasis), 1.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft && m_glyph == glyph::arrowBack;
    if (rtl) {
        // The back arrow points the other way in right-to-left layouts.
        p.translate(width(), 0);
        // Together with the translate above, this maps x to width − x and so mirrors the glyph
        // about the button's centre.
        p.scale(-1, 1);
    }
    paintGlyph(p, box, m_glyph, m_glyphSize, t.text);
}

AppShellBar::AppShellBar(const QString &title, AppNavDest current,
                         std::function<void(AppNavDest)> onNavigate, std::function<void()> onBack,
                         QWidget *parent)
    : QWidget(parent), m_current(current), m_onNavigate(std::move(onNavigate)),
      m_content(new QWidget(this)), m_row(new QHBoxLayout(m_content)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The menu keeps the first place on every page and the back arrow comes after it, so
    // one spot never does two different things from page to page.
    m_menu = new AppBarIconButton(
        glyph::menu, 23, [this] { openMenu(); }, QStringLiteral("Ir para"), m_content);
    m_row->addWidget(m_menu);
    if (onBack) {
        m_back = new AppBarIconButton(glyph::arrowBack, 21, std::move(onBack),
                                      QStringLiteral("Voltar"), m_content);
        m_row->addWidget(m_back);
    }
    m_title = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium), AppColor::text,
                          m_content);
    m_title->setWordWrap(false);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An ignored width lets a long title shrink with the row instead of widening the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyWidth();
}

void AppShellBar::setTitle(const QString &title) { m_title->setText(title); }

void AppShellBar::setCurrent(AppNavDest current) { m_current = current; }

void AppShellBar::openMenu() {
    QPointer<AppShellBar> self(this);
    // Captured now, so a choice is compared with the destination that was current when the sheet
    // opened.
    const AppNavDest current = m_current;
    fireAndForget(
        showAppNavSheet(this, current).then([self, current](std::optional<AppNavDest> dest) {
            // The bar may be gone or hidden by the time the sheet closes; picking the already-open
            // destination does nothing.
            if (!self || !dest || *dest == current || !self->isVisible()) return;
            if (self->m_onNavigate) self->m_onNavigate(*dest);
        }),
        QStringLiteral("abrir o menu"));
}

void AppShellBar::applyWidth() {
    const QWidget *win = window();
    // The wide layout follows the window's width, or the bar's own width when the bar is the
    // window.
    const double windowWidth = (win && win != this) ? win->width() : width();
    m_wide = AppLayout::isWide(windowWidth);
    const int padH = m_wide ? 16 : 12;
    const int padV = m_wide ? 11 : 9;
    m_row->setContentsMargins(padH, padV, padH, padV);
    m_row->setSpacing(m_wide ? 12 : 9);
    // The 40 button plus both insets plus the one-pixel hairline: 63 when wide, 59 otherwise.
    setFixedHeight(40 + 2 * padV + 1);
    const int contentWidth = std::min(kMaxContentWidth, width());
    // Content stops one pixel short of the bottom so it never covers the hairline.
    m_content->setGeometry((width() - contentWidth) / 2, 0, contentWidth, height() - 1);
}

void AppShellBar::showEvent(QShowEvent *event) {
    QWidget *win = window();
    // The filter follows the window the bar is shown in, and is taken off the old window when that
    // changes.
    if (win != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        if (win && win != this) win->installEventFilter(this);
    }
    applyWidth();
    QWidget::showEvent(event);
}

bool AppShellBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) applyWidth();
    return QWidget::eventFilter(watched, event);
}

void AppShellBar::resizeEvent(QResizeEvent *event) {
    applyWidth();
    QWidget::resizeEvent(event);
}

void AppShellBar::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.card2);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
}

} // namespace tessaly
