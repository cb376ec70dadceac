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
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"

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

double windowWidthOf(const QWidget *w) {
    const QWidget *top = w ? w->window() : nullptr;
    return top ? top->width() : 1280;
}

void drawTextCentredV(QPainter &p, double x, double midY, const QString &text, const QFont &f) {
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.drawText(QPointF(x, midY + (fm.ascent() - fm.descent()) / 2), text);
}

// The small round "remove" control of a filter chip.
class ChipRemoveButton final : public AppTappable {
public:
    explicit ChipRemoveButton(QWidget *parent) : AppTappable(parent) {
        setFixedSize(20, 20);
        setToolTip(QStringLiteral("Remover filtro"));
        setAccessibleName(QStringLiteral("Remover filtro"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        p.drawEllipse(QRectF(rect()));
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()));
        ink()->paint(p, shape, Qt::white);
        paintGlyph(p, QRectF(rect()), glyph::close, 14, Qt::white);
    }
};

// "Limpar tudo": muted bold text with its own tap area.
class ClearAllButton final : public AppTappable {
public:
    explicit ClearAllButton(QWidget *parent = nullptr) : AppTappable(parent) {
        setText(QStringLiteral("Limpar tudo"));
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(appSansFont(12, 700));
        return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 22,
                     static_cast<int>(std::ceil(fm.height())) + 14);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 11, 11);
        ink()->paint(p, shape, t.text);
        p.setPen(t.textMuted);
        drawTextCentredV(p, 11, height() / 2.0, text(), appSansFont(12, 700));
    }
};

// The header row of a collapsible section.
class SectionHeader final : public AppTappable {
public:
    SectionHeader(const QString &title, char32_t icon, std::optional<QString> subtitle,
                  std::optional<QColor> accent, QWidget *parent)
        : AppTappable(parent), m_icon(icon), m_accent(accent) {
        setText(title);
        setAccessibleName(title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16 + 32 + 11, 14, 16 + 22 + 8, 14);
        auto *col = new QVBoxLayout();
        col->setSpacing(2);
        m_title = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium));
        m_title->setWordWrap(false);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(m_title);
        if (subtitle) {
            auto *sub =
                new AppText(*subtitle, currentAppTheme().text(AppTextRole::bodySmall).withSize(11),
                            AppColor::textMuted);
            sub->setWordWrap(false);
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            col->addWidget(sub);
        }
        row->addLayout(col);
    }
    void setExpanded(bool expanded) {
        m_expanded = expanded;
        update();
    }
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        ink()->paint(p, shape, t.text);
        const QRectF badge(16, (height() - 32) / 2.0, 32, 32);
        if (m_accent) {
            fillRoundedRect(p, badge, 10, withOpacity(*m_accent, 0.15 * m_accent->alphaF()));
            strokeRoundedRect(p, badge, 10, *m_accent, 1.0);
            paintGlyph(p, badge, m_icon, 18, *m_accent);
        } else {
            fillRoundedRect(p, badge, 10, t.accentSoft);
            paintGlyph(p, badge, m_icon, 18, t.accentText);
        }
        const QRectF chevron(width() - 16 - 22, (height() - 22) / 2.0, 22, 22);
        paintGlyph(p, chevron, m_expanded ? glyph::expandLess : glyph::expandMore, 22, t.textMuted);
    }

private:
    char32_t m_icon;
    std::optional<QColor> m_accent;
    AppText *m_title;
    bool m_expanded = false;
};

QImage crestImage(const QString &path, int extent) {
    auto provider = localFileImageProvider(path);
    if (!provider) return {};
    return provider->image(extent);
}

} // namespace

// ---- WrapLayout ----

WrapLayout::WrapLayout(QWidget *parent, int spacing, int runSpacing)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *WrapLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return doLayout(QRect(0, 0, width, 0).marginsRemoved(m), false) + m.top() + m.bottom();
}

QSize WrapLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem *item : m_items) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) continue;
        if (w > 0) w += m_spacing;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    return QSize(w, h);
}

void WrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    doLayout(rect.marginsRemoved(contentsMargins()), true);
}

