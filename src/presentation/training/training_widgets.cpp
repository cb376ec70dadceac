/*
 * Builds the widgets of one athlete's measurement row, plus a few small display pieces.
 * NumberField wraps a frameless QLineEdit and paints its own rounded frame, whose border follows
 * error and focus. HoldButton turns a press, a release and a single-shot timer into a tap or a
 * long press, and TapPad and StepButton decide per mouse button what a release means. MeasureRow
 * builds a card with a badge, the name and either a typed value field or the hits controls, and
 * forwards their edits to the model's callbacks. FlowLayout wraps items into lines, measuring and
 * placing them in the same pass.
 */
#include "presentation/training/training_widgets.h"

#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::training {
namespace {

// Delay in milliseconds from press to long press; a release before the timer fires counts as a
// tap.
constexpr int kLongPressMs = 500;

// The colour is looked up from the app tokens on every call, never cached, so each paint uses the
// tokens current at that moment.
QColor token(AppColor c) { return AppTokensOf::tokens().color(c); }

} // namespace

// Only size, weight and line height are set; every other field keeps AppTextStyle's defaults, and
// an absent lineHeight stays absent.
AppTextStyle textStyleOf(double size, int weight, std::optional<double> lineHeight) {
    AppTextStyle s;
    s.size = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    return s;
}

// Starts from the theme's titleMedium style so its other fields carry over; only the family, the
// size and a fixed 1.15 line height are replaced.
AppTextStyle narrowStyle(double size) {
    AppTextStyle s = AppTokensOf::theme().text(AppTextRole::titleMedium);
    s.family = AppFontFamily::narrow;
    s.size = size;
    s.lineHeight = 1.15;
    return s;
}

// ---- FlowLayout ----

FlowLayout::FlowLayout(int hSpacing, int vSpacing, QWidget *parent)
    : QLayout(parent), m_h(hSpacing), m_v(vSpacing) {
    // arrange places items from the rect it is given, without subtracting margins, so the margins
    // are kept at zero.
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt(0) returns nullptr once the list is empty, which ends the loop
// after each item has been deleted.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

// An out-of-range index gives nullptr rather than failing; the destructor loop and QLayout's own
// item walks rely on this.
QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

// This is the widest and tallest minimum among the items, not a sum, because the layout can fall
// back to one item per line. The real height for a given width comes from heightForWidth.
QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem *item : m_items) s = s.expandedTo(item->minimumSize());
    return s;
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// A single pass serves both purposes: with apply false it only measures (heightForWidth), and with
// apply true it also places (setGeometry). Example: width 200, items 80 wide, spacing 8. The first
// item goes at x 0 and the second at x 88, ending at 168. The third would end at 256, past 200, so
// it wraps to y = line height + vertical spacing.
int FlowLayout::arrange(const QRect &rect, bool apply) const {
    int x = rect.x(), y = rect.y(), lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        // Hidden items take no room and add no spacing.
        if (item->isEmpty()) continue;
        QSize size = item->sizeHint();
        // An item wider than the line is clamped to the line width. When the item supports
        // height-for-width, its height is recomputed for the clamped width.
        size.setWidth(std::min(size.width(), rect.width()));
        if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
        // The x > rect.x() test stops the first item of a line from wrapping even when it is too
        // wide, so no empty line is ever produced.
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_v;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_h;
        lineHeight = std::max(lineHeight, size.height());
    }
    // Height used, measured from the rect's top: the last line's y plus its tallest item. With no
    // visible items it is 0.
    return y + lineHeight - rect.y();
}

// ---- Box ----

void BoxLook::paint(QPainter &p, const QRectF &box) const {
    // Fill and border are each optional; the fill is drawn first so the border stays on top of it.
    if (fill) fillRoundedRect(p, box, radius, token(*fill));
    if (border) strokeRoundedRect(p, box, radius, token(*border), borderWidth);
}

Box::Box(QWidget *parent) : QWidget(parent) {}

void Box::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    // The opacity applies only to this painter, so it dims the fill and border but not the child
    // widgets.
    p.setOpacity(m_opacity);
    m_look.paint(p, box);
}

// ---- NumberField ----

