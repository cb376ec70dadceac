#include "presentation/standings/standings_leaders.h"
#include "presentation/kit/app_text_fit.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/wrap_layout.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QColor gold() { return QColor(0xD4, 0xAF, 0x37); }
QColor darkOnMedal() { return QColor(0x12, 0x16, 0x1F); }

// One line of text, shrunk to fit its box when it is too wide.
void drawFittedText(QPainter &p, const QRectF &box, const QString &text, QFont font,
                    const QColor &color, Qt::Alignment align) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    if (w > box.width() && w > 0) {
        const double ratio = box.width() / w;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(5, int(font.pixelSize() * ratio)));
        else
            font.setPointSizeF(std::max(4.0, font.pointSizeF() * ratio));
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, align | Qt::TextSingleLine | Qt::TextDontClip, text);
    noteFittedText(paintedWidget(p), text, text, box, QFontMetricsF(font).horizontalAdvance(text));
}

void drawElidedText(QPainter &p, const QRectF &box, const QString &text, const QFont &font,
                    const QColor &color, Qt::Alignment align, TextFitMode mode = TextFitMode::end) {
    p.setPen(color);
    paintFittedText(p, paintedWidget(p), box, text, font, align, mode);
}

QFont pixelFont(double size, int weight, double letterSpacing = 0, bool tabular = false) {
    AppTextStyle style;
    style.size = size;
    style.weight = weight;
    style.letterSpacing = letterSpacing;
    style.tabularFigures = tabular;
    return appFont(style);
}

} // namespace

// ---- StandingsCard ----

StandingsCard::StandingsCard(const QString &title, std::optional<QString> subtitle,
                             QList<QWidget *> actions, QWidget *searchField, QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);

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
    m_subtitle = new AppText(subtitle.value_or(QString()), subStyle, AppColor::textMuted);
    m_subtitle->setVisible(subtitle.has_value());
    titleColumn->addWidget(m_subtitle);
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
    m_below->hide();
    m_column->addWidget(header);
    m_headerHost = header;
    setActions(std::move(actions), searchField);
    applyInsets();
}

void StandingsCard::setSubtitle(const QString &subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(true);
}

void StandingsCard::setActions(QList<QWidget *> actions, QWidget *searchField) {
    clearLayout(m_actionsRow);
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

void StandingsCard::toggle() {
    m_expanded = !m_expanded;
    if (m_body) m_body->setVisible(m_expanded);
    m_toggle->update();
    updateGeometry();
}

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
    if (m_searchInline) {
        m_search->setMinimumWidth(150);
        m_search->setMaximumWidth(220);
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

void StandingsCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (isWideLayout(this) != m_wide) applyInsets();
    const bool wasInline = m_searchInline;
    if (m_search) {
        const QMargins m = m_column->contentsMargins();
        const QMargins h = m_headerHost->contentsMargins();
        const bool nowInline = width() - m.left() - m.right() - h.left() - h.right() >= 460;
        if (nowInline != wasInline || !m_search->isVisible()) placeSearch();
    }
}

void StandingsCard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRoundedRect(p, box, 20, t.card);
    strokeRoundedRect(p, box, 20, t.border, 1.0);
}

// ---- SiglasButton ----

SiglasButton::SiglasButton(std::function<void()> onTap, QWidget *parent) : AppTappable(parent) {
    setText(QStringLiteral("Siglas"));
    setOnTap(std::move(onTap));
}

QSize SiglasButton::sizeHint() const {
    const QFontMetricsF fm(pixelFont(11, 700));
    return QSize(int(std::ceil(10 + 15 + 4 + fm.horizontalAdvance(text()) + 10)),
                 int(std::ceil(6 + std::max(15.0, fm.height()) + 6)));
}

void SiglasButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintTappableBox(p, box, 10, t.subtleFill);
    paintGlyph(p, QRectF(10, (height() - 15) / 2.0, 15, 15), glyph::helpOutline, 15, t.textMuted);
    drawElidedText(p, QRectF(10 + 15 + 4, 0, width() - 29 - 10, height()), text(),
                   pixelFont(11, 700), t.textMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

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
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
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
    m_input->setFont(pixelFont(13, 500));
    // The field is at most 220 wide, so its hint can end in "…": it is whole in the tooltip
    // and for accessibility, since it says the search looks at teams too.
    m_input->setToolTip(hintText);
    m_input->setAccessibleDescription(hintText);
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
    m_close = new CloseControl();
    m_close->setFixedSize(24, 24);
    m_close->setToolTip(QStringLiteral("Fechar busca"));
    m_close->setOnTap(std::move(onClose));
    row->addWidget(m_close);
}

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
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    fillRoundedRect(p, box, 12, t.subtleFill);
    strokeRoundedRect(p, box, 12, t.accent, 1.5);
}

// ---- Chips and page buttons ----

