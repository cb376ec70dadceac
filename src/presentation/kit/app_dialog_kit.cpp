/*
 * Sizes dialog bodies from the width of their window and keeps them sized while that window
 * changes. modalBodyWidth turns a window width into a body width. followWindowWidth finds the host
 * window and hands its width changes, through followWidth, to such a rule, which sets the body's
 * fixed width and calls the relayout hook. The watcher behind followWidth is a child of its owner
 * and filters the watched widget's Resize events.
 */
#include "presentation/kit/app_dialog_kit.h"

#include "presentation/kit/app_window.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace tessaly {

// A 400 px window gives min(368, 440) - 44 = 324. A 1000 px window hits the cap: 440 - 44 = 396. A
// 40 px window goes negative, which is clamped to 0.
double modalBodyWidth(double windowWidth, double max) {
    return std::max(0.0, std::min(0.92 * windowWidth, max) - 44.0);
}

double modalBodyWidth(const QWidget *context, double max) {
    const QWidget *host = AppWindow::of(context);
    // Without an AppWindow, the top-level window of context serves as the host; with neither, the
    // width is 0.
    if (!host && context) host = context->window();
    return modalBodyWidth(host ? host->width() : 0.0, max);
}

namespace {
constexpr int kSideInsets = 22 + 22;
} // namespace

int leastModalBodyWidth() { return AppAlertDialog::kLeastWidth - kSideInsets; }

int modalWidthForBody(int bodyWidth) { return bodyWidth + kSideInsets; }

namespace {

// Lives on its owner and hands it each new width of the widget it watches.
class WidthFollower final : public QObject {
public:
    WidthFollower(QObject *owner, QWidget *watched, std::function<void(int)> follow)
        : QObject(owner), m_watched(watched), m_follow(std::move(follow)) {
        apply();
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Returning false lets the resize reach the widget as usual; the filter only watches.
        if (watched == m_watched && event->type() == QEvent::Resize) apply();
        return false;
    }

private:
    void apply() {
        // m_width starts at -1, so the first apply always calls follow, and later ones only when
        // the width really changed. The QPointer makes the call do nothing once the watched widget
        // is gone.
        if (!m_watched || m_watched->width() == m_width) return;
        m_width = m_watched->width();
        m_follow(m_width);
    }

    QPointer<QWidget> m_watched;
    std::function<void(int)> m_follow;
    int m_width = -1;
};

} // namespace

void followWidth(QObject *owner, QWidget *watched, std::function<void(int)> follow) {
    // The follower is a child of owner, so it is deleted with owner and needs no other handle.
    new WidthFollower(owner, watched, std::move(follow));
}

void followWindowWidth(QWidget *body, const QWidget *context, std::function<int(double)> widthFor,
                       std::function<void(int)> relayout) {
    QWidget *host = AppWindow::of(context);
    if (!host && context) host = context->window();
    if (!host) {
        // Outside a window: as wide as the rule lets a body be.
        body->setFixedWidth(widthFor(1e6));
        if (relayout) relayout(body->width());
        return;
    }
    // The body follows the width its rule gives the window, and relays out only when that
    // width changes.
    followWidth(body, host,
                [body, widthFor = std::move(widthFor), relayout = std::move(relayout),
                 shown = -1](int hostWidth) mutable {
                    const int width = widthFor(double(hostWidth));
                    // Window widths that give the same body width, such as any of 479 px or more
                    // under the 440 cap, neither resize the body nor relay it out.
                    if (width == shown) return;
                    shown = width;
                    body->setFixedWidth(width);
                    if (relayout) relayout(width);
                });
}

void followModalBodyWidth(QWidget *body, const QWidget *context, double max,
                          std::function<void(int)> relayout) {
    followWindowWidth(
        body, context, [max](double windowWidth) { return int(modalBodyWidth(windowWidth, max)); },
        std::move(relayout));
}

} // namespace tessaly