NumberField::NumberField(const QString &text, int maxLength, const QString &allowedChars,
                         double fontSize, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)) {
    // The small margins leave room around the frameless edit for the rounded frame drawn in
    // paintEvent.
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(m_edit);
    // With the frame off and Base made transparent below, only the frame painted by this widget
    // shows.
    m_edit->setFrame(false);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMaxLength(maxLength);
    // allowedChars is inserted into the pattern as it stands, so it must be a regex piece such as
    // a character class. Because of `*`, empty text is accepted. The validator is parented to
    // m_edit, so it is deleted with it.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1*$").arg(allowedChars)), m_edit));
    AppTextStyle style;
    style.size = fontSize;
    style.weight = 700;
    style.tabularFigures = true;
    m_edit->setFont(appFont(style));
    // The starting text is cut to maxLength. setText emits no textEdited, so building the field
    // reports no edit.
    m_edit->setText(text.left(maxLength));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, token(AppColor::text));
    pal.setColor(QPalette::PlaceholderText, token(AppColor::textMuted));
    m_edit->setPalette(pal);
    // The border colour depends on m_edit->hasFocus(), so focus changes of the edit must trigger a
    // repaint here.
    m_edit->installEventFilter(this);
    // Only user edits are forwarded; text set from code does not emit textEdited.
    connect(m_edit, &QLineEdit::textEdited, this, &NumberField::edited);
    setMinimumHeight(40);
}

void NumberField::setError(bool error) {
    // Skips the repaint when nothing changed.
    if (m_error == error) return;
    m_error = error;
    update();
}

void NumberField::setFieldFill(AppColor fill) {
    m_fill = fill;
    update();
}

// Comparing first avoids resetting the text and cursor while the user types, when the model echoes
// back the same text. After a real change, the cursor is put at the end.
void NumberField::setTextQuietly(const QString &text) {
    if (m_edit->text() == text) return;
    m_edit->setText(text);
    m_edit->setCursorPosition(int(text.size()));
}

bool NumberField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is always passed on, so the edit still receives its focus events.
    return QWidget::eventFilter(watched, event);
}

void NumberField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rect is inset by 0.75, half of the widest 1.5 stroke, so the stroke stays inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    fillRoundedRect(p, r, m_radius, token(m_fill));
    const bool focused = m_edit->hasFocus();
    // Error outranks focus. Either one gives a 1.5 stroke; the idle border is 1.
    const QColor border = m_error   ? token(AppColor::danger)
                          : focused ? token(AppColor::secondary)
                                    : token(AppColor::border);
    strokeRoundedRect(p, r, m_radius, border, focused || m_error ? 1.5 : 1);
}

// ---- HoldButton ----

HoldButton::HoldButton(QWidget *parent) : QWidget(parent), m_hold(new QTimer(this)) {
    // Single-shot, so longPressed fires at most once per press.
    m_hold->setSingleShot(true);
    m_hold->setInterval(kLongPressMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_longFired = true;
        emit longPressed();
    });
}

// The flag is reset on every press so an earlier hold cannot mark this one. Buttons that
// startsHold rejects never start the timer. The event is accepted so that the release comes back
// to this widget.
void HoldButton::mousePressEvent(QMouseEvent *event) {
    m_longFired = false;
    if (startsHold(event->button())) m_hold->start();
    event->accept();
}

void HoldButton::mouseReleaseEvent(QMouseEvent *event) {
    // This must be read before stop(), which makes isActive false. Example: a left release at 200
    // ms finds the timer still active, so held is false and the release is a tap. At 600 ms the
    // timeout has already set m_longFired.
    const bool held = m_longFired || !m_hold->isActive();
    m_hold->stop();
    // A release outside the widget is ignored, although a long press may already have fired.
    if (rect().contains(event->position().toPoint())) releasedInside(event->button(), held);
}

// ---- TapPad ----

