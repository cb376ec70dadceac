/*
 * Builds the scouting screen's hand-painted widgets and the card that shows one player's
 * statistics. ClickArea turns a press and a release of the same mouse button inside it into a
 * call: left goes to onPrimary and right to onSecondary. The bar buttons, icon buttons, shot cells
 * and both parts of a stat pill are built on it. A PlayerCard has a clickable header holding a
 * PlayerTitle. An open card also holds a PlayerStatsContent, which splits the enabled rows into
 * made/missed shot rows and a grid of pills, each tied to the card's increment and decrement
 * actions. Counts and focus are pushed down through setState, and every paint reads its colours
 * from the current app tokens.
 */
#include "presentation/scout/scout_widgets.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/stat_help_icon.h"
#include "presentation/scout/logic/scout_rules.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tessaly::scout {

// Text style in the narrow family with tabular figures, so every digit has the same width and a
// changing count does not jitter. lineHeight is optional and left unset when not given.
AppTextStyle kNarrow(double size, std::optional<double> lineHeight, double tracking, int weight) {
    AppTextStyle s;
    s.family = AppFontFamily::narrow;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = tracking;
    s.lineHeight = lineHeight;
    s.tabularFigures = true;
    return s;
}

// Heavy (800) tracked caption style in the default family, used for section captions and column
// heads.
AppTextStyle blockLabel(double size, double tracking) {
    AppTextStyle s;
    s.size = size;
    s.weight = 800;
    s.letterSpacing = tracking;
    return s;
}

// ---- ClickArea

ClickArea::ClickArea(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The screen keeps the keyboard so its keys always reach the focused player.
    setFocusPolicy(Qt::NoFocus);
}

// Only the left and right buttons start a press. The button is remembered so that a release of a
// different button is ignored.
void ClickArea::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_button = event->button();
    update();
}

// The second click of a quick double click arrives here rather than as a press. Treating it as a
// press lets fast repeated taps each count.
void ClickArea::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void ClickArea::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed || event->button() != m_button) {
        event->ignore();
        return;
    }
    m_pressed = false;
    const Qt::MouseButton button = m_button;
    m_button = Qt::NoButton;
    update();
    // A release outside the widget clears the pressed look but sends no action, so dragging off
    // cancels a tap.
    if (!rect().contains(event->position().toPoint())) return;
    // The action may delete this widget (a card closing); nothing touches it afterwards.
    if (button == Qt::LeftButton && onPrimary)
        onPrimary();
    else if (button == Qt::RightButton && onSecondary)
        onSecondary();
}

void ClickArea::enterEvent(QEnterEvent *) {
    m_hovered = true;
    update();
}

void ClickArea::leaveEvent(QEvent *) {
    m_hovered = false;
    update();
}

// ---- ScoutBarButton

ScoutBarButton::ScoutBarButton(QWidget *parent) : ClickArea(parent) { setFixedHeight(36); }

