#pragma once

#include "core/theme/app_tokens.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace tessaly::training {

// The fill and outline of the training screens' rounded boxes, by token; what is unset is
// not drawn.
struct BoxLook {
    std::optional<AppColor> fill;
    std::optional<AppColor> border;
    double borderWidth = 1;
    double radius = 14;

    void paint(QPainter &p, const QRectF &box) const;
};

} // namespace tessaly::training
