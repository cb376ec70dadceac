/*
 * Provides the home views' shared building blocks and the dashboard. MaxWidthBox caps and centres
 * a child while passing height-for-width through. showStoredPicture decodes a stored file for a
 * widget asynchronously. The synchronisation banner and its spinning ring render a form derived
 * from the sync fields of AppState. The dashboard stacks a greeting, a welcome card and a grid of
 * destination cards. Views are built once and then updated from AppState through render, and every
 * card acts through the HomeActions interface, which opens pages, switches views or starts
 * coroutines without awaiting them.
 */
#include "presentation/home/home_views.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/home/home_kit.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tessaly::home {

namespace {

// Every dashboard card uses these two styles, and DashGrid measures the tallest card with the
// texts built from them.
AppTextStyle dashTitleStyle() { return themeStyle(AppTextRole::titleMedium).withSize(19); }
AppTextStyle dashDescStyle() {
    return themeStyle(AppTextRole::bodySmall).withSize(12).withLineHeight(1.35);
}

// A painted face for a lift card: fill, radius 18 and a border that turns accent on hover.
class CardFace final : public QWidget {
public:
    // The scout look is the accent-gradient card with white content; the plain look is the surface
    // card.
    enum class Look { plain, scout };
    CardFace(HoverLift *lift, Look look) : m_lift(lift), m_look(look) {}

protected:
    // The scout card's hover wash is white at alpha 14, and its ink and border stay light on the
    // gradient. The plain card instead turns its border accent on hover.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        const QPainterPath shape = roundedPath(box, 18);
        if (m_look == Look::scout) {
            QLinearGradient g = alignedGradient(box, QPointF(-0.64, -0.77), QPointF(0.64, 0.77));
            g.setColorAt(0, t.accent);
            g.setColorAt(1, t.accentStrong);
            p.fillPath(shape, g);
            // Hovered, the card brightens by about 7 %.
            if (m_lift->isHovered()) p.fillPath(shape, QColor(255, 255, 255, 14));
            m_lift->paintInk(p, shape, QColor(255, 255, 255));
            strokeRoundedRect(p, box, 18, t.accentText, 1.0);
        } else {
            p.fillPath(shape, t.surfaceContainer);
            m_lift->paintInk(p, shape, t.text);
            strokeRoundedRect(p, box, 18, m_lift->isHovered() ? t.accent : t.border, 1.0);
        }
    }

private:
    HoverLift *m_lift;
    Look m_look;
};

// Handed to DashGrid with each card so the grid can measure the card's texts at any width.
struct DashCardTexts {
    AppText *title;
    AppText *description;
};

