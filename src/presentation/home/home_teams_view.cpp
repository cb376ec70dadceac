// The teams view of the home screen: the team band, the chosen team's block and its roster.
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
#include "presentation/kit/app_text_fit.h"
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

// The band behind the header: an elliptical accent glow from the top left, a hairline below.
class HeaderBand final : public QWidget {
protected:
    // Builds the glow as a circular gradient around the origin with radius `base`, then moves it
    // to the alignment point and scales it into an ellipse of 1.2 × width by 1.4 × height. For a
    // 1000×200 band, base is 280, the x scale is 1200/280 ≈ 4.29 and the y scale is 1, so the glow
    // reaches 1200 px sideways and 280 px down before fading. It is fully transparent from 0.7 of
    // the radius outward.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this);
        const double base = std::min(box.width(), box.height()) * 1.4;
        // A zero-width or zero-height band gives base 0; skipping it avoids dividing by zero in
        // the scale below. The hairline is still drawn.
        if (base > 0) {
            const QPointF c = alignmentPoint(box, -0.7, -1.0);
            QRadialGradient g(QPointF(0, 0), base);
            g.setColorAt(0, t.accentSoft);
            g.setColorAt(0.7, withOpacity(t.accentSoft, 0));
            g.setColorAt(1, withOpacity(t.accentSoft, 0));
            p.save();
            p.setClipRect(box);
            p.translate(c);
            p.scale(box.width() * 1.2 / base, box.height() * 1.4 / base);
            p.fillRect(QRectF(-base, -base, 2 * base, 2 * base), g);
            p.restore();
        }
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.border);
    }
};

// The selected team's crest: logo or initial on the accent gradient, the edit badge at the
// bottom right, brightening under the pointer.
class TeamCrest final : public AppTappable {
public:
    // The widget is 110 px square: the 104 px crest plus 6 px into which the edit badge overhangs
    // at the bottom right. The logo given here is drawn, but the "hasLogo" property is only set by
    // setLogo, so callers set it themselves at first.
    TeamCrest(const Team &team, QImage logo, std::function<void()> onTap)
        : m_letter(crestLetter(team.name)), m_logo(std::move(logo)) {
        setFixedSize(104 + 6, 104 + 6);
        setToolTip(QStringLiteral("Editar time"));
        setAccessibleName(QStringLiteral("Editar time"));
        setOnTap(std::move(onTap));
    }
    bool hasLogo() const { return !m_logo.isNull(); }
    // Keeps the dynamic "hasLogo" property in step with whether the image is non-null. A null
    // image returns the crest to its initial letter.
    void setLogo(QImage logo) {
        m_logo = std::move(logo);
        setProperty("hasLogo", hasLogo());
        update();
    }

protected:
    // Everything up to restore() is clipped to the crest's rounded 104 px shape: the accent
    // gradient, then the logo (brightened on hover) or the white initial, a faint white hover
    // wash, the tap ink and a 1 px highlight along the top edge. The focus ring and the badge are
    // drawn after restore() so the clip does not cut them.
    void paintEvent(QPaintEvent *) override {
        // The badge overhangs the crest's box, which is smaller than the widget.
        auto [t, p, frame] = WidgetPainter(this);
        const QRectF box(0, 0, 104, 104);
        const bool hovered = underMouse();
        const QPainterPath shape = roundedPath(box, 28);
        p.save();
        p.setClipPath(shape);
        p.fillPath(shape, accentGradient(box, QPointF(-0.5, -0.87), QPointF(0.5, 0.87)));
        if (!m_logo.isNull()) {
            paintCover(p, box, hovered ? brightened(m_logo) : m_logo);
        } else {
            p.setFont(appFont(AppTokensOf::theme()
                                  .text(AppTextRole::displayLarge)
                                  .withSize(46)
                                  .withLetterSpacing(0)));
            p.setPen(QColor(255, 255, 255));
            p.drawText(box, Qt::AlignCenter, m_letter);
        }
        if (hovered) p.fillPath(shape, QColor(255, 255, 255, 14));
        ink()->paint(p, shape, QColor(255, 255, 255));
        p.fillRect(QRectF(0, 0, 104, 1), QColor(255, 255, 255, 77));
        p.restore();
        if (showsFocus()) strokeRoundedRect(p, box, 28, t.accent, 2);
        // The edit badge overlaps the corner by 6.
        const QRectF badge(104 + 6 - 32, 104 + 6 - 32, 32, 32);
        // The badge spans 78 to 110 on both axes, so it reaches 6 px past the crest's corner. Its
        // glyph shows a folder on wide layouts and a camera otherwise.
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.surfaceContainer);
        p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        paintGlyph(p, badge, isWideLayout(this) ? glyph::folderOpen : glyph::photoCamera, 17,
                   t.textMuted);
    }
    // The whole 110 px square counts as a tap, including the badge's corner outside the crest.
    bool hitButton(const QPoint &pos) const override {
        return QRectF(0, 0, 110, 110).contains(pos);
    }

