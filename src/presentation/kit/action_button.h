#pragma once

#include "presentation/kit/app_buttons.h"

#include <QString>

#include <functional>

namespace tessaly {

// An icon and a label on a small bordered panel; without an action it looks the same
// and does not react.
class ReportActionButton final : public AppTappable {
    Q_OBJECT
public:
    ReportActionButton(char32_t icon, const QString &label, std::function<void()> onTap,
                       QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
};

} // namespace tessaly