// The dashboard's grid: columns and one row height for all cards from the width offered.
class DashGrid final : public QWidget {
public:
    explicit DashGrid(QWidget *parent = nullptr) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The grid takes the card as a child and asks its parent layout for a new height, since one
    // more card can add a row or raise the tallest text.
    void addCard(HoverLift *card, DashCardTexts texts) {
        card->setParent(this);
        m_cards.append({card, texts});
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // For 6 cards in 2 columns there are 3 rows, giving ceil(3 × rowH + 2 × 10). Row height comes
    // from the tallest text at this width, so narrowing the grid can raise every row.
    int heightForWidth(int w) const override {
        const auto [cols, rowH] = metrics(w);
        const int rows = int((m_cards.size() + cols - 1) / cols);
        return int(std::ceil(rows * rowH + std::max(0, rows - 1) * 10));
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    // Uses the current width, so the answer is only meaningful once the grid has been laid out.
    int columns() const { return metrics(width()).first; }

protected:
    void resizeEvent(QResizeEvent *) override {
        const auto [cols, rowH] = metrics(width());
        // The cell width comes from the same dashGridMetrics call that metrics uses, so positions
        // agree with the measured heights.
        const double cell = dashGridMetrics(width()).cellWidth;
        for (int i = 0; i < m_cards.size(); ++i) {
            const int r = i / cols, c = i % cols;
            m_cards[i].card->setGeometry(int(std::round(c * (cell + 10))),
                                         int(std::round(r * (rowH + 10))), int(std::round(cell)),
                                         int(std::round(rowH)));
        }
    }
    // The glow is drawn around the first card, where DashboardView puts the scout card. It is
    // shifted up by the card's lift offset so it follows the card while it is raised.
    void paintEvent(QPaintEvent *) override {
        // The scout card's glow lies outside its own box, so the grid paints it.
        if (m_cards.isEmpty()) return;
        QPainter p(this);
        const QRect r = m_cards.first().card->geometry();
        paintBoxShadow(p, QRectF(r).translated(0, -m_cards.first().card->liftOffset()), 18,
                       BoxShadow{AppTokensOf::tokens().accentGlow, QPointF(0, 12), 26, -10});
    }

private:
    // Measures each card's title plus description at the text width left inside a cell and keeps
    // the tallest. dashRowHeight turns that into the single row height used by every card.
    std::pair<int, double> metrics(int w) const {
        const GridMetrics m = dashGridMetrics(w);
        const int textWidth = int(dashTextWidth(m.cellWidth));
        double tallest = 0;
        for (const auto &entry : m_cards)
            tallest = std::max(tallest, double(entry.texts.title->heightForWidth(textWidth) +
                                               entry.texts.description->heightForWidth(textWidth)));
        return {m.columns, dashRowHeight(tallest)};
    }
    struct Entry {
        HoverLift *card;
        DashCardTexts texts;
    };
    QList<Entry> m_cards;
};

// `texts` is an out-parameter that receives the card's title and description for the grid. The
// scout card gets fixed white colours, a one-line title and a brighter arrow. Plain cards allow
// two title lines.
HoverLift *buildDashCard(bool scout, const QString &title, char32_t icon,
                         const QString &description, std::function<void()> onTap,
                         DashCardTexts &texts) {
    auto *lift = new HoverLift(scout);
    lift->setAccessibleName(title);
    lift->setOnTap(std::move(onTap));
    auto *face = new CardFace(lift, scout ? CardFace::Look::scout : CardFace::Look::plain);
    auto *l = new QVBoxLayout(face);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    auto *top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    auto *chip = new IconChip(icon, AppColor::accentSoft, AppColor::accentText);
    if (scout) chip->setFixedColors(QColor(255, 255, 255, 56), QColor(255, 255, 255));
    top->addWidget(chip, 0, Qt::AlignTop);
    top->addStretch(1);
    auto *arrow = new AppIcon(glyph::arrowOutward, 20, AppColor::textMuted);
    if (scout)
        arrow->setFixedColor(QColor(255, 255, 255, 217));
    else
        arrow->setFixedColor(withOpacity(AppTokensOf::tokens().textMuted, 0.6));
    top->addWidget(arrow, 0, Qt::AlignTop);
    l->addLayout(top);
    l->addStretch(1);
    texts.title = new AppText(title, dashTitleStyle());
    texts.title->setMaxLines(scout ? 1 : 2);
    if (scout) texts.title->setFixedColor(QColor(255, 255, 255));
    texts.description = new AppText(description, dashDescStyle(), AppColor::textMuted);
    texts.description->setMaxLines(2);
    if (scout) texts.description->setFixedColor(QColor(255, 255, 255, 217));
    l->addWidget(texts.title);
    l->addWidget(texts.description);
    lift->setSurface(face);
    return lift;
}

// Wide cards keep the button on the text's row; narrow ones put it below.
class WelcomeArrange final : public QObject {
public:
    // Owned by the card. The button starts in the bottom row and moves only when the 560 px
    // threshold is crossed.
    WelcomeArrange(QWidget *card, QHBoxLayout *top, QHBoxLayout *bottom, QWidget *button)
        : QObject(card), m_top(top), m_bottom(bottom), m_button(button) {}
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Resize) return false;
        const bool wide = static_cast<QWidget *>(o)->width() >= 560;
        // The indexOf checks make repeated resizes on the same side of the threshold do nothing.
        // When moving up, a 4 px spacing is added before the button.
        if (wide && m_top->indexOf(m_button) < 0) {
            m_bottom->removeWidget(m_button);
            m_top->addSpacing(4);
            m_top->addWidget(m_button, 0, Qt::AlignVCenter);
        } else if (!wide && m_bottom->indexOf(m_button) < 0) {
            // The button must be removed first; only then is the 4 px spacing the top row's last
            // item, ready to be taken out and deleted.
            m_top->removeWidget(m_button);
            delete m_top->takeAt(m_top->count() - 1); // the spacing before it
            m_bottom->insertWidget(0, m_button);
        }
        return false;
    }

private:
    QHBoxLayout *m_top;
    QHBoxLayout *m_bottom;
    QWidget *m_button;
};

} // namespace

