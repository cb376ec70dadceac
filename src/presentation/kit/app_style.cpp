/*
 * Styles every stock Qt widget in the kit's look, using the theme's tokens. installAppTheme
 * records the theme, installs one AppStyle over Fusion and sets the application palette and fonts.
 * It then sends each widget a theme-change event and schedules a repaint. The drawing code here
 * reads colours from currentAppTheme at paint time, so a repaint alone shows a new theme. AppStyle
 * replaces Fusion's drawing of inputs, selectors, spin boxes, scroll bars, checks, radios,
 * progress bars, tabs, menus, tooltips and push buttons, and its geometry and size overrides use
 * the same paddings so painted boxes and hit areas line up. Anything it does not handle falls
 * through to Fusion.
 */
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_theme_change.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/text_field.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace tessaly {

namespace {

// Points at the caller's theme without owning it; the theme must outlive its installation or be
// withdrawn first.
const AppTheme *installedTheme = nullptr;

const AppTheme &defaultTheme() {
    // Built once on first use and returned whenever no theme is installed.
    static const AppTheme theme = buildAppTheme(AppThemePreset::darkBlue);
    return theme;
}

const AppTokens &tk() { return currentAppTheme().tokens; }

// Horizontal padding of inputs, shared by the edit-field rects and the size hints so text and box
// agree; the vertical padding below is used only in size hints.
constexpr double kInputPadH = 14;
constexpr double kInputPadV = 13;
// Thickness reserved for a scroll bar; the thumb painted inside it is 5 or 8 thick.
constexpr int kScrollBarExtent = 12;

bool isTextArea(const QWidget *w) {
    return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

bool hasError(const QWidget *w) {
    if (!w) return false;
    // The error flag is a dynamic property set on the widget itself.
    if (w->property(kAppErrorProperty).toBool()) return true;
    // A line edit inside a combo box or spin box takes its owner's state.
    const QWidget *owner = w->parentWidget();
    return owner &&
           (qobject_cast<const QComboBox *>(owner) ||
            qobject_cast<const QAbstractSpinBox *>(owner)) &&
           owner->property(kAppErrorProperty).toBool();
}

// The input box: fill `subtleFill`, outline `border`, focused 1.5 `accent`, errors `danger`.
void paintInputBox(QPainter *p, const QRectF &r, const QStyle::State state, bool error) {
    const AppTokens &t = tk();
    const bool enabled = state & QStyle::State_Enabled;
    // A disabled input never shows focus, whatever its state flags say.
    const bool focused = enabled && (state & QStyle::State_HasFocus);
    p->save();
    // Multiplies the painter's current opacity, so a disabled input inside a faded parent fades
    // further.
    p->setOpacity(p->opacity() * (enabled ? 1.0 : 0.55));
    fillRoundedRect(*p, r, appMetrics::inputRadius, t.subtleFill);
    // Outline precedence: error first, then focus, then hover, then the plain border.
    QColor outline = error ? t.danger : (focused ? t.accent : t.border);
    if (!error && !focused && enabled && (state & QStyle::State_MouseOver))
        outline = withOpacity(t.textMuted, 0.45);
    strokeRoundedRect(*p, r, appMetrics::inputRadius, outline,
                      focused ? appMetrics::focusBorderWidth : 1.0);
    p->restore();
}

void paintFocusRing(QPainter *p, const QRectF &r, double radius) {
    strokeRoundedRect(*p, r, radius, tk().accent, appMetrics::focusBorderWidth);
}

QRect scrollBarSlider(const QStyleOptionSlider *sb) {
    const bool horizontal = sb->orientation == Qt::Horizontal;
    const QRect r = sb->rect;
    const int length = horizontal ? r.width() : r.height();
    const int range = sb->maximum - sb->minimum;
    int sliderLength = length;
    if (range > 0) {
        // The thumb's share of the track matches the visible page's share of the content: length
        // 300, range 700 and page 300 give 300 × 300 / 1000 = 90. The 64-bit product keeps large
        // ranges from overflowing.
        sliderLength =
            static_cast<int>(static_cast<qint64>(sb->pageStep) * length / (range + sb->pageStep));
        // The thumb is never shorter than 28, the same minimum that pixelMetric reports, unless
        // the track itself is shorter.
        sliderLength = std::clamp(sliderLength, std::min(28, length), length);
    }
    // The thumb's offset within the free length of the track, honouring upsideDown.
    const int pos = QStyle::sliderPositionFromValue(sb->minimum, sb->maximum, sb->sliderPosition,
                                                    length - sliderLength, sb->upsideDown);
    return horizontal ? QRect(r.left() + pos, r.top(), sliderLength, r.height())
                      : QRect(r.left(), r.top() + pos, r.width(), sliderLength);
}

void paintCheckMark(QPainter *p, const QRectF &box, const QColor &color, double width) {
    QPainterPath path;
    // Points are fractions of the box, so the tick scales with any indicator size.
    path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    path.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.33);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
}

// Rows of a combo box's list: roomy, rounded hover and selection, a check on the current.
class AppComboDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        // Rows are 40 high; the extra 56 pays for the 4-pixel insets on each side, 12 pixels
        // before the text and 36 after it for the check.
        return QSize(base.width() + 56, 40);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const AppTokens &t = tk();
        const QRectF row = QRectF(option.rect).adjusted(4, 2, -4, -2);
        // The parent is the combo box that polish gave the delegate to; it tells which row holds
        // the current value.
        const auto *combo = qobject_cast<const QComboBox *>(parent());
        const bool current = combo && combo->currentIndex() == index.row();
        // Selected means the row under the pointer or keyboard in the open list; the current value
        // keeps a fainter tint when it is not selected.
        if (option.state & QStyle::State_Selected)
            fillRoundedRect(*p, row, 9, current ? t.accentSoft : t.subtleFill);
        else if (current)
            fillRoundedRect(*p, row, 9, withOpacity(t.accentSoft, t.accentSoft.alphaF() * 0.6));
        p->save();
        // The current value is also set in a heavier weight.
        p->setFont(appSansFont(15, current ? 600 : 500));
        p->setPen((option.state & QStyle::State_Enabled) ? t.text : t.textMuted);
        paintFittedText(*p, const_cast<QWidget *>(option.widget), row.adjusted(12, 0, -36, 0),
                        index.data(Qt::DisplayRole).toString(), p->font(),
                        Qt::AlignVCenter | Qt::AlignLeft);
        p->restore();
        // The check sits in a 22-wide slot that ends 8 pixels before the row's right edge.
        if (current)
            paintGlyph(*p, QRectF(row.right() - 30, row.top(), 22, row.height()), glyph::check, 18,
                       t.accentText);
    }
};

} // namespace