namespace {

// Chips and page buttons are the same rounded pill; only their colours differ.
QSize pillSize(const QString &label) {
    const QFontMetricsF fm(pixelFont(12, 700));
    return QSize(int(std::ceil(12 + fm.horizontalAdvance(label) + 12)), 30);
}

void paintPill(AppTappable *pill, AppInk *ink, std::optional<QColor> fill,
               std::optional<QColor> stroke, const QColor &textColour) {
    QPainter p(pill);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(pill->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 11, 11);
    if (fill) fillRoundedRect(p, box, 11, *fill);
    ink->paint(p, shape, AppTokensOf::tokens().text);
    if (stroke) strokeRoundedRect(p, box, 11, *stroke, 1.0);
    drawElidedText(p, box, pill->text(), pixelFont(12, 700), textColour, Qt::AlignCenter);
}

} // namespace

StandingsChip::StandingsChip(const QString &label, bool selected, std::function<void()> onTap,
                             QWidget *parent)
    : AppTappable(parent), m_selected(selected) {
    setText(label);
    setOnTap(std::move(onTap));
}

QSize StandingsChip::sizeHint() const { return pillSize(text()); }

void StandingsChip::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    paintPill(this, ink(), m_selected ? std::optional<QColor>(t.accentSoft) : std::nullopt,
              m_selected || showsFocus() ? t.accent : t.border,
              m_selected ? t.accentText : t.textMuted);
}

StandingsPageButton::StandingsPageButton(const QString &label, bool quiet,
                                         std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_quiet(quiet) {
    setText(label);
    setOnTap(std::move(onTap));
}

QSize StandingsPageButton::sizeHint() const { return pillSize(text()); }

void StandingsPageButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    std::optional<QColor> stroke;
    if (!m_quiet || showsFocus()) stroke = showsFocus() ? t.accent : t.border;
    paintPill(this, ink(), m_quiet ? std::nullopt : std::optional<QColor>(t.subtleFill), stroke,
              m_quiet ? t.textMuted : t.text);
}

// ---- StandingsGrid ----

StandingsGrid::StandingsGrid(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_snap.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_snap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setScrollOffset(v.toDouble()); });
    m_wheelSettle = new QTimer(this);
    m_wheelSettle->setSingleShot(true);
    m_wheelSettle->setInterval(160);
    connect(m_wheelSettle, &QTimer::timeout, this, [this] { snap(0); });
}

void StandingsGrid::setRowCount(int rows) {
    m_rows = rows;
    m_hoverRow = -1;
    updateGeometry();
    update();
}

void StandingsGrid::relayout() {
    if (geometryFor) m_geometry = geometryFor(std::max(1, width()));
    setScrollOffset(m_offset);
    updateGeometry();
    update();
}

void StandingsGrid::setStickyHeader(bool sticky) {
    m_stickyHeader = sticky;
    followPageScroll();
    update();
}

void StandingsGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followPageScroll();
}