// Sets icon, label, style and action in one call. With no action, the cursor turns to an arrow and
// the hover tint is not painted.
void ScoutBarButton::setLook(char32_t icon, const QString &label, bool showLabel,
                             BarButtonKind kind, std::function<void()> onTap) {
    m_icon = icon;
    m_label = label;
    m_showLabel = showLabel;
    m_kind = kind;
    onPrimary = std::move(onTap);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(onPrimary ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The label's own width with its padding, measured again whenever the layout asks, so a
    // font that arrives later does not leave the button narrower than its label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This clears any width bounds set earlier, so the fixed size policy follows sizeHint alone.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    updateGeometry();
    update();
}

// An icon-only button is 36 × 36. With a label, the width is 13 padding, 20 icon, 7 gap, the label
// and 13 padding. Example: a 60 px label gives 113.
QSize ScoutBarButton::sizeHint() const {
    if (!m_showLabel) return QSize(36, 36);
    const QFontMetricsF fm(appSansFont(13, 700));
    return QSize(int(std::ceil(13 + 20 + 7 + fm.horizontalAdvance(m_label) + 13)), 36);
}

void ScoutBarButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QColor content = t.text;
    switch (m_kind) {
    case BarButtonKind::ghost:
        fillRoundedRect(p, box, 11, t.subtleFill);
        break;
    case BarButtonKind::active:
        fillRoundedRect(p, box, 11, t.accentSoft);
        strokeRoundedRect(p, box, 11, t.accent, 1.0);
        content = t.accentText;
        break;
    case BarButtonKind::primary: {
        paintBoxShadow(p, box, 11, BoxShadow{t.accentGlow, QPointF(0, 8), 20, 0});
        QLinearGradient g = alignedGradient(box, QPointF(-1, -1), QPointF(1, 1));
        g.setColorAt(0, t.accentText);
        g.setColorAt(1, t.accent);
        fillRoundedRect(p, box, 11, g);
        content = Qt::white;
        break;
    }
    case BarButtonKind::off:
        fillRoundedRect(p, box, 11, t.subtleFill);
        content = t.textMuted;
        break;
    }
    // The hover tint is the content colour at 8% alpha, so it suits each kind. Buttons with no
    // action get no tint.
    if (isHovered() && onPrimary) {
        QColor hover = content;
        hover.setAlphaF(0.08);
        fillRoundedRect(p, box, 11, hover);
    }
    if (!m_showLabel) {
        paintGlyph(p, box, m_icon, 20, content);
        return;
    }
    paintGlyph(p, QRectF(13, 8, 20, 20), m_icon, 20, content);
    p.setPen(content);
    // The label starts at x = 40 (13 + 20 + 7) and stops 13 px before the right edge. A button
    // narrower than 53 px gives it no width at all.
    paintFittedText(p, this, QRectF(13 + 20 + 7, 0, std::max(0, width() - 40 - 13), height()),
                    m_label, appSansFont(13, 700), Qt::AlignVCenter | Qt::AlignLeft);
}

// ---- GhostIconButton

GhostIconButton::GhostIconButton(char32_t icon, const QString &tooltip, std::function<void()> onTap,
                                 double size, double iconSize, std::optional<AppColor> background,
                                 std::optional<AppColor> iconColor, bool flat, QWidget *parent)
    : ClickArea(parent), m_icon(icon), m_iconSize(iconSize), m_background(background),
      m_iconColor(iconColor), m_flat(flat) {
    // The button is fixed at the given size, rounded down to whole pixels.
    onPrimary = std::move(onTap);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(int(size), int(size));
}

// A flat button paints no fill unless hovered or given a background. A non-flat button always
// fills, and hovering recolours its icon to iconColor, or to the text colour when iconColor is
// unset.
void GhostIconButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QColor icon = t.textMuted;
    if (m_flat) {
        if (isHovered())
            fillRoundedRect(p, box, 11, t.subtleFill);
        else if (m_background)
            fillRoundedRect(p, box, 11, t.color(*m_background));
    } else {
        fillRoundedRect(p, box, 11, m_background ? t.color(*m_background) : t.subtleFill);
        if (isHovered()) icon = m_iconColor ? t.color(*m_iconColor) : t.text;
    }
    paintGlyph(p, box, m_icon, m_iconSize, icon);
}

// ---- NoticeBox

NoticeBox::NoticeBox(char32_t icon, AppColor iconColor, AppColor fill,
                     std::optional<AppColor> border, QWidget *child, double iconSize,
                     QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border.value_or(iconColor)) {
    // The border colour falls back to the icon colour. The icon stays at the top while the child
    // takes the remaining width.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(11);
    row->addWidget(new AppIcon(icon, iconSize, iconColor), 0, Qt::AlignTop);
    row->addWidget(child, 1);
}

void NoticeBox::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 16, t.color(m_fill));
    strokeRoundedRect(p, QRectF(rect()), 16, t.color(m_border), 1.0);
}

// A bold 14 px title above a muted 12 px body with 2 px between them, returned unparented for the
// caller to place.
QWidget *noticeText(const QString &title, const QString &text) {
    auto *box = new QWidget();
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *head = new AppText(title, AppTextStyle{}.withSize(14).withWeight(700), AppColor::text);
    head->setObjectName(QStringLiteral("noticeTitle"));
    l->addWidget(head);
    auto *body = new AppText(text, AppTextStyle{}.withSize(12), AppColor::textMuted);
    body->setObjectName(QStringLiteral("noticeBody"));
    l->addWidget(body);
    return box;
}

