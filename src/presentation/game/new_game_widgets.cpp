/*
 * Widgets for the new-game form: helpers for text fields and their error state, a popup suggestion
 * list that stays under its field, and a card with an animated hover border. It also has the main
 * gradient button with a busy spinner, the walkover switch, the team crest, the choose-opponent
 * button, the date box and the stats-card tile. The tappable widgets build on AppTappable for
 * press, hover, focus and the ink effect, and mostly add painting plus a flag that turns their
 * input off. Colors come from the current AppTokens at each paint, so a theme change shows on the
 * next repaint.
 */
#include "presentation/game/new_game_widgets.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <cmath>

namespace tessaly::game {

AppTextStyle fieldLabelStyle() {
    return AppTextStyle{}.withSize(11).withWeight(700).withLetterSpacing(0.66);
}

AppTextStyle narrowTitle(double size) {
    AppTextStyle s = AppTextStyle{}.withSize(size).withWeight(700);
    s.family = AppFontFamily::narrow;
    return s;
}

// The error text is shown only while there is a message. Changing a dynamic property does not
// restyle a widget in Qt, so the unpolish/polish pair makes style rules keyed on the error
// property apply at once.
void markError(QLineEdit *edit, AppText *error, const std::optional<QString> &message) {
    error->setText(message.value_or(QString()));
    error->setVisible(message.has_value());
    edit->setProperty(kAppErrorProperty, message.has_value());
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

// The maximum length makes the field itself refuse extra characters, which is what the length
// limits in the rules rely on.
QLineEdit *innerField(const QString &hint, int maxLength) {
    auto *edit = new QLineEdit();
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    edit->setFont(appSansFont(15));
    edit->setMinimumHeight(44);
    return edit;
}

namespace {

// Draws each suggestion as a 36-pixel row as wide as the list, with a rounded highlight. The
// selected row gets the soft accent, and a hovered row the subtle fill only when it is not
// selected.
class SuggestionRow final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return QSize(option.rect.width(), 36);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const AppTokens &t = AppTokensOf::tokens();
        // A 1-pixel inset at the top and bottom leaves a small gap between neighbouring
        // highlights. The text is further inset 12 pixels on each side and fitted to that width.
        const QRectF row = QRectF(option.rect).adjusted(0, 1, 0, -1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected)
            fillRoundedRect(*p, row, 8, t.accentSoft);
        else if (option.state & QStyle::State_MouseOver)
            fillRoundedRect(*p, row, 8, t.subtleFill);
        p->setPen(t.text);
        paintFittedText(*p, paintedWidget(*p), row.adjusted(12, 0, -12, 0),
                        index.data(Qt::DisplayRole).toString(), appSansFont(14, 500),
                        Qt::AlignVCenter | Qt::AlignLeft, TextFitMode::middle);
        p->restore();
    }
};

} // namespace

namespace {
constexpr int kSuggestionsInset = 5;
constexpr int kSuggestionsMaxHeight = 200;
} // namespace

// The margins keep the rows 5 pixels inside the box that event() paints around them. Uniform item
// sizes let placeUnderField measure a single row and multiply.
SuggestionList::SuggestionList(QWidget *parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    // The box's hairline and a little room inside it are drawn around the rows.
    setViewportMargins(kSuggestionsInset, kSuggestionsInset, kSuggestionsInset, kSuggestionsInset);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    useOwnRows();
}

void SuggestionList::useOwnRows() {
    // The delegate is installed only when the current one is not already a SuggestionRow, so
    // calling this again never replaces it with a fresh copy.
    if (!dynamic_cast<SuggestionRow *>(itemDelegate())) setItemDelegate(new SuggestionRow(this));
}

// The filters on the old field and its window are removed first. The window is reset so the next
// placement looks up the new field's window.
void SuggestionList::followField(QWidget *field) {
    if (m_field) m_field->removeEventFilter(this);
    if (m_fieldWindow) m_fieldWindow->removeEventFilter(this);
    m_field = field;
    m_fieldWindow = nullptr;
    if (m_field) m_field->installEventFilter(this);
}