// The page scrolls by moving pixels already drawn; a header that holds its place has to be
// drawn again at every step.
void StandingsGrid::followPageScroll() {
    if (!m_stickyHeader) return;
    QScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (area == m_page) return;
    if (m_page) disconnect(m_page->verticalScrollBar(), nullptr, this, nullptr);
    m_page = area;
    if (area)
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

double StandingsGrid::headerShift() const {
    if (!m_stickyHeader || !m_page) return 0;
    const double hidden = -mapTo(m_page->viewport(), QPoint(0, 0)).y();
    // It stops with the last row, so that it never covers the card below the table.
    const double lastStop = rowTop(m_rows) - 1 - m_geometry.headerHeight;
    return std::clamp(hidden, 0.0, std::max(0.0, lastStop));
}

double StandingsGrid::maxScroll() const {
    if (!m_geometry.frozen) return 0;
    return std::max(0.0, m_geometry.columns * m_geometry.colWidth - m_geometry.viewport);
}

void StandingsGrid::setScrollOffset(double offset) {
    const double clamped = std::clamp(offset, 0.0, maxScroll());
    if (clamped == m_offset) return;
    m_offset = clamped;
    update();
}

double StandingsGrid::numericLeft() const {
    return m_geometry.frozen ? m_geometry.leftWidth : m_geometry.sidePad + m_geometry.leftWidth;
}

double StandingsGrid::rowTop(int row) const {
    return m_geometry.headerHeight + row * (m_geometry.rowHeight + 1) + 1;
}

QRectF StandingsGrid::headerCellRect(int column) const {
    const double top = headerShift();
    if (column < 0)
        return QRectF(m_geometry.frozen ? 0 : m_geometry.sidePad, top, m_geometry.leftWidth,
                      m_geometry.headerHeight);
    return QRectF(numericLeft() + column * m_geometry.colWidth - (m_geometry.frozen ? m_offset : 0),
                  top, m_geometry.colWidth, m_geometry.headerHeight);
}

QRectF StandingsGrid::rowRect(int row) const {
    return QRectF(0, rowTop(row), width(), m_geometry.rowHeight);
}

QRectF StandingsGrid::leftRect() const {
    return QRectF(m_geometry.frozen ? 0 : m_geometry.sidePad, 0, m_geometry.leftWidth, height());
}

int StandingsGrid::heightForWidth(int width) const {
    const Geometry g = geometryFor ? geometryFor(std::max(1, width)) : m_geometry;
    return int(std::ceil(g.headerHeight + m_rows * (g.rowHeight + 1) + (g.frozen ? 10 : 0)));
}

QSize StandingsGrid::sizeHint() const { return QSize(400, heightForWidth(400)); }
QSize StandingsGrid::minimumSizeHint() const { return QSize(120, heightForWidth(400)); }

void StandingsGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

int StandingsGrid::rowAt(double y) const {
    const double shift = headerShift();
    if (y < m_geometry.headerHeight || (y >= shift && y < shift + m_geometry.headerHeight))
        return -1;
    const int row = int((y - m_geometry.headerHeight) / (m_geometry.rowHeight + 1));
    return row >= 0 && row < m_rows ? row : -2;
}

int StandingsGrid::columnAt(double x) const {
    const double left = numericLeft();
    const double visibleEnd = m_geometry.frozen ? left + m_geometry.viewport
                                                : left + m_geometry.columns * m_geometry.colWidth;
    if (x < left || x >= visibleEnd) return -1;
    const double inside = x - left + (m_geometry.frozen ? m_offset : 0);
    const int c = int(inside / m_geometry.colWidth);
    return c >= 0 && c < m_geometry.columns ? c : -1;
}

bool StandingsGrid::inScrollStrip(QPointF pos) const {
    if (!m_geometry.frozen) return false;
    const double top = rowTop(m_rows) - 1;
    return pos.y() >= top && pos.x() >= numericLeft();
}

void StandingsGrid::paintEvent(QPaintEvent *event) {
    const AppTokens &t = AppTokensOf::tokens();
    const Geometry &g = m_geometry;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 14, 14);
    p.setClipPath(clip);
    const double left = g.frozen ? 0 : g.sidePad;
    const double numLeft = numericLeft();
    const QRect dirty = event->rect();

    const auto paintNumeric = [&](const std::function<void()> &draw) {
        p.save();
        if (g.frozen) {
            QPainterPath area;
            area.addRect(QRectF(numLeft, 0, g.viewport, height()));
            p.setClipPath(clip.intersected(area));
        }
        draw();
        p.restore();
    };
    const double shift = g.frozen ? -m_offset : 0;
    const int first = std::max(0, int((dirty.top() - g.headerHeight) / (g.rowHeight + 1)) - 1);
    const int last =
        std::min(m_rows - 1, int((dirty.bottom() - g.headerHeight) / (g.rowHeight + 1)) + 1);
    for (int r = first; r <= last; ++r) {
        const double top = rowTop(r);
        p.fillRect(QRectF(0, top - 1, width(), 1), t.border);
        const QRectF line(0, top, width(), g.rowHeight);
        if (rowTint)
            if (std::optional<QColor> tint = rowTint(r)) p.fillRect(line, *tint);
        if (r == m_hoverRow) p.fillRect(line, withOpacity(t.text, 0.04));
        if (paintLeftCell) paintLeftCell(p, QRectF(left, top, g.leftWidth, g.rowHeight), r);
        paintNumeric([&] {
            for (int c = 0; c < g.columns; ++c)
                if (paintValueCell)
                    paintValueCell(
                        p, QRectF(numLeft + c * g.colWidth + shift, top, g.colWidth, g.rowHeight),
                        r, c);
        });
    }
    // The header band behind both parts, drawn last so that rows pass under it.
    const double headerTop = headerShift();
    p.fillRect(QRectF(0, headerTop, width(), g.headerHeight), t.card2);
    if (paintLeftHeader) paintLeftHeader(p, QRectF(left, headerTop, g.leftWidth, g.headerHeight));
    paintNumeric([&] {
        for (int c = 0; c < g.columns; ++c)
            if (paintHeaderCell)
                paintHeaderCell(
                    p,
                    QRectF(numLeft + c * g.colWidth + shift, headerTop, g.colWidth, g.headerHeight),
                    c);
    });
    if (!g.frozen) return;
    // The seam: a hairline and, once the block has moved, a shade over its first column.
    const double seam = g.leftWidth;
    const double bottom = rowTop(m_rows) - 1;
    if (m_offset > 0.5) {
        const bool dark = AppTokensOf::theme().dark;
        QLinearGradient shade(seam, 0, seam + 10, 0);
        shade.setColorAt(0, dark ? QColor(0, 0, 0, 0x99) : QColor(0x14, 0x1E, 0x37, 0x38));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(seam, 0, 10, bottom), shade);
    }
    p.fillRect(QRectF(seam, 0, 1, bottom), t.border);
    // The always visible bar under the rows.
    const double total = g.columns * g.colWidth;
    const QRectF track(numLeft + 2, bottom + 3, g.viewport - 4, 4);
    fillRoundedRect(p, track, 2, withOpacity(t.text, 0.06));
    const double thumbW = std::max(18.0, track.width() * g.viewport / std::max(1.0, total));
    const double maxS = maxScroll();
    const double thumbX =
        track.left() + (maxS > 0 ? (track.width() - thumbW) * m_offset / maxS : 0);
    fillRoundedRect(p, QRectF(thumbX, track.top(), thumbW, 4), 2, withOpacity(t.textMuted, 0.7));
}

void StandingsGrid::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_snap.stop();
    m_pressed = true;
    m_dragging = false;
    m_barDrag = inScrollStrip(event->position());
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_lastMoveAt = QDateTime::currentMSecsSinceEpoch();
    m_lastMoveX = event->position().x();
    m_velocity = 0;
}