namespace {

// A 7-pixel dot whose opacity breathes between 0.5 and 1.
class PulsingDot final : public QWidget {
public:
    // The dot repaints every 50 ms while visible. The timer stops when it is hidden and starts
    // again when it is shown, so a hidden dot costs nothing.
    explicit PulsingDot(QWidget *parent = nullptr) : QWidget(parent) {
        setFixedSize(7, 7);
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        m_clock.start();
    }

protected:
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override {
        // One breath lasts 1600 ms. phase runs 0 to 2, x goes 0 to 1 and back, and an ease-in-out
        // curve turns it into alpha 0.5 to 1. Example: at 400 ms, phase = 0.5, x = 0.5, eased = 1
        // − 1²/2 = 0.5, and alpha = 0.75.
        const double phase = double(m_clock.elapsed() % 1600) / 800.0; // 0..2
        const double x = phase <= 1 ? phase : 2 - phase;
        const double eased = x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTokensOf::tokens().accent;
        c.setAlphaF(0.5 + 0.5 * eased);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// A 1 px line in the border colour. It takes whatever width its layout gives it.
class Hairline final : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppTokensOf::tokens().border);
    }
};

} // namespace

// The "EM QUADRA" divider: a pulsing dot, the caption, and a hairline filling the rest of the row.
QWidget *buildOnCourtHeader() {
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("onCourtHeader"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 14, 0, 10);
    l->setSpacing(8);
    l->addWidget(new PulsingDot(), 0, Qt::AlignVCenter);
    l->addWidget(
        new AppText(QStringLiteral("EM QUADRA"), blockLabel(11, 1.1), AppColor::accentText), 0,
        Qt::AlignVCenter);
    l->addWidget(new Hairline(), 1, Qt::AlignVCenter);
    // The expression evaluates to 38, which is the header's minimum height.
    box->setMinimumHeight(38 + 14 + 10 - 24);
    return box;
}

QWidget *buildFinishedGameBanner(bool queued) {
    auto *outer = new QWidget();
    outer->setObjectName(QStringLiteral("finishedGameBanner"));
    auto *l = new QVBoxLayout(outer);
    l->setContentsMargins(0, 14, 0, 8);
    // A game still waiting in the queue is finished and safe here, but not on the server
    // yet: the banner must not say it was sent.
    QWidget *text =
        queued ? noticeText(QStringLiteral("Jogo finalizado e guardado neste aparelho"),
                            QStringLiteral("Será enviado ao servidor quando você reconectar. "
                                           "Somente leitura. Abra o relatório do jogo ou "
                                           "exporte a súmula."))
               : noticeText(QStringLiteral("Jogo finalizado e enviado"),
                            QStringLiteral(
                                "Somente leitura. Abra o relatório do jogo ou exporte a súmula."));
    text->setObjectName(QStringLiteral("finishedGameText"));
    // A queued game shows the upload icon and a sent game shows the done icon, both on the success
    // colours.
    l->addWidget(new NoticeBox(queued ? glyph::cloudUpload : glyph::done, AppColor::success,
                               AppColor::successSoft, std::nullopt, text, 22));
    return outer;
}

// ---- ShotCell

ShotCell::ShotCell(bool missed, QWidget *parent) : ClickArea(parent), m_missed(missed) {
    // 56 px wide, the same as the fixed width of the CONV./ERRO heads, so each head sits centred
    // over its column.
    setFixedSize(56, 40);
}

// Repaints only when the count or the focus actually changes.
void ShotCell::setState(int count, bool focused) {
    if (count == m_count && focused == m_focused) return;
    m_count = count;
    m_focused = focused;
    update();
}

void ShotCell::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool any = m_count > 0;
    const QColor strong = m_missed ? t.danger : t.success;
    // The soft fill and strong stroke appear only once the count is above zero: green for made and
    // red for missed. The 2 px accent focus ring replaces the count stroke.
    fillRoundedRect(p, box, 12, any ? (m_missed ? t.dangerSoft : t.successSoft) : t.subtleFill);
    if (m_focused)
        strokeRoundedRect(p, box, 12, t.accent, 2.0);
    else
        strokeRoundedRect(p, box, 12, any ? strong : t.border, 1.0);
    p.setFont(appFont(kNarrow(20)));
    p.setPen(any ? strong : t.textMuted);
    p.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

// ---- StatPill