void SuggestionList::placeUnderField() {
    // Placement needs a followed field, a visible list and a model; otherwise nothing moves.
    if (!m_field || !isVisible() || !model()) return;
    // The form is put in its window after the field is made: the window is known now.
    if (m_fieldWindow != m_field->window()) {
        if (m_fieldWindow) m_fieldWindow->removeEventFilter(this);
        m_fieldWindow = m_field->window();
        m_fieldWindow->installEventFilter(this);
    }
    const int rows = model()->rowCount();
    const int rowHeight = rows > 0 ? sizeHintForRow(0) : 0;
    // The height is the rows plus the inset on both sides, capped at 200. For example, 3 rows of
    // 36 give 118, while 6 rows would give 226 and are cut to 200 with scrolling. An empty model
    // gives 10.
    const int height = std::min(kSuggestionsMaxHeight, rows * rowHeight + 2 * kSuggestionsInset);
    QPoint at = m_field->mapToGlobal(QPoint(0, m_field->height()));
    // Near the bottom of the screen the list opens above the field, as a completer's does.
    if (const QScreen *screen = m_field->screen()) {
        const QRect room = screen->availableGeometry();
        const int above = m_field->mapToGlobal(QPoint(0, 0)).y() - height;
        // The list flips above the field only when it would run past the bottom of the available
        // screen area and still fits below its top; otherwise it stays under the field.
        if (at.y() + height > room.bottom() && above >= room.top()) at.setY(above);
    }
    setGeometry(QRect(at, QSize(m_field->width(), height)));
}

bool SuggestionList::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Only moves and resizes of the field or its window count, and only while shown. The flag
    // folds a burst of such events into a single deferred placement.
    if ((watched == m_field || watched == m_fieldWindow) &&
        (type == QEvent::Resize || type == QEvent::Move) && isVisible() && !m_placeQueued) {
        // The window lays the form out again after its own size changes: the field's place is
        // known once that is done.
        m_placeQueued = true;
        // A zero-delay timer runs after the pending layout pass, so the field's new position is
        // read once it has settled.
        QTimer::singleShot(0, this, [this] {
            m_placeQueued = false;
            placeUnderField();
        });
    }
    // The event is always passed on; the filter only watches and never consumes.
    return QListView::eventFilter(watched, event);
}

bool SuggestionList::event(QEvent *event) {
    // Only paints of the list itself are intercepted. Rows are painted on the viewport, so this
    // draws just the card background and the hairline around the 5-pixel inset, and returning true
    // keeps the base from painting over them.
    if (event->type() != QEvent::Paint) return QListView::event(event);
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    // The half-pixel inset puts the 1-pixel line on pixel centers, so it draws sharp inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), t.card);
    p.setPen(QPen(t.border, 1.0));
    p.drawRect(box);
    return true;
}

QSizePolicy wrappingCardPolicy() {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets a layout ask how tall the card must be for a given width, which
    // wrapped text inside it needs.
    policy.setHeightForWidth(true);
    return policy;
}

HoverBorderCard::HoverBorderCard(double radius, QWidget *parent)
    : AppTappable(parent), m_radius(radius), m_anim(new QVariantAnimation(this)) {
    // The hover value runs from 0 to 1 over 150 ms with an ease-out curve. Each step stores it and
    // repaints, and paint uses it to blend the border from the border color to the accent.
    m_anim->setDuration(150);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.2, 1.0), QPointF(1, 1));
    m_anim->setEasingCurve(curve);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toDouble();
        update();
    });
    setSizePolicy(wrappingCardPolicy());
}

void HoverBorderCard::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Turning tapping off also fades any hover highlight back to zero.
    if (!tappable) animateTo(m_anim, m_hover, 0);
}

// Without a layout, the fixed fallback hints keep the card from collapsing to nothing.
QSize HoverBorderCard::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(200, 60); }

