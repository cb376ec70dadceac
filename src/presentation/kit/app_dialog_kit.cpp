#include "presentation/kit/app_dialog_kit.h"

#include "presentation/kit/app_window.h"

#include <algorithm>

namespace tessaly {

double modalBodyWidth(double windowWidth, double max) {
    return std::max(0.0, std::min(0.92 * windowWidth, max) - 44.0);
}

double modalBodyWidth(const QWidget *context, double max) {
    const QWidget *host = AppWindow::of(context);
    if (!host && context) host = context->window();
    return modalBodyWidth(host ? host->width() : 0.0, max);
}

} // namespace tessaly
