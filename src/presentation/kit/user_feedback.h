#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessaly {

// How an outcome went; each kind has a fixed glyph and colour in every preset.
enum class AppToastKind { good, bad, warn };

char32_t appToastGlyph(AppToastKind kind);
QColor appToastColor(AppToastKind kind);

// The action of a toast: a pill with a label; a tap closes the toast, then runs it.
struct AppToastAction {
    QString label;
    std::function<void()> onPressed;
};

struct AppToastOptions {
    std::optional<AppToastAction> action;
    double bottomInset = 0; // room kept free below the toast, besides its own 14
    int durationMs = 2600;  // the toast closes after this even when it has an action
    AppToastKind kind = AppToastKind::good;
};

namespace detail {
class ToastShadow;
}

// The dark pill near the bottom of the window that tells the outcome of an action. One at
// a time per window: a new toast replaces the one shown.
class AppToast final : public QWidget {
    Q_OBJECT
public:
    AppToast(QWidget *host, const QString &message, AppToastOptions options);
    ~AppToast() override;

    QString message() const { return m_message; }
    AppToastKind kind() const { return m_options.kind; }
    bool hasAction() const { return m_options.action.has_value(); }
    // The pill's rectangle in this widget's coordinates (empty without an action).
    QRect actionRect() const;
    // Starts leaving (a short fade) and deletes itself afterwards.
    void hideToast();
    bool isLeaving() const { return m_leaving; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class detail::ToastShadow;
    friend void raiseAppToast(QWidget *host);
    struct Geometry {
        QSize box;
        QRectF glyph;
        QRectF text;
        QRectF pill;
    };
    Geometry measure(int maxWidth) const;
    void place();
    double opacity() const;
    double rise() const;

    QPointer<QWidget> m_host;
    QString m_message;
    AppToastOptions m_options;
    Geometry m_geometry;
    QPointer<detail::ToastShadow> m_shadow;
    QElapsedTimer m_clock;
    QTimer m_frame;
    QTimer m_life;
    bool m_leaving = false;
    qint64 m_leaveAt = 0;
    bool m_pillHovered = false;
    bool m_pillPressed = false;
};

// A band across the top of the window that stays until the window goes: what the coach must
// keep in mind for the rest of the run (this window no longer saves). The pages sit below it,
// so it covers nothing of theirs; dialogs come over it.
class AppLastingNotice final : public QWidget {
    Q_OBJECT
public:
    AppLastingNotice(QWidget *parent, const QString &message, AppToastKind kind);

    QString message() const { return m_message; }
    AppToastKind kind() const { return m_kind; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    AppToastKind m_kind;
};

// Shows `message` as a toast of `options.kind` in the window of `context`, replacing the
// toast shown there. Returns the toast (callers may ignore it).
QPointer<AppToast> showAppToast(QWidget *context, const QString &message,
                                AppToastOptions options = {});
// The toast shown in the window of `context`, if any.
AppToast *currentAppToast(const QWidget *context);
// Keeps the toast of `host` above the other layers.
void raiseAppToast(QWidget *host);

} // namespace tessaly