int WrapLayout::doLayout(const QRect &rect, bool apply) const {
    const int right = rect.right();
    int x = rect.x(), y = rect.y();
    QList<std::pair<QLayoutItem *, QRect>> run;
    int runHeight = 0;
    int total = 0;
    const auto flush = [&] {
        if (apply)
            for (auto &[item, r] : run) {
                QRect g = r;
                if (m_centred) g.moveTop(r.y() + (runHeight - r.height()) / 2);
                item->setGeometry(g);
            }
        run.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(std::min(s.width(), rect.width())));
        s.setWidth(std::min(s.width(), std::max(1, rect.width())));
        if (x > rect.x() && x + s.width() - 1 > right) {
            flush();
            y += runHeight + m_runSpacing;
            x = rect.x();
            runHeight = 0;
        }
        run.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + m_spacing;
        runHeight = std::max(runHeight, s.height());
        total = y + runHeight - rect.y();
    }
    flush();
    return total;
}

// ---- CollapsibleSection ----

CollapsibleSection::CollapsibleSection(const QString &title, char32_t icon, bool initiallyExpanded,
                                       std::function<QWidget *()> builder,
                                       std::optional<QString> subtitle,
                                       std::optional<QColor> accentColor, QWidget *parent)
    : QWidget(parent), m_title(title), m_builder(std::move(builder)), m_expanded(initiallyExpanded),
      m_built(initiallyExpanded), m_factor(initiallyExpanded ? 1 : 0) {
    setObjectName(QStringLiteral("CollapsibleSection"));
    auto *header = new SectionHeader(title, icon, subtitle, accentColor, this);
    header->setExpanded(m_expanded);
    m_header = header;
    connect(m_header, &QAbstractButton::clicked, this, &CollapsibleSection::toggle);
    m_clip = new QWidget(this);
    // The body sits outside any layout, so its size requests arrive here.
    m_clip->installEventFilter(this);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(220);
    m_anim->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_factor = v.toDouble();
        updateGeometry();
        place();
    });
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    if (m_built) build();
}

void CollapsibleSection::build() {
    if (m_body || !m_builder) return;
    m_body = m_builder();
    if (!m_body) return;
    m_body->setParent(m_clip);
    m_body->show();
    place();
}

void CollapsibleSection::toggle() {
    m_expanded = !m_expanded;
    static_cast<SectionHeader *>(m_header)->setExpanded(m_expanded);
    if (m_expanded) {
        m_built = true;
        build();
    }
    const double target = m_expanded ? 1.0 : 0.0;
    if (!appAnimationsEnabled()) {
        m_factor = target;
        updateGeometry();
        place();
        return;
    }
    m_anim->stop();
    m_anim->setStartValue(m_factor);
    m_anim->setEndValue(target);
    m_anim->start();
}

int CollapsibleSection::headerHeight(int width) const {
    const int h = m_header->sizeHint().height();
    Q_UNUSED(width);
    return std::max(60, h);
}

int CollapsibleSection::bodyHeight(int width) const {
    if (!m_body) return 0;
    const int inner = std::max(0, width - 32);
    const int h =
        m_body->hasHeightForWidth() ? m_body->heightForWidth(inner) : m_body->sizeHint().height();
    return std::max(0, h) + 14;
}

int CollapsibleSection::heightForWidth(int width) const {
    return headerHeight(width) + static_cast<int>(std::round(bodyHeight(width) * m_factor)) + 12;
}

