#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tessaly {

// Shows its one child with an entrance: the child fades in while rising `offset` pixels,
// eased, once, when first shown. While it runs, a picture of the child is drawn instead of
// the child (an opacity effect over a large tree repaints every widget on every frame);
// the real child takes over at the end. A new child does not restart it; `replay` does,
// which is what giving the view a new identity does elsewhere.
class AppFadeUp : public QWidget {
    Q_OBJECT
public:
    explicit AppFadeUp(QWidget *child, int durationMs = 260, double offset = 10,
                       QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Puts a new child in place of the old one (deleted), without a new entrance.
    void setChild(QWidget *child);
    void replay();
    bool isAnimating() const { return m_animating; }
    int durationMs() const { return m_durationMs; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void start();
    void stop();
    void place();

    QPointer<QWidget> m_child;
    int m_durationMs;
    double m_offset;
    bool m_started = false;
    bool m_animating = false;
    QPixmap m_snapshot;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The entrance of a whole screen: 320 ms, rising 10.
class ScreenFadeUp final : public AppFadeUp {
    Q_OBJECT
public:
    explicit ScreenFadeUp(QWidget *child, int durationMs = 320, double offset = 10,
                          QWidget *parent = nullptr)
        : AppFadeUp(child, durationMs, offset, parent) {}
};

} // namespace tessaly
