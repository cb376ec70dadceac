/*
 * Tracks hover, press and a ripple for one owner widget and paints them clipped to a shape the
 * owner passes in. press starts m_rippleClock and a 16 ms timer, whose tick repaints the owner
 * until the ripple has faded after release. An invalid clock means no ripple; with animations off,
 * paint shows a stronger flat press overlay instead.
 */
#include "presentation/kit/app_ink.h"

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_animations.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace tessaly {

namespace {
constexpr qint64 kSpreadMs = 280;
constexpr qint64 kFadeMs = 220;
constexpr double kHoverAlpha = 0.08;
constexpr double kPressAlpha = 0.12;
constexpr double kRippleAlpha = 0.14;
} // namespace

AppInk::AppInk(QWidget *owner) : QObject(owner), m_owner(owner) {
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &AppInk::tick);
}

void AppInk::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    m_owner->update();
}

void AppInk::press(const QPointF &at) {
    m_pressed = true;
    m_center = at;
    // -1 marks a press not yet released.
    m_releasedAt = -1;
    if (appAnimationsEnabled()) {
        m_rippleClock.start();
        m_timer.start();
    } else {
        m_rippleClock.invalidate();
    }
    m_owner->update();
}

void AppInk::release() {
    m_pressed = false;
    // Stays -1 when no ripple runs.
    if (m_rippleClock.isValid()) m_releasedAt = m_rippleClock.elapsed();
    m_owner->update();
}

void AppInk::cancel() {
    m_pressed = false;
    m_rippleClock.invalidate();
    m_timer.stop();
    m_owner->update();
}

void AppInk::tick() {
    if (!m_rippleClock.isValid()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_rippleClock.elapsed();
    // The ripple ends kFadeMs after the later of release and full spread. Released at 100 ms, it
    // stops after 500 ms; released at 400 ms, after 620 ms.
    if (m_releasedAt >= 0 && now > std::max(m_releasedAt, kSpreadMs) + kFadeMs) {
        m_rippleClock.invalidate();
        m_timer.stop();
    }
    m_owner->update();
}

void AppInk::paint(QPainter &p, const QPainterPath &shape, const QColor &color) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(shape, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    if (m_hovered || m_pressed) {
        p.setBrush(
            withOpacity(color, m_pressed && !m_rippleClock.isValid() ? kPressAlpha : kHoverAlpha));
        p.drawPath(shape);
    }
    if (m_rippleClock.isValid()) {
        const qint64 now = m_rippleClock.elapsed();
        const QRectF box = shape.boundingRect();
        // Distance to the farthest corner of the shape's bounds, so the fully spread circle covers
        // the whole shape.
        const double reach =
            std::hypot(std::max(m_center.x() - box.left(), box.right() - m_center.x()),
                       std::max(m_center.y() - box.top(), box.bottom() - m_center.y()));
        const double spread = std::min(1.0, static_cast<double>(now) / kSpreadMs);
        const double eased = 1.0 - std::pow(1.0 - spread, 3);
        double alpha = kRippleAlpha;
        if (m_releasedAt >= 0) {
            // Fading starts no earlier than half the spread, so a quick tap still shows the ripple
            // grow.
            const qint64 fadeStart = std::max(m_releasedAt, kSpreadMs / 2);
            if (now > fadeStart)
                alpha *= std::max(0.0, 1.0 - static_cast<double>(now - fadeStart) / kFadeMs);
        }
        const double radius = std::max(6.0, reach * eased);
        p.setBrush(withOpacity(color, alpha));
        p.drawEllipse(m_center, radius, radius);
    }
    p.restore();
}

} // namespace tessaly