QSize CollapsibleSection::sizeHint() const {
    const int w = std::max(320, m_header->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

QSize CollapsibleSection::minimumSizeHint() const { return QSize(120, headerHeight(120) + 12); }

void CollapsibleSection::resizeEvent(QResizeEvent *) { place(); }

bool CollapsibleSection::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_clip && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void CollapsibleSection::place() {
    const int w = width();
    // The body's height for this width is known only now; ask the parent again once.
    const int wanted = heightForWidth(w);
    if (wanted != height() && wanted != m_requestedHeight) {
        m_requestedHeight = wanted;
        updateGeometry();
    }
    const int hh = headerHeight(w);
    m_header->setGeometry(0, 0, w, hh);
    const int bh = bodyHeight(w);
    const int visible = static_cast<int>(std::round(bh * m_factor));
    m_clip->setGeometry(0, hh, w, visible);
    m_clip->setVisible(visible > 0);
    if (m_body) m_body->setGeometry(16, 0, std::max(0, w - 32), std::max(0, bh - 14));
    update();
}

void CollapsibleSection::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0.5, 0.5, width() - 1, height() - 12 - 1);
    fillRoundedRect(p, card, 20, t.surfaceContainer);
    strokeRoundedRect(p, card, 20, t.border, 1.0);
}

// ---- ActiveFilterChip ----

ActiveFilterChip::ActiveFilterChip(const QString &label, std::function<void()> onRemove,
                                   QWidget *parent)
    : QWidget(parent), m_label(label) {
    m_remove = new ChipRemoveButton(this);
    if (onRemove) connect(m_remove, &QAbstractButton::clicked, this, [onRemove] { onRemove(); });
    setAccessibleName(label);
}

QSize ActiveFilterChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(12, 700));
    const int w = 12 + static_cast<int>(std::ceil(fm.horizontalAdvance(m_label))) + 7 + 20 + 7;
    return QSize(w, 7 + std::max(20, static_cast<int>(std::ceil(fm.height()))) + 7);
}

void ActiveFilterChip::resizeEvent(QResizeEvent *) {
    m_remove->move(width() - 7 - 20, (height() - 20) / 2);
}

void ActiveFilterChip::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    fillRoundedRect(p, box, 11, t.accentSoft);
    strokeRoundedRect(p, box, 11, t.accent, 1.0);
    p.setPen(t.accentText);
    const QFont f = appSansFont(12, 700);
    const QFontMetricsF fm(f);
    p.setFont(f);
    paintFittedTextAt(p, this, QPointF(12, height() / 2.0 + (fm.ascent() - fm.descent()) / 2),
                      width() - 12 - 34, m_label, f);
}

// ---- ActiveFilterChips ----

ActiveFilterChips::ActiveFilterChips(const ReportsFilterState &filter,
                                     std::function<void(const ReportsFilterState &)> onChanged,
                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ActiveFilterChips"));
    auto *wrap = new WrapLayout(this, 7, 7);
    for (const FilterChipText &chip : activeFilterChipTexts(filter)) {
        const FilterChipKind kind = chip.kind;
        auto *w = new ActiveFilterChip(chip.label, [filter, kind, onChanged] {
            if (onChanged) onChanged(withoutFilterChip(filter, kind));
        });
        wrap->addWidget(w);
        m_chips.append(w);
    }
    if (!m_chips.isEmpty()) {
        auto *clear = new ClearAllButton();
        connect(clear, &QAbstractButton::clicked, this, [onChanged] {
            if (onChanged) onChanged(ReportsFilterState{});
        });
        wrap->addWidget(clear);
        m_clearAll = clear;
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// ---- ReportActionButton / ReportStaleChip / ReportActionBar ----

ReportActionButton::ReportActionButton(char32_t icon, const QString &label,
                                       std::function<void()> onTap, QWidget *parent)
    : AppTappable(parent), m_icon(icon) {
    setText(label);
    setAccessibleName(label);
    if (onTap)
        setOnTap(std::move(onTap));
    else
        setEnabled(false);
}

QSize ReportActionButton::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    return QSize(12 + 18 + 6 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 12,
                 9 + std::max(18, static_cast<int>(std::ceil(fm.height()))) + 9);
}

void ReportActionButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 11, 11);
    fillRoundedRect(p, box, 11, t.surfaceContainer);
    if (isEnabled()) ink()->paint(p, shape, t.text);
    strokeRoundedRect(p, box, 11, showsFocus() ? t.accent : t.border, 1.0);
    paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), m_icon, 18, t.textMuted);
    p.setPen(t.text);
    drawTextCentredV(p, 12 + 18 + 6, height() / 2.0, text(), appSansFont(13, 600));
}

