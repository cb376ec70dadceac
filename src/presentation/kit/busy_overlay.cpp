/*
 * Opens a modal route showing a 36-pixel progress ring and keeps a guarded pointer to it, so
 * closing dismisses only that route.
 */
#include "presentation/kit/busy_overlay.h"

#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_widgets.h"

#include <any>

namespace tessaly {

void BusyOverlay::open(QWidget *context) {
    // Reopening first dismisses any route still held.
    close();
    m_route = detail::openModalRoute(context, false, [](std::any) {});
    auto *ring = new AppProgressRing(36);
    ring->setObjectName(QStringLiteral("busyOverlay"));
    detail::presentModal(m_route, ring);
}

void BusyOverlay::close() {
    if (m_route) m_route->dismiss();
    m_route = nullptr;
}

bool BusyOverlay::isOpen() const { return m_route && !m_route->isClosing(); }

} // namespace tessaly