const AppTheme &currentAppTheme() { return installedTheme ? *installedTheme : defaultTheme(); }

QPalette buildAppPalette(const AppTheme &theme) {
    const AppTokens &t = theme.tokens;
    QPalette pal;
    // One colour for the active, inactive and disabled groups, so unfocused windows look the same
    // as focused ones.
    const auto setAll = [&pal](QPalette::ColorRole role, const QColor &c) {
        pal.setColor(QPalette::Active, role, c);
        pal.setColor(QPalette::Inactive, role, c);
        pal.setColor(QPalette::Disabled, role, c);
    };
    setAll(QPalette::Window, t.bg);
    setAll(QPalette::WindowText, t.text);
    setAll(QPalette::Base, t.card);
    setAll(QPalette::AlternateBase, t.card);
    setAll(QPalette::ToolTipBase, t.tooltipBg);
    setAll(QPalette::ToolTipText, QColor(255, 255, 255));
    setAll(QPalette::PlaceholderText, t.textMuted);
    setAll(QPalette::Text, t.text);
    setAll(QPalette::Button, t.card);
    setAll(QPalette::ButtonText, t.text);
    setAll(QPalette::BrightText, QColor(255, 255, 255));
    setAll(QPalette::Highlight, theme.selection);
    setAll(QPalette::HighlightedText, t.text);
    setAll(QPalette::Link, t.accentText);
    setAll(QPalette::LinkVisited, t.accentText);
    setAll(QPalette::Light, t.card);
    setAll(QPalette::Midlight, t.card);
    setAll(QPalette::Mid, t.border);
    setAll(QPalette::Dark, t.bg);
    setAll(QPalette::Shadow, QColor(0, 0, 0, 120));
    // Set after the loop so that only disabled text differs, at 70 % of the muted colour.
    const QColor disabledText = withOpacity(t.textMuted, 0.7);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return pal;
}

QEvent::Type appThemeChangeEvent() {
    // Registered once, so every call returns the same event type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void withdrawAppTheme(const AppTheme &theme) {
    // Only the installed theme is cleared, so withdrawing a theme that has since been replaced
    // changes nothing.
    if (installedTheme == &theme) installedTheme = nullptr;
}