ReportStaleChip::ReportStaleChip(QWidget *parent) : QWidget(parent) {
    setToolTip(QStringLiteral("Não deu para falar com o servidor: estes números são a última cópia "
                              "salva neste aparelho. Toque em Atualizar para tentar de novo."));
    setAccessibleName(QStringLiteral("Dados desatualizados"));
}

QSize ReportStaleChip::sizeHint() const {
    const QFontMetricsF fm(appSansFont(13, 600));
    return QSize(12 + 18 + 6 +
                     static_cast<int>(
                         std::ceil(fm.horizontalAdvance(QStringLiteral("Dados desatualizados")))) +
                     12,
                 9 + std::max(18, static_cast<int>(std::ceil(fm.height()))) + 9);
}

void ReportStaleChip::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    fillRoundedRect(p, box, 11, withOpacity(t.warn, 0.12));
    strokeRoundedRect(p, box, 11, t.warn, 1.0);
    paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), glyph::cloudOff, 18, t.warn);
    p.setPen(t.warn);
    drawTextCentredV(p, 12 + 18 + 6, height() / 2.0, QStringLiteral("Dados desatualizados"),
                     appSansFont(13, 600));
}

ReportActionBar::ReportActionBar(const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ReportActionBar"));
    auto *wrap = new WrapLayout(this, 7, 7);
    if (!children.isEmpty()) wrap->setContentsMargins(0, 0, 0, 10);
    for (QWidget *child : children) wrap->addWidget(child);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    if (children.isEmpty()) setFixedHeight(0);
}

// ---- ReportEmptyArt ----

namespace {
class ArtPicture final : public QWidget {
public:
    explicit ArtPicture(const QString &asset, QWidget *parent = nullptr)
        : QWidget(parent), m_asset(asset) {
        setFixedSize(104, 104);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const double dpr = devicePixelRatioF();
        const QSize px(static_cast<int>(104 * dpr), static_cast<int>(104 * dpr));
        QImage img = appAssetImage(m_asset, px);
        if (img.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF s = QSizeF(img.size()).scaled(QSizeF(104, 104), Qt::KeepAspectRatio);
        p.drawImage(QRectF((104 - s.width()) / 2, (104 - s.height()) / 2, s.width(), s.height()),
                    img);
    }

private:
    QString m_asset;
};

QWidget *centredColumnOf(const QList<QWidget *> &items, const QList<int> &gapsBefore) {
    auto *col = new QWidget();
    auto *l = new QVBoxLayout(col);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (gapsBefore[i] > 0) l->addSpacing(gapsBefore[i]);
        l->addWidget(items[i], 0, Qt::AlignHCenter);
    }
    return col;
}
} // namespace

ReportEmptyArt::ReportEmptyArt(std::optional<QString> asset, std::optional<char32_t> icon,
                               const QString &title, const QString &message, QWidget *action,
                               QWidget *parent)
    : QWidget(parent), m_title(title), m_action(action) {
    setObjectName(QStringLiteral("ReportEmptyArt"));
    QList<QWidget *> items;
    QList<int> gaps;
    if (asset) {
        items.append(new ArtPicture(*asset));
        gaps.append(0);
    } else if (icon) {
        items.append(new AppIcon(*icon, 40, AppColor::textMuted));
        gaps.append(0);
    }
    auto *t = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium).withSize(20));
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    items.append(t);
    gaps.append(items.size() > 1 ? 10 : 0);
    auto *m = new AppText(
        message, currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.6),
        AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m->setMaximumWidth(380);
    items.append(m);
    gaps.append(6);
    if (action) {
        items.append(action);
        gaps.append(18);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 40, 24, 40);
    outer->addStretch(1);
    outer->addWidget(centredColumnOf(items, gaps));
    outer->addStretch(1);
}

ReportBackSquare::ReportBackSquare(std::function<void()> onTap, bool focusRing, QWidget *parent)
    : AppTappable(parent), m_focusRing(focusRing) {
    setFixedSize(38, 38);
    setToolTip(QStringLiteral("Voltar"));
    setAccessibleName(QStringLiteral("Voltar"));
    setOnTap(std::move(onTap));
}