void StandingsGrid::mouseMoveEvent(QMouseEvent *event) {
    const int row = rowAt(event->position().y());
    const int hover = row >= 0 ? row : -1;
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        update();
    }
    setCursor(row >= 0 || row == -1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_pressed || !m_geometry.frozen) return;
    const double dx = event->position().x() - m_pressPos.x();
    if (!m_dragging && std::abs(dx) > 6 && (m_barDrag || m_pressPos.x() >= numericLeft()))
        m_dragging = true;
    if (!m_dragging) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_barDrag) {
        const double ratio =
            m_geometry.columns * m_geometry.colWidth / std::max(1.0, m_geometry.viewport);
        setScrollOffset(m_pressOffset + dx * ratio);
        m_velocity = 0;
    } else {
        setScrollOffset(m_pressOffset - dx);
        const double dt = std::max<qint64>(1, now - m_lastMoveAt) / 1000.0;
        m_velocity = -(event->position().x() - m_lastMoveX) / dt;
    }
    m_lastMoveAt = now;
    m_lastMoveX = event->position().x();
}

void StandingsGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // A pause before letting go means no fling.
        if (QDateTime::currentMSecsSinceEpoch() - m_lastMoveAt > 80) m_velocity = 0;
        snap(m_velocity);
        return;
    }
    if (m_barDrag) return;
    const QPointF pos = event->position();
    const int row = rowAt(pos.y());
    if (row == -1) {
        const int column = columnAt(pos.x());
        if (column >= 0) {
            if (onHeaderTap) onHeaderTap(column);
        } else if (leftRect().contains(pos)) {
            if (onHeaderTap) onHeaderTap(-1);
        }
        return;
    }
    if (row >= 0 && onRowTap) onRowTap(row);
}

void StandingsGrid::wheelEvent(QWheelEvent *event) {
    QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0) delta = QPoint(delta.y(), 0);
    if (!m_geometry.frozen || delta.x() == 0) return event->ignore();
    m_snap.stop();
    setScrollOffset(m_offset - delta.x() / 2.0);
    m_wheelSettle->start();
    event->accept();
}

void StandingsGrid::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (m_hoverRow != -1) {
        m_hoverRow = -1;
        update();
    }
}

void StandingsGrid::snap(double velocity) {
    const std::optional<double> target =
        standingsSnapTarget(m_offset, velocity, m_geometry.colWidth, 0, maxScroll());
    if (!target || std::abs(*target - m_offset) < 0.5) return;
    if (!appAnimationsEnabled()) {
        setScrollOffset(*target);
        return;
    }
    m_snap.stop();
    m_snap.setStartValue(m_offset);
    m_snap.setEndValue(*target);
    m_snap.setDuration(260);
    m_snap.start();
}

