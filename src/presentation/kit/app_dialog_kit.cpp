#include "presentation/kit/app_dialog_kit.h"

#include "presentation/kit/app_window.h"

#include <QEvent>
#include <QPointer>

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

namespace {
constexpr int kSideInsets = 22 + 22;
} // namespace

int leastModalBodyWidth() { return AppAlertDialog::kLeastWidth - kSideInsets; }

int modalWidthForBody(int bodyWidth) { return bodyWidth + kSideInsets; }

namespace {

// Lives on a dialog's body and gives it the width its rule gives the window it watches.
class BodyWidthFollower final : public QObject {
public:
    BodyWidthFollower(QWidget *body, QWidget *host, std::function<int(double)> widthFor,
                      std::function<void(int)> relayout)
        : QObject(body), m_body(body), m_host(host), m_widthFor(std::move(widthFor)),
          m_relayout(std::move(relayout)) {
        apply();
        host->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_host && event->type() == QEvent::Resize) apply();
        return false;
    }

private:
    void apply() {
        const int width = m_widthFor(double(m_host->width()));
        if (width == m_width) return;
        m_width = width;
        m_body->setFixedWidth(width);
        if (m_relayout) m_relayout(width);
    }

    QWidget *m_body;
    QPointer<QWidget> m_host;
    std::function<int(double)> m_widthFor;
    std::function<void(int)> m_relayout;
    int m_width = -1;
};

// Lives on its owner and hands it each new width of the widget it watches.
class WidthFollower final : public QObject {
public:
    WidthFollower(QObject *owner, QWidget *watched, std::function<void(int)> follow)
        : QObject(owner), m_watched(watched), m_follow(std::move(follow)) {
        apply();
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_watched && event->type() == QEvent::Resize) apply();
        return false;
    }

private:
    void apply() {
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
    new BodyWidthFollower(body, host, std::move(widthFor), std::move(relayout));
}

void followModalBodyWidth(QWidget *body, const QWidget *context, double max,
                          std::function<void(int)> relayout) {
    followWindowWidth(
        body, context, [max](double windowWidth) { return int(modalBodyWidth(windowWidth, max)); },
        std::move(relayout));
}

} // namespace tessaly
