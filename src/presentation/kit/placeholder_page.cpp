#include "presentation/kit/placeholder_page.h"

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

QWidget *buildPlaceholderBody(const QString &title, const QString &message,
                              const QString &actionLabel, std::function<void()> onAction) {
    auto *body = new QWidget();
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(20, 30, 20, 30);
    // Stretch 1 here against stretch 2 below leaves a third of the spare height above the text, so
    // the block sits above the vertical centre.
    l->addStretch(1);
    auto *t = new AppText(title, AppTextRole::titleLarge);
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addWidget(t);
    auto *m =
        new AppText(message, AppTextStyle{}.withSize(13).withLineHeight(1.6), AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->addSpacing(8);
    l->addWidget(m);
    // An empty label skips the button, and onAction is then never attached to anything.
    if (!actionLabel.isEmpty()) {
        auto *b = new AppFilledButton(actionLabel);
        b->setOnTap(std::move(onAction));
        l->addSpacing(18);
        l->addWidget(b, 0, Qt::AlignHCenter);
    }
    l->addStretch(2);
    return body;
}

QWidget *buildPlaceholderPage(const QString &title, AppNavDest current, AppScreenBg bg,
                              QWidget *body, QWidget *pageParent) {
    auto *content = new QWidget();
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The bar's callbacks hold a QPointer instead of the raw pointer, so one that fires after the
    // content is destroyed does nothing.
    QPointer<QWidget> contentGuard(content);
    auto *bar = new AppShellBar(
        title, current,
        [contentGuard](AppNavDest dest) {
            if (contentGuard) requestAppNav(contentGuard, dest);
        },
        [contentGuard] {
            if (!contentGuard) return;
            if (AppWindow *w = AppWindow::of(contentGuard)) w->popPage();
        });
    l->addWidget(bar);
    // Stretch 1 gives the body all the height the bar does not take.
    l->addWidget(body, 1);
    auto *page = new ScreenBackground(bg, content, pageParent);
    return page;
}

} // namespace tessaly