bool StandingsGrid::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF pos = help->pos();
        const int row = rowAt(pos.y());
        QString tip;
        QRect area;
        if (row == -1) {
            const int column = columnAt(pos.x());
            if (column >= 0 && headerTooltip)
                tip = headerTooltip(column);
            else if (leftRect().contains(pos) && headerTooltip)
                tip = headerTooltip(-1);
            area = QRect(0, int(headerShift()), width(), int(m_geometry.headerHeight));
        } else if (row >= 0 && rowTooltip && leftRect().contains(pos)) {
            tip = rowTooltip(row);
            area = rowRect(row).toRect();
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(mapToGlobal(QPoint(help->pos().x(), int(area.top()) - 28)), tip,
                               this, area, 4000);
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- StandingsLeaders ----

StandingsLeaders::StandingsLeaders(std::function<void(const StandingsLeader &)> onOpenPlayer,
                                   QWidget *parent)
    : QWidget(parent), m_onOpenPlayer(std::move(onOpenPlayer)) {
    setObjectName(QStringLiteral("StandingsLeaders"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
}

void StandingsLeaders::setData(std::shared_ptr<const StandingsData> data) {
    if (data == m_model.data()) return;
    const std::shared_ptr<const StandingsData> old = m_model.data();
    if (old && data && old->competition.key != data->competition.key) {
        m_rankLimit = 10;
        m_tableLimit = 10;
    }
    m_model.setData(std::move(data));
    rebuild();
}

void StandingsLeaders::followScroll(QScrollBar *bar) {
    if (m_position == bar) return;
    if (m_position) disconnect(m_position, nullptr, this, nullptr);
    m_position = bar;
    if (bar) connect(bar, &QScrollBar::valueChanged, this, [this] { _onScroll(); });
}

QList<LeaderStat> StandingsLeaders::categoriesOnShow() const {
    return m_model.data() ? leaderStatsOnShow(*m_model.data()) : QList<LeaderStat>();
}

LeaderStat StandingsLeaders::effectiveCategory() const {
    const QList<LeaderStat> shown = categoriesOnShow();
    if (shown.contains(m_category) || shown.isEmpty()) return m_category;
    return shown.first();
}

PlayerColumn StandingsLeaders::sortColumn() const {
    const QList<PlayerColumn> columns = playerColumnsFor(categoriesOnShow());
    if (m_sortColumn == PlayerColumn::name || columns.contains(m_sortColumn)) return m_sortColumn;
    return columns.size() > 1 ? columns[1] : PlayerColumn::games;
}

const QList<RankedLeader> &StandingsLeaders::ranking() {
    return m_model.ranking(effectiveCategory(), m_query);
}

const QList<PlayerRow> &StandingsLeaders::tableRows() {
    return m_model.tableRows(m_query, sortColumn(), m_descending, m_perGame);
}

QList<RankedLeader> StandingsLeaders::shownRanking() {
    if (categoriesOnShow().isEmpty()) return {};
    return ranking().mid(0, m_rankLimit);
}

QList<PlayerRow> StandingsLeaders::tablePage() { return tableRows().mid(0, m_tableLimit); }

void StandingsLeaders::setCategory(LeaderStat stat) {
    m_category = stat;
    m_rankLimit = 10;
    rebuildLeaders();
}

void StandingsLeaders::setPerGame(bool perGame) {
    if (m_perGame == perGame) return;
    m_perGame = perGame;
    rebuildPlayers();
}

void StandingsLeaders::openSearch() {
    m_searchOpen = true;
    rebuild();
}

void StandingsLeaders::_onQueryChanged(const QString &text) {
    m_query = text;
    m_rankLimit = 10;
    m_tableLimit = 10;
    rebuildLeaders();
    rebuildPlayers();
}

void StandingsLeaders::_clearQuery() {
    if (m_searchField) m_searchField->input()->clear();
    _onQueryChanged(QString());
}

void StandingsLeaders::_closeSearch() {
    m_searchOpen = false;
    m_query.clear();
    m_rankLimit = 10;
    m_tableLimit = 10;
    rebuild();
}

void StandingsLeaders::_loadMore() {
    if (m_rankLimit < ranking().size()) m_rankLimit += 10;
    rebuildLeaders();
}

void StandingsLeaders::_showLess() {
    m_rankLimit = 10;
    rebuildLeaders();
}

void StandingsLeaders::_loadMoreTable() {
    if (m_tableLimit >= tableRows().size()) return;
    m_tableLimit += 10;
    rebuildPlayers();
}

void StandingsLeaders::_showLessTable() {
    m_tableLimit = 10;
    rebuildPlayers();
}

void StandingsLeaders::_onSort(PlayerColumn column) {
    const PlayerColumn current = sortColumn();
    if (column == current) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = column != PlayerColumn::name;
    }
    rebuildPlayers();
}

void StandingsLeaders::_onScroll() {
    if (!m_position || !m_playersCard || !m_grid) return;
    if (m_position->value() >= m_position->maximum() - 240) {
        // Deferred: growing the table changes the range this was called from.
        QPointer<StandingsLeaders> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_tableLimit < self->tableRows().size()) self->_loadMoreTable();
        });
    }
}

void StandingsLeaders::_openPlayerReport(const StandingsLeader &leader) {
    if (m_onOpenPlayer) m_onOpenPlayer(leader);
}

QList<SiglasEntry> StandingsLeaders::leadersGlossary() const {
    QList<SiglasEntry> out;
    for (LeaderStat s : categoriesOnShow()) out.append({leaderStatCode(s), leaderStatTitle(s)});
    return out;
}

QList<SiglasEntry> StandingsLeaders::tableGlossary() const {
    QList<SiglasEntry> out;
    for (PlayerColumn c : playerColumnsFor(categoriesOnShow()))
        out.append({playerColumnLabel(c), playerColumnWord(c)});
    return out;
}

void StandingsLeaders::rebuild() {
    QPointer<StandingsLeaders> self(this);
    const QList<LeaderStat> shown = categoriesOnShow();
    const QString subtitle =
        QStringLiteral("Só entram atletas com scout. Jogo de W.O. não gera estatística.");
    if (shown.isEmpty()) {
        if (m_leadersCard) {
            m_leadersCard->hide();
            m_leadersCard->deleteLater();
            m_leadersCard = nullptr;
            m_searchField = nullptr;
        }
        if (m_playersCard) {
            m_playersCard->hide();
            m_playersCard->deleteLater();
            m_playersCard = nullptr;
            m_grid = nullptr;
        }
        if (!m_emptyCard) {
            m_emptyCard = new StandingsCard(QStringLiteral("Líderes"), subtitle, {}, nullptr);
            m_emptyCard->setHeaderMargins(QMargins(2, 0, 2, 4));
            m_emptyCard->setBody(messageCard(
                QStringLiteral("Nenhuma estatística de atleta neste campeonato ainda."), {}));
            m_layout->addWidget(m_emptyCard);
        }
        return;
    }
    if (m_emptyCard) {
        m_emptyCard->hide();
        m_emptyCard->deleteLater();
        m_emptyCard = nullptr;
    }
    if (!m_leadersCard) {
        m_leadersCard = new StandingsCard(QStringLiteral("Líderes"), subtitle, {}, nullptr);
        m_leadersCard->setObjectName(QStringLiteral("leadersCard"));
        m_leadersCard->setHeaderMargins(QMargins(2, 0, 2, 4));
        m_layout->addWidget(m_leadersCard);
        m_playersCard =
            new StandingsCard(QStringLiteral("Todos os atletas"), QString(), {}, nullptr);
        m_playersCard->setObjectName(QStringLiteral("playersCard"));
        m_playersCard->setHeaderMargins(QMargins(2, 0, 2, 4));
        m_layout->addWidget(m_playersCard);
    }
    // Header actions: the search button while the field is closed, then the glossary.
    QList<QWidget *> actions;
    if (!m_searchOpen)
        actions << new StandingsSearchButton([self] {
            if (self) self->openSearch();
        });
    actions << new SiglasButton([self] {
        if (!self) return;
        auto task = showSiglasDialog(self, self->leadersGlossary(),
                                     QStringLiteral("Categorias dos líderes"));
        fireAndForget(std::move(task), QStringLiteral("Classificação: siglas"));
    });
    StandingsSearchField *field = nullptr;
    if (m_searchOpen) {
        if (m_searchField) {
            field = m_searchField;
        } else {
            field = new StandingsSearchField(
                QStringLiteral("Buscar atleta ou time…"),
                [self](const QString &text) {
                    if (self) self->_onQueryChanged(text);
                },
                [self] {
                    if (self) self->_closeSearch();
                });
            field->input()->setText(m_query);
        }
    }
    m_searchField = field;
    m_leadersCard->setActions(actions, field);
    m_playersCard->setActions(
        {new SiglasButton([self] {
            if (!self) return;
            auto task =
                showSiglasDialog(self, self->tableGlossary(), QStringLiteral("Tabela de atletas"));
            fireAndForget(std::move(task), QStringLiteral("Classificação: siglas"));
        })},
        nullptr);
    rebuildLeaders();
    rebuildPlayers();
}

