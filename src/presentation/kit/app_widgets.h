#pragma once

#include "core/theme/app_tokens.h"

#include <QScrollArea>
#include <QWidget>

class QBoxLayout;
class QTimer;

namespace tessaly {

// One frame of the indeterminate circular indicator: `phase` 0..1 over one cycle.
void paintSpinner(QPainter &p, const QRectF &box, const QColor &color, double phase,
                  double strokeWidth = 4);

// A panel of the kit: `surfaceContainer` (or another token) fill, radius 16, hairline
// `border` outline, no elevation. Lay content out inside it with a layout of your own; the
// card adds no padding.
class AppCard : public QWidget {
    Q_OBJECT
public:
    explicit AppCard(QWidget *parent = nullptr);
    void setFillRole(AppColor fill);
    void setOutlineRole(AppColor outline);
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppColor m_fill = AppColor::surfaceContainer;
    AppColor m_outline = AppColor::border;
    double m_radius = 16;
};

// A 1-wide line in `border`.
class AppDivider : public QWidget {
    Q_OBJECT
public:
    explicit AppDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The indeterminate circular progress indicator in `accent` (or another token).
class AppProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit AppProgressRing(double size = 36, QWidget *parent = nullptr);
    void setColorRole(AppColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_size;
    AppColor m_color = AppColor::accent;
    QTimer *m_timer;
    qint64 m_started = 0;
};

// Lays `content` into `area` the way the kit's scroll areas show it: frameless, transparent,
// without a horizontal bar, resizing the content; `area` watches the content's events (its
// layout requests).
void setUpPlainScrollArea(QScrollArea &area, QWidget *content);

// A frameless, transparent scroll area whose size hint is its content's, so a dialog grows
// with its content and scrolls only when the window is too small.
class AppScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit AppScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The room kept at the right for the vertical bar, and the gap beside it.
    int barRoom() const;
    // Keeps the content out of the bar's strip whether or not the bar shows, so the content
    // is equally wide either way and a container can lay the strip over its own margin.
    void setKeepsBarStrip(bool keep);

private:
    void placeViewport();
    bool m_keepsBarStrip = false;
};

// The bar across the top of a page: the container colour over a hairline `border`.
class AppTopBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Adds `widget` to `layout` so that the layout asks its height at no more than its maximum
// width. Qt asks a widget of fixed or capped width for its height at the layout's whole
// width: a text in it that wraps at the narrower width it really gets would be given the
// height of fewer lines, and its last ones cut off.
void addWidthCappedWidget(QBoxLayout *layout, QWidget *widget, int stretch = 0,
                          Qt::Alignment alignment = {});

// A frameless page scroll area that fits its content to its width and scrolls only up and
// down; its viewport paints nothing, so what is behind shows through.
QScrollArea *verticalScrollArea(const QString &objectName = QString());

} // namespace tessaly
