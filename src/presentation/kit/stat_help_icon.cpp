/*
 * Draws a small help glyph beside a statistic and turns a left-button tap on it into a modal
 * dialog showing that statistic's glossary entry. Press, release, enter and leave events keep two
 * flags, hovered and pressed, which paintEvent reads to lay a faint disc of the glyph colour
 * behind the glyph. openHelp starts a coroutine that holds the widget through a guarded pointer
 * and passes the glossary entry to showHelpDialog. That function builds the dialog from a title,
 * the description, an optional formula box and one button. FormulaFrame and statFormulaBox give a
 * formula its framed box with tabular figures.
 */
#include "presentation/kit/stat_help_icon.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {
namespace {

// The dialog is built by the builder handed to showAppModal, which captures the definition by
// value so the entry outlives the caller's copy. The button closes the modal with true, and the
// awaited answer is not used.
QCoro::Task<> showHelpDialog(QWidget *context, StatDefinition definition) {
    auto builder = [definition, context](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("statHelpDialog"));
        auto *title = new AppModalTitle(definition.name);
        followModalBodyWidth(title, context);
        dialog->setTitle(title, QMargins(22, 20, 22, 14));
        auto *content = new QWidget();
        followModalBodyWidth(content, context);
        auto *l = new QVBoxLayout(content);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        auto *description = new AppText(definition.description, AppTextRole::bodyMedium);
        description->setObjectName(QStringLiteral("statHelpDescription"));
        l->addWidget(description);
        // The formula box is added only for a present, non-empty formula, so a statistic without
        // one shows just its description.
        if (definition.formula && !definition.formula->isEmpty())
            l->addWidget(statFormulaBox(*definition.formula));
        dialog->setContent(content, QMargins(22, 0, 22, 20));
        auto *ok = new AppFilledButton(QStringLiteral("Entendi"));
        ok->setOnTap([modal] { modal.close(true); });
        dialog->addAction(ok);
        return dialog;
    };
    auto dialog = showAppModal<bool>(context, builder);
    co_await dialog;
}

} // namespace

StatHelpIcon::StatHelpIcon(StatKey statKey, double size, QWidget *parent)
    : QWidget(parent), m_statKey(statKey), m_size(size) {
    setObjectName(QStringLiteral("statHelpIcon"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(statsGlossary(statKey).name);
    setAttribute(Qt::WA_Hover);
}

void StatHelpIcon::setColorRole(AppColor color) {
    m_color = color;
    update();
}

QSize StatHelpIcon::sizeHint() const {
    // The widget is half again as large as the glyph to leave room for the hover disc. For
    // example, a size of 16 gives lround(24.0) = 24, a 24 by 24 square.
    const int side = int(std::lround(1.5 * m_size));
    return QSize(side, side);
}

void StatHelpIcon::openHelp() {
    // The dialog finishes on its own; nothing waits for its answer.
    [](QPointer<QWidget> self, StatDefinition definition) -> QCoro::Task<> {
        // A null guard means the icon has been destroyed, and then no dialog is opened.
        if (!self) co_return;
        auto dialog = showHelpDialog(self, definition);
        co_await dialog;
    }(this, statsGlossary(m_statKey));
}

void StatHelpIcon::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    if (m_hovered || m_pressed) {
        QColor ink = t.color(m_color);
        // The disc is stronger while pressed (alpha 0.18) than while only hovered (0.10).
        ink.setAlphaF(m_pressed ? 0.18 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(box);
    }
    paintGlyph(p, box, glyph::helpOutline, m_size, t.color(m_color));
}

void StatHelpIcon::mousePressEvent(QMouseEvent *event) {
    // Other buttons are ignored, so the event goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void StatHelpIcon::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A tap counts only if the press began on this widget and the release lands inside its rect,
    // so dragging off and releasing outside cancels it.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (tapped) openHelp();
}

void StatHelpIcon::enterEvent(QEnterEvent *) {
    m_hovered = true;
    update();
}

void StatHelpIcon::leaveEvent(QEvent *) {
    m_hovered = false;
    // Leaving also drops the press, so leaving and coming back before the release does not count
    // as a tap.
    m_pressed = false;
    update();
}

FormulaFrame::FormulaFrame(QWidget *parent) : QWidget(parent) {}

void FormulaFrame::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    fillRoundedRect(p, box, 12, t.subtleFill);
    strokeRoundedRect(p, box, 12, t.border, 1.0);
}

QWidget *statFormulaBox(const QString &formula, QWidget *parent) {
    auto *box = new FormulaFrame(parent);
    box->setObjectName(QStringLiteral("statFormulaBox"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(13, 11, 13, 11);
    AppTextStyle style;
    style.size = 12.5;
    style.lineHeight = 1.5;
    style.tabularFigures = true;
    l->addWidget(new AppText(formula, style, AppColor::text));
    return box;
}

} // namespace tessaly
