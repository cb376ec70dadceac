/*
 * Draws the pieces of the settings list: section headers, rows and the rounded cards that hold
 * them. A SectionCard puts its rows in a vertical layout with a divider before each row but the
 * first, and hides any divider whose neighbours are not both shown. Each SettingsRow lays out an
 * icon square, a title or a supplied title view, an optional subtitle and an optional trailing
 * widget. Its icon colours come from RowColor values or fall back to accent or danger tokens, and
 * IconBox asks the row for them at each paint. Rows without a tap take no focus or mouse input and
 * paint nothing of their own.
 */
#include "presentation/settings/settings_widgets.h"

#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::settings {
namespace {

constexpr int kRowPadH = 16;
constexpr int kRowPadV = 13;
constexpr int kIconBox = 38;
constexpr double kIconBoxRadius = 12;
constexpr double kIconSize = 20;
constexpr double kCardRadius = 18;

// The row's rounded icon square; its colours come from the row.
class IconBox final : public QWidget {
public:
    // Mouse-transparent, so taps on the square reach the row.
    IconBox(SettingsRow *row, char32_t icon) : QWidget(row), m_row(row), m_icon(icon) {
        setFixedSize(kIconBox, kIconBox);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // Colours are read from the row at each paint, so setIconColors only needs to call
        // update().
        fillRoundedRect(p, box, kIconBoxRadius, m_row->iconBackground());
        paintGlyph(p, box, m_icon, kIconSize, m_row->iconColor());
    }

private:
    SettingsRow *m_row;
    char32_t m_icon;
};

} // namespace

// A fixed colour wins. Otherwise the role, or the text colour when no role is set, is looked up in
// the current tokens at call time and so follows theme changes.
QColor RowColor::resolve() const {
    if (fixed) return *fixed;
    return AppTokensOf::tokens().color(role.value_or(AppColor::text));
}

SectionHeader::SectionHeader(char32_t icon, const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    row->addWidget(new AppIcon(icon, 19, AppColor::accentText, this), 0, Qt::AlignVCenter);
    AppTextStyle style = currentAppTheme().text(AppTextRole::labelMedium);
    style = style.withSize(12).withWeight(800).withLetterSpacing(1.2);
    auto *text = new AppText(title.toUpper(), style, AppColor::textMuted, this);
    text->setWordWrap(false);
    row->addWidget(text, 1, Qt::AlignVCenter);
}