QWidget *StandingsLeaders::messageCard(const QString &text, std::function<void()> action) {
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 18, 12, 18);
    column->setSpacing(8);
    AppTextStyle style = AppTokensOf::theme().text(AppTextRole::bodyMedium);
    style.size = 13;
    auto *label = new AppText(text, style, AppColor::textMuted);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(label);
    if (action) {
        auto *button = new AppTextButton(QStringLiteral("Limpar busca"));
        button->setOnTap(std::move(action));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget *StandingsLeaders::pageFooter(int shown, int total, std::function<void()> more,
                                      std::function<void()> less) {
    auto *footer = new QWidget();
    footer->setObjectName(QStringLiteral("pageFooter"));
    auto *wrap = new WrapLayout(footer, 8, 6);
    wrap->setContentsMargins(0, 10, 0, 0);
    AppTextStyle style = AppTokensOf::theme().text(AppTextRole::bodySmall);
    style.size = 11;
    auto *count = new AppText(QStringLiteral("Mostrando ") + QString::number(shown) +
                                  QStringLiteral(" de ") + QString::number(total),
                              style, AppColor::textMuted);
    count->setWordWrap(false);
    wrap->addWidget(count);
    if (less) wrap->addWidget(new StandingsPageButton(QStringLiteral("Ver menos"), true, less));
    if (more) wrap->addWidget(new StandingsPageButton(QStringLiteral("Ver mais"), false, more));
    return footer;
}

namespace {

// One line of the ranking: medal or place, name over team and games, total over average.
class LeaderRow final : public AppTappable {
public:
    LeaderRow(RankedLeader entry, LeaderStat stat, std::function<void()> onTap)
        : m_entry(std::move(entry)), m_stat(stat) {
        setOnTap(std::move(onTap));
        setText(m_entry.leader.name);
        setToolTip(QString());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const RankedLeader &entry() const { return m_entry; }
    QSize sizeHint() const override { return QSize(320, 58); }
    QSize minimumSizeHint() const override { return QSize(160, 58); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRect(box);
        ink()->paint(p, shape, t.text);
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.border);
        const double cy = (height() - 1) / 2.0;
        // Place.
        const QRectF disc(4, cy - 15, 30, 30);
        const bool first = m_entry.rank == 1;
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, first ? gold() : t.subtleFill);
        drawFittedText(p, disc.adjusted(2, 0, -2, 0), QString::number(m_entry.rank),
                       pixelFont(15, 700), first ? darkOnMedal() : t.textMuted, Qt::AlignCenter);
        // Right side: total and average.
        const StandingsLeader &l = m_entry.leader;
        const QString total = QString::number(l.value) + u' ' + leaderStatCode(m_stat);
        const QString average =
            standingsOneDecimal(l.games == 0 ? 0.0 : double(l.value) / double(l.games)) +
            QStringLiteral(" por jogo");
        const QFont totalFont = pixelFont(17, 700), avgFont = pixelFont(11, 500);
        const double rightW = std::max(QFontMetricsF(totalFont).horizontalAdvance(total),
                                       QFontMetricsF(avgFont).horizontalAdvance(average)) +
                              2;
        const double chevron = 17 + 6;
        const double rightX = width() - chevron - rightW - 4;
        drawElidedText(p, QRectF(rightX, cy - 21, rightW, 24), total, totalFont, t.text,
                       Qt::AlignRight | Qt::AlignVCenter);
        drawElidedText(p, QRectF(rightX, cy + 3, rightW, 16), average, avgFont, t.textMuted,
                       Qt::AlignRight | Qt::AlignVCenter);
        paintGlyph(p, QRectF(width() - 17 - 4, cy - 8.5, 17, 17), glyph::chevronRight, 17,
                   t.textMuted);
        // Name over team and games.
        const double nameX = disc.right() + 12;
        const double nameW = std::max(0.0, rightX - 10 - nameX);
        drawElidedText(p, QRectF(nameX, cy - 20, nameW, 20), l.name, pixelFont(14, 700), t.text,
                       Qt::AlignLeft | Qt::AlignVCenter);
        const QString team = l.teamName.trimmed();
        const QString sub = (team.isEmpty() ? QStringLiteral("SEM TIME") : team.toUpper()) +
                            QStringLiteral(" · ") + standingsGamesText(l.games);
        drawElidedText(p, QRectF(nameX, cy + 2, nameW, 16), sub, pixelFont(11, 500), t.textMuted,
                       Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    RankedLeader m_entry;
    LeaderStat m_stat;
};

} // namespace

void StandingsLeaders::rebuildLeaders() {
    if (!m_leadersCard) return;
    QPointer<StandingsLeaders> self(this);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("leadersBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *chips = new QWidget();
    auto *chipRow = new WrapLayout(chips, 6, 6);
    chipRow->setContentsMargins(0, 0, 0, 8);
    const LeaderStat effective = effectiveCategory();
    for (LeaderStat s : categoriesOnShow())
        chipRow->addWidget(new StandingsChip(leaderStatCode(s), s == effective, [self, s] {
            if (self) self->setCategory(s);
        }));
    column->addWidget(chips);
    const QList<RankedLeader> &ranked = ranking();
    const qsizetype total = ranked.size();
    const qsizetype shown = std::min<qsizetype>(total, m_rankLimit);
    if (shown > 0) {
        for (qsizetype i = 0; i < shown; ++i) {
            const StandingsLeader leader = ranked[i].leader;
            column->addWidget(new LeaderRow(ranked[i], effective, [self, leader] {
                if (self) self->_openPlayerReport(leader);
            }));
        }
    } else {
        column->addWidget(messageCard(QStringLiteral("Nenhum atleta encontrado."), [self] {
            if (self) self->_clearQuery();
        }));
    }
    if (shown < total || shown > 10)
        column->addWidget(pageFooter(int(shown), int(total),
                                     shown < total ? std::function<void()>([self] {
                                         if (self) self->_loadMore();
                                     })
                                                   : std::function<void()>(),
                                     shown > 10 ? std::function<void()>([self] {
                                         if (self) self->_showLess();
                                     })
                                                : std::function<void()>()));
    m_leadersCard->setBody(body);
    m_leadersBody = body;
}

void StandingsLeaders::rebuildPlayers() {
    if (!m_playersCard) return;
    QPointer<StandingsLeaders> self(this);
    const QList<PlayerRow> &rows = tableRows();
    m_playersCard->setSubtitle(playersTableSubtitle(rows.size(), m_model.allRows().size()));
    m_page = rows.mid(0, m_tableLimit);
    if (m_grid) m_gridOffset = m_grid->scrollOffset();
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("playersBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *chips = new QWidget();
    auto *chipRow = new WrapLayout(chips, 6, 6);
    chipRow->setContentsMargins(0, 0, 0, 8);
    chipRow->addWidget(new StandingsChip(QStringLiteral("Total"), !m_perGame, [self] {
        if (self) self->setPerGame(false);
    }));
    chipRow->addWidget(new StandingsChip(QStringLiteral("Por jogo"), m_perGame, [self] {
        if (self) self->setPerGame(true);
    }));
    column->addWidget(chips);
    m_grid = nullptr;
    if (!m_page.isEmpty()) {
        const QList<PlayerColumn> columns = playerColumnsFor(categoriesOnShow());
        const PlayerColumn sort = sortColumn();
        const bool descending = m_descending, perGame = m_perGame;
        auto *grid = new StandingsGrid();
        grid->setObjectName(QStringLiteral("playersGrid"));
        grid->setStickyHeader(true);
        grid->geometryFor = [n = int(columns.size())](double w) {
            const PlayersTableLayout l = playersTableLayout(w, 1.0, n);
            StandingsGrid::Geometry g;
            g.leftWidth = l.nameWidth;
            g.sidePad = l.sidePad;
            g.colWidth = l.colWidth;
            g.columns = n;
            g.viewport = l.visible;
            g.rowHeight = l.rowHeight;
            g.headerHeight = l.headerHeight;
            g.frozen = l.frozen;
            return g;
        };
        const auto headerFont = [](bool sorted) {
            Q_UNUSED(sorted);
            return pixelFont(10, 800, 0.4);
        };
        grid->paintLeftHeader = [sort, descending, headerFont](QPainter &p, const QRectF &r) {
            const AppTokens &t = AppTokensOf::tokens();
            const bool sorted = sort == PlayerColumn::name;
            const QRectF box = r.adjusted(12, 0, -4, -5);
            const QFont f = headerFont(sorted);
            const QString label = playerColumnLabel(PlayerColumn::name).toUpper();
            drawElidedText(p, box, label, f, sorted ? t.accentText : t.textMuted,
                           Qt::AlignLeft | Qt::AlignBottom);
            if (sorted) {
                const double w = QFontMetricsF(f).horizontalAdvance(label);
                paintGlyph(p, QRectF(box.left() + w + 2, box.bottom() - 14, 13, 13),
                           descending ? glyph::arrowDownward : glyph::arrowUpward, 13,
                           t.accentText);
            }
        };
        grid->paintHeaderCell = [columns, sort, descending, headerFont](QPainter &p,
                                                                        const QRectF &r, int c) {
            const AppTokens &t = AppTokensOf::tokens();
            const bool sorted = columns[c] == sort;
            const QRectF box = r.adjusted(2, 0, -8, -5);
            const QString label = playerColumnLabel(columns[c]).toUpper();
            const QFont f = headerFont(sorted);
            drawFittedText(p, box, label, f, sorted ? t.accentText : t.textMuted,
                           Qt::AlignRight | Qt::AlignBottom);
            if (sorted) {
                const double w = std::min(box.width(), QFontMetricsF(f).horizontalAdvance(label));
                paintGlyph(p, QRectF(box.right() - w - 15, box.bottom() - 14, 13, 13),
                           descending ? glyph::arrowDownward : glyph::arrowUpward, 13,
                           t.accentText);
            }
        };
        const QList<PlayerRow> page = m_page;
        grid->paintLeftCell = [page](QPainter &p, const QRectF &r, int row) {
            const AppTokens &t = AppTokensOf::tokens();
            const StandingsLeader &l = page[row].leader;
            const QRectF box = r.adjusted(12, 0, -4, 0);
            const double cy = box.center().y();
            const double textW = std::max(0.0, box.width() - 17 - 6);
            drawElidedText(p, QRectF(box.left(), cy - 19, textW, 20), l.name, pixelFont(14, 600),
                           t.text, Qt::AlignLeft | Qt::AlignVCenter);
            const QString team = l.teamName.trimmed();
            drawElidedText(p, QRectF(box.left(), cy + 1, textW, 16),
                           team.isEmpty() ? QStringLiteral("SEM TIME") : team.toUpper(),
                           pixelFont(11, 500), t.textMuted, Qt::AlignLeft | Qt::AlignVCenter);
            paintGlyph(p, QRectF(box.right() - 17, cy - 8.5, 17, 17), glyph::chevronRight, 17,
                       t.textMuted);
        };
        grid->paintValueCell = [page, columns, sort, perGame, grid](QPainter &p, const QRectF &r,
                                                                    int row, int c) {
            const AppTokens &t = AppTokensOf::tokens();
            const PlayerRow &pr = page[row];
            QString text;
            if (columns[c] == PlayerColumn::games) {
                text = QString::number(pr.leader.games);
            } else if (const std::optional<LeaderStat> stat = playerColumnStat(columns[c])) {
                if (!perGame)
                    text = QString::number(pr.total(*stat));
                else
                    text = pr.leader.games == 0 ? QStringLiteral("—")
                                                : standingsOneDecimal(pr.average(*stat));
            }
            const bool wide = grid->width() >= 600;
            drawFittedText(
                p, r.adjusted(2, 0, -8, 0), text, pixelFont(wide ? 13 : 12, 600, 0, true),
                columns[c] == sort ? t.accentText : t.text, Qt::AlignRight | Qt::AlignVCenter);
        };
        grid->headerTooltip = [columns](int c) {
            const PlayerColumn column = c < 0 ? PlayerColumn::name : columns[c];
            return QStringLiteral("Ordenar por ") + playerColumnWord(column);
        };
        grid->rowTooltip = [page](int row) {
            const StandingsLeader &l = page[row].leader;
            const QString team = l.teamName.trimmed();
            return team.isEmpty() ? l.name : l.name + QStringLiteral(" · ") + team;
        };
        grid->onHeaderTap = [self, columns](int c) {
            if (self) self->_onSort(c < 0 ? PlayerColumn::name : columns[c]);
        };
        grid->onRowTap = [self, page](int row) {
            if (self) self->_openPlayerReport(page[row].leader);
        };
        grid->setRowCount(int(m_page.size()));
        grid->relayout();
        const double offset = m_gridOffset;
        QPointer<StandingsGrid> g(grid);
        QTimer::singleShot(0, grid, [g, offset] {
            if (g) g->setScrollOffset(offset);
        });
        column->addWidget(grid);
        m_grid = grid;
    } else if (!m_query.trimmed().isEmpty()) {
        column->addWidget(messageCard(QStringLiteral("Nenhum atleta encontrado para “") +
                                          m_query.trimmed() + QStringLiteral("”."),
                                      [self] {
                                          if (self) self->_clearQuery();
                                      }));
    } else {
        column->addWidget(messageCard(
            QStringLiteral("Nenhuma estatística de atleta neste campeonato ainda."), {}));
    }
    const qsizetype total = rows.size(), shown = m_page.size();
    if (shown < total || shown > 10)
        column->addWidget(pageFooter(int(shown), int(total),
                                     shown < total ? std::function<void()>([self] {
                                         if (self) self->_loadMoreTable();
                                     })
                                                   : std::function<void()>(),
                                     shown > 10 ? std::function<void()>([self] {
                                         if (self) self->_showLessTable();
                                     })
                                                : std::function<void()>()));
    m_playersCard->setBody(body);
    m_playersBody = body;
}

} // namespace tessaly