private:
    QString m_letter;
    QImage m_logo;
};

// One player of the roster: photo or badge, name, position.
class PlayerCardFace final : public QWidget {
public:
    // The face draws for the lift it belongs to and reads its hover and ink state. It does not own
    // the lift. Until a photo is set, the badge text is drawn in the circle.
    PlayerCardFace(HoverLift *lift, QImage photo, QString badge)
        : m_lift(lift), m_photo(std::move(photo)), m_badge(std::move(badge)) {}
    void setPhoto(QImage photo) {
        m_photo = std::move(photo);
        update();
    }

protected:
    // The 60 px circle sits 14 px from the top and is centred horizontally. buildPlayerCard's top
    // margin of 14 + 60 + 9 keeps the name and position texts below it. A photo is clipped to the
    // circle, and the circle's border is drawn last, over the photo.
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        const QPainterPath shape = roundedPath(box, 18);
        p.fillPath(shape, t.surfaceContainer);
        m_lift->paintInk(p, shape, t.text);
        strokeRoundedRect(p, box, 18, m_lift->isHovered() ? t.accent : t.border, 1.0);
        const QRectF circle((width() - 60) / 2.0, 14, 60, 60);
        QPainterPath round;
        round.addEllipse(circle);
        p.fillPath(round, t.accentSoft);
        if (!m_photo.isNull()) {
            p.save();
            p.setClipPath(round);
            paintCover(p, circle, m_photo);
            p.restore();
        } else {
            p.setFont(appFont(AppTokensOf::theme().text(AppTextRole::titleSmall).withSize(22)));
            p.setPen(t.accentText);
            p.drawText(circle, Qt::AlignCenter, m_badge);
        }
        p.setPen(QPen(t.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    HoverLift *m_lift;
    QImage m_photo;
    QString m_badge;
};

// Lays the roster's cards out by hand: playerGridColumns picks the column count from the width,
// every row has the same fixed height, and gaps are 10 px both ways.
class PlayerGrid final : public QWidget {
public:
    PlayerGrid(QList<HoverLift *> cards, double rowHeight)
        : m_cards(std::move(cards)), m_rowHeight(rowHeight) {
        for (HoverLift *c : m_cards) c->setParent(this);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    // Rows round up. For 7 cards in 3 columns, rows = (7 + 2) / 3 = 3 and the height is ceil(3 ×
    // rowHeight + 2 × 10). With no cards, rows is 0 and the gap term is clamped to 0, so the
    // height is 0.
    int heightForWidth(int w) const override {
        const int cols = playerGridColumns(w);
        const int rows = int((m_cards.size() + cols - 1) / cols);
        return int(std::ceil(rows * m_rowHeight + std::max(0, rows - 1) * 10));
    }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void resizeEvent(QResizeEvent *) override {
        const int cols = playerGridColumns(width());
        // Columns share the width left after the gaps, and the width is never below 1. For 320 px
        // and 3 columns, cell = (320 − 20) / 3 = 100, so the cards start at x = 0, 110 and 220.
        const double cell = std::max(1.0, (width() - (cols - 1) * 10.0) / cols);
        for (int i = 0; i < m_cards.size(); ++i) {
            const int r = i / cols, c = i % cols;
            m_cards[i]->setGeometry(int(std::round(c * (cell + 10))),
                                    int(std::round(r * (m_rowHeight + 10))), int(std::round(cell)),
                                    int(std::round(m_rowHeight)));
        }
    }

private:
    QList<HoverLift *> m_cards;
    double m_rowHeight;
};

// The card starts without a photo. showStoredPicture decodes it at 60 logical px and hands it back
// later. The QPointer drops that result if a rebuild has deleted the face in the meantime. The
// name is added to the shared name list `names`.
HoverLift *buildPlayerCard(const Player &player, const QString &photoPath, PersonNameList *names,
                           std::function<void()> onTap) {
    auto *lift = new HoverLift(false);
    lift->setObjectName(QStringLiteral("playerCard"));
    lift->setAccessibleName(playerCardName(player));
    lift->setOnTap(std::move(onTap));
    auto *face = new PlayerCardFace(lift, QImage(), playerBadge(player));
    QPointer<PlayerCardFace> shownFace(face);
    showStoredPicture(face, photoPath, 60, [shownFace](QImage photo) {
        if (shownFace) shownFace->setPhoto(std::move(photo));
    });
    auto *l = new QVBoxLayout(face);
    l->setContentsMargins(10, 14 + 60 + 9, 10, 14);
    l->setSpacing(0);
    auto *name = new AppText(playerCardName(player),
                             AppTextStyle{}.withSize(14).withWeight(700).withLineHeight(1.2));
    name->setWordWrap(false);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    addToPersonNameList(name, name->text(), names);
    l->addWidget(name);
    // The position line is added only when it is not blank. The grid's row height is chosen
    // separately from whether any player has one, so all cards keep one height.
    const QString position = player.position.value_or(QString()).trimmed();
    if (!position.isEmpty()) {
        auto *pos = new AppText(position, AppTextStyle{}.withSize(12).withLineHeight(1.2),
                                AppColor::textMuted);
        pos->setWordWrap(false);
        pos->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->addWidget(pos);
    }
    l->addStretch(1);
    lift->setSurface(face);
    return lift;
}

// Returns a copy of the team with that id. It returns nothing when the id is unset or no longer in
// the list, for example after the team was deleted.
std::optional<Team> findTeam(const AppState &s, std::optional<qint64> id) {
    if (!id) return std::nullopt;
    for (const Team &t : s.teams)
        if (t.id == *id) return t;
    return std::nullopt;
}

} // namespace

// The page stacks the header band, holding the header and team-block hosts and capped at 1280 px,
// above the players host and a stretch, all inside one scroll area. Each host gets its own bare
// column so the rebuild methods can clear and refill it without touching the rest.
TeamsHubView::TeamsHubView(HomeActions *home, QWidget *parent)
    : HomeViewWidget(parent), m_home(home) {
    auto *page = new QWidget();
    m_pageColumn = bareColumn(page);

    auto *band = new HeaderBand();
    auto *bandInner = new QWidget();
    m_bandColumn = bareColumn(bandInner);
    m_headerHost = new QWidget();
    bareColumn(m_headerHost);
    m_teamBlockHost = new QWidget();
    bareColumn(m_teamBlockHost);
    m_bandColumn->addWidget(m_headerHost);
    m_bandColumn->addWidget(m_teamBlockHost);
    auto *bandLayout = bareColumn(band);
    bandLayout->addWidget(new MaxWidthBox(bandInner, 1280, QMargins(20, 22, 20, 22)));
    m_pageColumn->addWidget(band);

    m_playersHost = new QWidget();
    bareColumn(m_playersHost);
    m_pageColumn->addWidget(m_playersHost);
    m_pageColumn->addStretch(1);

    auto *scroll = new AppScrollArea(page);
    scroll->setWidgetResizable(true);
    bareColumn(this)->addWidget(scroll);
}

// The header is rebuilt only when "any team exists" flips. The team block and the roster each
// compare their own snapshot and rebuild only when it differs. When teams exist but none is
// selected, a reselection is scheduled.
void TeamsHubView::render(const AppState &state) {
    const bool anyTeam = !state.teams.isEmpty();
    if (m_headerAnyTeam != anyTeam) {
        m_headerAnyTeam = anyTeam;
        rebuildHeader(anyTeam);
    }
    rebuildTeamBlock(state);
    rebuildPlayers(state);
    if (anyTeam && !state.selectedTeamId) reselectTeamIfNeeded();
}

// The "Times" picker button appears only when a team exists; "Novo time" is always shown. The
// Arrange filter stacks the buttons under the titles below 400 px of header width.
void TeamsHubView::rebuildHeader(bool anyTeam) {
    clearLayout(m_headerHost->layout());
    auto *header = new QWidget();
    auto *box = new QBoxLayout(QBoxLayout::LeftToRight, header);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto *titles = new QWidget();
    auto *tl = bareColumn(titles);
    tl->addWidget(
        new AppText(QStringLiteral("Times e elenco"),
                    themeStyle(AppTextRole::headlineSmall).withSize(27).withLineHeight(1.1)));
    tl->addWidget(new AppText(QStringLiteral("Organize times e atletas usados nos scouts"),
                              AppTextStyle{}.withSize(13), AppColor::textMuted));
    box->addWidget(titles, 1);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    HomeActions *home = m_home;
    if (anyTeam) {
        auto *teams = new PillButton(
            QStringLiteral("Times"), glyph::groupsTwo,
            [home] { fireAndForget(home->pickTeam(), QStringLiteral("escolher o time")); }, false,
            false);
        teams->setObjectName(QStringLiteral("pickTeamButton"));
        buttons->addWidget(teams);
    }
    auto *create = new PillButton(
        QStringLiteral("Novo time"), glyph::add,
        [home] { fireAndForget(home->showCreateTeamDialog(), QStringLiteral("criar um time")); },
        true, false);
    create->setObjectName(QStringLiteral("newTeamButton"));
    buttons->addWidget(create);
    buttons->addStretch(0);
    box->addLayout(buttons);
    // Narrow headers put the buttons under the title.
    class Arrange final : public QObject {
    public:
        // Parented to the header, so the filter is deleted with it on the next rebuild.
        Arrange(QWidget *w, QBoxLayout *box, QHBoxLayout *buttons)
            : QObject(w), m_box(box), m_buttons(buttons) {}
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Resize) {
                const bool wide = static_cast<QWidget *>(o)->width() >= 400;
                m_box->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
                m_box->setAlignment(m_buttons, wide ? Qt::AlignVCenter : Qt::AlignLeft);
            }
            // Returning false lets the resize still reach the header and its layout.
            return false;
        }
        QBoxLayout *m_box;
        QHBoxLayout *m_buttons;
    };
    header->installEventFilter(new Arrange(header, box, buttons));
    m_headerHost->layout()->addWidget(header);
}