TapPad::TapPad(QString name, QWidget *parent) : HoldButton(parent), m_name(std::move(name)) {
    setToolTip(QStringLiteral("Toque soma 1 · segure para digitar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Sets the accessible name and size for an empty value, which is shown as 0.
    setValueText({});
}

// Blank or whitespace-only text shows as 0.
QString TapPad::shownText() const {
    const QString t = m_text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

void TapPad::setValueText(const QString &text) {
    m_text = text;
    setAccessibleName(QStringLiteral("Acertos de ") + m_name + QStringLiteral(": ") + shownText() +
                      QStringLiteral(". Toque para somar um, segure para digitar."));
    // The size hint grows with the text width, so the layout must be told to ask again.
    updateGeometry();
    update();
}

QSize TapPad::sizeHint() const {
    const QFontMetrics fm(appFont(narrowStyle(19)));
    // At least 66 wide, otherwise the text advance plus 24; for example, 50 px of text gives 74.
    // The height is always 38.
    return QSize(std::max(66, fm.horizontalAdvance(shownText()) + 24), 38);
}

void TapPad::paintEvent(QPaintEvent *) {
    // The inset of 0.75 matches half the 1.5 stroke below.
    auto [t, p, r] = WidgetPainter(this, 0.75);
    fillRoundedRect(p, r, 10, token(AppColor::secondarySoft));
    strokeRoundedRect(p, r, 10, token(AppColor::secondary), 1.5);
    p.setFont(appFont(narrowStyle(19)));
    p.setPen(token(AppColor::text));
    p.drawText(rect(), Qt::AlignCenter, shownText());
}

// The right button starts no hold here (the base startsHold accepts only the left one), so every
// right release counts. A left release counts only when it was not a hold, and other buttons do
// nothing.
void TapPad::releasedInside(Qt::MouseButton button, bool held) {
    if (button == Qt::RightButton)
        emit secondaryTapped();
    else if (button == Qt::LeftButton && !held)
        emit tapped();
}

// Mirrors the mouse: Space, Return and Enter add one, and Minus takes one. Other keys go to the
// base class, so focus keys keep working.
void TapPad::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        emit tapped();
    else if (event->key() == Qt::Key_Minus)
        emit secondaryTapped();
    else
        QWidget::keyPressEvent(event);
}

// ---- StepButton ----

StepButton::StepButton(char32_t glyph, const QString &tooltip, QWidget *parent)
    : HoldButton(parent), m_glyph(glyph) {
    setFixedSize(34, 34);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
}

// Only the look and cursor change; the widget itself stays enabled, which is why startsHold and
// releasedInside check m_disabled.
void StepButton::setDisabledLook(bool disabled) {
    m_disabled = disabled;
    setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void StepButton::paintEvent(QPaintEvent *) {
    auto [t, p, r] = WidgetPainter(this, 0.5);
    p.setOpacity(m_disabled ? 0.35 : 1);
    fillRoundedRect(p, r, 10, token(AppColor::subtleFill));
    strokeRoundedRect(p, r, 10, token(AppColor::border), 1);
    paintGlyph(p, QRectF(rect()), m_glyph, 18, token(AppColor::textMuted));
}

void StepButton::releasedInside(Qt::MouseButton button, bool held) {
    // Only a short left press counts. A long press comes through longPressed, which cannot start
    // while startsHold refuses it.
    if (!m_disabled && !held && button == Qt::LeftButton) emit tapped();
}

// ---- MeasureRow ----

MeasureRow::MeasureRow(const MeasureRowModel &model, QWidget *parent)
    : QWidget(parent), m_player(model.player), m_hits(model.isHits) {
    const QString name = model.player.displayName();
    // The jersey number leads the accessible name when the player has one.
    setAccessibleName(model.player.jerseyNumber ? QStringLiteral("Atleta ") +
                                                      QString::number(*model.player.jerseyNumber) +
                                                      QStringLiteral(", ") + name
                                                : name);
    // An outer column holds the card and, under it and outside it, the error line.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    m_card = new Box(this);
    m_card->setFill(AppColor::surfaceContainer);
    m_card->setRadius(14);
    outer->addWidget(m_card);
    // m_lines holds the top row as item 0 and, when the row is narrow, the controls line as item
    // 1. resizeEvent relies on this order.
    m_lines = new QVBoxLayout(m_card);
    m_lines->setContentsMargins(kCardMargin, 8, kCardMargin, 8);
    m_lines->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    m_lines->addLayout(row);
    m_top = row;

    auto *badge = new Box(m_card);
    badge->setFixedSize(kBadge, kBadge);
    badge->setFill(AppColor::subtleFill);
    badge->setBorder(AppColor::border);
    badge->setRadius(10);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    // A dash stands in for a missing jersey number.
    auto *number =
        new AppText(model.player.jerseyNumber ? QString::number(*model.player.jerseyNumber)
                                              : QStringLiteral("–"),
                    narrowStyle(15), AppColor::accentText, badge);
    number->setWordWrap(false);
    number->setAlignment(Qt::AlignCenter);
    badgeLayout->addWidget(number);
    row->addWidget(badge);
    row->addSpacing(kNameGap);
    const AppTextStyle nameStyle = textStyleOf(14, 600);
    auto *nameText = new AppText(name, nameStyle, AppColor::text, m_card);
    nameText->setWordWrap(false);
    setTextFitMode(nameText, TextFitMode::person);
    m_name = nameText;
    // The Ignored horizontal policy lets the name be squeezed below its text width, while stretch
    // 1 gives it whatever room the controls leave.
    nameText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(nameText, 1, Qt::AlignVCenter);

    m_controls = new QWidget(m_card);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    // Only one of the two control sets is built. Either m_value stays null, or m_minus, m_pad,
    // m_slash and m_total do, and update branches on exactly that.
    if (!model.isHits)
        addValueField(controls, model, name);
    else
        addHitsFields(controls, model, name);
    row->addWidget(m_controls);

    m_errorLine = new QWidget(this);
    auto *errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(12, 0, 0, 0);
    errorRow->setSpacing(4);
    errorRow->addWidget(new AppIcon(glyph::warning, 13, AppColor::danger, m_errorLine));
    const AppTextStyle errorStyle = textStyleOf(11, 600);
    m_errorText = new AppText(QString(), errorStyle, AppColor::danger, m_errorLine);
    errorRow->addWidget(m_errorText, 1);
    outer->addWidget(m_errorLine);
    // The starting value, cap and error go through the same path as later updates.
    update(model.valueText, model.attemptsCap, model.error);
}

// A typed measure: the field and the unit after it.
void MeasureRow::addValueField(QHBoxLayout *row, const MeasureRowModel &model,
                               const QString &name) {
    // Up to 7 characters. With decimals below 1, only digits and minus are allowed; otherwise '.'
    // and ',' are allowed too, giving the validator pattern ^[0-9.,-]*$.
    m_value = new NumberField(
        model.valueText, 7,
        model.decimals < 1 ? QStringLiteral("[0-9-]") : QStringLiteral("[0-9.,-]"), 17, m_card);
    m_value->setFixedWidth(78);
    m_value->edit()->setAccessibleName(QStringLiteral("Lançamento de ") + name);
    // The callback is copied into the lambda, so the row does not keep the model.
    connect(m_value, &NumberField::edited, this,
            [cb = model.onChanged](const QString &t) { cb(t); });
    row->addWidget(m_value);
    // The unit label is added only when there is a suffix; it has a fixed 22 px width.
    if (!model.unitSuffix.isEmpty()) {
        row->addSpacing(4);
        const AppTextStyle unitStyle = textStyleOf(12, 700);
        auto *unit = new AppText(model.unitSuffix, unitStyle, AppColor::textMuted, m_card);
        unit->setWordWrap(false);
        unit->setFixedWidth(22);
        row->addWidget(unit, 0, Qt::AlignVCenter);
    }
}

// Hits over attempts: minus, the tap pad, "/" and the attempts field.
void MeasureRow::addHitsFields(QHBoxLayout *row, const MeasureRowModel &model,
                               const QString &name) {
    m_minus = new StepButton(glyph::minus, QStringLiteral("Menos um · segure para limpar"), m_card);
    // A tap on minus steps by -1, and a hold of any button clears through onClear.
    connect(m_minus, &StepButton::tapped, this, [cb = model.onStep] { cb(-1); });
    connect(m_minus, &StepButton::longPressed, this, [cb = model.onClear] { cb(); });
    row->addWidget(m_minus);
    row->addSpacing(10);
    m_pad = new TapPad(name, m_card);
    connect(m_pad, &TapPad::tapped, this, [cb = model.onStep] { cb(1); });
    connect(m_pad, &TapPad::secondaryTapped, this, [cb = model.onStep] { cb(-1); });
    // Only this callback is checked before the call, so a model may leave onTypeHits empty.
    connect(m_pad, &TapPad::longPressed, this, [cb = model.onTypeHits] {
        if (cb) cb();
    });
    row->addWidget(m_pad);
    row->addSpacing(6);
    const AppTextStyle slashStyle = textStyleOf(13, 700);
    m_slash = new AppText(QStringLiteral("/"), slashStyle, AppColor::textMuted, m_card);
    m_slash->setWordWrap(false);
    row->addWidget(m_slash, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    // The attempts field takes up to 4 characters, digits only.
    m_total = new NumberField(model.totalText, 4, QStringLiteral("[0-9]"), 15, m_card);
    m_total->setFixedWidth(46);
    m_total->edit()->setAccessibleName(QStringLiteral("Tentativas de ") + name);
    connect(m_total, &NumberField::edited, this,
            [cb = model.onTotalChanged](const QString &t) { cb(t); });
    row->addWidget(m_total);
}

// The fields go under the name when beside them it would have too little room to be read.
void MeasureRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Example: width 300, margins 2 × 10, badge 32, gap 10 and controls 150 leave 88, below 90, so
    // the controls move below the name.
    const int nameRoom =
        width() - 2 * kCardMargin - kBadge - kNameGap - m_controls->sizeHint().width();
    const bool below = nameRoom < kLeastNameRoom;
    // The layout is rebuilt only when the side changes, not on every resize.
    if (below == m_controlsBelow) return;
    m_controlsBelow = below;
    if (below) {
        // The controls leave the top row for a new line, pushed right by a stretch, which becomes
        // item 1 of m_lines.
        m_top->removeWidget(m_controls);
        auto *line = new QHBoxLayout();
        line->addStretch(1);
        line->addWidget(m_controls);
        m_lines->addLayout(line);
    } else {
        // Deleting the line layout frees its items but not m_controls, which stays a child of the
        // card and goes back into the top row.
        delete m_lines->takeAt(1);
        m_top->addWidget(m_controls);
    }
}

void MeasureRow::setNameList(PersonNameList *names) {
    // Registers the name label with the shared list under its current text.
    addToPersonNameList(m_name, m_name->text(), names);
}

void MeasureRow::update(const QString &valueText, std::optional<double> cap,
                        const std::optional<QString> &error) {
    // The card border, the error line and its text all follow whether an error is present; without
    // one the text is cleared.
    m_card->setBorder(error ? AppColor::danger : AppColor::border);
    m_errorLine->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));
    if (m_value) {
        m_value->setError(error.has_value());
        m_value->setTextQuietly(valueText);
    }
    if (m_hits) {
        m_pad->setValueText(valueText);
        // The minus button looks disabled while no hits are entered.
        m_minus->setDisabledLook(valueText.trimmed().isEmpty());
        // The slash turns to the danger colour when there is no attempts cap.
        m_slash->setColorRole(cap ? AppColor::textMuted : AppColor::danger);
        // The cap is truncated to a whole number for the placeholder, so 10.0 shows as "10";
        // without a cap a dash is shown.
        m_total->edit()->setPlaceholderText(cap ? QString::number(qint64(*cap))
                                                : QStringLiteral("–"));
    }
}

// ---- display pieces ----

QWidget *sectionLabel(const QString &text) {
    AppTextStyle s;
    s.size = 10;
    s.weight = 800;
    s.letterSpacing = 0.9;
    // The text is uppercased and kept on one line.
    auto *t = new AppText(text.toUpper(), s, AppColor::textMuted);
    t->setWordWrap(false);
    return t;
}

QWidget *summaryCard(const QString &label, const QString &value, AppColor color) {
    // Built without a parent; the caller places the card and takes ownership of it.
    auto *card = new Box();
    card->setFill(AppColor::subtleFill);
    card->setBorder(AppColor::border);
    card->setRadius(14);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(12, 11, 12, 11);
    l->setSpacing(3);
    l->addWidget(sectionLabel(label));
    auto *v = new AppText(value, narrowStyle(21), color);
    v->setWordWrap(false);
    l->addWidget(v);
    return card;
}

QWidget *centerNotice(const QString &title, const QString &message, const QString &actionLabel,
                      std::function<void()> onAction) {
    // The outer margins surround a content column at most 380 wide. onAction is moved into the
    // button.
    auto *outer = new QWidget();
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(24, 30, 24, 30);
    auto *box = new QWidget(outer);
    box->setMaximumWidth(380);
    ol->addWidget(box);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *art = new AppIcon(glyph::person, 72, AppColor::secondary, box);
    art->setFixedSize(104, 104);
    l->addWidget(art, 0, Qt::AlignHCenter);
    l->addSpacing(6);
    auto *t = new AppText(title, narrowStyle(23), AppColor::text, box);
    t->setAlignment(Qt::AlignHCenter);
    l->addWidget(t);
    l->addSpacing(8);
    const AppTextStyle ms = textStyleOf(13, 400, 1.6);
    auto *m = new AppText(message, ms, AppColor::textMuted, box);
    m->setAlignment(Qt::AlignHCenter);
    l->addWidget(m);
    l->addSpacing(16);
    auto *button = new AppFilledButton(actionLabel, box);
    button->setOnTap(std::move(onAction));
    l->addWidget(button, 0, Qt::AlignHCenter);
    return outer;
}

} // namespace tessaly::training