QSize HoverBorderCard::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(100, 60);
}

void HoverBorderCard::interactionChanged() {
    animateTo(m_anim, m_hover, m_tappable && isHovered() ? 1.0 : 0.0);
}

void HoverBorderCard::mousePressEvent(QMouseEvent *event) {
    // When the card is not tappable, the press, release and key events stop here, so it never
    // emits a click.
    if (!m_tappable) return;
    AppTappable::mousePressEvent(event);
}

void HoverBorderCard::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_tappable) return;
    AppTappable::mouseReleaseEvent(event);
}

void HoverBorderCard::keyPressEvent(QKeyEvent *event) {
    if (!m_tappable) return;
    AppTappable::keyPressEvent(event);
}

void HoverBorderCard::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    fillRoundedRect(p, box, m_radius, t.surfaceContainer);
    if (m_tappable) ink()->paint(p, shape, t.text);
    // Focus overrides the hover blend with the full accent and a thicker 1.5 stroke. The ink is
    // drawn only when the card is tappable.
    const QColor outline = showsFocus() ? t.accent : lerpColor(t.border, t.accent, m_hover);
    strokeRoundedRect(p, box, m_radius, outline, showsFocus() ? 1.5 : 1.0);
}

GradientButton::GradientButton(QWidget *parent) : AppTappable(parent), m_icon(glyph::basketball) {
    setObjectName(QStringLiteral("mainButton"));
    // The widget is 16 pixels taller than the 56-pixel button it paints, which leaves room below
    // for the shadow offset 10 pixels down.
    setFixedHeight(56 + 16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // Each 16 ms tick adds 0.016/1.4 of a turn, so the spinner makes one full turn in about
        // 1.4 s. The timer runs only while set() marks the button busy.
        m_phase = std::fmod(m_phase + 0.016 / 1.4, 1.0);
        update();
    });
}

void GradientButton::set(char32_t icon, const QString &label, bool busy, bool active) {
    m_icon = icon;
    setText(label);
    setAccessibleName(label);
    m_busy = busy;
    m_active = active;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void GradientButton::mouseReleaseEvent(QMouseEvent *event) {
    // When inactive, the release clears the pressed look without passing the event on, so no click
    // is emitted.
    if (!m_active) {
        setDown(false);
        return;
    }
    AppTappable::mouseReleaseEvent(event);
}

void GradientButton::keyPressEvent(QKeyEvent *event) {
    if (!m_active) return;
    AppTappable::keyPressEvent(event);
}

void GradientButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_active) p.setOpacity(0.6);
    const QRectF box(0, 0, width(), 56);
    paintBoxShadow(p, box, 14, BoxShadow{t.accentGlow, QPointF(0, 10), 24, -8});
    QLinearGradient g = alignedGradient(box, QPointF(-1, -1), QPointF(1, 1));
    g.setColorAt(0, t.accentText);
    g.setColorAt(1, t.accent);
    fillRoundedRect(p, box, 14, g);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    if (m_active) ink()->paint(p, shape, Qt::white);
    if (showsFocus()) strokeRoundedRect(p, box, 14, Qt::white, 1.5);
    const QFont f = appSansFont(15, 700);
    const QFontMetricsF fm(f);
    // The text width is its advance plus 2, capped at the button width minus 80 and never
    // negative. Icon (22), gap (10) and text are then centered as one group. For width 300 and
    // text 120: textW 122, total 154, and the icon starts at x 73 with the text at 105.
    const double textW =
        std::max(0.0, std::min(std::ceil(fm.horizontalAdvance(text())) + 2, box.width() - 80));
    const double total = 22 + 10 + textW;
    double x = (box.width() - total) / 2;
    const QRectF iconBox(x, (56 - 22) / 2.0, 22, 22);
    // While busy, the spinner takes the icon's place, 1 pixel smaller on each side.
    if (m_busy)
        paintSpinner(p, iconBox.adjusted(1, 1, -1, -1), Qt::white, m_phase, 2.5);
    else
        paintGlyph(p, iconBox, m_icon, 22, Qt::white);
    x += 32;
    p.setPen(Qt::white);
    paintFittedText(p, this, QRectF(x, 0, textW, 56), text(), f, Qt::AlignLeft | Qt::AlignVCenter);
}