namespace {

// Keeps `shown` as what was last shown; false when that is what it already was.
template <typename Shown>
bool keepIfChanged(std::optional<Shown> &kept, Shown shown) {
    // Needs `Shown` to support ==. The first call, with nothing kept yet, always reports a change,
    // so the first render always builds.
    if (kept == shown) return false;
    kept = std::move(shown);
    return true;
}

} // namespace

// There are three cases: no teams at all, teams but no valid selection, or a chosen team.
TeamsHubView::TeamChoice TeamsHubView::teamChoice(const AppState &state,
                                                  const std::optional<Team> &team) {
    if (state.teams.isEmpty()) return TeamChoice::noTeams;
    return team ? TeamChoice::chosen : TeamChoice::unselected;
}

// Snapshots everything the block shows, including the wide flag, which picks the badge glyph. When
// no team is chosen only `choice` is filled, so changes to other teams do not rebuild the block.
TeamsHubView::TeamBlockShown TeamsHubView::teamBlockShown(const AppState &state,
                                                          const std::optional<Team> &team) const {
    TeamBlockShown shown;
    shown.choice = teamChoice(state, team);
    if (shown.choice != TeamChoice::chosen) return shown;
    shown.teamId = team->id;
    shown.name = team->name;
    shown.logo = state.teamLogos.value(team->id);
    shown.summary = teamSummaryLine(state, team->id);
    shown.wide = isWideLayout(this);
    return shown;
}

