/*
 * Draws the kit's basic widgets, looking up colours from the current theme tokens at each paint
 * rather than storing them. AppProgressRing drives paintSpinner from a 16 ms timer that runs only
 * while it is shown and animations are on. AppScrollArea sizes itself from its content. It filters
 * the content's layout requests and width changes to refresh that hint. It can also keep a fixed
 * strip for the vertical bar by moving its viewport margin as the bar shows or hides.
 */
#include "presentation/kit/app_widgets.h"

#include "core/theme/app_theme.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace tessaly {

void paintSpinner(QPainter &p, const QRectF &box, const QColor &color, double phase,
                  double strokeWidth) {
    // Material's indeterminate ring: the arc grows and shrinks while the whole turns.
    const double t = phase - std::floor(phase);
    // The head moves over the first half of the cycle and the tail over the second. At t = 0.25,
    // head is easeCurve(0.5) and tail is 0, so the sweep is 10 + 260 * easeCurve(0.5), and it is
    // never below 10 degrees.
    const double head = easeCurve(std::min(1.0, t * 2));
    const double tail = easeCurve(std::max(0.0, t * 2 - 1));
    const double sweep = 10 + 260 * (head - tail);
    // Each cycle turns the ring 540 degrees, plus up to 260 more as the tail catches up.
    const double rotation = t * 360 * 1.5 + tail * 260;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Inset by half the stroke so the pen's width stays inside box.
    const QRectF r =
        box.adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2);
    // QPainter angles are sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 90 minus rotation with a negative span draws clockwise from twelve o'clock, turned by
    // rotation.
    p.drawArc(r, static_cast<int>((90 - rotation) * 16), static_cast<int>(-sweep * 16));
    p.restore();
}

// Translucent so the corners outside the rounded rectangle show the parent.
AppCard::AppCard(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void AppCard::setFillRole(AppColor fill) {
    m_fill = fill;
    update();
}

void AppCard::setOutlineRole(AppColor outline) {
    m_outline = outline;
    update();
}

void AppCard::setRadius(double radius) {
    m_radius = radius;
    update();
}

void AppCard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    const QRectF box = QRectF(rect());
    fillRoundedRect(p, box, m_radius, t.color(m_fill));
    strokeRoundedRect(p, box, m_radius, t.color(m_outline), 1.0);
}

AppDivider::AppDivider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void AppDivider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppTokensOf::tokens().border);
}

AppProgressRing::AppProgressRing(double size, QWidget *parent)
    : QWidget(parent), m_size(size), m_timer(new QTimer(this)) {
    // Rounded up, so a fractional size such as 36.5 gets a 37-pixel square.
    const int s = static_cast<int>(std::ceil(size));
    setFixedSize(s, s);
    setAttribute(Qt::WA_TranslucentBackground);
    // About 60 repaints a second. The timer only requests repaints; the phase itself is read from
    // the clock.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAccessibleName(QStringLiteral("Carregando"));
}

void AppProgressRing::setColorRole(AppColor color) {
    m_color = color;
    update();
}

QSize AppProgressRing::sizeHint() const {
    const int s = static_cast<int>(std::ceil(m_size));
    return QSize(s, s);
}

void AppProgressRing::showEvent(QShowEvent *event) {
    // The cycle restarts from phase zero at each show.
    m_started = QDateTime::currentMSecsSinceEpoch();
    if (appAnimationsEnabled()) m_timer->start();
    QWidget::showEvent(event);
}

void AppProgressRing::hideEvent(QHideEvent *event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}

void AppProgressRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const double phase =
        appAnimationsEnabled()
            ? static_cast<double>((QDateTime::currentMSecsSinceEpoch() - m_started) % 1333) / 1333.0
            : 0.3;
    // The stroke is a ninth of the size: 4 pixels for the default 36.
    paintSpinner(p, QRectF(rect()), AppTokensOf::tokens().color(m_color), phase, m_size / 9.0);
}