StatPill::StatPill(const QString &label, QWidget *parent) : QWidget(parent) {
    // The pill has two tap targets: the count area on the left and a 34 px minus strip on the
    // right. resizeEvent places both by hand.
    m_area = new ClickArea(this);
    m_area->setObjectName(QStringLiteral("pillCount"));
    m_minus = new ClickArea(this);
    m_minus->setObjectName(QStringLiteral("pillMinus"));
    m_minus->setAccessibleName(QStringLiteral("Tirar uma marcação de ") + label);
    m_minus->setToolTip(QStringLiteral("Tirar uma marcação de ") + label);
    auto *l = new QHBoxLayout(m_area);
    l->setContentsMargins(10, 9, 10, 9);
    l->setSpacing(6);
    AppTextStyle labelStyle = AppTextStyle{}.withSize(12.5).withWeight(600).withLineHeight(1.25);
    m_label = new AppText(label, labelStyle, AppColor::text);
    m_label->setMaxLines(3);
    // The label and the count let clicks through to m_area underneath, so a tap anywhere on the
    // text counts.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_countText = new AppText(QStringLiteral("0"), kNarrow(19), AppColor::textMuted);
    m_countText->setWordWrap(false);
    m_countText->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(m_label, 1, Qt::AlignVCenter);
    m_countText->setMinimumWidth(24);
    m_countText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->addWidget(m_countText, 0, Qt::AlignVCenter);
    setMinimumHeight(44);
}

void StatPill::setState(int count, bool focused) {
    // Nothing is updated when the count and the focus are unchanged and the count text is already
    // set.
    if (count == m_count && focused == m_focused && !m_countText->text().isEmpty()) return;
    m_count = count;
    m_focused = focused;
    m_countText->setText(QString::number(count));
    m_countText->setColorRole(count > 0 ? AppColor::accentText : AppColor::textMuted);
    // At zero the minus strip stops taking the mouse, so it never sends a decrement from an empty
    // count.
    m_minus->setAttribute(Qt::WA_TransparentForMouseEvents, count == 0);
    update();
}

QSize StatPill::sizeHint() const { return QSize(150, heightForWidth(150)); }
QSize StatPill::minimumSizeHint() const { return QSize(100, 44); }

// The label width is the pill width minus the 34 px strip, 20 px of side margins, the 6 px gap and
// the count. Example: at 150 wide with a 24 px count, the label gets 66 px and the pill is its
// height + 18, at least 44.
int StatPill::heightForWidth(int width) const {
    // Room for a two-digit count, so the label never gets less than measured here.
    const int countWidth = std::max(24, m_countText->sizeHint().width());
    const int labelWidth = std::max(20, width - 34 - 20 - 6 - countWidth);
    return std::max(44, m_label->heightForWidth(labelWidth) + 18);
}

void StatPill::resizeEvent(QResizeEvent *) {
    // Grid rows take the height of their tallest cell; a long label wraps to more lines.
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
    // The minus strip always takes the last 34 px. The count area covers everything to its left.
    m_area->setGeometry(0, 0, width() - 34, height());
    m_minus->setGeometry(width() - 34, 0, 34, height());
}

void StatPill::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool any = m_count > 0;
    fillRoundedRect(p, box, 13, any ? t.accentSoft : t.subtleFill);
    if (m_focused)
        strokeRoundedRect(p, box, 13, t.accent, 2.0);
    else
        strokeRoundedRect(p, box, 13, any ? t.accent : t.border, 1.0);
    // A 1 px divider at the strip's edge. At zero the minus glyph fades to a quarter of its alpha,
    // so it reads as unavailable.
    p.fillRect(QRectF(width() - 34, 1, 1, height() - 2), t.border);
    QColor icon = t.textMuted;
    if (!any) icon.setAlphaF(icon.alphaF() * 0.25);
    paintGlyph(p, QRectF(width() - 33, 0, 33, height()), glyph::minus, 17, icon);
}

// ---- PlayerStatsContent

