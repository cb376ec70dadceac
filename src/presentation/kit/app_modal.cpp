#include "presentation/kit/app_modal.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr int kDurationMs = appMetrics::dialogAnimationMs;
constexpr double kRise = 10;
constexpr double kVeilEnd = 8.0 / 11.0; // the veil is full 160 ms into the 220
constexpr int kHostMarginH = 16;
constexpr int kHostMarginV = 24;
constexpr const char *kSurfaceRadius = "appSurfaceRadius";
// Names take two lines at most: a club's name must not push a dialog's choices off the
// window, and its middle is what two clubs of one league share.
constexpr int kNamedTitleLines = 2;

// A dialog of the usual width in a window `windowWidth` wide: a body of `modalBodyWidth` with
// the insets beside it.
int usualDialogWidth(double windowWidth) { return int(modalBodyWidth(windowWidth)) + 44; }

QList<BoxShadow> dialogShadows() {
    const AppTheme &theme = currentAppTheme();
    QList<BoxShadow> shadows = theme.tokens.shadows;
    shadows.append(BoxShadow{QColor(0, 0, 0, theme.dark ? 90 : 26), QPointF(0, 6), 18, 0});
    return shadows;
}

bool isRouteAbove(const AppModalRoute *route, const QWidget *host) {
    // The open route opened last is the one on top.
    const AppModalRoute *top = nullptr;
    for (AppModalRoute *r : host->findChildren<AppModalRoute *>(Qt::FindDirectChildrenOnly)) {
        if (!r->isClosing() && (!top || r->openingOrder() > top->openingOrder())) top = r;
    }
    return top == route;
}

} // namespace

AppModalRoute::AppModalRoute(QWidget *host, bool dismissible,
                             std::function<void(std::any)> onResult, AppModalPlacement placement)
    : QWidget(host), m_host(host), m_dismissible(dismissible), m_onResult(std::move(onResult)),
      m_placement(placement) {
    static quint64 opened = 0;
    m_order = ++opened;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    if (dismissible) setAccessibleName(QStringLiteral("Dispensar"));
    m_previousFocus = QApplication::focusWidget();
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &AppModalRoute::tick);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus stays inside the dialog on top while it is open.
        if (m_closing || !now || now == this || isAncestorOf(now) || !m_host) return;
        if (now->window() != window() || !isRouteAbove(this, m_host)) return;
        setFocus(Qt::OtherFocusReason);
    });
}

AppModalRoute::~AppModalRoute() {
    // QWidget's destructor hands the focus on: this route is no longer one by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (!m_delivered) deliver(std::any());
}

AppModalRoute *AppModalRoute::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<AppModalRoute *>(const_cast<QWidget *>(w))) return route;
    }
    return nullptr;
}

void AppModalRoute::setDialog(QWidget *dialog) {
    m_dialog = dialog;
    dialog->setParent(this);
    dialog->installEventFilter(this);
    if (auto *l = dialog->layout()) l->activate();
    if (appAnimationsEnabled()) {
        m_animating = true;
        m_clock.start();
        m_timer.start();
    }
    layoutDialog();
    dialog->show();
}

QRect AppModalRoute::dialogRect() const {
    if (!m_dialog) return {};
    const QSize hint = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    if (m_placement == AppModalPlacement::bottomSheet) {
        // Sheets span the window up to 640, stand on the bottom edge and stop short of the
        // top so the veil still shows above them.
        const int w = std::min(width(), 640);
        int h = m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(w) : hint.height();
        if (h <= 0) h = hint.height();
        h = std::max(0, std::min(h, height() * 9 / 10));
        return QRect((width() - w) / 2, height() - h, w, h);
    }
    const QSize whole = centredSize(width());
    const int h = std::max(0, std::min(whole.height(), height() - 2 * kHostMarginV));
    return QRect((width() - whole.width()) / 2, (height() - h) / 2, whole.width(), h);
}

