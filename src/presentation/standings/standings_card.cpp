/*
 * Builds a rounded card whose header row holds a title, an optional subtitle, a slot for an inline
 * search field, a row of action widgets and a collapse toggle, with a second slot under that row
 * for the search field when the card is narrow. The body, added later, is shown only while the
 * card is expanded. The search field's place is chosen from the width left inside the card's and
 * header's margins, first when actions are set and again in resizeEvent. Alongside are small
 * hand-painted tappables that draw themselves from theme tokens: the "Siglas" button and its
 * dialog, the search button and field, and the pills behind chips and page buttons.
 */
#include "presentation/standings/standings_card.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/standings/standings_paint.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {
namespace {

// Empties the layout by taking its first item until none is left. Each widget is hidden at once so
// it leaves the screen, but is only deleted once control returns to the event loop. Deleting the
// item frees the layout entry, not the widget.
void clearActionsLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

// ---- StandingsCard ----

StandingsCard::StandingsCard(const QString &title, std::optional<QString> subtitle,
                             QList<QWidget *> actions, QWidget *searchField, QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);

    // The header is a column: the row built below, then m_below, which receives the search field
    // only when the row is too narrow for it.
    auto *header = new QWidget();
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto *rowHost = new QWidget();
    m_row = new QHBoxLayout(rowHost);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    auto *titles = new QWidget();
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    auto *titleText = new AppText(title, AppTextRole::titleMedium);
    titleText->setWordWrap(false);
    titleColumn->addWidget(titleText);
    AppTextStyle subStyle = AppTokensOf::theme().text(AppTextRole::bodySmall);
    subStyle.size = 11;
    subStyle.lineHeight = 1.5;
    // Without a subtitle the label is made but stays hidden; setSubtitle shows it later.
    m_subtitle = new AppText(subtitle.value_or(QString()), subStyle, AppColor::textMuted);
    m_subtitle->setVisible(subtitle.has_value());
    titleColumn->addWidget(m_subtitle);
    // Stretch 1 lets the titles take whatever width the inline search, the actions and the toggle
    // leave over.
    m_row->addWidget(titles, 1);
    m_inlineHost = new QWidget();
    m_inlineLayout = new QHBoxLayout(m_inlineHost);
    m_inlineLayout->setContentsMargins(8, 0, 0, 0);
    m_row->addWidget(m_inlineHost, 0, Qt::AlignVCenter);
    m_actionsHost = new QWidget();
    m_actionsRow = new QHBoxLayout(m_actionsHost);
    m_actionsRow->setContentsMargins(6, 0, 0, 0);
    m_actionsRow->setSpacing(6);
    m_row->addWidget(m_actionsHost, 0, Qt::AlignVCenter);

    // The glyph is picked from isExpanded() at paint time, so toggle() only has to call update()
    // to flip it.
    class Toggle final : public AppTappable {
    public:
        explicit Toggle(StandingsCard *card) : m_card(card) {
            setToolTip(QString());
            setFixedSize(30, 30);
        }

    protected:
        void paintEvent(QPaintEvent *) override {
            const AppTokens &t = AppTokensOf::tokens();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            paintInk(p, QRectF(rect()), 9, t.text);
            paintGlyph(p, QRectF(rect()),
                       m_card->isExpanded() ? glyph::expandLess : glyph::expandMore, 20,
                       t.textMuted);
        }

    private:
        StandingsCard *m_card;
    };
    m_toggle = new Toggle(this);
    m_toggle->setAccessibleName(QStringLiteral("Recolher ou expandir"));
    m_toggle->setOnTap([this] { toggle(); });
    auto *toggleHost = new QWidget();
    auto *toggleRow = new QHBoxLayout(toggleHost);
    toggleRow->setContentsMargins(6, 0, 0, 0);
    toggleRow->addWidget(m_toggle);
    m_row->addWidget(toggleHost, 0, Qt::AlignVCenter);
    headerColumn->addWidget(rowHost);