void ReportBackSquare::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    fillRoundedRect(p, box, 12, t.subtleFill);
    ink()->paint(p, shape, t.text);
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
    return QSize(36 + static_cast<int>(std::ceil(fm.horizontalAdvance(text()))),
                 22 + static_cast<int>(std::ceil(fm.height())));
}

void ReportEmptyFilterButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 13, 13);
    fillRoundedRect(p, box, 13, t.subtleFill);
    ink()->paint(p, shape, t.text);
    strokeRoundedRect(p, box, 13, showsFocus() ? t.accent : t.border, 1.0);
    p.setPen(t.text);
    drawTextCentredV(p, 18, height() / 2.0, text(), appSansFont(13, 700));
}

// ---- ReportCrest / ResultSeal / GameBadge ----

ReportCrest::ReportCrest(const QString &monogram, std::optional<QString> imagePath, QWidget *parent)
    : QWidget(parent), m_monogram(monogram) {
    setFixedSize(48, 48);
    if (imagePath && !imagePath->isEmpty())
        m_image = crestImage(*imagePath, imageCacheExtentForLogicalSize(this, 48));
}

void ReportCrest::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, 48, 48);
    QPainterPath clip;
    clip.addRoundedRect(box, 15, 15);
    p.setClipPath(clip);
    QLinearGradient g = alignedGradient(box, QPointF(-0.7, -1), QPointF(0.7, 1));
    g.setColorAt(0, t.accentText);
    g.setColorAt(1, t.accentStrong);
    p.fillRect(box, g);
    if (!m_image.isNull()) {
        const QSizeF s = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((48 - s.width()) / 2, (48 - s.height()) / 2, s.width(), s.height()),
                    m_image);
        return;
    }
    p.setPen(Qt::white);
    QFont f = appFont(currentAppTheme().text(AppTextRole::titleLarge).withSize(21));
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, m_monogram);
}

ResultSeal::ResultSeal(const QString &result, double size, QWidget *parent)
    : QWidget(parent), m_look(resultSealLook(result)), m_size(size) {
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    setAccessibleName(result.isEmpty() ? QStringLiteral("Sem resultado") : result);
}

QSize ResultSeal::sizeHint() const {
    return QSize(static_cast<int>(m_size), static_cast<int>(m_size));
}