QSize AppModalRoute::centredSize(int hostWidth) const {
    if (!m_dialog) return {};
    const QSize hint = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    // A dialog that caps its own width is centred at that width, not at the width its
    // unwrapped texts would like. In a window narrower than the dialog's least width it
    // keeps that width, and its height is the one of that width: the height of a narrower
    // one would leave a band of nothing above the buttons.
    // A body of the usual width (`modalBodyWidth`, 92 % of the window less the insets) fits
    // it too: below 400 px that takes a little of the margin.
    const int room = std::max(hostWidth - 2 * kHostMarginH, usualDialogWidth(hostWidth));
    const int w = std::max(m_dialog->minimumWidth(),
                           std::min({hint.width(), m_dialog->maximumWidth(), room}));
    int h = m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(w) : hint.height();
    if (h <= 0) h = hint.height();
    return QSize(w, h);
}

int AppModalRoute::hostHeightForWhole(int hostWidth) const {
    if (!m_dialog) return 0;
    return centredSize(hostWidth).height() + 2 * kHostMarginV;
}

void AppModalRoute::layoutDialog() {
    if (!m_dialog) return;
    QRect r = dialogRect();
    // While a picture of the dialog stands in for it, the real one waits outside the view:
    // it stays shown, so it keeps its layout and can take focus.
    if (m_animating || m_closing) r.moveLeft(-r.width() - 10000);
    m_dialog->setGeometry(r);
}

double AppModalRoute::progress() const {
    if (!m_animating) return m_closing ? 0.0 : 1.0;
    const double t = static_cast<double>(m_clock.elapsed()) / kDurationMs;
    return std::clamp(m_closing ? m_from - t : t, 0.0, 1.0);
}

void AppModalRoute::tick() {
    const bool done = m_closing ? progress() <= 0.0 : m_clock.elapsed() >= kDurationMs;
    if (done) {
        m_timer.stop();
        m_animating = false;
        if (m_closing) {
            hide();
            deleteLater();
            return;
        }
        finishOpening();
    }
    update();
}

void AppModalRoute::finishOpening() {
    m_snapshot = QPixmap();
    layoutDialog();
    update();
}

void AppModalRoute::deliver(std::any result) {
    m_delivered = true;
    if (!m_onResult) return;
    auto callback = std::move(m_onResult);
    m_onResult = nullptr;
    // The caller resumes on a fresh turn of the event loop, never inside the tap handler
    // that closed the dialog.
    QTimer::singleShot(0, qApp,
                       [callback = std::move(callback), result = std::move(result)]() mutable {
                           callback(std::move(result));
                       });
}

void AppModalRoute::closeWith(std::any result) {
    if (m_closing) return;
    const double from = progress();
    m_closing = true;
    deliver(std::move(result));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else if (AppWindow *win = AppWindow::of(this); win && win->topPage())
        win->topPage()->setFocus();
    if (!appAnimationsEnabled() || !isVisible()) {
        hide();
        deleteLater();
        return;
    }
    // Leave from wherever the entrance had got to.
    m_from = from;
    if (m_dialog) {
        if (m_snapshot.isNull()) m_snapshot = m_dialog->grab();
        m_dialog->hide();
    }
    m_animating = true;
    m_clock.start();
    m_timer.start();
    update();
}

