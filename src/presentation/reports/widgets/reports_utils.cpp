/*
 * Builds the shared pieces of the report screens: chips for the active filters, a stale-data chip,
 * an action bar, back and clear-filter buttons, the crest, result seal and game badge, game row
 * cards, scroll areas, a chart placeholder and column and header helpers. Most of these widgets
 * paint themselves from the current theme tokens, and their size hints come from the metrics of
 * the same fonts and paddings their paint code uses, so the two must change together. Actions come
 * in as std::function callbacks and run on tap. Game row cards switch between a side-by-side and a
 * stacked layout as their width crosses a threshold.
 */
#include "presentation/reports/widgets/reports_utils.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/empty_state.h"
#include "presentation/kit/filter_chips.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"
#include "presentation/kit/wrap_layout.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Returns a null image when no provider exists for the path; ReportCrest then paints its monogram
// instead.
QImage crestImage(const QString &path, int extent) {
    auto provider = localFileImageProvider(path);
    if (!provider) return {};
    return provider->image(extent);
}

} // namespace

// ---- WrapLayout ----

// ---- CollapsibleSection ----

// ---- ActiveFilterChip ----

// ---- ActiveFilterChips ----

ActiveFilterChips::ActiveFilterChips(const ReportsFilterState &filter,
                                     std::function<void(const ReportsFilterState &)> onChanged,
                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ActiveFilterChips"));
    auto *wrap = new WrapLayout(this, 7, 7);
    // Each chip holds its own copy of the filter and its kind, so a tap reports the filter as it
    // was when the chips were built, minus that one chip.
    for (const FilterChipText &chip : activeFilterChipTexts(filter)) {
        const FilterChipKind kind = chip.kind;
        auto *w = new ActiveFilterChip(chip.label, [filter, kind, onChanged] {
            // An empty onChanged makes the tap do nothing rather than call an empty function.
            if (onChanged) onChanged(withoutFilterChip(filter, kind));
        });
        wrap->addWidget(w);
        m_chips.append(w);
    }
    // The clear-all button appears only when there is at least one chip, and it reports a
    // default-constructed filter state.
    if (!m_chips.isEmpty()) {
        auto *clear = new ClearAllFiltersButton();
        connect(clear, &QAbstractButton::clicked, this, [onChanged] {
            if (onChanged) onChanged(ReportsFilterState{});
        });
        wrap->addWidget(clear);
        m_clearAll = clear;
    }
    // Height-for-width lets the parent layout give the wrapped chip rows the height they need at
    // the width they get.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// ---- ReportActionButton / ReportStaleChip / ReportActionBar ----

ReportStaleChip::ReportStaleChip(QWidget *parent) : QWidget(parent) {
    setToolTip(QStringLiteral("Não deu para falar com o servidor: estes números são a última cópia "
                              "salva neste aparelho. Toque em Atualizar para tentar de novo."));
    setAccessibleName(QStringLiteral("Dados desatualizados"));
}

QSize ReportStaleChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    // The width repeats the paint geometry: 12 of left padding, an 18-px glyph, a 6-px gap, the
    // label rounded up and 12 on the right. For a label 140.2 px wide this gives 12+18+6+141+12 =
    // 189. The height is 9 above and below the taller of the glyph and the font.
    return QSize(12 + 18 + 6 +
                     static_cast<int>(
                         std::ceil(fm.horizontalAdvance(QStringLiteral("Dados desatualizados")))) +
                     12,
                 9 + std::max(18, static_cast<int>(std::ceil(fm.height()))) + 9);
}

void ReportStaleChip::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    // Every part is drawn in the warning colour: a faint fill, a border, the glyph and the label.
    fillRoundedRect(p, box, 11, withOpacity(t.warn, 0.12));
    strokeRoundedRect(p, box, 11, t.warn, 1.0);
    // The glyph is centred vertically, and the label starts at 36, where the size hint ends the
    // glyph and its gap.
    paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), glyph::cloudOff, 18, t.warn);
    p.setPen(t.warn);
    drawTextCentredV(p, 12 + 18 + 6, height() / 2.0, QStringLiteral("Dados desatualizados"),
                     appSansFont(13, 600));
}

ReportActionBar::ReportActionBar(const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ReportActionBar"));
    auto *wrap = new WrapLayout(this, 7, 7);
    // The bottom margin is set only when there are children, so an empty bar adds no space.
    if (!children.isEmpty()) wrap->setContentsMargins(0, 0, 0, 10);
    for (QWidget *child : children) wrap->addWidget(child);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // An empty bar is pinned to zero height, so it takes no room even though it stays in the
    // layout.
    if (children.isEmpty()) setFixedHeight(0);
}