void ResultSeal::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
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
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(0);
    row->addWidget(new ResultSeal(result, 32), 0, Qt::AlignVCenter);
    row->addSpacing(11);
    auto *mid = new QVBoxLayout();
    mid->setSpacing(2);
    auto *first = new QHBoxLayout();
    first->setSpacing(0);
    auto *titleText =
        new AppText(title, currentAppTheme().text(AppTextRole::titleMedium).withSize(17));
    titleText->setWordWrap(false);
    titleText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    first->addWidget(titleText, 0);
    if (badge) {
        first->addSpacing(6);
        m_badge = new GameBadge(badge->label, badge->color, badge->outlined);
        first->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    first->addStretch(1);
    mid->addLayout(first);
    const bool noDetails = details.isEmpty();
    m_details = new AppText(
        dateText + QStringLiteral(" · ") + (noDetails ? QStringLiteral("—") : details),
        currentAppTheme().text(AppTextRole::bodySmall).withSize(12), AppColor::textMuted);
    m_details->setMaxLines(2);
    if (noDetails) m_details->setFixedColor(withOpacity(AppTokensOf::tokens().textMuted, 0.7));
    mid->addWidget(m_details);
    row->addLayout(mid, 1);
    row->addSpacing(8);
    auto *scoreText =
        new AppText(score, currentAppTheme().text(AppTextRole::titleMedium).withSize(19));
    scoreText->setWordWrap(false);
    row->addWidget(scoreText, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(new AppIcon(glyph::chevronRight, 20, AppColor::textMuted), 0, Qt::AlignVCenter);
    if (dimmed) {
        auto *fx = new QGraphicsOpacityEffect(m_content);
        fx->setOpacity(0.6);
        m_content->setGraphicsEffect(fx);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QString ReportGameRowCard::detailsText() const { return m_details->text(); }

int ReportGameRowCard::heightForWidth(int width) const {
    return m_content->layout()->heightForWidth(width) + 8;
}

QSize ReportGameRowCard::sizeHint() const {
    const int w = std::max(320, m_content->layout()->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

QSize ReportGameRowCard::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void ReportGameRowCard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    m_content->setGeometry(0, 0, width(), height() - 8);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed) p.setOpacity(0.6);
    const QRectF box(0.5, 0.5, width() - 1, height() - 8 - 1);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    fillRoundedRect(p, box, 16, t.surfaceContainer);
    ink()->paint(p, shape, t.text);
    strokeRoundedRect(p, box, 16, showsFocus() ? t.accent : t.border, 1.0);
}

// ---- StatTileRow ----

StatTileRow::StatTileRow(const QList<QWidget *> &tiles, double spacing,
                         std::optional<double> minTileWidth, double maxTileWidth, QWidget *parent)
    : QWidget(parent), m_tiles(tiles), m_spacing(spacing), m_minTileWidth(minTileWidth),
      m_maxTileWidth(maxTileWidth) {
    for (QWidget *t : m_tiles) t->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

bool StatTileRow::wideWindow() const { return AppLayout::isWide(windowWidthOf(this)); }

int StatTileRow::layoutTiles(int width, bool apply) const {
    if (m_tiles.isEmpty()) return 0;
    const auto layout = statTileLayout(static_cast<int>(m_tiles.size()), width, m_spacing,
                                       m_minTileWidth, m_maxTileWidth, wideWindow());
    const int cols = layout ? layout->columns : static_cast<int>(m_tiles.size());
    int y = 0;
    int total = 0;
    for (qsizetype i = 0; i < m_tiles.size(); i += cols) {
        int rowHeight = 0;
        for (qsizetype j = i; j < std::min<qsizetype>(i + cols, m_tiles.size()); ++j) {
            QWidget *tile = m_tiles[j];
            const int w = layout ? layout->tileWidth : tile->sizeHint().width();
            const int h =
                tile->hasHeightForWidth() ? tile->heightForWidth(w) : tile->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        int x = 0;
        for (qsizetype j = i; j < std::min<qsizetype>(i + cols, m_tiles.size()); ++j) {
            QWidget *tile = m_tiles[j];
            const int w = layout ? layout->tileWidth : tile->sizeHint().width();
            if (apply) tile->setGeometry(x, y, w, rowHeight);
            x += w + static_cast<int>(m_spacing);
        }
        total = y + rowHeight;
        y += rowHeight + static_cast<int>(m_spacing);
    }
    return total;
}

int StatTileRow::heightForWidth(int width) const { return layoutTiles(width, false); }
QSize StatTileRow::sizeHint() const { return QSize(600, heightForWidth(600)); }
QSize StatTileRow::minimumSizeHint() const { return QSize(0, 0); }
void StatTileRow::resizeEvent(QResizeEvent *) { layoutTiles(width(), true); }

// ---- FadingScrollArea ----

FadingScrollArea::FadingScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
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
    const double h = std::max(1, viewport()->height());
    const double f = fadingScrollFraction(h);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(f, Qt::black);
    g.setColorAt(1 - f, Qt::black);
    g.setColorAt(1, Qt::transparent);
    fx->setOpacity(1.0);
    fx->setOpacityMask(QBrush(g));
}

// ---- ReportScrollArea ----

ReportScrollArea::ReportScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QString());
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool ReportScrollArea::eventFilter(QObject *watched, QEvent *event) {
    const bool result = QScrollArea::eventFilter(watched, event);
    // Setting the flag again makes the area measure its content anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) setWidgetResizable(true);
    return result;
}

// ---- ChartEmptyState ----

ChartEmptyState::ChartEmptyState(int gameCount, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartEmptyState"));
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
        {new ArtPicture(QStringLiteral("assets/img/art-empty-evo.png")), t, m}, {0, 10, 6}));
}

AppText *reportSectionHeader(const QString &title, QWidget *parent) {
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