void AppModalRoute::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const double a = progress();
    const QColor barrier = currentAppTheme().barrier;
    const double veil = easeCurve(std::clamp(a / kVeilEnd, 0.0, 1.0));
    QColor veilColour = barrier;
    veilColour.setAlphaF(static_cast<float>(barrier.alphaF() * veil));
    p.fillRect(rect(), veilColour);
    if (!m_dialog) return;

    double c = m_closing ? 1.0 - modalEntranceCurve(1.0 - a) : modalEntranceCurve(a);
    c = std::clamp(c, 0.0, 1.0);
    const bool picture = m_animating || m_closing;
    QRectF box = QRectF(dialogRect());
    const bool sheet = m_placement == AppModalPlacement::bottomSheet;
    // Dialogs fade in while rising a little; sheets slide up from the edge, opaque.
    if (picture) box.translate(0, (1.0 - c) * (sheet ? box.height() : kRise));
    const double surfaceOpacity = sheet ? 1.0 : c;
    const QVariant radius = m_dialog->property(kSurfaceRadius);
    if (radius.isValid()) {
        p.save();
        p.setOpacity(surfaceOpacity);
        paintBoxShadows(p, box, radius.toDouble(), dialogShadows());
        p.restore();
    }
    if (picture) {
        if (m_snapshot.isNull() && !m_closing) {
            if (auto *l = m_dialog->layout()) l->activate();
            m_snapshot = m_dialog->grab();
        }
        p.setOpacity(surfaceOpacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(box.topLeft(), m_snapshot);
    }
}

void AppModalRoute::mousePressEvent(QMouseEvent *event) {
    m_pressOnVeil =
        event->button() == Qt::LeftButton && !dialogRect().contains(event->position().toPoint());
    event->accept();
}

void AppModalRoute::mouseReleaseEvent(QMouseEvent *event) {
    const bool onVeil = !dialogRect().contains(event->position().toPoint());
    if (m_pressOnVeil && onVeil && m_dismissible) dismiss();
    m_pressOnVeil = false;
    event->accept();
}

void AppModalRoute::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && m_dismissible) dismiss();
    // Keys a dialog does not use stop here, so nothing under the veil reacts to them.
    event->accept();
}

void AppModalRoute::wheelEvent(QWheelEvent *event) { event->accept(); }

bool AppModalRoute::event(QEvent *event) {
    // Window shortcuts of the pages under the veil must not fire while a dialog is open.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool AppModalRoute::focusNextPrevChild(bool next) {
    // Tab cycles through the dialog and never leaves it.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) &&
            w->isEnabled())
            chain.append(w);
    }
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool AppModalRoute::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        layoutDialog();
    } else if (watched == m_dialog && event->type() == QEvent::LayoutRequest) {
        layoutDialog();
    }
    return QWidget::eventFilter(watched, event);
}

namespace detail {

AppModalRoute *openModalRoute(QWidget *context, bool dismissible,
                              std::function<void(std::any)> onResult, AppModalPlacement placement) {
    QWidget *host = AppWindow::of(context);
    if (!host) host = context->window();
    return new AppModalRoute(host, dismissible, std::move(onResult), placement);
}

QWidget *wrapInBottomSheet(QWidget *content) { return new AppBottomSheet(content); }

void presentModal(AppModalRoute *route, QWidget *dialog) {
    route->show();
    route->raise();
    if (auto *win = qobject_cast<AppWindow *>(route->parentWidget())) win->raiseOverlays();
    route->setDialog(dialog);
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !route->isAncestorOf(focus)) route->setFocus(Qt::PopupFocusReason);
}

} // namespace detail

// ---- AppBottomSheet ----

