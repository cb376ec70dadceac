/*
 * Builds the blocking update screen as a column of badge, title, version paragraph, optional notes
 * card, error notice, progress bar and gradient download button, wrapped in a fade-up, a scroll
 * area and a background. The screen keeps three pieces of state (busy, progress and error), and
 * redraw() copies them into the widgets after every change. A tap starts downloadAndInstall as a
 * coroutine. It sets busy, takes progress fractions through a callback guarded by a QPointer, and
 * finally stores a thrown message, the installer's failure text or a prompt to finish the install.
 * UpdateColumn paints the button's glow behind it, so the column's margins and the outer insets
 * are shifted by the glow's reach.
 */
#include "presentation/app/update_available_screen.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/screen_background.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly::detail {

// The badge, notice box and main button below follow the look of the authentication form
// kit, whose screens share them.

namespace {

// The button's glow, drawn by the column behind the button, since it reaches past it.
struct Glow {
    // Shadow parameters given to paintBoxShadow by UpdateColumn. Blur plus spread is the reach
    // past each side: 24 + (-8) = 16 px.
    double blur = 24;
    double spread = -8;
    double offsetY = 10;
    // How far it reaches past the button on each side.
    int side() const { return int(std::ceil(std::max(0.0, blur + spread))); }
    // The downward reach adds the offset: 24 - 8 + 10 = 26 px. This is why the column's bottom
    // margin is larger than its side margins.
    int below() const { return int(std::ceil(std::max(0.0, blur + spread + offsetY))); }
};
// A single instance, so the layout margins and the painted shadow always agree.
constexpr Glow kGlow{};

// Wraps content in a slot whose bottom margin is spaceBelow. Hiding the slot therefore also
// removes the gap under the content, which the notice and bar slots rely on.
QWidget *spaced(QWidget *content, int spaceBelow) {
    auto *slot = new QWidget();
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, spaceBelow);
    layout->setSpacing(0);
    layout->addWidget(content);
    return slot;
}

// A fixed square badge: a soft accent fill, a 1 px accent outline and a glyph of iconSize drawn
// inside the same box.
class SoftBadge final : public QWidget {
public:
    SoftBadge(char32_t glyph, double size, double radius, double iconSize)
        : m_glyph(glyph), m_size(size), m_radius(radius), m_iconSize(iconSize) {
        // The double size is truncated for the widget size but used unrounded for painting.
        setFixedSize(int(size), int(size));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, m_size, m_size);
        fillRoundedRect(p, box, m_radius, t.accentSoft);
        strokeRoundedRect(p, box, m_radius, t.accent, 1.0);
        paintGlyph(p, box, m_glyph, m_iconSize, t.accentText);
    }

private:
    char32_t m_glyph;
    double m_size;
    double m_radius;
    double m_iconSize;
};

} // namespace

// An error box: the danger mark and the message on the soft danger fill.
class UpdateNoticeBox final : public QWidget {
public:
    // Starts with empty text; setMessage fills it in, and the screen shows or hides the
    // surrounding slot.
    UpdateNoticeBox() {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 11, 12, 11);
        row->setSpacing(7);
        auto *icon = new AppIcon(glyph::error, 17, AppColor::danger);
        // Top alignment keeps the mark beside the first line when the message wraps.
        row->addWidget(icon, 0, Qt::AlignTop);
        AppTextStyle style;
        style.size = 12;
        style.lineHeight = 1.5;
        m_text = new AppText(QString(), style, AppColor::danger);
        m_text->setObjectName(QStringLiteral("updateNotice"));
        row->addWidget(m_text, 1);
    }
    void setMessage(const QString &message) { m_text->setText(message); }

protected:
    // Only the rounded fill is painted here; the icon and text are child widgets drawn on top.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 12, AppTokensOf::tokens().dangerSoft);
    }

private:
    AppText *m_text;
};