// A row counts as tappable only when look.onTap holds a function.
SettingsRow::SettingsRow(RowLook look, QWidget *parent)
    : AppTappable(parent), m_icon(look.icon), m_danger(look.danger), m_tappable(bool(look.onTap)),
      m_iconColor(look.iconColor), m_iconBackground(look.iconBackground) {
    if (m_tappable) {
        setOnTap(std::move(look.onTap));
        setCursor(Qt::PointingHandCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // Clicks fall through to whatever lies beneath the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadH, kRowPadV, kRowPadH, kRowPadV);
    row->setSpacing(14);
    m_iconBox = new IconBox(this, m_icon);
    row->addWidget(m_iconBox, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addStretch(1); // a lone title sits in the middle of the row
    const AppTheme &theme = currentAppTheme();
    // A supplied title view takes the place of the built title text and is made mouse-transparent
    // like it.
    if (look.titleView) {
        look.titleView->setParent(this);
        look.titleView->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(look.titleView);
    } else {
        m_title = new AppText(look.title.value_or(QString()),
                              theme.text(AppTextRole::bodyMedium).withSize(14).withWeight(700),
                              m_danger ? AppColor::danger : AppColor::text, this);
        m_title->setWordWrap(false);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_title);
    }
    if (look.subtitle) {
        auto *sub = new AppText(*look.subtitle, theme.text(AppTextRole::bodySmall).withSize(12),
                                AppColor::textMuted, this);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(sub);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    // The trailing widget is reparented to the row. Clicks on it go to the row.
    if (look.trailing) {
        m_trailing = look.trailing;
        m_trailing->setParent(this);
        m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    // The accessible name comes from look.title; setTitle keeps it in step with the shown text.
    if (look.title) setAccessibleName(*look.title);
    // A row narrows with its card, its texts cut or wrapped, where a button would keep the
    // width of its whole texts and run past the window; it is as tall as its lines then are.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Falls back to the accessible name when the row has no built title text.
QString SettingsRow::title() const { return m_title ? m_title->text() : accessibleName(); }

void SettingsRow::setTitle(const QString &title) {
    if (m_title) m_title->setText(title);
    setAccessibleName(title);
}

void SettingsRow::setIconColors(std::optional<RowColor> color, std::optional<RowColor> background) {
    m_iconColor = std::move(color);
    m_iconBackground = std::move(background);
    m_iconBox->update();
}

// Without a RowColor, danger rows use danger on dangerSoft and other rows use accentText on
// accentSoft.
QColor SettingsRow::iconColor() const {
    if (m_iconColor) return m_iconColor->resolve();
    const AppTokens &t = AppTokensOf::tokens();
    return m_danger ? t.danger : t.accentText;
}

QColor SettingsRow::iconBackground() const {
    if (m_iconBackground) return m_iconBackground->resolve();
    const AppTokens &t = AppTokensOf::tokens();
    return m_danger ? t.dangerSoft : t.accentSoft;
}

void SettingsRow::paintEvent(QPaintEvent *) {
    // Rows without a tap draw nothing, so the card's surface shows through.
    if (!m_tappable) return;
    auto [t, p, box] = WidgetPainter(this);
    QPainterPath shape;
    shape.addRect(box);
    ink()->paint(p, shape, m_danger ? t.danger : t.text);
    // The focus ring is inset 2 pixels so its 1.5-wide stroke stays inside the row.
    if (showsFocus()) strokeRoundedRect(p, box.adjusted(2, 2, -2, -2), 12, t.accent, 1.5);
}

SectionCard::SectionCard(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    // The 1-pixel margins keep rows inside the card's 1-pixel border stroke.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
}

void SectionCard::addRow(SettingsRow *row) {
    // A divider goes before each row but the first, so m_dividers[i-1] sits between rows i-1 and
    // i.
    if (!m_rows.isEmpty()) {
        auto *divider = new AppDivider(Qt::Horizontal, this);
        m_dividers.append(divider);
        m_layout->addWidget(divider);
    }
    m_rows.append(row);
    row->setParent(this);
    m_layout->addWidget(row);
    updateDividers();
}

QList<SettingsRow *> SectionCard::visibleRows() const {
    QList<SettingsRow *> shown;
    for (SettingsRow *row : m_rows)
        if (!row->isHidden()) shown.append(row);
    return shown;
}

void SectionCard::setRowVisible(SettingsRow *row, bool visible) {
    // Nothing happens when the row is already in the requested state.
    if (row->isHidden() == !visible) return;
    row->setVisible(visible);
    updateDividers();
}

void SectionCard::updateDividers() {
    // A divider shows only between two rows that are both shown.
    bool seenVisible = false;
    // Example: A shown, B hidden, C shown. At i=1, divider 0 hides because B is hidden; at i=2,
    // divider 1 shows because C is shown and A was seen. One divider separates A and C.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool shown = !m_rows[i]->isHidden();
        if (i > 0) m_dividers[i - 1]->setVisible(shown && seenVisible);
        seenVisible = seenVisible || shown;
    }
}

void SectionCard::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    // Fills the whole widget with the card surface and strokes the border over it.
    fillRoundedRect(p, box, kCardRadius, t.surfaceContainer);
    strokeRoundedRect(p, box, kCardRadius, t.border, 1.0);
}

// Returns an icon with no parent; SettingsRow reparents its trailing widget.
QWidget *trailingGlyph(char32_t glyph, double size, AppColor color) {
    return new AppIcon(glyph, size, color);
}

} // namespace tessaly::settings