// Nothing is rebuilt while the snapshot is unchanged. With no teams the block stays empty and the
// roster area shows the create-team state instead.
void TeamsHubView::rebuildTeamBlock(const AppState &state) {
    const std::optional<Team> team = findTeam(state, state.selectedTeamId);
    if (!keepIfChanged(m_teamBlockShown, teamBlockShown(state, team))) return;
    clearLayout(m_teamBlockHost->layout());
    if (state.teams.isEmpty()) return;
    auto *block = new QWidget();
    auto *l = bareColumn(block);
    l->addSpacing(20);
    if (!team) {
        // Covers both an unset id and an id that no longer matches a team. The scheduling guard
        // keeps this from stacking with render's own call.
        reselectTeamIfNeeded();
        HomeActions *home = m_home;
        l->addWidget(new EmptyState(QStringLiteral("assets/img/art-empty-roster.png"),
                                    QStringLiteral("Nenhum time selecionado"),
                                    QStringLiteral("Escolha um time para ver e editar o elenco."),
                                    QStringLiteral("Times"),
                                    [home] {
                                        fireAndForget(home->pickTeam(),
                                                      QStringLiteral("escolher o time"));
                                    }),
                     0, Qt::AlignHCenter);
    } else {
        HomeActions *home = m_home;
        // The crest's tap handler captures a copy, so editing starts from the team as it was shown
        // even if the state changes before the tap.
        const Team shown = *team;
        auto *crest = new TeamCrest(shown, QImage(), [home, shown] {
            fireAndForget(home->handleTeamEdit(shown), QStringLiteral("editar o time"));
        });
        crest->setObjectName(QStringLiteral("teamCrest"));
        // False until the stored logo has decoded and setLogo runs through the QPointer, which
        // skips a crest deleted by a later rebuild.
        crest->setProperty("hasLogo", false);
        QPointer<TeamCrest> shownCrest(crest);
        showStoredPicture(crest, state.teamLogos.value(shown.id), 104, [shownCrest](QImage logo) {
            if (shownCrest) shownCrest->setLogo(std::move(logo));
        });
        l->addWidget(crest, 0, Qt::AlignHCenter);
        // The crest widget already has 6 px of badge overhang below the crest, so only 6 more make
        // the 12 px gap to the name.
        l->addSpacing(12 - 6);
        auto *name = new AppText(QString(), themeStyle(AppTextRole::displayMedium)
                                                .withSize(32)
                                                .withLetterSpacing(-0.32)
                                                .withLineHeight(1.05));
        name->setObjectName(QStringLiteral("teamName"));
        name->setMaxLines(2);
        // Clubs often share their start: one too long for two lines loses its middle and keeps
        // the end that tells it from the others.
        setTextFitMode(name, TextFitMode::middle);
        // The name is upper-cased and given two lines, matching setMaxLines above.
        name->setNamedText(NamedText::ofName(shown.name.toUpper()), 2);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->addWidget(name);
        l->addSpacing(2);
        auto *summary = new AppText(teamSummaryLine(state, shown.id), AppTextStyle{}.withSize(13),
                                    AppColor::textMuted);
        summary->setObjectName(QStringLiteral("teamSummary"));
        summary->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->addWidget(summary);
    }
    m_teamBlockHost->layout()->addWidget(block);
}