    m_below = new QWidget();
    m_belowLayout = new QVBoxLayout(m_below);
    m_belowLayout->setContentsMargins(0, 8, 0, 0);
    headerColumn->addWidget(m_below);
    // Hidden until placeSearch decides that the search field goes below the row.
    m_below->hide();
    m_column->addWidget(header);
    m_headerHost = header;
    // The search placement made here uses the card's width at construction; resizeEvent re-runs it
    // once the card has its real size and insets.
    setActions(std::move(actions), searchField);
    applyInsets();
}

// Always shows the subtitle, even when the text passed is empty.
void StandingsCard::setSubtitle(const QString &subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(true);
}

// Old action widgets are deleted. The old search field is deleted only when a different one is
// passed, so passing the same field keeps it. With no actions their host is hidden, so its 6-pixel
// left margin takes no room.
void StandingsCard::setActions(QList<QWidget *> actions, QWidget *searchField) {
    clearActionsLayout(m_actionsRow);
    for (QWidget *a : actions) m_actionsRow->addWidget(a);
    m_actionsHost->setVisible(!actions.isEmpty());
    if (m_search && m_search != searchField) {
        m_search->hide();
        m_search->deleteLater();
    }
    m_search = searchField;
    placeSearch();
}

void StandingsCard::setHeaderMargins(QMargins margins) {
    m_headerMargins = margins;
    applyInsets();
}

// The old body is deleted later. A new one goes under the header and follows the current expanded
// state; nullptr only removes the old body.
void StandingsCard::setBody(QWidget *body) {
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    if (body) {
        m_column->addWidget(body);
        body->setVisible(m_expanded);
    }
}

// updateGeometry lets parent layouts pick up the card's new size hint now that the body is shown
// or hidden.
void StandingsCard::toggle() {
    m_expanded = !m_expanded;
    if (m_body) m_body->setVisible(m_expanded);
    m_toggle->update();
    updateGeometry();
}

// m_wide is recorded so resizeEvent reapplies insets only when the wide test changes. Margins set
// through setHeaderMargins take precedence over the defaults.
void StandingsCard::applyInsets() {
    m_wide = isWideLayout(this);
    if (m_wide)
        m_column->setContentsMargins(18, 16, 18, 16);
    else
        m_column->setContentsMargins(8, 14, 8, 14);
    const QMargins header =
        m_headerMargins.value_or(m_wide ? QMargins(2, 0, 2, 10) : QMargins(8, 0, 8, 10));
    m_headerHost->setContentsMargins(header);
}

// Width left for the row = card width minus the column's and the header's left and right margins.
// Example: wide at 520 gives 520 − 18 − 18 − 2 − 2 = 480, at least 460, so inline; wide at 490
// gives 450, so below.
void StandingsCard::placeSearch() {
    if (!m_search) {
        m_inlineHost->hide();
        m_below->hide();
        return;
    }
    const QMargins m = m_column->contentsMargins();
    const QMargins h = m_headerHost->contentsMargins();
    const int available = width() - m.left() - m.right() - h.left() - h.right();
    m_searchInline = available >= 460;
    // Inline, the field is held between 150 and 220 pixels; below, its limits are lifted so it
    // spans the card.
    if (m_searchInline) {
        m_search->setMinimumWidth(150);
        m_search->setMaximumWidth(220);
        // The indexOf check keeps the field from being added twice to the same layout when
        // placeSearch runs again.
        if (m_inlineLayout->indexOf(m_search) < 0) m_inlineLayout->addWidget(m_search);
        m_inlineHost->show();
        m_below->hide();
    } else {
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        if (m_belowLayout->indexOf(m_search) < 0) m_belowLayout->addWidget(m_search);
        m_below->show();
        m_inlineHost->hide();
    }
    m_search->show();
}

// Insets are reapplied first so the inline test below subtracts the new margins.
void StandingsCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (isWideLayout(this) != m_wide) applyInsets();
    const bool wasInline = m_searchInline;
    if (m_search) {
        const QMargins m = m_column->contentsMargins();
        const QMargins h = m_headerHost->contentsMargins();
        const bool nowInline = width() - m.left() - m.right() - h.left() - h.right() >= 460;
        // placeSearch runs only when the inline/below choice flips or the field is hidden, not on
        // every resize.
        if (nowInline != wasInline || !m_search->isVisible()) placeSearch();
    }
}