namespace {

// A section caption row: an icon, a 7 px gap and the unwrapped caption. A trailing widget is
// pushed to the right end. Without one, a hairline fills the rest of the row.
QWidget *sectionHeader(char32_t icon, const QString &caption, QWidget *trailing, QMargins margins) {
    auto *box = new QWidget();
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(margins);
    l->setSpacing(0);
    l->addWidget(new AppIcon(icon, 17, AppColor::accentText), 0, Qt::AlignVCenter);
    l->addSpacing(7);
    auto *label = new AppText(caption, blockLabel(), AppColor::accentText);
    label->setObjectName(QStringLiteral("sectionCaption"));
    label->setWordWrap(false);
    l->addWidget(label, 0, Qt::AlignVCenter);
    if (trailing) {
        // The column heads are centred in their cells' width, which leaves them room enough
        // from the caption: in a narrow card the caption takes that gap rather than lose
        // letters.
        l->addStretch(1);
        l->addWidget(trailing, 0, Qt::AlignVCenter);
    } else {
        l->addSpacing(10);
        l->addWidget(new Hairline(), 1, Qt::AlignVCenter);
    }
    return box;
}

// The row backdrop is painted only while focused. setState sets the flag and calls update only
// when it changes.
class FocusBackdrop final : public QWidget {
public:
    bool focused = false;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!focused) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 11, AppTokensOf::tokens().accentSoft);
    }
};

} // namespace

// Builds the statistics area from the enabled rows in display order. Shot rows get a made and a
// missed cell, and every other row gets a pill. A section is left out when none of its rows is
// enabled.
PlayerStatsContent::PlayerStatsContent(const QList<StatKey> &enabledStats,
                                       const CardActions &actions, QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    QList<int> shotRows;
    QList<int> singleRows;
    for (int row : rowDisplayOrder()) {
        if (!isRowEnabled(row, enabledStats)) continue;
        (isShotRow(row) ? shotRows : singleRows).append(row);
    }
    if (!shotRows.isEmpty()) {
        auto *heads = new QWidget();
        auto *hl = new QHBoxLayout(heads);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(7);
        for (const auto &[text, color] : {std::pair{QStringLiteral("CONV."), AppColor::success},
                                          std::pair{QStringLiteral("ERRO"), AppColor::danger}}) {
            auto *head = new AppText(text, blockLabel(10, 0.4), color);
            head->setWordWrap(false);
            head->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            head->setFixedWidth(56);
            hl->addWidget(head);
        }
        l->addWidget(sectionHeader(glyph::basketball, QStringLiteral("ARREMESSOS"), heads,
                                   QMargins(2, 4, 2, 8)));
        for (int row : shotRows) {
            auto *w = new FocusBackdrop();
            w->setObjectName(QStringLiteral("shotRow%1").arg(row));
            auto *rl = new QHBoxLayout(w);
            rl->setContentsMargins(2, 5, 2, 5);
            rl->setSpacing(0);
            const ScoutRowKind &look = scoutRows().at(row);
            auto *label = new AppText(look.label, AppTextStyle{}.withSize(14).withWeight(600),
                                      AppColor::text);
            label->setObjectName(QStringLiteral("shotLabel"));
            label->setWordWrap(false);
            // "Arremesso de 2" and "de 3" differ only at their end, and a wrong row scores
            // wrong points: a narrow card cuts their middle.
            setTextFitMode(label, TextFitMode::middle);
            rl->addWidget(label, 0, Qt::AlignVCenter);
            rl->addSpacing(4);
            rl->addWidget(new StatHelpIcon(look.statKey, 13), 0, Qt::AlignVCenter);
            rl->addStretch(1);
            rl->addSpacing(7);
            auto *made = new ShotCell(false);
            made->setObjectName(QStringLiteral("made"));
            auto *missed = new ShotCell(true);
            missed->setObjectName(QStringLiteral("missed"));
            rl->addWidget(made);
            rl->addSpacing(7);
            rl->addWidget(missed);
            // Cell 0 is made and cell 1 is missed. A left click increments that cell's row and a
            // right click decrements it.
            for (auto [cell, target] : {std::pair{0, made}, std::pair{1, missed}}) {
                target->onPrimary = [actions, row, cell] { actions.onIncrement(row, cell); };
                target->onSecondary = [actions, row, cell] { actions.onDecrement(row, cell); };
            }
            l->addWidget(w);
            m_shotRows.append({row, w, made, missed});
        }
    }
    if (!singleRows.isEmpty()) {
        l->addWidget(sectionHeader(glyph::barChart, QStringLiteral("OUTRAS ESTATÍSTICAS"), nullptr,
                                   QMargins(2, 14, 2, 8)));
        m_grid = new QWidget();
        m_gridLayout = new QGridLayout(m_grid);
        m_gridLayout->setContentsMargins(0, 0, 0, 0);
        m_gridLayout->setSpacing(7);
        for (int row : singleRows) {
            auto *pill = new StatPill(scoutRows().at(row).label);
            pill->setObjectName(QStringLiteral("pill%1").arg(row));
            // Pills use cell 0. A right click on the count area and a tap on the minus strip both
            // decrement.
            pill->countArea()->onPrimary = [actions, row] { actions.onIncrement(row, 0); };
            pill->countArea()->onSecondary = [actions, row] { actions.onDecrement(row, 0); };
            pill->minusButton()->onPrimary = [actions, row] { actions.onDecrement(row, 0); };
            m_pills.append({row, pill});
        }
        l->addWidget(m_grid);
        // The first layout runs before the widget has its real width, so it gets one column.
        // resizeEvent lays the grid out again once the width is known.
        layoutGrid();
    }
}

