/*
 * Shared helpers for the training tab's widgets. detach starts a coroutine task without awaiting
 * it, and toastKindOf maps training toast kinds to app toast kinds, with good as the default. The
 * tabLabel, tabShell and tabIconButton factories build the label, width-capped column and icon
 * button used across the tab. TapBox sizes itself from its layout and paints its BoxLook, and
 * TeamInitial paints a team name's first letter.
 */
#include "presentation/training/training_tab_parts.h"

#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/training/training_widgets.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>

namespace tessaly::training {

// Hands the task to fireAndForget under the "treino" label, so callers in tap handlers do not
// await it.
void detach(QCoro::Task<void> task) { fireAndForget(std::move(task), QStringLiteral("treino")); }

AppToastKind toastKindOf(TrainingToastKind kind) {
    switch (kind) {
    case TrainingToastKind::bad:
        return AppToastKind::bad;
    case TrainingToastKind::warn:
        return AppToastKind::warn;
    case TrainingToastKind::good:
        break;
    }
    return AppToastKind::good;
}

AppText *tabLabel(const QString &text, const AppTextStyle &style, AppColor color, int maxLines) {
    auto *t = new AppText(text, style, color);
    // A single line turns wrapping off; any other count wraps the text up to that many lines.
    if (maxLines == 1)
        t->setWordWrap(false);
    else
        t->setMaxLines(maxLines);
    return t;
}

// Caps the child at max pixels wide. The zero-factor stretches on both sides take the space beyond
// that cap, so a capped child stays in the middle.
QWidget *tabShell(QWidget *child, int max) {
    auto *outer = new QWidget();
    auto *l = new QHBoxLayout(outer);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(0);
    child->setMaximumWidth(max);
    l->addWidget(child, 1);
    l->addStretch(0);
    return outer;
}

namespace {

class IconSquare final : public AppTappable {
public:
    IconSquare(char32_t g, int s, double gs) : m_g(g), m_gs(gs) { setFixedSize(s, s); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Squares of 32 pixels or more get a corner radius of 10; smaller ones get 9.
        const double radius = width() >= 32 ? 10 : 9;
        fillRoundedRect(p, r, radius, AppTokensOf::tokens().subtleFill);
        strokeRoundedRect(p, r, radius, AppTokensOf::tokens().border, 1);
        paintGlyph(p, QRectF(rect()), m_g, m_gs, AppTokensOf::tokens().textMuted);
    }

private:
    char32_t m_g;
    double m_gs;
};

} // namespace

AppTappable *tabIconButton(char32_t glyphCode, const QString &tooltip, int size, double glyphSize,
                           std::function<void()> onTap) {
    auto *b = new IconSquare(glyphCode, size, glyphSize);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setOnTap(std::move(onTap));
    return b;
}

TapBox::TapBox() {
    // A button's policy would keep the box as wide and as tall as its texts on one line: it
    // narrows to what its layout can take and is as tall as its wrapped texts need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TapBox::setLook(std::optional<AppColor> fill, std::optional<AppColor> border,
                     double borderWidth, double radius) {
    m_look = BoxLook{fill, border, borderWidth, radius};
    update();
}

// The size hints and height-for-width all come from the box's layout. Without a layout, the box
// has an empty hint and reports no height-for-width.
QSize TapBox::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize TapBox::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

bool TapBox::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

int TapBox::heightForWidth(int w) const { return layout() ? layout()->totalHeightForWidth(w) : -1; }

void TapBox::paintEvent(QPaintEvent *) {
    // Insetting the box by half the border width keeps the whole stroke inside the widget.
    auto [t, p, box] = WidgetPainter(this, m_look.borderWidth / 2);
    m_look.paint(p, box);
}

void TeamInitial::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 8, accentGradient(QRectF(rect())));
    const QString trimmed = m_name.trimmed();
    p.setPen(Qt::white);
    p.setFont(appFont(narrowStyle(15)));
    // A blank or all-whitespace name shows "?"; otherwise the first character of the trimmed name,
    // in upper case.
    p.drawText(rect(), Qt::AlignCenter,
               trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper());
}

} // namespace tessaly::training
