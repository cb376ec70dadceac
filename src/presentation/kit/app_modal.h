#pragma once

#include "core/theme/app_tokens.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/logic/named_text.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QHBoxLayout;

namespace tessaly {

class AppText;

// Where a route puts its surface: centred (dialogs) or at the bottom edge (sheets).
enum class AppModalPlacement { centred, bottomSheet };

// One open dialog: the veil over the window and the dialog centred on it. It enters over
// 220 ms (the dialog fades in while rising 10 px, the veil a little faster) and leaves the
// same way. Escape and taps on the veil close it only when it is dismissible.
class AppModalRoute final : public QWidget {
    Q_OBJECT
public:
    AppModalRoute(QWidget *host, bool dismissible, std::function<void(std::any)> onResult,
                  AppModalPlacement placement = AppModalPlacement::centred);
    AppModalPlacement placement() const { return m_placement; }
    ~AppModalRoute() override;

    void setDialog(QWidget *dialog);
    QWidget *dialog() const { return m_dialog; }
    bool isDismissible() const { return m_dismissible; }
    // Dialogs opened later have larger numbers; they lie above earlier ones.
    quint64 openingOrder() const { return m_order; }
    bool isClosing() const { return m_closing; }
    // The height a host `hostWidth` wide needs to show a centred dialog whole, margins
    // included: a window of its own, such as a launch's message, takes it.
    int hostHeightForWhole(int hostWidth) const;

    // Closes with a value (an empty `std::any` is "closed without a value"). The result
    // reaches the caller on the next turn of the event loop; the exit animation runs on.
    void closeWith(std::any result);
    void dismiss() { closeWith(std::any()); }