// ---- ReportEmptyArt ----

ReportBackSquare::ReportBackSquare(std::function<void()> onTap, bool focusRing, QWidget *parent)
    : AppTappable(parent), m_focusRing(focusRing) {
    setFixedSize(38, 38);
    setToolTip(QStringLiteral("Voltar"));
    setAccessibleName(QStringLiteral("Voltar"));
    setOnTap(std::move(onTap));
}

void ReportBackSquare::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    fillRoundedRect(p, box, 12, t.subtleFill);
    paintInk(p, box, 12, t.text);
    // The accent border appears only when this square was built with a focus ring and is currently
    // showing focus; otherwise it gets the plain border.
    strokeRoundedRect(p, box, 12, m_focusRing && showsFocus() ? t.accent : t.border, 1.0);
    paintGlyph(p, box, glyph::arrowBack, 21, t.textMuted);
}

ReportEmptyFilterButton::ReportEmptyFilterButton(std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent) {
    setText(QStringLiteral("Limpar filtros"));
    setAccessibleName(text());
    setOnTap(std::move(onTap));
}

QSize ReportEmptyFilterButton::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 700));
    // The 36 extra pixels are 18 on each side, which matches the text's start at x = 18 in
    // paintEvent.
    return QSize(36 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))),
                 22 + static_cast<int>(std::ceil(fm.height())));
}

void ReportEmptyFilterButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    paintTappableBox(p, box, 13, t.subtleFill);
    p.setPen(t.text);
    drawTextCentredV(p, 18, height() / 2.0, text(), appSansFont(13, 700));
}

// ---- ReportCrest / ResultSeal / GameBadge ----

ReportCrest::ReportCrest(const QString &monogram, std::optional<QString> imagePath, QWidget *parent)
    : QWidget(parent), m_monogram(monogram) {
    setFixedSize(48, 48);
    // The image is decoded once, at an extent derived from the 48 logical pixels for this widget.
    // An absent or empty path leaves m_image null.
    if (imagePath && !imagePath->isEmpty())
        m_image = crestImage(*imagePath, imageCacheExtentForLogicalSize(this, 48));
}

void ReportCrest::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounded clip also crops the logo, which is scaled to cover the square, so its corners
    // follow the crest's shape.
    const QPainterPath clip = roundedPath(box, 15);
    p.setClipPath(clip);
    p.fillRect(box, accentGradient(box, QPointF(-0.7, -1), QPointF(0.7, 1)));
    if (!m_image.isNull()) {
        // Expanding keeps the aspect ratio and covers the whole square, and the image is then
        // centred. A 96×64 image becomes 72×48 and is drawn from x = -12, losing 12 px on each
        // side.
        const QSizeF s = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((48 - s.width()) / 2, (48 - s.height()) / 2, s.width(), s.height()),
                    m_image);
        return;
    }
    // With no image, the monogram is drawn in white over the accent gradient.
    p.setPen(Qt::white);
    QFont f = appFont(currentAppTheme().text(AppTextRole::titleLarge).withSize(21));
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, m_monogram);
}

ResultSeal::ResultSeal(const QString &result, double size, QWidget *parent)
    : QWidget(parent), m_look(resultSealLook(result)), m_size(size) {
    // A fractional size is truncated for the fixed size, while m_size keeps the full value.
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    // An empty result still gets a spoken name instead of an empty one.
    setAccessibleName(result.isEmpty() ? QStringLiteral("Sem resultado") : result);
}

QSize ResultSeal::sizeHint() const {
    return QSize(static_cast<int>(m_size), static_cast<int>(m_size));
}

void ResultSeal::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    fillRoundedRect(p, box, 11, t.color(m_look.fill));
    p.setPen(t.color(m_look.ink));
    p.setFont(appFont(currentAppTheme().text(AppTextRole::titleSmall).withSize(16)));
    p.drawText(box, Qt::AlignCenter, m_look.letter);
}

GameBadge::GameBadge(const QString &label, const QColor &color, bool outlined, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color), m_outlined(outlined) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize GameBadge::sizeHint() const {
    const QFontMetricsF fm(appSansFont(9, 800));
    return QSize(12 + static_cast<int>(std::ceil(fm.horizontalAdvance(m_label))),
                 4 + static_cast<int>(std::ceil(9 * 1.4)));
}

void GameBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_outlined)
        strokeRoundedRect(p, box, 6, m_color, 1.0);
    else
        fillRoundedRect(p, box, 6, withOpacity(m_color, 0.14 * m_color.alphaF()));
    p.setPen(m_color);
    p.setFont(appSansFont(9, 800));
    p.drawText(box, Qt::AlignCenter, m_label);
}