void setUpPlainScrollArea(QScrollArea &area, QWidget *content) {
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setAttribute(Qt::WA_TranslucentBackground);
    area.viewport()->setAutoFillBackground(false);
    area.setStyleSheet(QString());
    area.setWidget(content);
    content->setAutoFillBackground(false);
    // AppScrollArea's eventFilter relies on this to refresh its size hint when the content's
    // layout changes.
    content->installEventFilter(&area);
}

AppScrollArea::AppScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setUpPlainScrollArea(*this, content);
}

int AppScrollArea::barRoom() const {
    // The 4 extra pixels are the gap kept between the content and the bar.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 4;
}

void AppScrollArea::setKeepsBarStrip(bool keep) {
    if (keep == m_keepsBarStrip) return;
    m_keepsBarStrip = keep;
    if (keep)
        verticalScrollBar()->installEventFilter(this);
    else
        verticalScrollBar()->removeEventFilter(this);
    placeViewport();
}

void AppScrollArea::placeViewport() {
    if (!m_keepsBarStrip) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // Without the bar the strip stays empty; with it, only the gap beside the bar is left.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool bar = verticalScrollBar()->isVisibleTo(this);
    // With an extent of 12, barRoom is 16. A shown bar takes its 12 outside the viewport and the
    // margin adds 4; a hidden bar leaves a margin of 16. Either way the content loses 16 pixels of
    // width.
    setViewportMargins(0, 0, bar ? barRoom() - extent : barRoom(), 0);
}

void AppTopBar::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.surfaceContainer);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
}

QScrollArea *verticalScrollArea(const QString &objectName) {
    auto *scroll = new QScrollArea();
    if (!objectName.isEmpty()) scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QSize AppScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    // A content of fixed width reports its layout's hint; its own bounds decide.
    QWidget *content = widget();
    QSize s =
        content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
    // Once laid out, the content asks for the height of the width it got: the bar's strip
    // left free or a wider dialog make it other than its hint's, and rows laid out in a
    // height worked out for another width would stretch or be cut.
    const int width = content->testAttribute(Qt::WA_Resized) ? content->width() : s.width();
    if (content->hasHeightForWidth() && width > 0) s.setHeight(content->heightForWidth(width));
    // Room for the vertical bar, so that when it appears it sits beside the content
    // instead of covering its right edge.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) s.rwidth() += barRoom();
    return s + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize AppScrollArea::minimumSizeHint() const {
    const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
    // Height is capped at 60 so the area can shrink below a tall content and scroll. Width keeps
    // the content's minimum plus any reserved strip.
    return QSize(content.width() + (m_keepsBarStrip ? barRoom() : 0),
                 std::min(content.height(), 60));
}

bool AppScrollArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    // For a height-for-width content only a width change alters its preferred height, so resizes
    // in height alone skip the refresh.
    if (watched == widget() && event->type() == QEvent::Resize && widget()->hasHeightForWidth()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().width() != resize->size().width()) updateGeometry();
    }
    if (m_keepsBarStrip && watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeViewport();
    return QScrollArea::eventFilter(watched, event);
}

namespace {

class WidthCappedItem final : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    int heightForWidth(int width) const override {
        // A widget capped at 300 that is offered 800 is asked its height for 300, the width it
        // will really get.
        return QWidgetItem::heightForWidth(std::min(width, widget()->maximumWidth()));
    }
};

} // namespace

void addWidthCappedWidget(QBoxLayout *layout, QWidget *widget, int stretch,
                          Qt::Alignment alignment) {
    // The layout takes the widget as its child as addWidget does, then holds our item.
    layout->addWidget(widget, stretch, alignment);
    const int at = layout->indexOf(widget);
    // Deleting the layout item leaves the widget alone; it stays a child of the layout's parent
    // widget.
    delete layout->takeAt(at);
    auto *item = new WidthCappedItem(widget);
    item->setAlignment(alignment);
    layout->insertItem(at, item);
    // The stretch belonged to the removed item, so it is set again on the new one.
    layout->setStretch(at, stretch);
}

} // namespace tessaly