WalkoverSwitch::WalkoverSwitch(QWidget *parent) : AppTappable(parent) {
    setCheckable(true);
    setFixedSize(52, 32);
    setObjectName(QStringLiteral("walkoverSwitch"));
    setAccessibleName(QStringLiteral("Jogo decidido por W.O."));
}

void WalkoverSwitch::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    // The track is inset 1 pixel, so it is 50×30 inside the fixed 52×32. Its radius of half the
    // height makes the ends round.
    const QRectF track(1, 1, width() - 2, height() - 2);
    const bool on = isChecked();
    fillRoundedRect(p, track, track.height() / 2, on ? t.warn : t.subtleFill);
    strokeRoundedRect(p, track, track.height() / 2,
                      showsFocus() ? t.accent : (on ? t.warn : t.border), 1.5);
    // The thumb grows from 16 off to 24 on. Off, its center is 1 + 8 + 8 = 17 from the left; on,
    // it is 51 − 4 − 12 = 35.
    const double d = on ? 24 : 16;
    const double cx = on ? track.right() - 4 - d / 2 : track.left() + 8 + d / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : t.textMuted);
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
}

TeamCrest::TeamCrest() : AppText(QString(), AppTextStyle{}.withSize(18).withWeight(800)) {
    setFixedSize(40, 40);
    setFixedColor(Qt::white);
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
}

void TeamCrest::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 12, accentGradient(QRectF(rect())));
    // The painter is ended before the base paint, because only one painter may be active on a
    // widget at a time. The base then draws the letter over the gradient.
    p.end();
    AppText::paintEvent(e);
}

ChooseOpponentButton::ChooseOpponentButton() {
    setText(QStringLiteral("Escolher time"));
    setAccessibleName(text());
    setObjectName(QStringLiteral("chooseOpponent"));
}

QSize ChooseOpponentButton::sizeHint() const {
    // The width is the text at the painted font plus 34: 24 on the left where the glyph sits and
    // 10 after the text. The height is fixed at 28.
    return QSize(int(QFontMetricsF(appSansFont(12, 700)).horizontalAdvance(text())) + 34, 28);
}

void ChooseOpponentButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    ink()->paint(p, shape, t.accentText);
    paintGlyph(p, QRectF(4, (height() - 16) / 2.0, 16, 16), glyph::groups, 16, t.accentText);
    p.setFont(appSansFont(12, 700));
    p.setPen(t.accentText);
    p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

DateBox::DateBox(AppText *label) {
    setObjectName(QStringLiteral("dateBox"));
    setAccessibleName(QStringLiteral("Data do jogo"));
    setMinimumHeight(44);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 0, 12, 0);
    l->setSpacing(10);
    l->addWidget(new AppIcon(glyph::calendar, 20, AppColor::textMuted));
    // The label takes all spare width between the calendar icon and the edit icon.
    l->addWidget(label, 1, Qt::AlignVCenter);
    l->addWidget(new AppIcon(glyph::editCalendar, 20, AppColor::accentText));
}

void DateBox::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 13, 13);
    fillRoundedRect(p, box, 13, t.subtleFill);
    ink()->paint(p, shape, t.text);
    // Focus draws the accent at 1.5 pixels; otherwise a 1-pixel border.
    strokeRoundedRect(p, box, 13, showsFocus() ? t.accent : t.border, showsFocus() ? 1.5 : 1.0);
}

void StatsCardTile::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 12, t.accentSoft);
    // The tune glyph is drawn at size 22 within the whole tile rect over the soft accent fill.
    paintGlyph(p, QRectF(rect()), glyph::tune, 22, t.accentText);
}

} // namespace tessaly::game