// ---- ReportGameRowCard ----

ReportGameRowCard::ReportGameRowCard(const QString &title, const QString &score,
                                     const QString &result, const QString &dateText,
                                     const QString &details, std::optional<GameBadgeLook> badge,
                                     bool dimmed, std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_titleText(title), m_dimmed(dimmed) {
    setObjectName(QStringLiteral("ReportGameRowCard"));
    setAccessibleName(title);
    if (onTap) setOnTap(std::move(onTap));
    m_content = new QWidget(this);
    // The content ignores the mouse so that every tap lands on the card itself, the tappable.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_seal = new ResultSeal(result, kSeal, m_content);
    m_title = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium).withSize(17),
                          AppColor::text, m_content);
    m_title->setWordWrap(false);
    // Clubs often share their first words; the end of the name tells them apart.
    setTextFitMode(m_title, TextFitMode::middle);
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (badge) m_badge = new GameBadge(badge->label, badge->color, badge->outlined, m_content);
    // Missing details show a dash, dimmed to 70% of the muted colour, after the date.
    const bool noDetails = details.isEmpty();
    m_details =
        new AppText(dateText + QStringLiteral(" · ") + (noDetails ? QStringLiteral("—") : details),
                    currentAppTheme().text(AppTextRole::bodySmall).withSize(12),
                    AppColor::textMuted, m_content);
    m_details->setMaxLines(2);
    if (noDetails) m_details->setFixedColor(withOpacity(AppTokensOf::tokens().textMuted, 0.7));
    // A score is never cut: the name gives way.
    m_score = new AppText(score, currentAppTheme().text(AppTextRole::titleMedium).withSize(19),
                          AppColor::text, m_content);
    m_score->setWordWrap(false);
    m_score->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chevron = new AppIcon(glyph::chevronRight, kChevron, AppColor::textMuted, m_content);
    // Every card starts side by side; the first resizeEvent below the threshold stacks it.
    layOut(false);
    // Dimming lowers the opacity of the content here, and paintEvent lowers the opacity of the
    // box, so a dimmed card fades as a whole.
    if (dimmed) {
        auto *fx = new QGraphicsOpacityEffect(m_content);
        fx->setOpacity(0.6);
        m_content->setGraphicsEffect(fx);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Side by side: the seal, the name over the date and details, the score and the chevron. In a
// narrow card the name would be left a sliver beside the score, so the seal, the score and
// the chevron head the card and the name and the details take its whole width under them.
void ReportGameRowCard::layOut(bool stacked) {
    m_stacked = stacked;
    // Deleting the old layout leaves the widgets alive as children of m_content, so the new layout
    // below can take them in again.
    delete m_content->layout();
    // The badge beside the name, or ahead of the date in a stacked card.
    auto *badgeLine = new QHBoxLayout();
    badgeLine->setSpacing(6);
    if (!stacked) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        row->setSpacing(0);
        row->addWidget(m_seal, 0, Qt::AlignVCenter);
        row->addSpacing(kSealGap);
        auto *mid = new QVBoxLayout();
        mid->setSpacing(2);
        badgeLine->addWidget(m_title);
        if (m_badge) badgeLine->addWidget(m_badge, 0, Qt::AlignVCenter);
        badgeLine->addStretch(1);
        mid->addLayout(badgeLine);
        mid->addWidget(m_details);
        row->addLayout(mid, 1);
        row->addSpacing(kScoreGap);
        row->addWidget(m_score, 0, Qt::AlignVCenter);
        row->addSpacing(kChevronGap);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        return;
    }
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(2);
    auto *head = new QHBoxLayout();
    head->setSpacing(0);
    head->addWidget(m_seal, 0, Qt::AlignVCenter);
    head->addSpacing(kSealGap);
    head->addWidget(m_score, 0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(6);
    column->addWidget(m_title);
    // In a stacked card the badge sits at the top of the details line, and the details take the
    // rest of the width.
    if (m_badge) badgeLine->addWidget(m_badge, 0, Qt::AlignTop);
    badgeLine->addWidget(m_details, 1);
    column->addLayout(badgeLine);
}

QString ReportGameRowCard::detailsText() const { return m_details->text(); }

int ReportGameRowCard::heightForWidth(int width) const {
    // The extra 8 px is the gap under each card: paintEvent and resizeEvent both leave it empty.
    return m_content->layout()->heightForWidth(width) + 8;
}

QSize ReportGameRowCard::sizeHint() const {
    // The preferred width is never under 320 px, even when the content needs less.
    const int w = std::max(320, m_content->layout()->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

QSize ReportGameRowCard::minimumSizeHint() const {
    // What the stacked card needs, whichever way it is laid out now: a wider minimum would
    // keep it from ever being narrow enough to stack.
    const int w =
        2 * kPadding + kSeal + kSealGap + m_score->sizeHint().width() + kChevronGap + kChevron;
    return QSize(w, heightForWidth(w));
}

void ReportGameRowCard::resizeEvent(QResizeEvent *event) {
    AppTappable::resizeEvent(event);
    // The card is re-laid out only when it crosses the threshold. updateGeometry then tells the
    // parent that the card's height for its width has changed.
    const bool stacked = width() < kStackedBelow;
    if (stacked != m_stacked) {
        layOut(stacked);
        updateGeometry();
    }
    // The content fills the card apart from the 8-px gap at the bottom.
    m_content->setGeometry(0, 0, width(), height() - 8);
}

void ReportGameRowCard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed) p.setOpacity(0.6);
    // The half-pixel inset keeps the 1-px border sharp, and the box leaves out the 8-px gap below.
    const QRectF box(0.5, 0.5, width() - 1, height() - 8 - 1);
    paintTappableBox(p, box, 16, t.surfaceContainer);
}

// ---- StatTileRow ----

// ---- FadingScrollArea ----

FadingScrollArea::FadingScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // With no stylesheet and no auto-filled backgrounds, the page behind shows through the
    // viewport and its content.
    setStyleSheet(QString());
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *fx = new QGraphicsOpacityEffect(viewport());
    viewport()->setGraphicsEffect(fx);
    updateMask();
}