// ---- MaxWidthBox ----

MaxWidthBox::MaxWidthBox(QWidget *child, int maxWidth, QMargins margins, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth), m_margins(margins) {
    // The box has no layout. It places the child itself in resizeEvent and answers size queries
    // through height-for-width.
    child->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Takes the width left inside the margins, capped at the maximum and never negative. With 1400 px
// and 20 px side margins that is min(1280, 1360) = 1280; with 30 px it is 0.
int MaxWidthBox::childWidth(int width) const {
    return std::max(0, std::min(m_maxWidth, width - m_margins.left() - m_margins.right()));
}

// Asks the child for its height at the capped width when it supports height-for-width, else takes
// its preferred height, then adds the vertical margins.
int MaxWidthBox::heightForWidth(int width) const {
    const int cw = childWidth(width);
    const int h =
        m_child->hasHeightForWidth() ? m_child->heightForWidth(cw) : m_child->sizeHint().height();
    return h + m_margins.top() + m_margins.bottom();
}

// Height uses the box's current width, at least 1, so early queries before layout still give a
// number.
QSize MaxWidthBox::sizeHint() const {
    const QSize c = m_child->sizeHint();
    return QSize(c.width() + m_margins.left() + m_margins.right(),
                 heightForWidth(std::max(1, width())));
}

// The minimum width is only the margins, so the box can shrink below the child's preferred width.
QSize MaxWidthBox::minimumSizeHint() const {
    return QSize(m_margins.left() + m_margins.right(), heightForWidth(std::max(1, width())));
}

// Centres the child in the space left inside the margins. For 1400 px with 20 px margins, x = 20 +
// (1360 − 1280) / 2 = 60. The child takes the full height inside the margins.
void MaxWidthBox::resizeEvent(QResizeEvent *) {
    const int cw = childWidth(width());
    const int avail = width() - m_margins.left() - m_margins.right();
    const int x = m_margins.left() + std::max(0, (avail - cw) / 2);
    m_child->setGeometry(x, m_margins.top(), cw, height() - m_margins.top() - m_margins.bottom());
}

// Without a layout of its own, the box receives the child's layout requests. Passing them on
// through updateGeometry makes the parent layout ask for the new height.
bool MaxWidthBox::event(QEvent *event) {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

// Does nothing for a null target or when the path gives no local file provider. The decode size
// comes from the logical size and the target widget. A null result is dropped, so the widget keeps
// its placeholder when decoding fails.
void showStoredPicture(QWidget *target, const QString &path, double logical,
                       std::function<void(QImage)> show) {
    auto provider = localFileImageProvider(path);
    if (!provider || !target) return;
    const int extent = imageCacheExtentForLogicalSize(target, logical);
    prepareImageFile(provider->path(), extent, target, [show = std::move(show)](QImage image) {
        if (!image.isNull()) show(std::move(image));
    });
}

// ---- Synchronisation banner ----

SyncRing::SyncRing(QWidget *parent) : QWidget(parent), m_controller(new QVariantAnimation(this)) {
    setFixedSize(12, 12);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(700);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_controller->start();
}

// Rotates the painter about the ring's centre by value × 360 degrees, so the fixed arc below
// spins.
void SyncRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = AppTokensOf::tokens().accentText;
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(360.0 * m_controller->currentValue().toDouble());
    p.translate(-width() / 2.0, -height() / 2.0);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // From the right-hand point, three quarters of a turn clockwise on screen.
    p.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), 0, -270 * 16);
}

