#pragma once

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_form.h"
#include "presentation/training/training_box_look.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>

// The small pieces the training tab's form, bars and dialogs are built from.
namespace tessaly::training {

inline constexpr int kShellMaxWidth = 1280;

// Runs a task nobody waits for; a failure reaches the warning log like every other one.
void detach(QCoro::Task<void> task);

AppToastKind toastKindOf(TrainingToastKind kind);
// One line (cut with "…") or up to `maxLines` wrapped lines.
AppText *tabLabel(const QString &text, const AppTextStyle &style, AppColor color, int maxLines = 1);
// Centres its child and keeps it at most `max` wide.
QWidget *tabShell(QWidget *child, int max = kShellMaxWidth);
// A square icon button on the subtle fill with a hairline border.
AppTappable *tabIconButton(char32_t glyphCode, const QString &tooltip, int size, double glyphSize,
                           std::function<void()> onTap);

// A tappable rounded box holding a layout; border and fill by token.
class TapBox final : public AppTappable {
public:
    TapBox();
    void setLook(std::optional<AppColor> fill, std::optional<AppColor> border, double borderWidth,
                 double radius);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BoxLook m_look;
};

// The team's initial on the accent gradient, in the control bar's team button.
class TeamInitial final : public QWidget {
public:
    explicit TeamInitial(QString name) : m_name(std::move(name)) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace tessaly::training