void installAppTheme(const AppTheme &theme) {
    // Fonts are loaded before appFont and appSansFont are asked for them below.
    loadAppFonts();
    installedTheme = &theme;
    // The style is created only when another style is in place; later installs keep it and change
    // only the palette, the fonts and the theme pointer.
    if (!qobject_cast<AppStyle *>(QApplication::style())) QApplication::setStyle(new AppStyle());
    QApplication::setPalette(buildAppPalette(theme));
    QApplication::setFont(appFont(AppTextRole::bodyMedium));
    const QFont inputFont = appFont(AppTextRole::bodyLarge);
    // Input widgets get the larger body font, matched by class name so that subclasses take it
    // too.
    for (const char *cls :
         {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QComboBox", "QAbstractSpinBox"})
        QApplication::setFont(inputFont, cls);
    // QTipLabel is Qt's private tooltip class, reachable only by name.
    QApplication::setFont(appSansFont(12, 600), "QTipLabel");
    QApplication::setFont(appSansFont(14, 500), "QMenu");
    // Kit widgets resolve token colours while painting, so a repaint carries the change;
    // the few that keep derived colours hear of it first.
    for (QWidget *w : QApplication::allWidgets()) {
        // sendEvent delivers synchronously, so widgets that keep derived colours update them
        // before their repaint is queued.
        QEvent changed(appThemeChangeEvent());
        QCoreApplication::sendEvent(w, &changed);
        w->update();
    }
}

// Fusion draws everything that AppStyle leaves alone.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (widget->inherits("QTipLabel")) {
        // A translucent background lets the rounded tooltip panel show its corners instead of a
        // square.
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setContentsMargins(3, 0, 3, 0);
    } else if (qobject_cast<QMenu *>(widget)) {
        widget->setAttribute(Qt::WA_TranslucentBackground);
    } else if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
               isTextArea(widget)) {
        // Hover tracking gives the input outline its hover colour.
        widget->setAttribute(Qt::WA_Hover);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) fitPlaceholderText(edit);
        // Checking the delegate's type keeps a repolish from stacking new delegates; the combo box
        // is the delegate's parent.
        if (auto *combo = qobject_cast<QComboBox *>(widget);
            combo && !dynamic_cast<AppComboDelegate *>(combo->itemDelegate()))
            combo->setItemDelegate(new AppComboDelegate(combo));
        // An 11-pixel margin inside the document keeps the text off the drawn outline.
        if (auto *te = qobject_cast<QTextEdit *>(widget)) te->document()->setDocumentMargin(11);
        if (auto *pe = qobject_cast<QPlainTextEdit *>(widget))
            pe->document()->setDocumentMargin(11);
        // Text areas need the focus repaint done in eventFilter.
        if (isTextArea(widget)) widget->installEventFilter(this);
    } else if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QTabBar *>(widget) ||
               qobject_cast<QPushButton *>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
    }
}

void AppStyle::unpolish(QWidget *widget) {
    // Pairs with the filter installed in polish.
    if (isTextArea(widget)) widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject *watched, QEvent *event) {
    // Text areas draw their outline in their own frame, which Qt does not repaint when
    // focus moves; the focus outline needs it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *w = qobject_cast<QWidget *>(watched)) w->update();
    }
    return QProxyStyle::eventFilter(watched, event);
}

namespace {

void paintCheckBoxIndicator(QPainter *p, const QStyleOption *opt, const AppTokens &t) {
    const QRectF r = QRectF(opt->rect).adjusted(1, 1, -1, -1);
    // A partially checked box counts as on and shows a dash in place of the tick.
    const bool on = opt->state & (QStyle::State_On | QStyle::State_NoChange);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Disabled indicators are drawn at half opacity.
    if (!(opt->state & QStyle::State_Enabled)) p->setOpacity(0.5);
    if (on) {
        fillRoundedRect(*p, r, 5, t.accent);
        if (opt->state & QStyle::State_NoChange) {
            p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(QPointF(r.left() + 4.5, r.center().y()),
                        QPointF(r.right() - 4.5, r.center().y()));
        } else {
            paintCheckMark(p, r, Qt::white, 2.0);
        }
    } else {
        fillRoundedRect(*p, r, 5, t.subtleFill);
        strokeRoundedRect(*p, r, 5,
                          (opt->state & QStyle::State_MouseOver) ? t.accentText : t.textMuted, 1.5);
    }
    // The glow ring appears only for focus reached by keyboard, one pixel outside the box with a
    // radius one larger.
    if ((opt->state & QStyle::State_HasFocus) && (opt->state & QStyle::State_KeyboardFocusChange))
        strokeRoundedRect(*p, QRectF(opt->rect).adjusted(-1, -1, 1, 1), 6, t.accentGlow, 2);
    p->restore();
}

void paintRadioIndicator(QPainter *p, const QStyleOption *opt, const AppTokens &t) {
    const QRectF r = QRectF(opt->rect).adjusted(1, 1, -1, -1);
    const bool on = opt->state & QStyle::State_On;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!(opt->state & QStyle::State_Enabled)) p->setOpacity(0.5);
    // Half the width as radius turns the rounded box into a circle.
    const double radius = r.width() / 2;
    fillRoundedRect(*p, r, radius, on ? withOpacity(t.accent, 0.12) : t.subtleFill);
    strokeRoundedRect(
        *p, r, radius,
        on ? t.accent : ((opt->state & QStyle::State_MouseOver) ? t.accentText : t.textMuted), 1.5);
    if (on) {
        // Insetting 27 % on each side leaves a dot 46 % of the ring's width.
        const QRectF dot =
            r.adjusted(r.width() * 0.27, r.height() * 0.27, -r.width() * 0.27, -r.height() * 0.27);
        fillRoundedRect(*p, dot, dot.width() / 2, t.accent);
    }
    if ((opt->state & QStyle::State_HasFocus) && (opt->state & QStyle::State_KeyboardFocusChange))
        strokeRoundedRect(*p, QRectF(opt->rect).adjusted(-1, -1, 1, 1), radius + 1, t.accentGlow,
                          2);
    p->restore();
}