// The icon, text and action label ignore the mouse, so a click anywhere on the banner reaches
// mouseReleaseEvent. The banner starts hidden until a render gives it a visible form.
SyncBanner::SyncBanner(std::function<void()> onSync, QWidget *parent)
    : QWidget(parent), m_onSync(std::move(onSync)) {
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget();
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(9);
    m_icon = new AppIcon(glyph::cloudUpload, 18);
    row->addWidget(m_icon);
    m_text = new AppText(QString(), AppTextStyle{}.withSize(12).withWeight(600));
    m_text->setWordWrap(false);
    row->addWidget(m_text, 1);
    m_action = new AppText(QString(), AppTextStyle{}.withSize(12).withWeight(700));
    m_action->setWordWrap(false);
    row->addWidget(m_action);
    auto *box = new MaxWidthBox(m_row, 1280, QMargins());
    outer->addWidget(box);
    for (QWidget *w : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_text),
                       static_cast<QWidget *>(m_action)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// The form comes from the sync status, the failure flag and the count of pending saves. An equal
// form returns early when it is already visible or is hidden anyway. An equal form on a hidden
// banner is still applied, and this shows it again.
void SyncBanner::render(const AppState &state) {
    const SyncBannerForm form =
        syncBannerForm(state.syncStatus, state.syncFailed, state.pendingSaves.size());
    if (form == m_form && (isVisible() || form.look == SyncBannerLook::none)) return;
    m_form = form;
    if (form.look == SyncBannerLook::none) {
        hide();
        return;
    }
    AppColor colour = AppColor::accentText;
    switch (form.look) {
    case SyncBannerLook::warning:
        colour = AppColor::warn;
        break;
    case SyncBannerLook::danger:
        colour = AppColor::danger;
        break;
    case SyncBannerLook::success:
        colour = AppColor::success;
        break;
    default:
        break;
    }
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    // The running look swaps the icon for a ring created once at the front of the row. Any other
    // look deletes the ring and restores the icon with that form's glyph, size and colour.
    if (form.look == SyncBannerLook::running) {
        m_icon->hide();
        if (!m_ring) {
            m_ring = new SyncRing();
            row->insertWidget(0, m_ring);
        }
    } else {
        if (m_ring) {
            m_ring->deleteLater();
            m_ring = nullptr;
        }
        m_icon->setGlyph(form.icon);
        m_icon->setFixedSize(int(form.iconSize), int(form.iconSize));
        m_icon->setColorRole(colour);
        m_icon->show();
    }
    m_text->setText(form.text);
    m_text->setColorRole(colour);
    m_action->setVisible(form.action.has_value());
    m_action->setText(form.action.value_or(QString()));
    m_action->setColorRole(colour);
    // The pointing cursor appears only when the form offers an action, matching the click rule in
    // mouseReleaseEvent.
    setCursor(form.action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    show();
    update();
}

void SyncBanner::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    QColor fill = t.accentSoft;
    // Warning, danger and success get their soft fills; running and any other look keep the accent
    // fill.
    switch (m_form.look) {
    case SyncBannerLook::warning:
        fill = t.warnSoft;
        break;
    case SyncBannerLook::danger:
        fill = t.dangerSoft;
        break;
    case SyncBannerLook::success:
        fill = t.successSoft;
        break;
    default:
        break;
    }
    p.fillRect(rect(), fill);
    // The action label is underlined.
    if (m_form.action && m_action->isVisible()) {
        // The label's geometry is relative to its parent row, so it is mapped into banner
        // coordinates before the underline is drawn along its bottom edge.
        const QRect r =
            m_action->geometry().translated(m_action->parentWidget()->mapTo(this, QPoint()));
        p.setPen(QPen(m_action->resolvedColor(), 1));
        p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right() + 1, r.bottom() - 0.5));
    }
}

void SyncBanner::mouseReleaseEvent(QMouseEvent *event) {
    // Sync is requested only on a left-button release inside the banner while the form has an
    // action and a callback exists.
    if (event->button() == Qt::LeftButton && m_form.action &&
        rect().contains(event->position().toPoint()) && m_onSync)
        m_onSync();
}

// ---- Dashboard ----