// Lays the pills out in as many columns as fit at 155 px each: 148 plus the 7 px spacing. Example:
// width 463 gives (470)/155 = 3 columns, and width 300 gives 1. The grid is rebuilt only when the
// column count changes.
void PlayerStatsContent::layoutGrid() {
    if (!m_gridLayout) return;
    const int columns = std::max(1, (width() + 7) / 155);
    if (columns == m_columns) return;
    m_columns = columns;
    while (m_gridLayout->count() > 0) delete m_gridLayout->takeAt(0);
    for (int i = 0; i < m_pills.size(); ++i)
        m_gridLayout->addWidget(m_pills.at(i).second, i / columns, i % columns);
    // Stretch is reset for the first eight columns so that columns left over from a wider layout
    // do not keep their stretch.
    for (int c = 0; c < 8; ++c) m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
}

void PlayerStatsContent::resizeEvent(QResizeEvent *) { layoutGrid(); }

// countOf maps each event type to its count. The focused cell is marked only inside the focused
// row, while a pill is focused by its row alone.
void PlayerStatsContent::setState(const std::function<int(EventType)> &countOf, int focusedRow,
                                  int focusedCell) {
    m_focusedRow = focusedRow;
    for (const ShotRow &r : std::as_const(m_shotRows)) {
        const bool rowFocused = r.row == focusedRow;
        auto *backdrop = static_cast<FocusBackdrop *>(r.widget);
        if (backdrop->focused != rowFocused) {
            backdrop->focused = rowFocused;
            backdrop->update();
        }
        r.made->setState(countOf(eventTypeForStat(r.row, 0)), rowFocused && focusedCell == 0);
        r.missed->setState(countOf(eventTypeForStat(r.row, 1)), rowFocused && focusedCell == 1);
    }
    for (const auto &[row, pill] : std::as_const(m_pills))
        pill->setState(countOf(eventTypeForStat(row, 0)), row == focusedRow);
}

// Looks through shot rows first, then pills. A row that is not enabled has no widget and gives
// nullptr.
QWidget *PlayerStatsContent::rowWidget(int row) const {
    for (const ShotRow &r : m_shotRows)
        if (r.row == row) return r.widget;
    for (const auto &[r, pill] : m_pills)
        if (r == row) return pill;
    return nullptr;
}

ShotCell *PlayerStatsContent::shotCell(int row, int cell) const {
    // Any cell other than 1 gives the made cell.
    for (const ShotRow &r : m_shotRows)
        if (r.row == row) return cell == 1 ? r.missed : r.made;
    return nullptr;
}

StatPill *PlayerStatsContent::pill(int row) const {
    for (const auto &[r, pill] : m_pills)
        if (r == row) return pill;
    return nullptr;
}

// ---- PlayerTitle

namespace {
// The square behind the jersey number: warn colours for an opponent and accent colours for our
// team.
class Badge final : public QWidget {
public:
    explicit Badge(bool opponent) : m_opponent(opponent) { setFixedSize(42, 42); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 13, m_opponent ? t.warnSoft : t.accentSoft);
        strokeRoundedRect(p, QRectF(rect()), 13, m_opponent ? t.warn : t.accent, 1.0);
    }

private:
    bool m_opponent;
};
} // namespace

