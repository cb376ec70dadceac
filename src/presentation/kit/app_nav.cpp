/*
 * Carries a navigation request from a pushed page back to the home screen through the window's
 * pending-destination holder, and builds the destination picker. A request stores the destination
 * and pops the window to its first page. The home screen's listener, tied to the holder's change
 * signal, empties the holder and runs its callback on a zero timer, and only if the home widget
 * still exists, is visible and is the top page. The picker yields the destination of the tapped
 * row.
 */
#include "presentation/kit/app_nav.h"

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly {

void requestAppNav(QWidget *from, AppNavDest dest) {
    AppWindow *window = AppWindow::of(from);
    if (!window) return;
    // Set before popping: the listener defers its top-page check with a zero timer, so the pop has
    // already run by the time that check is made.
    window->pendingNavDest()->set(dest);
    window->popToFirst();
}

void listenPendingNavDest(QWidget *home, std::function<void(AppNavDest)> goTo) {
    AppWindow *window = AppWindow::of(home);
    if (!window) return;
    PendingNavDest *holder = window->pendingNavDest();
    QObject::connect(holder, &PendingNavDest::changed, home,
                     [home, holder, goTo = std::move(goTo)](std::optional<AppNavDest> dest) {
                         // Empty values, such as the reset below, are ignored.
                         if (!dest) return;
                         // Emptying the holder at once lets each destination act a single time.
                         holder->set(std::nullopt);
                         QPointer<QWidget> guard(home);
                         QTimer::singleShot(0, home, [guard, goTo, d = *dest] {
                             AppWindow *win = guard ? AppWindow::of(guard) : nullptr;
                             if (!guard || !win || !win->isOnTopPage(guard) || !guard->isVisible())
                                 return;
                             goTo(d);
                         });
                     });
}

QCoro::Task<std::optional<AppNavDest>> showAppNavSheet(QWidget *context, AppNavDest current) {
    return showAppModal<AppNavDest>(context, [context, current](const AppModal<AppNavDest> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setTitle(new AppModalTitle(QStringLiteral("Ir para")), QMargins(22, 20, 22, 14));
        auto *list = new QWidget();
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        for (AppNavDest dest : kAllAppNavDests) {
            column->addWidget(new AppModalRow(appNavIcon(dest), appNavLabel(dest), std::nullopt,
                                              dest == current, false,
                                              [modal, dest] { modal.close(dest); }));
        }
        followWindowWidth(list, context,
                          [](double windowWidth) { return int(appModalBodyWidth(windowWidth)); });
        dialog->setContent(list, QMargins(22, 0, 22, 20), true);
        auto *close = new AppTextButton(QStringLiteral("Fechar"));
        close->setOnTap([modal] { modal.dismiss(); });
        dialog->addAction(close);
        dialog->setActionsInsets(QMargins(22, 0, 22, 20));
        return dialog;
    });
}

} // namespace tessaly
