/*
 * Shows short-lived toasts and lasting notice bands in one palette of glyphs and colours.
 * showAppToast finds the host (the app window, else the top-level window), drops any toast already
 * there and creates one. The toast centres itself at the host's bottom and follows host resizes. A
 * 16 ms frame timer drives the fade and rise in and the fade out, and a single-shot life timer
 * starts the leave. Its shadow is a separate sibling in the host that the toast places, repaints,
 * raises, hides and deletes along with itself.
 */
#include "presentation/kit/user_feedback.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_window.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessaly {

namespace {

constexpr int kEnterMs = 220;
constexpr int kLeaveMs = 160;
constexpr double kToastRise = 10;
constexpr int kPadH = 14;
constexpr int kPadV = 11;
constexpr double kGlyph = 19;
constexpr int kGap = 9;
constexpr int kPillPadH = 12;
constexpr int kPillPadV = 7;
constexpr int kSideMargin = 14;
constexpr int kBottomMargin = 14;
constexpr double kRadius = 13;
const BoxShadow kShadow{QColor(0, 0, 0, 128), QPointF(0, 16), 36, 0};

QFont messageFont() { return appSansFont(13, 600); }
QFont pillFont() { return appSansFont(12, 700); }

// A null context gives no host, so no toast is shown.
QWidget *hostFor(const QWidget *context) {
    if (!context) return nullptr;
    if (AppWindow *win = AppWindow::of(context)) return win;
    return context->window();
}

// Lays the message out at `width`, returning its height and widest line.
QSizeF layoutMessage(const QString &text, double width, QTextLayout &layout) {
    layout.setText(text);
    layout.setFont(messageFont());
    QTextOption option;
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0, widest = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width >= 0 ? width : 1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, y);
}

} // namespace

char32_t appToastGlyph(AppToastKind kind) {
    switch (kind) {
    case AppToastKind::good:
        return glyph::checkCircle;
    case AppToastKind::bad:
        return glyph::error;
    case AppToastKind::warn:
        return glyph::info;
    }
    // Reached only for a value outside the enum, which falls back to the good kind; the colour
    // below does the same.
    return glyph::checkCircle;
}

QColor appToastColor(AppToastKind kind) {
    switch (kind) {
    case AppToastKind::good:
        return QColor(0x21, 0xD0, 0x7A);
    case AppToastKind::bad:
        return QColor(0xFF, 0x4D, 0x5E);
    case AppToastKind::warn:
        return QColor(0xFF, 0xB0, 0x20);
    }
    return QColor(0x21, 0xD0, 0x7A);
}

namespace detail {

// The toast's soft shadow reaches far beyond its box; it is drawn by a sibling that lets
// pointer input through, so the page around the toast stays usable.
class ToastShadow final : public QWidget {
public:
    ToastShadow(QWidget *host, AppToast *toast) : QWidget(host), m_toast(toast) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Blur 36 gives sigma 36 × 0.57735 + 0.5 ≈ 21.28 and reach ceil(63.85) = 64. The 16 px
    // downward offset makes the margins 64 at the sides, 48 above and 80 below.
    static QMargins extent() {
        const double sigma = kShadow.blurRadius * 0.57735 + 0.5;
        const int reach = static_cast<int>(std::ceil(3 * sigma));
        return QMargins(reach, reach - static_cast<int>(kShadow.offset.y()), reach,
                        reach + static_cast<int>(kShadow.offset.y()));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Held weakly, so nothing is drawn once the toast is gone; the box left inside the extent
        // is the toast's own rect, faded with it.
        if (!m_toast) return;
        QPainter p(this);
        p.setOpacity(m_toast->opacity());
        const QMargins m = extent();
        const QRectF box(m.left(), m.top(), width() - m.left() - m.right(),
                         height() - m.top() - m.bottom());
        paintBoxShadow(p, box, kRadius, kShadow);
    }

private:
    QPointer<AppToast> m_toast;
};

} // namespace detail

AppToast::AppToast(QWidget *host, const QString &message, AppToastOptions options)
    : QWidget(host), m_host(host), m_message(message), m_options(std::move(options)),
      m_shadow(new detail::ToastShadow(host, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAccessibleName(message);
    host->installEventFilter(this);
    m_frame.setInterval(16);
    // Each tick deletes the toast once the leave fade is over, stops ticking after the enter when
    // not leaving, and otherwise re-places and repaints toast and shadow.
    connect(&m_frame, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        if (m_leaving && now >= m_leaveAt + kLeaveMs) {
            deleteLater();
            return;
        }
        if (!m_leaving && now >= kEnterMs) m_frame.stop();
        place();
        update();
        if (m_shadow) m_shadow->update();
    });
    m_life.setSingleShot(true);
    connect(&m_life, &QTimer::timeout, this, &AppToast::hideToast);
    m_clock.start();
    // Without animations the frame timer never runs, and opacity and rise stay at their end
    // values.
    if (appAnimationsEnabled()) m_frame.start();
    // A negative duration counts as 0, so the leave begins on the next timer pass.
    m_life.start(std::max(0, m_options.durationMs));
    place();
    m_shadow->show();
    show();
    raiseAppToast(host);
}