void StandingsCard::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    // The card draws its own rounded fill and 1-pixel border with a radius of 20.
    fillRoundedRect(p, box, 20, t.card);
    strokeRoundedRect(p, box, 20, t.border, 1.0);
}

// ---- SiglasButton ----

SiglasButton::SiglasButton(std::function<void()> onTap, QWidget *parent) : AppTappable(parent) {
    setText(QStringLiteral("Siglas"));
    setOnTap(std::move(onTap));
}

// Width is a 10 left pad, the 15-pixel glyph, a 4 gap, the text and a 10 right pad; height is 6 +
// the larger of 15 and the font height + 6. Example: a text advance of 40 gives 79.
QSize SiglasButton::sizeHint() const {
    const QFontMetricsF fm(standings::pixelFont(11, 700));
    return QSize(int(std::ceil(10 + 15 + 4 + fm.horizontalAdvance(text()) + 10)),
                 int(std::ceil(6 + std::max(15.0, fm.height()) + 6)));
}

void SiglasButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    paintTappableBox(p, box, 10, t.subtleFill);
    paintGlyph(p, QRectF(10, (height() - 15) / 2.0, 15, 15), glyph::helpOutline, 15, t.textMuted);
    // The text starts after pad, glyph and gap (29) and keeps the 10 right pad; it is elided when
    // the button is narrower than its hint.
    standings::drawElidedText(p, QRectF(10 + 15 + 4, 0, width() - 29 - 10, height()), text(),
                              standings::pixelFont(11, 700), t.textMuted,
                              Qt::AlignLeft | Qt::AlignVCenter);
}

// Each entry becomes a row with a 62-pixel code column and its meaning wrapping beside it,
// followed by a divider; the footnote, if any, comes after a 12-pixel gap. "Entendi" closes the
// modal with true, and the coroutine finishes when the modal closes; the result is not read.
QCoro::Task<> showSiglasDialog(QWidget *context, QList<SiglasEntry> entries, QString subtitle,
                               std::optional<QString> footnote) {
    auto task = showAppModal<bool>(context, [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("siglasDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("O que cada sigla significa"), subtitle));
        auto *content = new QWidget();
        content->setMaximumWidth(460);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        AppTextStyle codeStyle = AppTokensOf::theme().text(AppTextRole::titleSmall);
        codeStyle.size = 15;
        AppTextStyle meaningStyle = AppTokensOf::theme().text(AppTextRole::bodyMedium);
        meaningStyle.size = 13;
        meaningStyle.lineHeight = 1.5;
        for (const SiglasEntry &e : entries) {
            auto *row = new QWidget();
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(2, 9, 2, 9);
            line->setSpacing(0);
            auto *code = new AppText(e.code, codeStyle, AppColor::accentText);
            code->setFixedWidth(62);
            line->addWidget(code, 0, Qt::AlignTop);
            line->addWidget(new AppText(e.meaning, meaningStyle), 1, Qt::AlignTop);
            column->addWidget(row);
            column->addWidget(new AppDivider());
        }
        if (footnote) {
            AppTextStyle noteStyle = meaningStyle;
            noteStyle.size = 12;
            column->addSpacing(12);
            column->addWidget(new AppText(*footnote, noteStyle, AppColor::textMuted));
        }
        dialog->setContent(content);
        auto *ok = new AppFilledButton(QStringLiteral("Entendi"));
        ok->setOnTap([modal] { modal.close(true); });
        dialog->addAction(ok);
        return dialog;
    });
    co_await task;
}

// ---- Search ----

StandingsSearchButton::StandingsSearchButton(std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent) {
    setToolTip(QStringLiteral("Buscar"));
    setAccessibleName(QStringLiteral("Buscar"));
    setOnTap(std::move(onTap));
}

void StandingsSearchButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    paintTappableBox(p, box, 9, t.subtleFill);
    paintGlyph(p, QRectF(rect()), glyph::search, 18, t.textMuted);
}