    // The route holding `widget`, or none.
    static AppModalRoute *of(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutDialog();
    // The width of a centred dialog in a host `hostWidth` wide, and its height at that width.
    QSize centredSize(int hostWidth) const;
    QRect dialogRect() const;
    double progress() const; // the animation value, 0 closed .. 1 open
    void tick();
    void finishOpening();
    void deliver(std::any result);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_previousFocus;
    bool m_dismissible;
    bool m_closing = false;
    bool m_delivered = false;
    bool m_animating = false;
    bool m_pressOnVeil = false;
    double m_from = 1.0;
    quint64 m_order;
    std::function<void(std::any)> m_onResult;
    AppModalPlacement m_placement;
    QPixmap m_snapshot;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// What a dialog's builder gets: the way to close its own dialog.
template <typename T>
class AppModal {
public:
    explicit AppModal(AppModalRoute *route) : m_route(route) {}
    void close(T value) const {
        if (m_route) m_route->closeWith(std::any(std::move(value)));
    }
    void dismiss() const {
        if (m_route) m_route->dismiss();
    }
    AppModalRoute *route() const { return m_route; }

private:
    QPointer<AppModalRoute> m_route;
};

namespace detail {

struct ModalWait {
    std::optional<std::any> result;
    std::coroutine_handle<> waiter;
};

struct ModalAwaiter {
    std::shared_ptr<ModalWait> wait;
    bool await_ready() const noexcept { return wait->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
    std::any await_resume() { return std::move(*wait->result); }
};

AppModalRoute *openModalRoute(QWidget *context, bool dismissible,
                              std::function<void(std::any)> onResult,
                              AppModalPlacement placement = AppModalPlacement::centred);
void presentModal(AppModalRoute *route, QWidget *dialog);

// Opens a route over the window of `context`, shows what `build` makes of its handle and
// yields the value the route is closed with.
template <typename T, typename Build>
QCoro::Task<std::optional<T>> awaitModal(QWidget *context, bool dismissible,
                                         AppModalPlacement placement, Build build) {
    auto wait = std::make_shared<ModalWait>();
    AppModalRoute *route = openModalRoute(
        context, dismissible,
        [wait](std::any v) {
            wait->result = std::move(v);
            if (auto h = std::exchange(wait->waiter, {})) h.resume();
        },
        placement);
    presentModal(route, build(AppModal<T>(route)));
    // A named awaiter: GCC 12 destroys a temporary in a co_await expression twice, which
    // released `wait` once too often.
    ModalAwaiter awaiter{wait};
    std::any value = co_await awaiter;
    if (!value.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(value));
}

QWidget *wrapInBottomSheet(QWidget *content);

} // namespace detail

// Opens a dialog over the window of `context` and yields the value it is closed with, or
// none when it is closed without one (veil tap, Escape, close button). `builder` receives
// the dialog's `AppModal<T>` and returns the whole dialog (as a rule an AppAlertDialog).
// Nothing waits in a nested loop: `co_await` it, or hand it to QCoro::connect.
template <typename T, typename Builder>
QCoro::Task<std::optional<T>> showAppModal(QWidget *context, Builder builder,
                                           bool barrierDismissible = true) {
    return detail::awaitModal<T>(context, barrierDismissible, AppModalPlacement::centred,
                                 std::move(builder));
}

// A sheet rising from the bottom edge over the veil (card fill, top corners of 24, a drag
// handle), for the narrow-window variants of dialogs. `builder` receives the sheet's
// `AppModal<T>` and returns the content; yields as `showAppModal` does.
template <typename T, typename Builder>
QCoro::Task<std::optional<T>> showAppBottomSheet(QWidget *context, Builder builder,
                                                 bool dismissible = true) {
    auto wrapped = [builder = std::move(builder)](const AppModal<T> &modal) {
        return detail::wrapInBottomSheet(builder(modal));
    };
    return detail::awaitModal<T>(context, dismissible, AppModalPlacement::bottomSheet,
                                 std::move(wrapped));
}

// The surface of a bottom sheet around its content.
class AppBottomSheet final : public QWidget {
    Q_OBJECT
public:
    explicit AppBottomSheet(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The standard dialog surface: `card` fill, radius 24, hairline `border`, a deep shadow;
// a title area, a content area and a row of actions at the right, each with its own insets
// (by default 22/20/22/14, 22/0/22/20 and 22/0/22/20).
// Its width is its content's and its actions': a title or a text never widens it past its
// content, nor past a dialog body's usual width (`modalBodyWidth`, 440 less the insets);
// they wrap there instead. Actions that do not fit side by side are stacked, the last one
// on top, 4 apart, each as wide as the dialog's actions row (a leading action stays apart, see
// addLeadingAction). A scrolling content lays the bar's strip over its right inset.
class AppAlertDialog : public QWidget {
    Q_OBJECT
public:
    // The narrowest a dialog gets, whatever the window.
    static constexpr int kLeastWidth = 280;

    explicit AppAlertDialog(QWidget *parent = nullptr);

    void setTitle(QWidget *title, QMargins insets = QMargins(22, 20, 22, 14));
    // A title as plain text in the dialog title style.
    void setTitleText(const QString &title, QMargins insets = QMargins(22, 20, 22, 14));
    // `scrollable` wraps the content so that it scrolls when the window is too short.
    void setContent(QWidget *content, QMargins insets = QMargins(22, 0, 22, 20),
                    bool scrollable = true);
    // Content as plain text in the dialog content style (body medium, muted, 1.5 lines); the
    // names in it take two lines at most. `scrollable` as for setContent. Returns the label,
    // which the dialog owns.
    AppText *setContentText(const NamedText &text, QMargins insets = QMargins(22, 0, 22, 20),
                            bool scrollable = false);
    // The same with words that `wordsFor` chooses for the width of `layout` (the screen whose
    // layout they point to), chosen again each time that width changes while the dialog is
    // open.
    void setContentText(QWidget *layout, std::function<NamedText(int width)> wordsFor,
                        QMargins insets = QMargins(22, 0, 22, 20));
    void addAction(QWidget *action);
    // An action kept apart from the others, whatever order they were added in: at the left
    // end of their row, or, when they stack, under their column at its own width. A dangerous
    // answer goes there, away from the right end and the top of the stack, where a dialog's
    // usual answer stands.
    void addLeadingAction(QWidget *action);
    void setActionsInsets(QMargins insets);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int usualWidth() const;
    int contentHeightFor(int width) const;
    int widthFor(const QWidget *box, const QWidget *inner, int room) const;

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    int m_contentExtra = 0; // the content box's insets and bar strip beside the content
    bool m_scrolls = false;
    QWidget *m_titleBox;
    QWidget *m_contentBox;
    QWidget *m_actionsBox;
    QLayout *m_actions;
};

// The dialog's round close button: 32 square, `subtleFill`, radius 10, a cross in
// `textMuted`, tooltip "Fechar". Without `onTap` it closes the dialog it sits in (or pops
// the page it sits on), and does nothing when there is nothing to close.
class AppModalCloseButton final : public AppTappable {
    Q_OBJECT
public:
    explicit AppModalCloseButton(std::function<void()> onTap = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The title row of a dialog: title (dialog title style) with an optional muted subtitle,
// and the close button at the right. A title or subtitle with a name in it (a club, a
// person) takes at most two lines, the name cut in its middle. A subtitle that would take
// three lines or more beside the close button runs under it when that saves a line (a
// sentence in a narrow window).
class AppModalTitle final : public QWidget {
    Q_OBJECT
public:
    AppModalTitle(const NamedText &title, std::optional<NamedText> subtitle = std::nullopt,
                  std::function<void()> onClose = {}, QWidget *parent = nullptr);
    AppModalCloseButton *closeButton() const { return m_close; }
    AppText *titleText() const { return m_title; }
    AppText *subtitleText() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Laid {
        QRect title;
        QRect subtitle;
        int height = 0;
    };
    Laid layFor(int width) const;

    AppModalCloseButton *m_close;
    AppText *m_title;
    AppText *m_subtitle = nullptr;
};

// A selectable row of a dialog: glyph, label, optional second line, accent fill and a
// check mark when selected, accent glyph when emphasised.
class AppModalRow final : public AppTappable {
    Q_OBJECT
public:
    AppModalRow(char32_t icon, const QString &label, std::optional<QString> sub, bool selected,
                bool emphasis, std::function<void()> onTap, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    bool hasEmphasis() const { return m_emphasis; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    char32_t m_icon;
    bool m_selected;
    bool m_emphasis;
    AppText *m_label;
    AppText *m_sub = nullptr;
};

// Width of a dialog body: 92 % of the window, at most 420, less the dialog's insets of 22
// on each side.
double appModalBodyWidth(double windowWidth);
double appModalBodyWidth(const QWidget *context);

} // namespace tessaly