PlayerTitle::PlayerTitle(bool opponent, QWidget *parent) : QWidget(parent), m_opponent(opponent) {
    // The title lets clicks through, so the card header's ClickArea underneath receives them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_badge = new Badge(opponent);
    // A player without a number keeps the badge's place, so the names of the cards line up.
    QSizePolicy badgePolicy = m_badge->sizePolicy();
    badgePolicy.setRetainSizeWhenHidden(true);
    m_badge->setSizePolicy(badgePolicy);
    auto *bl = new QVBoxLayout(m_badge);
    bl->setContentsMargins(0, 0, 0, 0);
    m_number =
        new AppText(QString(), kNarrow(20), opponent ? AppColor::warn : AppColor::accentText);
    m_number->setWordWrap(false);
    m_number->setAlignment(Qt::AlignCenter);
    bl->addWidget(m_number);
    l->addWidget(m_badge, 0, Qt::AlignVCenter);
    l->addSpacing(11);
    auto *texts = new QWidget();
    auto *tl = new QVBoxLayout(texts);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(1);
    m_name = new AppText(QString(), AppTextStyle{}.withSize(15).withWeight(700), AppColor::text);
    m_name->setObjectName(QStringLiteral("playerName"));
    m_name->setWordWrap(false);
    m_info = new AppText(QString(), AppTextStyle{}.withSize(12), AppColor::textMuted);
    m_info->setObjectName(QStringLiteral("playerInfo"));
    m_info->setWordWrap(false);
    tl->addWidget(m_name);
    tl->addWidget(m_info);
    l->addWidget(texts, 1, Qt::AlignVCenter);
    l->addSpacing(8);
    m_pointsText = new AppText(QString(), kNarrow(22), AppColor::text);
    m_pointsText->setObjectName(QStringLiteral("playerPoints"));
    m_pointsText->setWordWrap(false);
    l->addWidget(m_pointsText, 0, Qt::AlignVCenter);
    l->addSpacing(2);
}

// Texts are set only when they change. Info is trimmed and hidden when empty, the badge is hidden
// without a number, and points below 1 are shown in the muted colour.
void PlayerTitle::setContent(const QString &name, std::optional<qint64> jerseyNumber,
                             const QString &info, qint64 points) {
    if (m_name->text() != name) m_name->setText(name);
    m_badge->setVisible(jerseyNumber.has_value());
    if (jerseyNumber) m_number->setText(QString::number(*jerseyNumber));
    const QString trimmed = info.trimmed();
    if (m_info->text() != trimmed) m_info->setText(trimmed);
    m_info->setVisible(!trimmed.isEmpty());
    if (points != m_points) {
        m_points = points;
        m_pointsText->setText(QString::number(points));
        m_pointsText->setColorRole(points < 1 ? AppColor::textMuted : AppColor::text);
    }
}

QString PlayerTitle::name() const { return m_name->text(); }

void PlayerTitle::setNameList(PersonNameList *names) {
    addToPersonNameList(m_name, m_name->text(), names);
}
QString PlayerTitle::info() const { return m_info->text(); }

// ---- PlayerCard

PlayerCard::PlayerCard(qint64 playerId, bool opponent, bool open,
                       const QList<StatKey> &enabledStats, const CardActions &actions,
                       bool withButtons, QWidget *parent)
    : QWidget(parent), m_playerId(playerId), m_open(open) {
    setObjectName(QStringLiteral("card_%1").arg(playerId));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *headRow = new QWidget();
    auto *hr = new QHBoxLayout(headRow);
    hr->setContentsMargins(13, 12, 13, 12);
    hr->setSpacing(6);
    m_header = new ClickArea();
    m_header->setObjectName(QStringLiteral("cardHeader"));
    m_header->onPrimary = actions.onToggle;
    auto *headLayout = new QVBoxLayout(m_header);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(3);
    m_title = new PlayerTitle(opponent);
    headLayout->addWidget(m_title);
    m_subLine = new AppText(QString(), AppTextStyle{}.withSize(11.5), AppColor::accentText);
    m_subLine->setObjectName(QStringLiteral("substituteLine"));
    m_subLine->setWordWrap(false);
    m_subLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subLine->hide();
    headLayout->addWidget(m_subLine);
    hr->addWidget(m_header, 1);
    if (withButtons) {
        m_substitute = new GhostIconButton(glyph::swapHoriz, QStringLiteral("Substituir atleta"),
                                           actions.onSubstitute, 34, 19, std::nullopt,
                                           AppColor::accentText, false);
        m_substitute->setObjectName(QStringLiteral("substituteButton"));
        m_reset =
            new GhostIconButton(glyph::restartAlt, QStringLiteral("Zerar atleta"), actions.onReset,
                                34, 19, std::nullopt, AppColor::danger, false);
        m_reset->setObjectName(QStringLiteral("resetButton"));
        hr->addWidget(m_substitute, 0, Qt::AlignVCenter);
        hr->addWidget(m_reset, 0, Qt::AlignVCenter);
    }
    l->addWidget(headRow);
    if (open) {
        auto *body = new QWidget();
        auto *bl = new QVBoxLayout(body);
        bl->setContentsMargins(11, 2, 11, 13);
        m_content = new PlayerStatsContent(enabledStats, actions);
        bl->addWidget(m_content);
        l->addWidget(body);
    }
}