StandingsSearchField::StandingsSearchField(const QString &hintText,
                                           std::function<void(const QString &)> onChanged,
                                           std::function<void()> onClose, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("standingsSearchField"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 6, 2);
    row->setSpacing(6);
    row->addWidget(new AppIcon(glyph::search, 18, AppColor::accentText));
    m_input = new QLineEdit();
    m_input->setFrame(false);
    m_input->setPlaceholderText(hintText);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                          "padding: 0; min-height: 28px; }"));
    m_input->setFont(standings::pixelFont(13, 500));
    // The field is at most 220 wide, so its hint can end in "…": it is whole in the tooltip
    // and for accessibility, since it says the search looks at teams too.
    m_input->setToolTip(hintText);
    m_input->setAccessibleDescription(hintText);
    // textEdited fires only for user edits, so setting the text from code does not call onChanged.
    connect(m_input, &QLineEdit::textEdited, this,
            [onChanged = std::move(onChanged)](const QString &text) { onChanged(text); });
    row->addWidget(m_input, 1);

    class CloseControl final : public AppTappable {
    protected:
        void paintEvent(QPaintEvent *) override {
            const AppTokens &t = AppTokensOf::tokens();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addEllipse(QRectF(rect()));
            p.fillPath(shape, t.subtleFill);
            ink()->paint(p, shape, t.text);
            paintGlyph(p, QRectF(rect()), glyph::close, 14, t.textMuted);
        }
    };
    // A round close control: subtle fill, then the ink overlay, then the close glyph.
    m_close = new CloseControl();
    m_close->setFixedSize(24, 24);
    m_close->setToolTip(QStringLiteral("Fechar busca"));
    m_close->setOnTap(std::move(onClose));
    row->addWidget(m_close);
}

// Focus is given on the next turn of the event loop. The QPointer and the visibility check drop
// the request if the input was deleted or hidden meanwhile.
void StandingsSearchField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    QPointer<QLineEdit> input(m_input);
    QTimer::singleShot(0, m_input, [input] {
        if (input && input->isVisible()) input->setFocus(Qt::OtherFocusReason);
    });
}

void StandingsSearchField::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.5 stroke so the accent outline stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    fillRoundedRect(p, box, 12, t.subtleFill);
    strokeRoundedRect(p, box, 12, t.accent, 1.5);
}

// ---- Chips and page buttons ----

StandingsPill::StandingsPill(const QString &label, std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent) {
    setText(label);
    setOnTap(std::move(onTap));
}

QSize StandingsPill::sizeHint() const {
    const QFontMetricsF fm(standings::pixelFont(12, 700));
    // Width is 12 + text advance + 12; height is fixed at 30.
    return QSize(int(std::ceil(12 + fm.horizontalAdvance(text()) + 12)), 30);
}

// Paint order: optional fill, the ink overlay over it, optional stroke, then the centred, elided
// label on top.
void StandingsPill::paintPill(std::optional<QColor> fill, std::optional<QColor> stroke,
                              const QColor &textColour) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    if (fill) fillRoundedRect(p, box, 11, *fill);
    ink()->paint(p, roundedPath(box, 11), t.text);
    if (stroke) strokeRoundedRect(p, box, 11, *stroke, 1.0);
    standings::drawElidedText(p, box, text(), standings::pixelFont(12, 700), textColour,
                              Qt::AlignCenter);
}

void StandingsChip::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    // Selected: soft accent fill, accent stroke and accent text. Unselected: no fill, border
    // stroke and muted text, with the stroke turning accent while it shows focus.
    paintPill(m_selected ? std::optional<QColor>(t.accentSoft) : std::nullopt,
              m_selected || showsFocus() ? t.accent : t.border,
              m_selected ? t.accentText : t.textMuted);
}

void StandingsPageButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    std::optional<QColor> stroke;
    // A quiet button has no fill and a stroke only while it shows focus (accent). Otherwise it has
    // a subtle fill and a border stroke that turns accent on focus.
    if (!m_quiet || showsFocus()) stroke = showsFocus() ? t.accent : t.border;
    paintPill(m_quiet ? std::nullopt : std::optional<QColor>(t.subtleFill), stroke,
              m_quiet ? t.textMuted : t.text);
}

} // namespace tessaly