// The cards keep the order of state.players. Each holds the fields a player card shows, and the
// avatar path, so a roster change of any of them triggers a rebuild.
TeamsHubView::RosterShown TeamsHubView::rosterShown(const AppState &state,
                                                    const std::optional<Team> &team) {
    RosterShown shown;
    shown.choice = teamChoice(state, team);
    if (shown.choice != TeamChoice::chosen) return shown;
    shown.teamId = team->id;
    for (const Player &p : state.players)
        if (p.teamId == team->id)
            shown.cards.append(
                {p.id, p.nickname, p.jerseyNumber, p.position, state.playerAvatars.value(p.id)});
    return shown;
}

// There are three outcomes: the create-team empty state when no team exists, the pick-a-team empty
// state when the selection matches none, or the chosen team's roster.
void TeamsHubView::rebuildPlayers(const AppState &state) {
    const std::optional<Team> team = findTeam(state, state.selectedTeamId);
    if (!keepIfChanged(m_rosterShown, rosterShown(state, team))) return;
    clearLayout(m_playersHost->layout());
    HomeActions *home = m_home;
    if (state.teams.isEmpty()) {
        auto *empty = new EmptyState(
            QStringLiteral("assets/img/art-empty-teams.png"),
            QStringLiteral("Nenhum time cadastrado"),
            QStringLiteral("Crie seu primeiro time para cadastrar o elenco e gerar relatórios."),
            QStringLiteral("Novo time"), [home] {
                fireAndForget(home->showCreateTeamDialog(), QStringLiteral("criar um time"));
            });
        empty->setObjectName(QStringLiteral("emptyTeams"));
        auto *wrap = new QWidget();
        auto *wl = new QHBoxLayout(wrap);
        wl->setContentsMargins(20, 30, 20, 30);
        wl->addWidget(empty);
        m_playersHost->layout()->addWidget(wrap);
        return;
    }
    auto *column = new QWidget();
    auto *l = bareColumn(column);
    if (!team) {
        // Reselects only for a stale id. An unset id is left to render and rebuildTeamBlock, which
        // schedule it themselves.
        if (state.selectedTeamId) reselectTeamIfNeeded();
        auto *empty = new EmptyState(
            QStringLiteral("assets/img/art-empty-roster.png"),
            QStringLiteral("Nenhum time selecionado"),
            QStringLiteral("Escolha um time para ver e editar o elenco."), QStringLiteral("Times"),
            [home] { fireAndForget(home->pickTeam(), QStringLiteral("escolher o time")); });
        l->addWidget(empty, 0, Qt::AlignHCenter);
    } else {
        addRoster(l, state, *team);
    }
    m_playersHost->layout()->addWidget(new MaxWidthBox(column, 1280, QMargins(20, 18, 20, 30)));
}