// An empty line hides the substitute line, so a card without one takes no extra height.
void PlayerCard::setSubstituteLine(const QString &line) {
    if (m_subLine->text() != line) m_subLine->setText(line);
    m_subLine->setVisible(!line.isEmpty());
}

QString PlayerCard::substituteLine() const { return m_subLine->text(); }

void PlayerCard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    fillRoundedRect(p, box, 18, t.surfaceContainer);
    // An open card is outlined in the accent colour and a closed one in the border colour.
    strokeRoundedRect(p, box, 18, m_open ? t.accent : t.border, 1.0);
}

// Index 0 of the names and points is our team and index 1 is the opponent.
TeamSwitch::TeamSwitch(bool opponentSide, QString ourName, QString opponentName, qint64 ourPoints,
                       qint64 opponentPoints, std::function<void(bool)> onChanged)
    : m_opponentSide(opponentSide), m_names{std::move(ourName), std::move(opponentName)},
      m_points{ourPoints, opponentPoints}, m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("teamSwitch"));
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
}

void TeamSwitch::setPoints(qint64 ours, qint64 theirs) {
    if (m_points[0] == ours && m_points[1] == theirs) return;
    m_points[0] = ours;
    m_points[1] = theirs;
    update();
}

// A release on the right half picks the opponent. The callback gets the choice, but the switch
// does not change its own m_opponentSide.
void TeamSwitch::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const bool opponent = event->position().x() >= width() / 2.0;
    if (m_onChanged) m_onChanged(opponent);
}

void TeamSwitch::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 16, t.subtleFill);
    for (int side = 0; side < 2; ++side) {
        // Each tab is half the width, inset 4 px on every side. The selected tab gets a shadow and
        // the accent fill.
        const QRectF tab(side * width() / 2.0 + 4, 4, width() / 2.0 - 8, height() - 8);
        const bool selected = (side == 1) == m_opponentSide;
        if (selected) {
            paintBoxShadow(p, tab, 12, BoxShadow{t.accentGlow, QPointF(0, 4), 12, 0});
            fillRoundedRect(p, tab, 12, t.accent);
        }
        QColor text = selected ? QColor(Qt::white) : t.textMuted;
        QFont name = appSansFont(11.5, 800, 0.6);
        const QFont pointsFont = appFont(kNarrow(22));
        const QString shownPoints = QString::number(m_points[side]);
        // The name takes all the tab but the points it shows and a gap before them, so a
        // short club stays whole in a narrow window.
        const double pointsWidth = QFontMetricsF(pointsFont).horizontalAdvance(shownPoints);
        p.setFont(name);
        p.setPen(text);
        // The name box leaves 14 px at each edge plus the points width and a 12 px gap. Example: a
        // 20 px wide score ends the name 46 px before the tab's right edge.
        const QRectF nameBox = tab.adjusted(14, 0, -(14 + pointsWidth + 12), 0);
        // Team names: cut in the middle, where clubs of one family differ least.
        paintFittedText(p, this, nameBox, m_names[side], name, Qt::AlignVCenter | Qt::AlignLeft,
                        TextFitMode::middle);
        QColor points = text;
        // The score of the tab that is not selected is drawn at 70% alpha.
        if (!selected) points.setAlphaF(0.7);
        p.setFont(pointsFont);
        p.setPen(points);
        p.drawText(tab.adjusted(0, 0, -14, 0), Qt::AlignVCenter | Qt::AlignRight, shownPoints);
    }
}

} // namespace tessaly::scout