AppBottomSheet::AppBottomSheet(QWidget *content, QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // Room for the drag handle above the content.
    layout->setContentsMargins(0, 30, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void AppBottomSheet::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    QPainterPath shape;
    // Top corners round, bottom ones square against the window's edge.
    shape.addRoundedRect(box.adjusted(0, 0, 0, 24), 24, 24);
    p.setClipRect(box);
    p.fillPath(shape, t.card);
    const QRectF handle(box.center().x() - 16, 13, 32, 4);
    fillRoundedRect(p, handle, 2, withOpacity(t.textMuted, 0.45));
}

// ---- AppAlertDialog ----

namespace {

// The dialog's actions: in a row at the right, 8 apart, or, when the row does not fit the
// dialog's width, stacked across its width, the last one on top, 4 apart. A leading action
// stands apart: at the left end of the row, or under the stack at its own width.
class ActionsLayout final : public QLayout {
public:
    explicit ActionsLayout(QWidget *parent) : QLayout(parent) {}
    ~ActionsLayout() override {
        while (QLayoutItem *item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem *item) override {
        m_items.append(item);
        invalidate();
    }
    void addLeadingWidget(QWidget *widget) {
        addChildWidget(widget);
        m_leading = new QWidgetItem(widget);
        addItem(m_leading);
    }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override {
        if (index < 0 || index >= m_items.size()) return nullptr;
        QLayoutItem *item = m_items.takeAt(index);
        if (item == m_leading) m_leading = nullptr;
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return QSize(rowWidth(), rowHeight()) + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    QSize minimumSize() const override {
        const QMargins m = contentsMargins();
        int widest = 0;
        for (const QLayoutItem *item : shown()) widest = std::max(widest, item->sizeHint().width());
        return QSize(widest + m.left() + m.right(), rowHeight() + m.top() + m.bottom());
    }
    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    static constexpr int kRowGap = 8;
    static constexpr int kStackGap = 4;

    QList<QLayoutItem *> shown() const {
        QList<QLayoutItem *> out;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty()) out.append(item);
        return out;
    }
    static int widthOf(const QList<QLayoutItem *> &items) {
        int w = 0;
        for (const QLayoutItem *item : items) w += item->sizeHint().width();
        return w + kRowGap * std::max<int>(0, int(items.size()) - 1);
    }
    int rowWidth() const { return widthOf(shown()); }
    int rowHeight() const {
        int h = 0;
        for (const QLayoutItem *item : shown()) h = std::max(h, item->sizeHint().height());
        return h;
    }
    // Lays the actions into `rect` (when `apply`) and returns the height they take.
    int place(const QRect &rect, bool apply) const {
        const QRect inner = rect.marginsRemoved(contentsMargins());
        const QMargins m = contentsMargins();
        QList<QLayoutItem *> items = shown();
        if (items.isEmpty()) return m.top() + m.bottom();
        QLayoutItem *leading = items.removeOne(m_leading) ? m_leading : nullptr;
        if (rowWidth() <= inner.width()) {
            const int h = rowHeight();
            const auto put = [&](QLayoutItem *item, int x) {
                const QSize s = item->sizeHint();
                if (apply)
                    item->setGeometry(
                        QRect(x, inner.top() + (h - s.height()) / 2, s.width(), s.height()));
                return s.width() + kRowGap;
            };
            int x = inner.right() + 1 - widthOf(items);
            for (QLayoutItem *item : items) x += put(item, x);
            if (leading) put(leading, inner.left());
            return h + m.top() + m.bottom();
        }
        // Stacked, each spans the dialog: a column of one width rather than a ragged edge.
        int y = inner.top();
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            const QSize s = items[i]->sizeHint();
            if (apply) items[i]->setGeometry(QRect(inner.left(), y, inner.width(), s.height()));
            y += s.height() + kStackGap;
        }
        // The leading one keeps its own width at the left, out of the column the others make.
        if (leading) {
            const QSize s = leading->sizeHint();
            if (apply)
                leading->setGeometry(
                    QRect(inner.left(), y, std::min(s.width(), inner.width()), s.height()));
            y += s.height() + kStackGap;
        }
        return y - kStackGap - inner.top() + m.top() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
    QLayoutItem *m_leading = nullptr;
};

// A box of the dialog (title, content, actions) as the dialog's column holds it. The dialog
// chooses its own width; a long word in a text (a file's path) breaks where it must and does
// not make the column ask the box for its height at a width wider than the dialog, which
// would leave the text the height of fewer lines than it takes.
class DialogBoxItem final : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    QSize minimumSize() const override { return QSize(0, QWidgetItem::minimumSize().height()); }
};

} // namespace

AppAlertDialog::AppAlertDialog(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_titleBox(new QWidget(this)),
      m_contentBox(new QWidget(this)), m_actionsBox(new QWidget(this)),
      m_actions(new ActionsLayout(m_actionsBox)) {
    setProperty(kSurfaceRadius, appMetrics::dialogRadius);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(kLeastWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (QWidget *box : {m_titleBox, m_contentBox}) {
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        box->hide();
        m_layout->addItem(new DialogBoxItem(box));
    }
    m_actions->setContentsMargins(22, 0, 22, 20);
    m_actionsBox->hide();
    m_layout->addItem(new DialogBoxItem(m_actionsBox));
}

void AppAlertDialog::setTitle(QWidget *title, QMargins insets) {
    auto *l = static_cast<QVBoxLayout *>(m_titleBox->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    l->setContentsMargins(insets);
    addWidthCappedWidget(l, title);
    m_titleBox->show();
}

void AppAlertDialog::setTitleText(const QString &title, QMargins insets) {
    const AppTextStyle style = currentAppTheme().text(AppTextRole::titleLarge).withLineHeight(1.15);
    setTitle(new AppText(title, style, AppColor::text), insets);
}

void AppAlertDialog::setContent(QWidget *content, QMargins insets, bool scrollable) {
    auto *l = static_cast<QVBoxLayout *>(m_contentBox->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    m_content = content;
    if (scrollable) {
        // The bar's strip lies over the right inset, so the content keeps the dialog's
        // insets on both sides whether or not the bar shows.
        auto *area = new AppScrollArea(content);
        area->setKeepsBarStrip(true);
        const int strip = area->barRoom();
        insets.setRight(std::max(0, insets.right() - strip));
        m_contentExtra = insets.left() + insets.right() + strip;
        m_scrolls = true;
        l->setContentsMargins(insets);
        l->addWidget(area);
    } else {
        m_contentExtra = insets.left() + insets.right();
        m_scrolls = false;
        l->setContentsMargins(insets);
        addWidthCappedWidget(l, content);
    }
    m_contentBox->show();
}

AppText *AppAlertDialog::setContentText(const NamedText &text, QMargins insets, bool scrollable) {
    const AppTextStyle style = currentAppTheme().text(AppTextRole::bodyMedium).withLineHeight(1.5);
    auto *label = new AppText(text.whole(), style, AppColor::textMuted);
    label->setNamedText(text, 0, kNamedTitleLines);
    // Its least width is a pixel: a word wider than the dialog (a path) is cut to the line, and
    // must not make the layout lay the boxes out for a wider dialog than the one shown, which
    // gave the text less than its height.
    label->setMinimumWidth(1);
    setContent(label, insets, scrollable);
    return label;
}

void AppAlertDialog::setContentText(QWidget *layout, std::function<NamedText(int)> wordsFor,
                                    QMargins insets) {
    AppText *label = setContentText(wordsFor(layout->width()), insets);
    followWidth(label, layout, [label, wordsFor = std::move(wordsFor)](int width) {
        label->setNamedText(wordsFor(width), 0, kNamedTitleLines);
    });
}

void AppAlertDialog::addAction(QWidget *action) {
    m_actions->addWidget(action);
    m_actionsBox->show();
}

void AppAlertDialog::addLeadingAction(QWidget *action) {
    static_cast<ActionsLayout *>(m_actions)->addLeadingWidget(action);
    m_actionsBox->show();
}

void AppAlertDialog::setActionsInsets(QMargins insets) { m_actions->setContentsMargins(insets); }

// A dialog's usual width in its window: a body of `modalBodyWidth` with the insets.
int AppAlertDialog::usualWidth() const {
    const QWidget *host = AppWindow::of(this);
    if (!host && window() != this) host = window();
    const double windowWidth = host ? host->width() : 1e6;
    return usualDialogWidth(windowWidth);
}

// What one of the dialog's boxes asks for: its hint when its piece has a width of its own
// (a fixed or capped body, a sized title), else no more than `room`, so that texts wrap.
int AppAlertDialog::widthFor(const QWidget *box, const QWidget *inner, int room) const {
    const int hint = box->sizeHint().width();
    if (inner && inner->maximumWidth() < QWIDGETSIZE_MAX) return hint;
    return std::max(box->minimumSizeHint().width(), std::min(hint, room));
}

QSize AppAlertDialog::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    const int usual = usualWidth();
    int width = kLeastWidth;
    int titleRoom = usual;
    if (!m_contentBox->isHidden()) {
        width = std::max(width, widthFor(m_contentBox, m_content, usual));
        // A body of a chosen width is what the title wraps to.
        if (m_content && m_content->maximumWidth() < QWIDGETSIZE_MAX)
            titleRoom = std::min(usual, m_content->maximumWidth() + m_contentExtra);
    }
    if (!m_actionsBox->isHidden()) width = std::max(width, widthFor(m_actionsBox, nullptr, usual));
    if (!m_titleBox->isHidden()) {
        const auto *l = m_titleBox->layout();
        const QWidget *title = l->count() > 0 ? l->itemAt(0)->widget() : nullptr;
        width = std::max(width, widthFor(m_titleBox, title, std::max(kLeastWidth, titleRoom)));
    }
    hint.setWidth(width);
    return hint;
}

namespace {
int boxHeightFor(const QWidget *box, int width) {
    return box->hasHeightForWidth() ? box->heightForWidth(width) : box->sizeHint().height();
}
} // namespace

// A scrolling content's height at the width it gets, not at its unwrapped width: the scroll
// area reports the latter, and the dialog would open too short and scroll for nothing.
int AppAlertDialog::contentHeightFor(int width) const {
    if (!m_scrolls || !m_content) return boxHeightFor(m_contentBox, width);
    const QMargins m = m_contentBox->layout()->contentsMargins();
    const int inner =
        std::clamp(width - m_contentExtra, m_content->minimumWidth(), m_content->maximumWidth());
    return boxHeightFor(m_content, inner) + m.top() + m.bottom();
}

int AppAlertDialog::heightForWidth(int width) const {
    int h = 0;
    if (!m_titleBox->isHidden()) h += boxHeightFor(m_titleBox, width);
    if (!m_contentBox->isHidden()) h += contentHeightFor(width);
    if (!m_actionsBox->isHidden()) h += boxHeightFor(m_actionsBox, width);
    return h;
}

QSize AppAlertDialog::minimumSizeHint() const {
    // Wrapping texts may break anywhere: their longest word never sets the dialog's width.
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(std::min(least.width(), sizeHint().width()));
    return least;
}

void AppAlertDialog::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    const QRectF box = QRectF(rect());
    fillRoundedRect(p, box, appMetrics::dialogRadius, t.card);
    strokeRoundedRect(p, box, appMetrics::dialogRadius, t.border, 1.0);
}

// ---- AppModalCloseButton ----

AppModalCloseButton::AppModalCloseButton(std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent) {
    setFixedSize(32, 32);
    setToolTip(QStringLiteral("Fechar"));
    setAccessibleName(QStringLiteral("Fechar"));
    if (onTap) {
        setOnTap(std::move(onTap));
    } else {
        setOnTap([this] {
            if (AppModalRoute *route = AppModalRoute::of(this)) {
                route->dismiss();
            } else if (AppWindow *win = AppWindow::of(this); win && win->isOnTopPage(this)) {
                win->popPage();
            }
        });
    }
}

void AppModalCloseButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    const QRectF box = QRectF(rect());
    fillRoundedRect(p, box, 10, t.subtleFill);
    paintInk(p, box, 10, t.text);
    if (showsFocus()) strokeRoundedRect(p, box, 10, t.accent, appMetrics::focusBorderWidth);
    paintGlyph(p, box, glyph::close, 19, t.textMuted);
}

// ---- AppModalTitle ----

namespace {
constexpr int kCloseGap = 12;
constexpr int kSubtitleGap = 5;
} // namespace

AppModalTitle::AppModalTitle(const NamedText &title, std::optional<NamedText> subtitle,
                             std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_close(new AppModalCloseButton(std::move(onClose), this)) {
    const AppTheme &theme = currentAppTheme();
    m_title = new AppText(title.whole(), theme.text(AppTextRole::titleLarge).withLineHeight(1.15),
                          AppColor::text, this);
    // A title with a name takes two lines; a sentence (a subtitle that explains) keeps its own
    // lines and gives its names one more.
    m_title->setNamedText(title, kNamedTitleLines, 1);
    if (subtitle) {
        const AppTextStyle subStyle =
            theme.text(AppTextRole::bodySmall).withSize(13).withWeight(400).withLineHeight(1.5);
        m_subtitle = new AppText(subtitle->whole(), subStyle, AppColor::textMuted, this);
        m_subtitle->setNamedText(*subtitle, kNamedTitleLines, 1);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

AppModalTitle::Laid AppModalTitle::layFor(int width) const {
    const int close = m_close->sizeHint().width();
    const int beside = std::max(1, width - kCloseGap - close);
    Laid laid;
    laid.title = QRect(0, 0, beside, m_title->heightForWidth(beside));
    laid.height = std::max(laid.title.height(), close);
    if (!m_subtitle) return laid;
    const int top = laid.title.height() + kSubtitleGap;
    laid.subtitle = QRect(0, top, beside, m_subtitle->heightForWidth(beside));
    const double line =
        m_subtitle->textStyle().size * m_subtitle->textStyle().lineHeight.value_or(1);
    const int under = m_subtitle->heightForWidth(std::max(1, width));
    if (laid.subtitle.height() >= 2.5 * line && under < laid.subtitle.height())
        laid.subtitle = QRect(0, std::max(top, close + kSubtitleGap), width, under);
    laid.height = std::max(laid.height, laid.subtitle.bottom() + 1);
    return laid;
}

QSize AppModalTitle::sizeHint() const {
    int width = m_title->sizeHint().width();
    if (m_subtitle) width = std::max(width, m_subtitle->sizeHint().width());
    width += kCloseGap + m_close->sizeHint().width();
    return QSize(width, heightForWidth(width));
}

QSize AppModalTitle::minimumSizeHint() const {
    int width = m_title->minimumSizeHint().width();
    if (m_subtitle) width = std::max(width, m_subtitle->minimumSizeHint().width());
    return QSize(width + kCloseGap + m_close->sizeHint().width(), m_close->sizeHint().height());
}

int AppModalTitle::heightForWidth(int width) const { return layFor(width).height; }

void AppModalTitle::resizeEvent(QResizeEvent *) {
    const Laid laid = layFor(width());
    m_title->setGeometry(laid.title);
    if (m_subtitle) m_subtitle->setGeometry(laid.subtitle);
    const QSize close = m_close->sizeHint();
    m_close->setGeometry(width() - close.width(), 0, close.width(), close.height());
}

bool AppModalTitle::event(QEvent *event) {
    // A text that changed asks its parent for room again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        resizeEvent(nullptr);
    }
    return QWidget::event(event);
}

// ---- AppModalRow ----

namespace {
constexpr int kRowPadH = 14;
constexpr int kRowPadV = 13;
constexpr double kRowIcon = 21;
constexpr int kRowGap = 12;
constexpr double kRowCheck = 18;
} // namespace

AppModalRow::AppModalRow(char32_t icon, const QString &label, std::optional<QString> sub,
                         bool selected, bool emphasis, std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_icon(icon), m_selected(selected), m_emphasis(emphasis) {
    const AppTheme &theme = currentAppTheme();
    m_label = new AppText(label, theme.text(AppTextRole::bodyMedium).withSize(14).withWeight(700),
                          AppColor::text, this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Two lines at most: a very long name loses its middle rather than making one row as
    // tall as the list, and keeps both the start it is picked by and the end that tells two
    // clubs of one league apart.
    m_label->setMaxLines(2);
    m_label->setNamedText(NamedText::ofName(label), 2);
    if (sub) {
        m_sub = new AppText(*sub, theme.text(AppTextRole::bodySmall).withSize(12),
                            AppColor::textMuted, this);
        m_sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_sub->setMaxLines(2);
    }
    setAccessibleName(label);
    setCheckable(false);
    if (onTap) setOnTap(std::move(onTap));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {
int textWidthFor(int width, bool selected) {
    return std::max(10, width - 2 * kRowPadH - static_cast<int>(kRowIcon) - kRowGap -
                            (selected ? kRowGap + static_cast<int>(kRowCheck) : 0));
}
} // namespace

int AppModalRow::heightForWidth(int width) const {
    const int tw = textWidthFor(width, m_selected);
    int textH = m_label->heightForWidth(tw);
    if (m_sub) textH += m_sub->heightForWidth(tw);
    return 2 * kRowPadV + std::max(static_cast<int>(kRowIcon), textH);
}

QSize AppModalRow::sizeHint() const {
    // A row's height is fixed, and a layout takes it from here as both least and most: once
    // laid out, it is the height of the width the row got, not of the width it asks for.
    const int w = 320;
    return QSize(w, heightForWidth(testAttribute(Qt::WA_Resized) ? width() : w));
}

QSize AppModalRow::minimumSizeHint() const {
    int textH = m_label->minimumSizeHint().height();
    if (m_sub) textH += m_sub->minimumSizeHint().height();
    return QSize(120, 2 * kRowPadV + std::max(static_cast<int>(kRowIcon), textH));
}

void AppModalRow::resizeEvent(QResizeEvent *event) {
    if (event->oldSize().width() != width()) updateGeometry();
    const int tw = textWidthFor(width(), m_selected);
    const int labelH = m_label->heightForWidth(tw);
    const int subH = m_sub ? m_sub->heightForWidth(tw) : 0;
    const int x = kRowPadH + static_cast<int>(kRowIcon) + kRowGap;
    const int top = (height() - labelH - subH) / 2;
    m_label->setGeometry(x, top, tw, labelH);
    if (m_sub) m_sub->setGeometry(x, top + labelH, tw, subH);
    AppTappable::resizeEvent(event);
}

void AppModalRow::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    const QRectF box = QRectF(rect());
    const double radius = appMetrics::listTileRadius;
    fillRoundedRect(p, box, radius, m_selected ? t.accentSoft : t.subtleFill);
    paintInk(p, box, radius, m_selected ? t.accentText : t.text);
    strokeRoundedRect(p, box, radius, m_selected ? t.accent : t.border,
                      showsFocus() ? appMetrics::focusBorderWidth : 1.0);
    if (showsFocus() && !m_selected)
        strokeRoundedRect(p, box, radius, t.accent, appMetrics::focusBorderWidth);
    const QColor iconColour = (m_selected || m_emphasis) ? t.accentText : t.textMuted;
    paintGlyph(p, QRectF(kRowPadH, (height() - kRowIcon) / 2, kRowIcon, kRowIcon), m_icon, kRowIcon,
               iconColour);
    if (m_selected) {
        paintGlyph(p,
                   QRectF(width() - kRowPadH - kRowCheck, (height() - kRowCheck) / 2, kRowCheck,
                          kRowCheck),
                   glyph::check, kRowCheck, t.accentText);
    }
}

double appModalBodyWidth(double windowWidth) {
    return std::max(0.0, std::min(0.92 * windowWidth, 420.0) - 44.0);
}

double appModalBodyWidth(const QWidget *context) {
    const QWidget *host = AppWindow::of(context);
    if (!host && context) host = context->window();
    return appModalBodyWidth(host ? host->width() : 0.0);
}

} // namespace tessaly