// A bar 4 high with round ends: the fraction when it is known, else a moving segment.
class UpdateProgressBar final : public QWidget {
public:
    // A 16 ms timer repaints for the moving segment; m_clock supplies the animation phase.
    UpdateProgressBar() {
        setObjectName(QStringLiteral("updateProgress"));
        setFixedHeight(4);
        setAttribute(Qt::WA_TranslucentBackground);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        m_clock.start();
    }
    // Passing none switches to the indeterminate animation. syncTimer then decides whether frames
    // need to run.
    void setValue(std::optional<double> value) {
        m_value = value;
        syncTimer();
        update();
    }
    std::optional<double> value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        const double r = track.height() / 2;
        fillRoundedRect(p, track, r, t.subtleFill);
        const QPainterPath clip = roundedPath(track, r);
        // Clipping to the rounded track trims the moving segment, which can extend past both ends.
        p.setClipPath(clip);
        if (m_value) {
            // The value is clamped to 0..1. For example, 0.25 on a 200 px track fills 50 px; a
            // width of 0 draws nothing.
            const double w = track.width() * std::clamp(*m_value, 0.0, 1.0);
            if (w > 0) fillRoundedRect(p, QRectF(0, 0, w, track.height()), r, t.accent);
            return;
        }
        // One segment sweeping across, growing then shrinking, once every 1.8 s.
        const double phase =
            appAnimationsEnabled() ? double(m_clock.elapsed() % 1800) / 1800.0 : 0.55;
        // The head's input goes from 0 to 1 over phase 0 to about 0.714, and the tail's over about
        // 0.286 to 1. The two therefore move apart, then close. With animations off, phase is
        // fixed at 0.55, giving a still segment.
        const double head = easeCurve(std::min(1.0, phase * 1.4));
        const double tail = easeCurve(std::max(0.0, phase * 1.4 - 0.4));
        // Scaling by 1.2 and shifting by -0.1 maps 0..1 to -0.1w..1.1w, so the segment enters and
        // leaves off the track.
        const double x0 = track.width() * (tail * 1.2 - 0.1);
        const double x1 = track.width() * (head * 1.2 - 0.1);
        if (x1 > x0) fillRoundedRect(p, QRectF(x0, 0, x1 - x0, track.height()), r, t.accent);
    }
    // Showing and hiding re-check the timer, so a hidden bar does not keep repainting.
    void showEvent(QShowEvent *) override { syncTimer(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }

private:
    // Frames run only while indeterminate, visible and with animations enabled. A known fraction
    // repaints only through setValue.
    void syncTimer() {
        if (!m_value && isVisible() && appAnimationsEnabled())
            m_timer.start();
        else
            m_timer.stop();
    }

    std::optional<double> m_value;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The main action: white glyph and label on the accent gradient; busy shows a spinner and
// the busy label, dimmed, and takes no taps.
class UpdateGradientButton final : public AppTappable {
public:
    UpdateGradientButton(const QString &label, const QString &busyLabel)
        : m_label(label), m_busyLabel(busyLabel) {
        setObjectName(QStringLiteral("updateButton"));
        setText(label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_spinTimer.setInterval(16);
        QObject::connect(&m_spinTimer, &QTimer::timeout, this, [this] { update(); });
        m_spinClock.start();
    }

    // Does nothing when the state is unchanged. Becoming busy swaps the label, cancels any ink
    // ripple and starts the spinner timer.
    void setBusy(bool busy) {
        if (busy == m_busy) return;
        m_busy = busy;
        setText(busy ? m_busyLabel : m_label);
        if (busy) ink()->cancel();
        if (busy && appAnimationsEnabled())
            m_spinTimer.start();
        else
            m_spinTimer.stop();
        // The label width changes sizeHint. The parent is repainted because UpdateColumn draws the
        // glow using this button's opacity.
        updateGeometry();
        update();
        if (parentWidget()) parentWidget()->update();
    }
    bool isBusy() const { return m_busy; }
    // Pressed and able to take the tap: the whole button sits one lower.
    bool looksPressed() const { return isDown() && !m_busy; }
    // Shared with UpdateColumn, so the glow dims together with the button while busy.
    double opacity() const { return m_busy ? 0.62 : 1.0; }

    // Width is 32 of padding, a 21 px glyph, a 9 px gap and the label's advance. Height is at
    // least 44. For example, a 19 px font height gives max(19, 21) + 24 = 45.
    QSize sizeHint() const override {
        const QFontMetricsF fm(labelFont());
        const double content = std::max(fm.height(), 21.0);
        const int h = int(std::ceil(std::max(44.0, content + 2 * kVerticalPadding)));
        const double w = 32 + 21 + 9 + fm.horizontalAdvance(m_busy ? m_busyLabel : m_label);
        return QSize(int(std::ceil(w)), h);
    }
    // A minimum width of 120 lets the layout squeeze the button below its label width.
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    // Presses are refused while busy. The parent repaints so the glow follows the pressed
    // one-pixel shift.
    void mousePressEvent(QMouseEvent *event) override {
        if (m_busy) return;
        AppTappable::mousePressEvent(event);
        if (parentWidget()) parentWidget()->update();
    }
    // Release always reaches the base class and repaints the parent, so the glow returns from its
    // pressed offset.
    void mouseReleaseEvent(QMouseEvent *event) override {
        AppTappable::mouseReleaseEvent(event);
        if (parentWidget()) parentWidget()->update();
    }
    // Keyboard activation is refused while busy, just like mouse presses.
    void keyPressEvent(QKeyEvent *event) override {
        if (m_busy) return;
        AppTappable::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent *event) override {
        AppTappable::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override {
        AppTappable::leaveEvent(event);
        update();
    }
    // Painting order is gradient fill, then ink (only when not busy), then focus ring, then the
    // lead icon and label, which are centred together as one group.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        p.setOpacity(opacity());
        box.translate(0, looksPressed() ? 1 : 0);
        QColor from = t.accentText;
        QColor to = t.accent;
        if (underMouse() && !m_busy) {
            from = mixToward(from, Qt::white, 0.08);
            to = mixToward(to, Qt::white, 0.08);
        }
        // The gradient runs diagonally across the box. Hover lightens both ends by 8% toward
        // white.
        QLinearGradient g = alignedGradient(box, QPointF(-0.6, -1), QPointF(0.6, 1));
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        fillRoundedRect(p, box, kRadius, g);
        if (!m_busy) paintInk(p, box, kRadius, QColor(255, 255, 255));
        if (showsFocus())
            strokeRoundedRect(p, box.adjusted(2, 2, -2, -2), kRadius - 2,
                              QColor(255, 255, 255, 200), 1.5);

        const QFont font = labelFont();
        const QFontMetricsF fm(font);
        const QString text = m_busy ? m_busyLabel : m_label;
        // The lead is an 18 px spinner when busy or a 21 px glyph otherwise. For example, a label
        // of 100 px gives a 130 px group that starts 65 px left of centre.
        const double leadWidth = m_busy ? 18 : 21;
        const double total = leadWidth + 9 + fm.horizontalAdvance(text);
        double x = box.center().x() - total / 2;
        const double cy = box.center().y();
        if (m_busy) {
            // The spinner cycles every 1333 ms; with animations off it stays still at phase 0.3.
            const double phase =
                appAnimationsEnabled() ? double(m_spinClock.elapsed() % 1333) / 1333.0 : 0.3;
            paintSpinner(p, QRectF(x, cy - 9, 18, 18), QColor(255, 255, 255), phase, 2);
        } else {
            paintGlyph(p, QRectF(x, cy - 10.5, 21, 21), glyph::download, 21, QColor(255, 255, 255));
        }
        x += leadWidth + 9;
        p.setFont(font);
        p.setPen(QColor(255, 255, 255));
        p.drawText(QRectF(x, box.top(), box.right() - x, box.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    // Also passed as the glow's radius in UpdateColumn, so the shadow matches the button's
    // corners.
    static constexpr double kRadius = 14;
    static constexpr double kVerticalPadding = 12;
    static QFont labelFont() { return appSansFont(14, 700); }

    QString m_label;
    QString m_busyLabel;
    bool m_busy = false;
    QTimer m_spinTimer;
    QElapsedTimer m_spinClock;
};

// The screen's column; it paints the button's glow, which reaches past the button.
class UpdateColumn final : public QWidget {
public:
    UpdateColumn() { setAttribute(Qt::WA_TranslucentBackground); }
    void setButton(UpdateGradientButton *button) { m_button = button; }

protected:
    // The button is a direct child of the column, so its geometry is already in column
    // coordinates. Opacity and the one-pixel pressed shift mirror the button's own paintEvent.
    void paintEvent(QPaintEvent *) override {
        if (!m_button || !m_button->isVisible()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_button->opacity());
        const QRectF box =
            QRectF(m_button->geometry()).translated(0, m_button->looksPressed() ? 1 : 0);
        paintBoxShadow(p, box, 14,
                       BoxShadow{AppTokensOf::tokens().accentGlow, QPointF(0, kGlow.offsetY),
                                 kGlow.blur, kGlow.spread});
    }

private:
    // A guarded pointer, so painting stops once the button is destroyed.
    QPointer<UpdateGradientButton> m_button;
};

UpdateAvailableScreen::UpdateAvailableScreen(UpdateInfo info, QString currentVersion,
                                             Installer installer, QWidget *parent)
    : QWidget(parent), m_info(std::move(info)), m_currentVersion(std::move(currentVersion)),
      m_installer(std::move(installer)) {
    // Everything is built here and never rebuilt. Later changes only show, hide or update the
    // widgets kept in the member pointers.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *column = new UpdateColumn();
    auto *stack = new QVBoxLayout(column);
    // Room for the button's glow on the sides and below; the outer inset is reduced by as much.
    stack->setContentsMargins(kGlow.side(), 0, kGlow.side(), kGlow.below());
    stack->setSpacing(0);

    stack->addWidget(spaced(new SoftBadge(glyph::mobileArrowDown, 76, 24, 40), 18), 0,
                     Qt::AlignHCenter);

    auto *title = new AppText(QStringLiteral("Atualização necessária"), AppTextRole::headlineLarge,
                              AppColor::text);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(spaced(title, 10));

    AppTextStyle paragraphStyle;
    paragraphStyle.size = 14;
    paragraphStyle.lineHeight = 1.6;
    auto *paragraph = new AppText(QString(), paragraphStyle, AppColor::textMuted);
    paragraph->setObjectName(QStringLiteral("updateVersions"));
    // Both versions are drawn bold in the main text color; the surrounding sentence keeps the
    // paragraph style.
    paragraph->setSpans({
        {QStringLiteral("Sua versão é a "), std::nullopt, std::nullopt},
        {m_currentVersion, 700, AppColor::text},
        {QStringLiteral(" e já existe a "), std::nullopt, std::nullopt},
        {m_info.version, 700, AppColor::text},
        {QStringLiteral(". Atualize para continuar usando o Tessaly."), std::nullopt, std::nullopt},
    });
    paragraph->setAlignment(Qt::AlignHCenter);
    stack->addWidget(spaced(paragraph, 22));

    // The notes card exists only when there are notes; with none, the paragraph is followed
    // directly by the notice slot.
    if (!m_info.notes.isEmpty()) {
        auto *box = new AppCard();
        box->setObjectName(QStringLiteral("updateNotes"));
        box->setFillRole(AppColor::surfaceContainer);
        box->setOutlineRole(AppColor::border);
        box->setRadius(16);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(14, 14, 14, 14);
        inner->setSpacing(8);
        AppTextStyle heading;
        heading.size = 11;
        heading.weight = 800;
        heading.letterSpacing = 0.88;
        inner->addWidget(new AppText(QStringLiteral("NOVIDADES DA ") + m_info.version, heading,
                                     AppColor::textMuted));
        AppTextStyle lines;
        lines.size = 13;
        lines.lineHeight = 1.7;
        // One note per line; a line separator breaks the line where a newline would not.
        auto *notes = new AppText(m_info.notes.join(QChar::LineSeparator), lines, AppColor::text);
        notes->setObjectName(QStringLiteral("updateNoteLines"));
        inner->addWidget(notes);
        stack->addWidget(spaced(box, 20));
    }

    // The notice and bar slots stay in the layout and are only toggled by redraw.
    m_notice = new UpdateNoticeBox();
    m_noticeSlot = spaced(m_notice, 16);
    stack->addWidget(m_noticeSlot);

    m_bar = new UpdateProgressBar();
    m_barSlot = spaced(m_bar, 16);
    stack->addWidget(m_barSlot);

    m_button = new UpdateGradientButton(QStringLiteral("Baixar e atualizar"),
                                        QStringLiteral("Baixando e instalando…"));
    // The attempt is started without awaiting it. Repeated taps are refused both by the busy
    // button and by the guard at the top of downloadAndInstall.
    m_button->setOnTap(
        [this] { fireAndForget(downloadAndInstall(), QStringLiteral("baixar a atualização")); });
    stack->addWidget(m_button);
    column->setButton(m_button);

    // Centred, at most 380 wide plus the glow's room, scrolling when the window is short.
    column->setMaximumWidth(380 + 2 * kGlow.side());
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *fade = new ScreenFadeUp(column);
    auto *content = new QWidget();
    auto *outer = new QVBoxLayout(content);
    // The insets are reduced by the glow's reach so the visible button still sits 30 px from the
    // edges. That gives 30 - 16 = 14 at the sides and max(0, 30 - 26) = 4 at the bottom.
    outer->setContentsMargins(30 - kGlow.side(), 30, 30 - kGlow.side(),
                              std::max(0, 30 - kGlow.below()));
    // The equal stretches above and below centre the column vertically when the window is tall.
    outer->addStretch(1);
    auto *row = new QHBoxLayout();
    // With zero-stretch spacers and a width-capped fade, spare width is split evenly on both
    // sides, centring the column.
    row->addStretch(0);
    row->addWidget(fade, 1);
    row->addStretch(0);
    outer->addLayout(row);
    outer->addStretch(1);
    // The fade wrapper is capped at the column's maximum so the wrapper cannot widen beyond its
    // content.
    fade->setMaximumWidth(column->maximumWidth());
    auto *scroll = new AppScrollArea(content);

    auto *background = new ScreenBackground(AppScreenBg::none, scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);

    // The initial state (no error, not busy) hides the notice and bar and leaves the button idle.
    redraw();
}

// The only place that maps screen state onto the widgets; every state change is followed by a call
// here.
void UpdateAvailableScreen::redraw() {
    m_noticeSlot->setVisible(m_error.has_value());
    if (m_error) m_notice->setMessage(*m_error);
    m_barSlot->setVisible(m_busy);
    m_bar->setValue(m_progress);
    m_button->setBusy(m_busy);
}

// The busy guard makes a call during a running attempt return at once. Previous progress and error
// are cleared so the bar starts indeterminate and the old notice disappears.
QCoro::Task<> UpdateAvailableScreen::downloadAndInstall() {
    if (m_busy) co_return;
    m_busy = true;
    m_progress.reset();
    m_error.reset();
    redraw();

    // The screen can be destroyed while the installer runs. The guarded pointer lets both the
    // progress callback and the code after the await detect this.
    QPointer<UpdateAvailableScreen> self(this);
    const UpdateService::ProgressCallback onProgress = [self](double fraction) {
        if (!self) return;
        self->m_progress = fraction;
        self->redraw();
    };
    std::optional<QString> failure;
    QString raised;
    bool didRaise = false;
    // An exception from the installer becomes the notice text rather than escaping the coroutine.
    try {
        QCoro::Task<std::optional<QString>> installing = m_installer(m_info, onProgress);
        failure = co_await installing;
    } catch (const std::exception &e) {
        didRaise = true;
        raised = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    m_busy = false;
    m_progress.reset();
    if (didRaise) {
        m_error = raised;
    } else if (failure) {
        m_error = *failure;
    } else {
        m_error = QStringLiteral("Conclua a instalação e reabra o app. Se você cancelou, toque em "
                                 "\"Baixar e atualizar\" novamente.");
    }
    redraw();
}

} // namespace tessaly::detail