void paintProgressBar(QPainter *p, const QStyleOptionProgressBar &bar, const QWidget *w,
                      const AppTokens &t) {
    const QRectF r = QRectF(bar.rect);
    // A radius of half the shorter side gives the track round ends, and clipping to it keeps the
    // chunk inside.
    const double radius = std::min(r.width(), r.height()) / 2;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath clip = roundedPath(r, radius);
    p->setClipPath(clip);
    p->fillRect(r, t.subtleFill);
    const bool horizontal = bar.state & QStyle::State_Horizontal;
    const double length = horizontal ? r.width() : r.height();
    // A range of 0 to 0 is Qt's busy state.
    if (bar.minimum == 0 && bar.maximum == 0) {
        // Busy: a segment of 40 % sliding across every 1.4 s.
        static QElapsedTimer clock;
        // One static clock for all busy bars keeps them moving in step.
        if (!clock.isValid()) clock.start();
        // With animations off, the segment rests at a fixed phase of 0.3.
        const double phase =
            appAnimationsEnabled() ? static_cast<double>(clock.elapsed() % 1400) / 1400.0 : 0.3;
        const double seg = length * 0.4;
        // The segment travels from fully before the start to fully past the end: for length 200
        // the segment is 80, starting at −80 at phase 0 and at 200 at phase 1.
        const double start = -seg + phase * (length + seg);
        // Vertical bars run from the bottom upwards, as does the determinate chunk below.
        const QRectF chunk = horizontal
                                 ? QRectF(r.left() + start, r.top(), seg, r.height())
                                 : QRectF(r.left(), r.bottom() - start - seg, r.width(), seg);
        fillRoundedRect(*p, chunk, radius, t.accent);
        if (appAnimationsEnabled() && w) {
            QPointer<QWidget> target(const_cast<QWidget *>(w));
            // Each paint schedules the next one 16 ms later, so the bar moves only while it keeps
            // being painted; the guarded pointer stops the chain once the widget is gone.
            QTimer::singleShot(16, target, [target] {
                if (target) target->update();
            });
        }
    } else {
        // A span of at least 1 keeps an empty range from dividing by zero.
        const double span = std::max(1, bar.maximum - bar.minimum);
        // Example: minimum 0, maximum 50 and progress 20 fill 0.4 of the length; values outside
        // the range are clamped.
        const double frac = std::clamp((bar.progress - bar.minimum) / span, 0.0, 1.0);
        const QRectF chunk =
            horizontal ? QRectF(r.left(), r.top(), length * frac, r.height())
                       : QRectF(r.left(), r.bottom() - length * frac, r.width(), length * frac);
        fillRoundedRect(*p, chunk, radius, t.accent);
    }
    p->restore();
}

void paintTabLabel(QPainter *p, const QStyleOptionTab &tab, const AppTokens &t) {
    const bool selected = tab.state & QStyle::State_Selected;
    p->save();
    p->setFont(appSansFont(14, selected ? 700 : 600));
    p->setPen(selected ? t.accentText : t.textMuted);
    QRect textRect = tab.rect;
    if (!tab.icon.isNull()) {
        // Without a valid icon size, the icon is drawn at 18 pixels.
        const QSize is = tab.iconSize.isValid() ? tab.iconSize : QSize(18, 18);
        const QFontMetrics fm(p->font());
        // The icon, an 8-pixel gap and the text are centred together as one group.
        const int total = is.width() + 8 + fm.horizontalAdvance(tab.text);
        const int x = tab.rect.center().x() - total / 2;
        tab.icon.paint(p,
                       QRect(x, tab.rect.center().y() - is.height() / 2, is.width(), is.height()));
        textRect.setLeft(x + is.width() + 8);
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextHideMnemonic, tab.text);
    } else {
        p->drawText(textRect, Qt::AlignCenter | Qt::TextHideMnemonic, tab.text);
    }
    p->restore();
}