// The shadow belongs to the host, not the toast, so it is deleted here or it would outlive the
// toast.
AppToast::~AppToast() { delete m_shadow.data(); }

AppToast::Geometry AppToast::measure(int maxWidth) const {
    Geometry g;
    const QFontMetricsF pm(pillFont());
    QSizeF pill;
    if (m_options.action) {
        pill = QSizeF(pm.horizontalAdvance(m_options.action->label) + 2 * kPillPadH,
                      pm.height() + 2 * kPillPadV);
    }
    const double fixed = 2 * kPadH + kGlyph + kGap + (m_options.action ? kGap + pill.width() : 0);
    QTextLayout natural;
    const QSizeF one = layoutMessage(m_message, -1, natural);
    double textW = one.width();
    double textH = one.height();
    // Only an overlong line wraps. With no action, fixed = 28 + 19 + 9 = 56; at maxWidth 300 the
    // text gets 244, then narrows to the widest wrapped line rounded up. The 40 px floor can make
    // the box wider than maxWidth.
    if (fixed + textW > maxWidth) {
        textW = std::max(40.0, maxWidth - fixed);
        QTextLayout wrapped;
        const QSizeF s = layoutMessage(m_message, textW, wrapped);
        textH = s.height();
        textW = std::min(textW, std::ceil(s.width()));
    }
    // Height is the tallest of glyph, text and pill plus 11 above and below; each part is centred
    // in it.
    const double contentH = std::max({kGlyph, textH, pill.height()});
    const int w = static_cast<int>(std::ceil(fixed + textW));
    const int h = static_cast<int>(std::ceil(contentH + 2 * kPadV));
    g.box = QSize(w, h);
    g.glyph = QRectF(kPadH, (h - kGlyph) / 2, kGlyph, kGlyph);
    g.text = QRectF(kPadH + kGlyph + kGap, (h - textH) / 2, textW, textH);
    if (m_options.action)
        g.pill =
            QRectF(g.text.right() + kGap, (h - pill.height()) / 2, pill.width(), pill.height());
    return g;
}

QSize AppToast::sizeHint() const { return m_geometry.box; }

QRect AppToast::actionRect() const { return m_geometry.pill.toAlignedRect(); }

// The enter fades up over 220 ms from construction and the leave fades down over 160 ms from
// m_leaveAt; both clamp, holding at 1 or 0 past the end.
double AppToast::opacity() const {
    if (!appAnimationsEnabled()) return 1.0;
    const qint64 now = m_clock.elapsed();
    if (m_leaving)
        return 1.0 -
               easeCurve(std::clamp(static_cast<double>(now - m_leaveAt) / kLeaveMs, 0.0, 1.0));
    return easeCurve(std::clamp(static_cast<double>(now) / kEnterMs, 0.0, 1.0));
}

// Added to y: eases from 10 to 0 during the enter, so the toast slides up; 0 while leaving, so the
// fade-out stays in place.
double AppToast::rise() const {
    if (!appAnimationsEnabled() || m_leaving) return 0;
    const double v =
        easeCurve(std::clamp(static_cast<double>(m_clock.elapsed()) / kEnterMs, 0.0, 1.0));
    return (1.0 - v) * kToastRise;
}

void AppToast::place() {
    if (!m_host) return;
    // Room inside 14 px side margins, never below 60. The bottom sits 14 px plus the rounded
    // bottomInset above the host's bottom.
    const int maxWidth = std::max(60, m_host->width() - 2 * kSideMargin);
    m_geometry = measure(maxWidth);
    const QSize box = m_geometry.box;
    const int x = (m_host->width() - box.width()) / 2;
    const int y = m_host->height() - static_cast<int>(std::lround(m_options.bottomInset)) -
                  kBottomMargin - box.height() + static_cast<int>(std::lround(rise()));
    setGeometry(x, y, box.width(), box.height());
    if (m_shadow) m_shadow->setGeometry(geometry().marginsAdded(detail::ToastShadow::extent()));
}

void AppToast::hideToast() {
    // A second call, from a tap during the fade or the life timer, does nothing.
    if (m_leaving) return;
    m_leaving = true;
    m_life.stop();
    // While fading out, clicks pass through to the page.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!appAnimationsEnabled()) {
        hide();
        deleteLater();
        return;
    }
    m_leaveAt = m_clock.elapsed();
    m_frame.start();
}

void AppToast::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const AppTokens &t = AppTokensOf::tokens();
    const QRectF box = QRectF(rect());
    fillRoundedRect(p, box, kRadius, t.tooltipBg);
    strokeRoundedRect(p, box, kRadius, QColor(255, 255, 255, 26), 1.0);
    paintGlyph(p, m_geometry.glyph, appToastGlyph(m_options.kind), kGlyph,
               appToastColor(m_options.kind));

    QTextLayout layout;
    // Laid out again at the measured width plus a pixel, so rounding does not break lines
    // differently from measure.
    layoutMessage(m_message, m_geometry.text.width() + 1.0, layout);
    p.setPen(QColor(255, 255, 255));
    layout.draw(&p, m_geometry.text.topLeft());

    if (m_options.action) {
        const QRectF pill = m_geometry.pill;
        const int alpha = m_pillPressed ? 66 : (m_pillHovered ? 56 : 41); // white at 0.16 at rest
        fillRoundedRect(p, pill, 10, QColor(255, 255, 255, alpha));
        p.setFont(pillFont());
        p.setPen(QColor(255, 255, 255));
        p.drawText(pill, Qt::AlignCenter, m_options.action->label);
    }
}