double FadingScrollArea::fadeFraction() const { return fadingScrollFraction(viewport()->height()); }

QSize FadingScrollArea::sizeHint() const {
    QSize s = widget() ? widget()->sizeHint() : QSize(200, 100);
    return s + QSize(verticalScrollBar()->sizeHint().width(), 0);
}

void FadingScrollArea::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    updateMask();
}

void FadingScrollArea::updateMask() {
    auto *fx = qobject_cast<QGraphicsOpacityEffect *>(viewport()->graphicsEffect());
    if (!fx) return;
    // The height is clamped to at least 1, so a viewport that has not been sized yet still gets a
    // gradient with length.
    const double h = std::max(1, viewport()->height());
    const double f = fadingScrollFraction(h);
    // The mask runs from transparent at both edges to opaque over the fraction f of the height.
    // With f = 0.1 and a height of 500, the top 50 px and bottom 50 px fade out.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(f, Qt::black);
    g.setColorAt(1 - f, Qt::black);
    g.setColorAt(1, Qt::transparent);
    // The opacity is held at 1 so only the mask fades the content.
    fx->setOpacity(1.0);
    fx->setOpacityMask(QBrush(g));
}

// ---- ReportScrollArea ----

ReportScrollArea::ReportScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setUpPlainScrollArea(*this, content);
}

bool ReportScrollArea::eventFilter(QObject *watched, QEvent *event) {
    // The base class handles the event first, and its result is returned unchanged.
    const bool result = QScrollArea::eventFilter(watched, event);
    // Setting the flag again makes the area measure its content anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) setWidgetResizable(true);
    return result;
}

// ---- ChartEmptyState ----

ChartEmptyState::ChartEmptyState(int gameCount, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartEmptyState"));
    // Any nonzero count chooses the one-game wording, and zero chooses the no-games wording.
    auto *t = new AppText(gameCount != 0 ? QStringLiteral("Só um jogo com scout no período")
                                         : QStringLiteral("Sem jogos com scout no período"),
                          currentAppTheme().text(AppTextRole::titleMedium).withSize(20));
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *m = new AppText(
        QStringLiteral("A evolução aparece a partir do segundo jogo com estatística."),
        currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.6),
        AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 12);
    l->addWidget(centredColumnOf(
        {new EmptyStateArt(QStringLiteral("assets/img/art-empty-evo.png")), t, m}, {0, 10, 6}));
}

QWidget *reportColumn(const QList<QWidget *> &items, int spacing) {
    auto *w = new QWidget();
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    // Null entries are skipped, so callers can pass sections they chose not to build.
    for (QWidget *i : items)
        if (i) l->addWidget(i);
    return w;
}

AppText *reportSectionHeader(const QString &title, QWidget *parent) {
    // The title is shown in upper case, in a small, heavy, letter-spaced muted style.
    auto *t = new AppText(title.toUpper(),
                          currentAppTheme()
                              .text(AppTextRole::labelSmall)
                              .withSize(11)
                              .withWeight(800)
                              .withLetterSpacing(0.8),
                          AppColor::textMuted, parent);
    return t;
}

} // namespace tessaly