void paintMenuItem(QPainter *p, const QStyleOptionMenuItem &mi, const AppTokens &t) {
    if (mi.menuItemType == QStyleOptionMenuItem::Separator) {
        // Separators are a one-pixel hairline, inset 8 pixels at each end.
        p->fillRect(QRectF(mi.rect.left() + 8, mi.rect.center().y(), mi.rect.width() - 16, 1),
                    t.border);
        return;
    }
    const bool enabled = mi.state & QStyle::State_Enabled;
    if ((mi.state & QStyle::State_Selected) && enabled)
        fillRoundedRect(*p, QRectF(mi.rect).adjusted(0, 1, 0, -1), 9, t.subtleFill);
    p->save();
    p->setPen(enabled ? t.text : t.textMuted);
    p->setFont(mi.font);
    QRect textRect = mi.rect.adjusted(12, 0, -12, 0);
    if (!mi.icon.isNull()) {
        mi.icon.paint(p, QRect(textRect.left(), mi.rect.center().y() - 9, 18, 18));
        // An icon takes 18 pixels plus a 10-pixel gap before the text.
        textRect.setLeft(textRect.left() + 28);
    }
    if (mi.checked) {
        // The check sits in a 22-wide slot that ends 8 pixels before the item's right edge.
        paintGlyph(*p, QRectF(mi.rect.right() - 30, mi.rect.top(), 22, mi.rect.height()),
                   glyph::check, 18, t.accentText);
    }
    QString text = mi.text;
    // Text after a tab character is the shortcut, drawn right-aligned in the muted colour; the
    // label keeps what comes before it.
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        p->setPen(t.textMuted);
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, text.mid(tab + 1));
        p->setPen(enabled ? t.text : t.textMuted);
        text = text.left(tab);
    }
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
    p->restore();
}

} // namespace

