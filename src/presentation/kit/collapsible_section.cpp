/*
 * Builds a card made of a tappable header row above a body whose shown height grows and shrinks. A
 * factor from 0 to 1 scales the body's height in heightForWidth. On each toggle a
 * QVariantAnimation moves that factor, or it jumps straight to its target when app animations are
 * off. The body comes from the builder on the first opening and then stays, as a child of a clip
 * widget whose height cuts it off while the card is partly open. place positions header, clip and
 * body, and asks the parent layout again whenever the wanted height differs from the current one.
 */
#include "presentation/kit/collapsible_section.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// The header row of a collapsible section.
class SectionHeader final : public AppTappable {
public:
    SectionHeader(const QString &title, char32_t icon, std::optional<QString> subtitle,
                  std::optional<QColor> accent, QWidget *parent)
        : AppTappable(parent), m_icon(icon), m_accent(accent) {
        setText(title);
        setAccessibleName(title);
        auto *row = new QHBoxLayout(this);
        // The left margin leaves room for the badge painted at x 16 (32 wide, then 11 of gap). The
        // right margin leaves room for the chevron 16 from the edge (22 wide, then 8 of gap), so
        // the text never runs under either glyph.
        row->setContentsMargins(16 + 32 + 11, 14, 16 + 22 + 8, 14);
        auto *col = new QVBoxLayout();
        col->setSpacing(2);
        m_title = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium));
        m_title->setWordWrap(false);
        // Clicks pass through the title to the tappable header underneath, so the whole row
        // toggles.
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
    // Only stores the state and repaints; paintEvent chooses the chevron glyph from it.
    void setExpanded(bool expanded) {
        m_expanded = expanded;
        update();
    }
    // The header's height comes from sizeHint alone, which is what
    // CollapsibleSection::headerHeight reads.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        paintInk(p, box, 0, t.text);
        const QRectF badge(16, (height() - 32) / 2.0, 32, 32);
        if (m_accent) {
            // The fill's opacity is scaled by the accent's own alpha: an accent at alpha 0.5 gets
            // a fill at 0.075.
            fillRoundedRect(p, badge, 10, withOpacity(*m_accent, 0.15 * m_accent->alphaF()));
            strokeRoundedRect(p, badge, 10, *m_accent, 1.0);
            paintGlyph(p, badge, m_icon, 18, *m_accent);
        } else {
            fillRoundedRect(p, badge, 10, t.accentSoft);
            paintGlyph(p, badge, m_icon, 18, t.accentText);
        }
        const QRectF chevron(width() - 16 - 22, (height() - 22) / 2.0, 22, 22);
        // An open section shows expandLess and a closed one expandMore, both muted.
        paintGlyph(p, chevron, m_expanded ? glyph::expandLess : glyph::expandMore, 22, t.textMuted);
    }

private:
    char32_t m_icon;
    std::optional<QColor> m_accent;
    AppText *m_title;
    bool m_expanded = false;
};

} // namespace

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
    // Each animation step stores the factor, asks the parent for the new height and re-places the
    // children, so the card and its clip grow together.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_factor = v.toDouble();
        updateGeometry();
        place();
    });
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes parent layouts ask heightForWidth, because the body's height depends
    // on the width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Runs last because build parents the body to m_clip, which must already exist.
    if (m_built) build();
}

void CollapsibleSection::build() {
    // Returns early once built or when there is no builder. A builder that returns null leaves
    // m_body null, so bodyHeight stays 0 and the next opening calls the builder again.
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
        // Builds before animating, so bodyHeight already has the body's height on the first frame
        // of the opening.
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
    // Starting from the current factor lets a toggle in mid-animation reverse from the partial
    // height instead of jumping.
    m_anim->setStartValue(m_factor);
    m_anim->setEndValue(target);
    m_anim->start();
}

int CollapsibleSection::headerHeight(int width) const {
    const int h = m_header->sizeHint().height();
    Q_UNUSED(width);
    // The header is at least 60 tall; the width is not used.
    return std::max(60, h);
}

int CollapsibleSection::bodyHeight(int width) const {
    if (!m_body) return 0;
    // The body is laid out 16 in from each side, hence 32 narrower than the card.
    const int inner = std::max(0, width - 32);
    const int h =
        m_body->hasHeightForWidth() ? m_body->heightForWidth(inner) : m_body->sizeHint().height();
    // Adds 14 below the body. Example: at width 400 the body is asked for its height at 368; 200
    // there gives 214.
    return std::max(0, h) + 14;
}

int CollapsibleSection::heightForWidth(int width) const {
    // Header, body scaled by the factor and rounded, then a 12 gap under the card. Example: header
    // 60, body 214, factor 0.5 gives 60 + 107 + 12 = 179.
    return headerHeight(width) + static_cast<int>(std::round(bodyHeight(width) * m_factor)) + 12;
}

QSize CollapsibleSection::sizeHint() const {
    // At least 320 wide, or as wide as the header asks.
    const int w = std::max(320, m_header->sizeHint().width());
    return QSize(w, heightForWidth(w));
}

// The collapsed height at the narrowest width: header plus the 12 gap.
QSize CollapsibleSection::minimumSizeHint() const { return QSize(120, headerHeight(120) + 12); }

void CollapsibleSection::resizeEvent(QResizeEvent *) { place(); }

bool CollapsibleSection::eventFilter(QObject *watched, QEvent *event) {
    // A layout request from the clip means the body's size changed, so the section's height is
    // recomputed.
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
    // m_requestedHeight keeps the same wanted height from being requested again and again while
    // the parent has not yet resized, which would otherwise repeat on every call to place.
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
    // The body always gets its full height; the clip's smaller height hides the rest during the
    // animation.
    if (m_body) m_body->setGeometry(16, 0, std::max(0, w - 32), std::max(0, bh - 14));
    update();
}

void CollapsibleSection::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card leaves out the 12-pixel gap at the bottom that heightForWidth adds. The half-pixel
    // offset keeps the 1-pixel border sharp.
    const QRectF card(0.5, 0.5, width() - 1, height() - 12 - 1);
    fillRoundedRect(p, card, 20, t.surfaceContainer);
    strokeRoundedRect(p, card, 20, t.border, 1.0);
}

} // namespace tessaly