// The roster's header with its count and "Novo atleta", then its cards or the empty state.
void TeamsHubView::addRoster(QVBoxLayout *l, const AppState &state, const Team &team) {
    // The roster is filtered again from state.players in the same order rosterShown used, so the
    // cards match the snapshot.
    HomeActions *home = m_home;
    QList<Player> roster;
    for (const Player &p : state.players)
        if (p.teamId == team.id) roster.append(p);
    auto *header = new QHBoxLayout();
    header->setSpacing(8);
    auto *title = new AppText(QStringLiteral("ELENCO"),
                              AppTextStyle{}.withSize(12).withWeight(800).withLetterSpacing(1.2),
                              AppColor::textMuted);
    title->setWordWrap(false);
    header->addWidget(title, 1);
    auto *count = new AppText(athleteCount(roster.size()),
                              AppTextStyle{}.withSize(11).withWeight(700), AppColor::textMuted);
    count->setWordWrap(false);
    count->setObjectName(QStringLiteral("rosterCount"));
    header->addWidget(count);
    const qint64 teamId = team.id;
    auto *add = new PillButton(
        QStringLiteral("Novo atleta"), glyph::personAdd,
        [home, teamId] {
            fireAndForget(home->addPlayerToTeam(teamId), QStringLiteral("adicionar um atleta"));
        },
        false, true);
    add->setObjectName(QStringLiteral("newPlayerButton"));
    header->addWidget(add);
    l->addLayout(header);
    l->addSpacing(14);
    if (roster.isEmpty()) {
        l->addSpacing(20);
        auto *empty = new EmptyState(
            QStringLiteral("assets/img/art-empty-roster.png"), QStringLiteral("Time sem atletas"),
            QStringLiteral("Nenhum atleta cadastrado neste time."), QStringLiteral("Novo atleta"),
            [home, teamId] {
                fireAndForget(home->addPlayerToTeam(teamId), QStringLiteral("adicionar um atleta"));
            });
        empty->setObjectName(QStringLiteral("emptyRoster"));
        l->addWidget(empty, 0, Qt::AlignHCenter);
        l->addSpacing(20);
        return;
    }
    // When any player has a position, every row gets the taller height so all cards line up.
    const bool anyPosition = std::any_of(roster.cbegin(), roster.cend(), [](const Player &p) {
        return !p.position.value_or(QString()).trimmed().isEmpty();
    });
    QList<HoverLift *> cards;
    // One name list shared by all the roster's name texts, parented to the roster column so it is
    // deleted with it.
    auto *names = new PersonNameList(l->parentWidget());
    for (const Player &p : roster) {
        const Player shown = p;
        cards.append(buildPlayerCard(p, state.playerAvatars.value(p.id), names, [home, shown] {
            fireAndForget(home->openPlayer(shown), QStringLiteral("abrir o atleta"));
        }));
    }
    auto *grid = new PlayerGrid(cards, playerRowHeight(1.0, anyPosition));
    grid->setObjectName(QStringLiteral("playerGrid"));
    l->addWidget(grid);
}

// Coalesces any number of calls into one zero-delay timer. The change therefore runs after the
// current render instead of re-entering the notifier from inside its own stateChanged.
void TeamsHubView::reselectTeamIfNeeded() {
    if (m_reselectScheduled) return;
    m_reselectScheduled = true;
    QPointer<TeamsHubView> self(this);
    // The view lives inside the screen, so while the view exists so does the screen.
    HomeActions *home = m_home;
    // The state is read again when the timer fires, because it may have changed since scheduling.
    // A valid selection is left alone; otherwise the first team is chosen, or nothing when the
    // list is empty.
    QTimer::singleShot(0, this, [self, home] {
        if (!self) return;
        self->m_reselectScheduled = false;
        const AppState &s = home->state();
        const bool selectedExists = findTeam(s, s.selectedTeamId).has_value();
        if (selectedExists) return;
        home->context().state().selectTeam(
            s.teams.isEmpty() ? std::nullopt : std::optional<qint64>(s.teams.first().id));
    });
}

} // namespace tessaly::home