// Each handled element returns after drawing; the rest break out to Fusion at the end.
void AppStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p,
                             const QWidget *w) const {
    const AppTokens &t = tk();
    switch (pe) {
    case PE_PanelLineEdit: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(opt);
        // A frameless line edit (line width 0) draws no box at all.
        if (frame && frame->lineWidth > 0)
            paintInputBox(p, QRectF(opt->rect), opt->state, hasError(w));
        return;
    }
    // These frames draw nothing: inputs paint their own outline, and tab bars, tab widgets and
    // group boxes stay frameless.
    case PE_FrameLineEdit:
    case PE_FrameFocusRect:
    case PE_FrameTabBarBase:
    case PE_FrameTabWidget:
    case PE_FrameGroupBox:
        return;
    case PE_PanelTipLabel: {
        const QRectF r = QRectF(opt->rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(*p, r, appMetrics::tooltipRadius, t.tooltipBg);
        // A faint white hairline, alpha 26, outlines the tooltip.
        strokeRoundedRect(*p, r, appMetrics::tooltipRadius, QColor(255, 255, 255, 26), 1.0);
        p->restore();
        return;
    }
    case PE_PanelMenu:
    case PE_FrameMenu: {
        // The frame is skipped because the panel draws its own outline.
        if (pe == PE_FrameMenu) return;
        const QRectF r = QRectF(opt->rect);
        fillRoundedRect(*p, r, 12, t.card);
        strokeRoundedRect(*p, r, 12, t.border, 1.0);
        return;
    }
    case PE_IndicatorCheckBox: {
        paintCheckBoxIndicator(p, opt, t);
        return;
    }
    case PE_IndicatorRadioButton: {
        paintRadioIndicator(p, opt, t);
        return;
    }
    case PE_PanelItemViewItem: {
        // Selected items get the soft accent and hovered ones the subtle fill, inset and rounded;
        // the row backdrop below draws nothing.
        const QRectF r = QRectF(opt->rect).adjusted(2, 1, -2, -1);
        if (opt->state & State_Selected)
            fillRoundedRect(*p, r, 10, t.accentSoft);
        else if (opt->state & State_MouseOver)
            fillRoundedRect(*p, r, 10, t.subtleFill);
        return;
    }
    case PE_PanelItemViewRow:
        return;
    case PE_PanelButtonCommand: {
        // A half-pixel inset puts the one-pixel outline on whole pixels.
        const QRectF r = QRectF(opt->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        p->save();
        if (!(opt->state & State_Enabled)) p->setOpacity(0.55);
        fillRoundedRect(*p, r, appMetrics::buttonRadius, t.subtleFill);
        // Pressing overlays 10 % of the text colour and hover 5 %, both over the base fill.
        if (opt->state & State_Sunken)
            fillRoundedRect(*p, r, appMetrics::buttonRadius, withOpacity(t.text, 0.1));
        else if (opt->state & State_MouseOver)
            fillRoundedRect(*p, r, appMetrics::buttonRadius, withOpacity(t.text, 0.05));
        strokeRoundedRect(*p, r, appMetrics::buttonRadius, t.border, 1.0);
        // The focus ring appears only for keyboard focus.
        if ((opt->state & State_HasFocus) && (opt->state & State_KeyboardFocusChange))
            paintFocusRing(p, r, appMetrics::buttonRadius);
        p->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
}

void AppStyle::drawControl(ControlElement ce, const QStyleOption *opt, QPainter *p,
                           const QWidget *w) const {
    const AppTokens &t = tk();
    switch (ce) {
    case CE_ComboBoxLabel: {
        // The closed selector's value, cut with "…" instead of clipped mid-letter.
        const auto *cb = qstyleoption_cast<const QStyleOptionComboBox *>(opt);
        // Editable selectors and ones showing an icon fall back to Fusion's label.
        if (!cb || cb->editable || !cb->currentIcon.isNull()) break;
        // The text rect comes from this style's own edit field, which leaves room for the arrow.
        const QRect edit = subControlRect(CC_ComboBox, cb, SC_ComboBoxEditField, w);
        const QFont font = w ? w->font() : p->font();
        p->save();
        p->setPen(
            cb->palette.color((cb->state & State_Enabled) ? QPalette::Active : QPalette::Disabled,
                              QPalette::ButtonText));
        paintFittedText(*p, const_cast<QWidget *>(w), QRectF(edit), cb->currentText, font,
                        Qt::AlignLeft | Qt::AlignVCenter);
        p->restore();
        return;
    }
    case CE_ShapedFrame: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(opt);
        // Text areas paint their input box here, since their frame is their only surface.
        if (isTextArea(w)) {
            paintInputBox(p, QRectF(opt->rect), opt->state, hasError(w));
            return;
        }
        // QComboBoxPrivateContainer is Qt's private popup class, matched by name.
        if (w && w->inherits("QComboBoxPrivateContainer")) {
            // The list of a combo box: a card with a hairline, like a menu.
            p->fillRect(opt->rect, t.card);
            // Radius 0 keeps the outline square, matching the square fill.
            strokeRoundedRect(*p, QRectF(opt->rect), 0, t.border, 1.0);
            return;
        }
        // Horizontal and vertical line frames become a one-pixel border-coloured line through
        // their centre.
        if (frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            const QRect r = opt->rect;
            if (frame->frameShape == QFrame::HLine)
                p->fillRect(QRect(r.left(), r.center().y(), r.width(), 1), t.border);
            else
                p->fillRect(QRect(r.center().x(), r.top(), 1, r.height()), t.border);
        }
        // Panels and boxes of plain frames stay invisible: the kit's surfaces are its own
        // widgets (cards, dialogs), and a stray frame would break the look.
        return;
    }
    case CE_ProgressBar: {
        const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(opt);
        if (!bar) break;
        paintProgressBar(p, *bar, w, t);
        return;
    }
    case CE_TabBarTabShape: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(opt);
        if (!tab) return;
        // Only unselected tabs show a hover fill.
        if (tab->state & State_MouseOver && !(tab->state & State_Selected))
            fillRoundedRect(*p, QRectF(tab->rect).adjusted(2, 4, -2, -4), 10, t.subtleFill);
        if (tab->state & State_Selected) {
            // The selected tab's underline is 3 high along its bottom; the rounded path reaches 3
            // below the clip, so only its top corners show round.
            const QRectF r(tab->rect.left(), tab->rect.bottom() - 2.0, tab->rect.width(), 3.0);
            const QPainterPath path = roundedPath(r.adjusted(0, 0, 0, 3), 3);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setClipRect(r);
            p->fillPath(path, t.accent);
            p->restore();
        }
        return;
    }
    case CE_TabBarTabLabel: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(opt);
        if (!tab) return;
        paintTabLabel(p, *tab, t);
        return;
    }
    case CE_MenuItem: {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(opt);
        if (!mi) break;
        paintMenuItem(p, *mi, t);
        return;
    }
    case CE_MenuEmptyArea:
    case CE_MenuBarEmptyArea:
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(ce, opt, p, w);
}

// Handled controls return after drawing; the rest go to Fusion at the end.
void AppStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                                  const QWidget *w) const {
    const AppTokens &t = tk();
    switch (cc) {
    case CC_ScrollBar: {
        const auto *sb = qstyleoption_cast<const QStyleOptionSlider *>(opt);
        // With nothing to scroll, no thumb is drawn at all.
        if (!sb || sb->maximum <= sb->minimum) return;
        const bool horizontal = sb->orientation == Qt::Horizontal;
        const QRect slider = scrollBarSlider(sb);
        const bool active = sb->activeSubControls & SC_ScrollBarSlider;
        const bool pressed = active && (sb->state & State_Sunken);
        const bool hovered = sb->state & State_MouseOver;
        // Thin at rest, a little wider under the pointer.
        const double thickness = (hovered || pressed) ? 8 : 5;
        QRectF thumb(slider);
        if (horizontal) {
            // The thumb hugs the far edge with a 2-pixel gap and is inset 2 at each end: in a
            // 12-high horizontal bar a 5-high thumb leaves 5 pixels above it.
            thumb.setTop(thumb.bottom() - thickness - 2);
            thumb.setHeight(thickness);
            thumb.adjust(2, 0, -2, 0);
        } else {
            thumb.setLeft(thumb.right() - thickness - 2);
            thumb.setWidth(thickness);
            thumb.adjust(0, 2, 0, -2);
        }
        // Opacity rises with interaction: 0.34 at rest, 0.55 when hovered or active, 0.7 while
        // pressed.
        const double alpha = pressed ? 0.7 : (active || hovered ? 0.55 : 0.34);
        fillRoundedRect(*p, thumb, thickness / 2, withOpacity(t.textMuted, alpha));
        return;
    }
    case CC_ComboBox: {
        const auto *cb = qstyleoption_cast<const QStyleOptionComboBox *>(opt);
        if (!cb) break;
        // Without a frame, only the arrow glyph is drawn.
        if (cb->frame) paintInputBox(p, QRectF(cb->rect), cb->state, hasError(w));
        const QRect arrow = subControlRect(cc, cb, SC_ComboBoxArrow, w);
        paintGlyph(*p, QRectF(arrow), glyph::expandMore, 22,
                   (cb->state & State_Enabled) ? t.textMuted : withOpacity(t.textMuted, 0.5));
        return;
    }
    case CC_SpinBox: {
        const auto *sp = qstyleoption_cast<const QStyleOptionSpinBox *>(opt);
        if (!sp) break;
        if (sp->frame) paintInputBox(p, QRectF(sp->rect), sp->state, hasError(w));
        const QRect up = subControlRect(cc, sp, SC_SpinBoxUp, w);
        const QRect down = subControlRect(cc, sp, SC_SpinBoxDown, w);
        // An arrow is faint when its step or the whole box is disabled, in full text colour while
        // its button is active, and muted otherwise.
        const auto colourFor = [&](SubControl sc, QAbstractSpinBox::StepEnabledFlag flag) {
            if (!(sp->stepEnabled & flag) || !(sp->state & State_Enabled))
                return withOpacity(t.textMuted, 0.4);
            return (sp->activeSubControls & sc) ? t.text : t.textMuted;
        };
        paintGlyph(*p, QRectF(up), glyph::expandLess, 18,
                   colourFor(SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled));
        paintGlyph(*p, QRectF(down), glyph::expandMore, 18,
                   colourFor(SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(cc, opt, p, w);
}

// These rects must match what drawComplexControl paints, since the same rects place the edit field
// and the buttons.
QRect AppStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex *opt, SubControl sc,
                               const QWidget *w) const {
    switch (cc) {
    case CC_ScrollBar: {
        const auto *sb = qstyleoption_cast<const QStyleOptionSlider *>(opt);
        if (!sb) break;
        const QRect r = sb->rect;
        const QRect slider = scrollBarSlider(sb);
        const bool horizontal = sb->orientation == Qt::Horizontal;
        switch (sc) {
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSlider:
            return slider;
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
            // There are no arrow buttons, so the add and sub lines take no space.
            return {};
        case SC_ScrollBarSubPage:
            // The page areas are the track before and after the thumb.
            return horizontal ? QRect(r.left(), r.top(), slider.left() - r.left(), r.height())
                              : QRect(r.left(), r.top(), r.width(), slider.top() - r.top());
        case SC_ScrollBarAddPage:
            return horizontal
                       ? QRect(slider.right() + 1, r.top(), r.right() - slider.right(), r.height())
                       : QRect(r.left(), slider.bottom() + 1, r.width(),
                               r.bottom() - slider.bottom());
        default:
            return {};
        }
    }
    case CC_ComboBox: {
        const QRect r = opt->rect;
        switch (sc) {
        case SC_ComboBoxFrame:
            return r;
        case SC_ComboBoxArrow:
            // The arrow slot is 34 wide, and the edit field below stops 42 short of the right so
            // the text stays clear of it.
            return QRect(r.right() - 40, r.top(), 34, r.height());
        case SC_ComboBoxEditField:
            return QRect(r.left() + static_cast<int>(kInputPadH), r.top() + 2,
                         r.width() - static_cast<int>(kInputPadH) - 42, r.height() - 4);
        case SC_ComboBoxListBoxPopup:
            return r;
        default:
            return {};
        }
    }
    case CC_SpinBox: {
        const QRect r = opt->rect;
        const int bw = 28;
        switch (sc) {
        case SC_SpinBoxFrame:
            return r;
        case SC_SpinBoxUp:
            // The up and down buttons split a 28-wide column on the right into halves, each kept 4
            // from the outer edges.
            return QRect(r.right() - bw - 4, r.top() + 4, bw, r.height() / 2 - 4);
        case SC_SpinBoxDown:
            return QRect(r.right() - bw - 4, r.top() + r.height() / 2, bw, r.height() / 2 - 4);
        case SC_SpinBoxEditField:
            // The edit field leaves the buttons' 28 pixels plus 8 of gap on the right.
            return QRect(r.left() + static_cast<int>(kInputPadH), r.top() + 2,
                         r.width() - static_cast<int>(kInputPadH) - bw - 8, r.height() - 4);
        default:
            return {};
        }
    }
    default:
        break;
    }
    return QProxyStyle::subControlRect(cc, opt, sc, w);
}

QRect AppStyle::subElementRect(SubElement se, const QStyleOption *opt, const QWidget *w) const {
    if (se == SE_LineEditContents) {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(opt);
        // Framed line edits inset their text 14 pixels on each side; frameless ones use the whole
        // rect.
        if (frame && frame->lineWidth > 0)
            return opt->rect.adjusted(static_cast<int>(kInputPadH), 0,
                                      -static_cast<int>(kInputPadH), 0);
        return opt->rect;
    }
    return QProxyStyle::subElementRect(se, opt, w);
}

QSize AppStyle::sizeFromContents(ContentsType ct, const QStyleOption *opt, const QSize &size,
                                 const QWidget *w) const {
    switch (ct) {
    case CT_LineEdit: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(opt);
        if (frame && frame->lineWidth <= 0) return size;
        // Height gets twice the vertical padding less 2, with a floor of 44: an 18-high text gives
        // 42, raised to 44.
        return QSize(size.width() + static_cast<int>(2 * kInputPadH),
                     std::max(44, size.height() + static_cast<int>(2 * kInputPadV) - 2));
    }
    case CT_ComboBox:
        // Width adds the left padding plus 48 for the arrow slot.
        return QSize(size.width() + static_cast<int>(kInputPadH) + 48,
                     std::max(44, size.height() + static_cast<int>(2 * kInputPadV) - 2));
    case CT_SpinBox:
        // Width adds the left padding plus 36 for the step buttons.
        return QSize(size.width() + static_cast<int>(kInputPadH) + 36,
                     std::max(44, size.height() + static_cast<int>(2 * kInputPadV) - 2));
    case CT_PushButton:
        return QSize(std::max(64, size.width() + 36), std::max(42, size.height() + 20));
    case CT_TabBarTab:
        return QSize(size.width() + 32, std::max(46, size.height() + 20));
    case CT_MenuItem: {
        const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(opt);
        if (mi && mi->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(size.width(), 9);
        return QSize(size.width() + 48, std::max(36, size.height() + 14));
    }
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(ct, opt, size, w);
}

int AppStyle::pixelMetric(PixelMetric pm, const QStyleOption *opt, const QWidget *w) const {
    switch (pm) {
    case PM_ScrollBarExtent:
        // These metrics agree with the painting above: a 12-thick track, a thumb of at least 28
        // and 20-pixel indicators.
        return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
        return 28;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 20;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 10;
    case PM_ToolTipLabelFrameWidth:
        return 6;
    case PM_DefaultFrameWidth:
        return 1;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 5;
    case PM_TabBarTabHSpace:
        return 32;
    case PM_TabBarTabVSpace:
        return 20;
    case PM_TabBarBaseOverlap:
    case PM_TabBarBaseHeight:
        // Zero overlap and height leave no base line under tab bars.
        return 0;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // Pressed buttons do not shift their contents.
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(pm, opt, w);
}

int AppStyle::styleHint(StyleHint sh, const QStyleOption *opt, const QWidget *w,
                        QStyleHintReturn *ret) const {
    switch (sh) {
    case SH_ToolTipLabel_Opacity:
        return 255;
    case SH_ComboBox_Popup:
        // Combo lists open as a drop-down below the box rather than as a popup over the current
        // item.
        return 0;
    case SH_ScrollBar_Transient:
        // Scroll bars stay shown instead of appearing only while scrolling.
        return 0;
    case SH_ScrollBar_ContextMenu:
        return 0;
    case SH_Menu_Scrollable:
        return 1;
    case SH_Widget_Animation_Duration:
        // Widget animations follow the kit's global switch: 150 ms when enabled, none otherwise.
        return appAnimationsEnabled() ? 150 : 0;
    case SH_Widget_Animate:
        return appAnimationsEnabled() ? 1 : 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_UnderlineShortcut:
        // Shortcut underlines are turned off.
        return 0;
    case SH_Menu_SubMenuPopupDelay:
        return 150;
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;
    default:
        break;
    }
    return QProxyStyle::styleHint(sh, opt, w, ret);
}

} // namespace tessaly