void AppToast::hideEvent(QHideEvent *event) {
    if (m_shadow) m_shadow->hide();
    QWidget::hideEvent(event);
}

void AppToast::mouseMoveEvent(QMouseEvent *event) {
    const bool over = m_options.action && m_geometry.pill.contains(event->position());
    if (over != m_pillHovered) {
        m_pillHovered = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

// Every press is accepted so it does not reach the page below; only a left press on the pill arms
// the tap.
void AppToast::mousePressEvent(QMouseEvent *event) {
    m_pillPressed = event->button() == Qt::LeftButton && m_options.action &&
                    m_geometry.pill.contains(event->position());
    update();
    event->accept();
}

void AppToast::mouseReleaseEvent(QMouseEvent *event) {
    // A tap needs both press and release on the pill. The callback is copied, the toast starts
    // leaving, then the callback runs.
    const bool tap = m_pillPressed && m_geometry.pill.contains(event->position());
    m_pillPressed = false;
    update();
    event->accept();
    if (tap && m_options.action) {
        auto action = m_options.action->onPressed;
        hideToast();
        if (action) action();
    }
}

void AppToast::leaveEvent(QEvent *event) {
    m_pillHovered = false;
    update();
    QWidget::leaveEvent(event);
}

bool AppToast::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

// The first direct-child toast that is not leaving, or null.
AppToast *currentAppToast(const QWidget *context) {
    QWidget *host = hostFor(context);
    if (!host) return nullptr;
    const auto toasts = host->findChildren<AppToast *>(Qt::FindDirectChildrenOnly);
    for (AppToast *toast : toasts) {
        if (!toast->isLeaving()) return toast;
    }
    return nullptr;
}

namespace {
constexpr int kNoticePadH = 16;
constexpr int kNoticePadV = 10;

// The room of the band's words in a band `width` wide.
double noticeTextWidth(int width) {
    // Room beside glyph and paddings, at least 40: a 400 px band gives 400 − 32 − 19 − 9 = 340.
    return std::max(40.0, double(width) - 2 * kNoticePadH - kGlyph - kGap);
}
} // namespace

AppLastingNotice::AppLastingNotice(QWidget *parent, const QString &message, AppToastKind kind)
    : QWidget(parent), m_message(message), m_kind(kind) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(message);
}

int AppLastingNotice::heightForWidth(int width) const {
    QTextLayout layout;
    const QSizeF text = layoutMessage(m_message, noticeTextWidth(width), layout);
    // The taller of glyph and wrapped text, plus 10 above and below.
    return int(std::ceil(std::max(kGlyph, text.height()) + 2 * kNoticePadV));
}

QSize AppLastingNotice::sizeHint() const {
    // Without a parent the width is taken as 800.
    const int w = parentWidget() ? parentWidget()->width() : 800;
    return QSize(w, heightForWidth(w));
}

void AppLastingNotice::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTokens &t = AppTokensOf::tokens();
    // The toast's dark ground in every theme, with the kind's colour along its foot, so the
    // band reads as the same voice as the toasts.
    p.fillRect(rect(), t.tooltipBg);
    p.fillRect(QRectF(0, height() - 2, width(), 2), appToastColor(m_kind));
    QTextLayout layout;
    const QSizeF text = layoutMessage(m_message, noticeTextWidth(width()), layout);
    const double contentH = std::max(kGlyph, text.height());
    const double top = (height() - contentH) / 2;
    paintGlyph(p, QRectF(kNoticePadH, top + (contentH - kGlyph) / 2, kGlyph, kGlyph),
               appToastGlyph(m_kind), kGlyph, appToastColor(m_kind));
    p.setPen(QColor(255, 255, 255));
    layout.draw(&p, QPointF(kNoticePadH + kGlyph + kGap, top + (contentH - text.height()) / 2));
}

QPointer<AppToast> showAppToast(QWidget *context, const QString &message, AppToastOptions options) {
    QWidget *host = hostFor(context);
    if (!host) return nullptr;
    // The toast on show goes at once, so two toasts are never seen together.
    for (AppToast *old : host->findChildren<AppToast *>(Qt::FindDirectChildrenOnly)) {
        // Hiding also hides each old shadow; leaving toasts go too.
        old->hide();
        old->deleteLater();
    }
    return new AppToast(host, message, std::move(options));
}

void raiseAppToast(QWidget *host) {
    if (!host) return;
    for (AppToast *toast : host->findChildren<AppToast *>(Qt::FindDirectChildrenOnly)) {
        // Each shadow is raised before its toast, so the toast ends just above it.
        if (toast->m_shadow) toast->m_shadow->raise();
        toast->raise();
    }
}

} // namespace tessaly