DashboardView::DashboardView(HomeActions *home, QWidget *parent)
    : HomeViewWidget(parent), m_home(home) {
    // The scout card is added first, so DashGrid paints its glow. Its subtitle starts from an
    // empty AppState and is replaced on each render.
    auto *column = new QWidget();
    auto *l = bareColumn(column);
    m_greeting = new AppText(greeting(QTime::currentTime()),
                             AppTextStyle{}.withSize(13).withWeight(600), AppColor::textSoft);
    l->addWidget(m_greeting);
    auto *headline = new AppText(
        QStringLiteral("Pronto para o jogo"),
        themeStyle(AppTextRole::headlineLarge).withLetterSpacing(-0.3).withLineHeight(1.1));
    l->addWidget(headline);

    m_welcome = buildWelcomeCard(home);
    l->addWidget(m_welcome);
    l->addSpacing(20);
    auto *goTo = new AppText(QStringLiteral("IR PARA"),
                             AppTextStyle{}.withSize(12).withWeight(800).withLetterSpacing(1.2));
    goTo->setFixedColor(withOpacity(AppTokensOf::tokens().text, 0.72));
    l->addWidget(goTo);
    l->addSpacing(10);

    auto *grid = new DashGrid();
    m_grid = grid;
    // One DashCardTexts is reused: each buildDashCard call overwrites it before the grid copies
    // it.
    DashCardTexts texts{};
    auto *scout = buildDashCard(
        true, QStringLiteral("Scout"), glyph::basketball, scoutCardSubtitle(AppState()),
        [home] { fireAndForget(home->openScout(), QStringLiteral("abrir o scout")); }, texts);
    m_scoutSubtitle = texts.description;
    grid->addCard(scout, texts);
    m_cards.append(scout);
    struct Dest {
        const char *title;
        char32_t icon;
        const char *description;
        std::function<void()> onTap;
    };
    // Relatórios and Configurações open full pages through HomeActions; the other three only
    // switch the home view.
    const QList<Dest> dests = {
        {"Relatórios", glyph::insights, "Time e atleta, campanha e evolução",
         [home] { home->openReports(); }},
        {"Times e elenco", glyph::groups, "Logos, fotos e números de camisa",
         [home] { home->setView(HomeView::teams); }},
        {"Treinos", glyph::fitnessCenter, "Medidas do elenco e evolução física",
         [home] { home->setView(HomeView::training); }},
        {"Classificação", glyph::leaderboard, "Tabela do campeonato e líderes",
         [home] { home->setView(HomeView::standings); }},
        {"Configurações", glyph::settings, "Tema, conta e vibração",
         [home] { home->openSettings(); }},
    };
    for (const Dest &d : dests) {
        auto *card = buildDashCard(false, QString::fromUtf8(d.title), d.icon,
                                   QString::fromUtf8(d.description), d.onTap, texts);
        grid->addCard(card, texts);
        m_cards.append(card);
    }
    l->addWidget(grid);
    l->addStretch(1);

    // The whole column scrolls inside a box capped at 1280 px and centred.
    auto *scroll = new AppScrollArea(new MaxWidthBox(column, 1280, QMargins(20, 22, 20, 30)));
    scroll->setWidgetResizable(true);
    auto *outer = bareColumn(this);
    outer->addWidget(scroll);
}

// The welcome card, shown only while no team exists.
QWidget *DashboardView::buildWelcomeCard(HomeActions *home) {
    // The welcome card gets 16 px of spacing above it inside its own wrapper, so hiding the
    // wrapper also removes the gap.
    auto *welcome = new QWidget();
    auto *wl = bareColumn(welcome);
    wl->addSpacing(16);
    auto *card = new AppCard();
    card->setRadius(18);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(16, 16, 16, 16);
    cl->setSpacing(12);
    auto *top = new QHBoxLayout();
    top->setSpacing(12);
    top->addWidget(new IconChip(glyph::groups, AppColor::accentSoft, AppColor::accentText), 0,
                   Qt::AlignTop);
    auto *text = new AppText(
        QStringLiteral("Nenhum time cadastrado. Crie um time para usar elenco e relatórios."),
        AppTextStyle{}.withSize(13).withLineHeight(1.5), AppColor::textMuted);
    top->addWidget(text, 1);
    cl->addLayout(top);
    auto *button = new PrimaryButton(QStringLiteral("Ir para Times"),
                                     [home] { home->setView(HomeView::teams); });
    button->setObjectName(QStringLiteral("welcomeButton"));
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(button);
    bottom->addStretch(1);
    cl->addLayout(bottom);
    // The filter is parented to the card and moves the button between the text row and the bottom
    // row as the card's width crosses 560 px.
    card->installEventFilter(new WelcomeArrange(card, top, bottom, button));
    wl->addWidget(card);
    return welcome;
}

// Valid only because m_grid is always the DashGrid made in the constructor.
int DashboardView::gridColumns() const { return static_cast<DashGrid *>(m_grid)->columns(); }

// The greeting is recomputed from the clock on every render, not on a timer. The welcome card
// shows only while no team exists.
void DashboardView::render(const AppState &state) {
    m_greeting->setText(greeting(QTime::currentTime()));
    m_welcome->setVisible(state.teams.isEmpty());
    m_scoutSubtitle->setText(scoutCardSubtitle(state));
}

// ---- Teams hub ----

} // namespace tessaly::home
