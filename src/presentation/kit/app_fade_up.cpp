/*
 * Wraps one child widget and plays an entrance in which a picture of the child fades in while
 * rising `m_offset` pixels. showEvent starts the entrance once, and replay clears m_started to run
 * it again. While m_animating is set, place() parks the real child far to the left and paintEvent
 * draws a cached grab of it. A resize or a layout request drops that grab, so the next paint takes
 * a fresh one. A 16 ms timer repaints until the duration has passed; stop() then puts the child
 * back and emits finished.
 */
#include "presentation/kit/app_fade_up.h"

#include "presentation/kit/app_animations.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace tessaly {

AppFadeUp::AppFadeUp(QWidget *child, int durationMs, double offset, QWidget *parent)
    : QWidget(parent), m_durationMs(durationMs), m_offset(offset) {
    setAttribute(Qt::WA_TranslucentBackground);
    // About sixty frames a second; each tick either repaints or, once m_durationMs has passed,
    // ends the entrance.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_clock.elapsed() >= m_durationMs)
            stop();
        else
            update();
    });
    setChild(child);
}

void AppFadeUp::setChild(QWidget *child) {
    if (m_child == child) return;
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) {
        child->setParent(this);
        setSizePolicy(child->sizePolicy());
        child->show();
    }
    // A picture of the previous child must not be painted in place of the new one.
    m_snapshot = QPixmap();
    place();
    updateGeometry();
}

void AppFadeUp::replay() {
    m_started = false;
    if (isVisible()) start();
}

void AppFadeUp::start() {
    m_started = true;
    // With animations off, no child or a non-positive duration, there is no entrance. m_started
    // stays true, so showEvent does not retry. stop() shows the child at once and emits finished
    // only if an entrance was running.
    if (!appAnimationsEnabled() || !m_child || m_durationMs <= 0) {
        stop();
        return;
    }
    m_animating = true;
    m_snapshot = QPixmap();
    m_clock.start();
    m_timer.start();
    place();
    update();
}

void AppFadeUp::stop() {
    const bool was = m_animating;
    m_animating = false;
    m_timer.stop();
    m_snapshot = QPixmap();
    place();
    update();
    if (was) emit finished();
}

void AppFadeUp::place() {
    if (!m_child) return;
    QRect r = rect();
    // The real child waits outside the visible area while its picture is drawn: it stays
    // shown, keeps its layout and its focus.
    if (m_animating) r.moveLeft(-r.width() - 10000);
    m_child->setGeometry(r);
}

QSize AppFadeUp::sizeHint() const { return m_child ? m_child->sizeHint() : QSize(); }

QSize AppFadeUp::minimumSizeHint() const { return m_child ? m_child->minimumSizeHint() : QSize(); }

bool AppFadeUp::hasHeightForWidth() const { return m_child && m_child->hasHeightForWidth(); }

int AppFadeUp::heightForWidth(int width) const {
    return m_child ? m_child->heightForWidth(width) : -1;
}

void AppFadeUp::resizeEvent(QResizeEvent *event) {
    place();
    if (m_animating) m_snapshot = QPixmap();
    QWidget::resizeEvent(event);
}

void AppFadeUp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_started) start();
}

bool AppFadeUp::event(QEvent *event) {
    // The child has no layout above it but us; pass its size changes on.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (m_animating) m_snapshot = QPixmap();
    }
    return QWidget::event(event);
}

void AppFadeUp::paintEvent(QPaintEvent *) {
    if (!m_animating || !m_child) return;
    if (m_snapshot.isNull()) {
        if (QLayout *l = m_child->layout()) l->activate();
        m_snapshot = m_child->grab(QRect(QPoint(0, 0), size()));
    }
    // With 260 ms and 130 ms elapsed, t is 0.5. The clamps keep the opacity within 0 to 1 even
    // when a frame lands after the end.
    const double t = std::clamp(static_cast<double>(m_clock.elapsed()) / m_durationMs, 0.0, 1.0);
    const double v = std::clamp(easeCurve(t), 0.0, 1.0);
    QPainter p(this);
    p.setOpacity(v);
    // At v = 0 the picture sits m_offset pixels low, and it reaches its place as v reaches 1.
    p.drawPixmap(QPointF(0, (1.0 - v) * m_offset), m_snapshot);
}

} // namespace tessaly
