#include "presentation/scout/scout_screen.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/game/game_stats_dialog.h"
#include "presentation/scout/logic/game_summary.h"
#include "presentation/scout/logic/period_saving.h"
#include "presentation/scout/logic/sumula_export_data.h"
#include "presentation/scout/scout_game_dialogs.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/haptics.h"
#include "core/platform/monotonic_clock.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/scout_lineup.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using namespace scout;

namespace {

constexpr int kClockPollMs = 200;

class TopBar final : public QWidget {
public:
    TopBar() { setObjectName(QStringLiteral("scoutTopBar")); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.fillRect(rect(), t.surfaceContainer);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
    }
};

// Two tabs choosing which column a narrow body shows, with the period's points.
class TeamSwitch final : public QWidget {
public:
    TeamSwitch(bool opponentSide, QString ourName, QString opponentName, qint64 ourPoints,
               qint64 opponentPoints, std::function<void(bool)> onChanged)
        : m_opponentSide(opponentSide), m_names{std::move(ourName), std::move(opponentName)},
          m_points{ourPoints, opponentPoints}, m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("teamSwitch"));
        setFixedHeight(52);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const bool opponent = event->position().x() >= width() / 2.0;
        if (m_onChanged) m_onChanged(opponent);
    }
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 16, t.subtleFill);
        for (int side = 0; side < 2; ++side) {
            const QRectF tab(side * width() / 2.0 + 4, 4, width() / 2.0 - 8, height() - 8);
            const bool selected = (side == 1) == m_opponentSide;
            if (selected) {
                paintBoxShadow(p, tab, 12, BoxShadow{t.accentGlow, QPointF(0, 4), 12, 0});
                fillRoundedRect(p, tab, 12, t.accent);
            }
            QColor text = selected ? QColor(Qt::white) : t.textMuted;
            QFont name = appSansFont(11.5, 800, 0.6);
            p.setFont(name);
            p.setPen(text);
            const QRectF nameBox = tab.adjusted(14, 0, -60, 0);
            // Team names: cut in the middle, where clubs of one family differ least.
            paintFittedText(p, this, nameBox, m_names[side], name, Qt::AlignVCenter | Qt::AlignLeft,
                            TextFitMode::middle);
            QColor points = text;
            if (!selected) points.setAlphaF(0.7);
            p.setFont(appFont(kNarrow(22)));
            p.setPen(points);
            p.drawText(tab.adjusted(0, 0, -14, 0), Qt::AlignVCenter | Qt::AlignRight,
                       QString::number(m_points[side]));
        }
    }

private:
    bool m_opponentSide;
    QString m_names[2];
    qint64 m_points[2];
    std::function<void(bool)> m_onChanged;
};

// Centres its one child at most `maxWidth` wide.
class CentredColumn final : public QWidget {
public:
    CentredColumn(QWidget *child, int maxWidth) : m_child(child), m_maxWidth(maxWidth) {
        child->setParent(this);
    }
    void setMaxWidth(int w) {
        m_maxWidth = w;
        place();
    }
    QSize sizeHint() const override {
        return QSize(m_maxWidth, m_child->heightForWidth(std::min(width(), m_maxWidth)) > 0
                                     ? m_child->heightForWidth(std::min(width(), m_maxWidth))
                                     : m_child->sizeHint().height());
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int cw = std::min(w, m_maxWidth);
        const int h = m_child->hasHeightForWidth() ? m_child->heightForWidth(cw) : -1;
        return h > 0 ? h : m_child->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(e);
    }

private:
    void place() {
        const int cw = std::min(width(), m_maxWidth);
        m_child->setGeometry((width() - cw) / 2, 0, cw, height());
    }
    QWidget *m_child;
    int m_maxWidth;
};

} // namespace

ScoutScreen::Platform ScoutScreen::defaultPlatform() {
    return Platform{&monotonicMillis, &playSelectionClickHaptic};
}

ScoutScreen::ScoutScreen(AppContext &context, qint64 selectedGameId, QWidget *parent)
    : ScoutScreen(context, selectedGameId, defaultPlatform(), parent) {}

ScoutScreen::ScoutScreen(AppContext &context, qint64 selectedGameId, Platform platform,
                         QWidget *parent)
    : QWidget(parent), m_context(context), m_notifier(context.state()),
      m_selectedGameId(selectedGameId), m_platform(std::move(platform)) {
    setObjectName(QStringLiteral("ScoutScreen"));
    setFocusPolicy(Qt::StrongFocus);
    if (!m_platform.monotonicMs) m_platform.monotonicMs = &monotonicMillis;
    if (!m_platform.selectionClick) m_platform.selectionClick = &playSelectionClickHaptic;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget();
    auto *bg = new ScreenBackground(AppScreenBg::scout, content);
    outer->addWidget(bg);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_missing = new AppText(QString(), AppTextRole::bodyLarge, AppColor::text);
    m_missing->setObjectName(QStringLiteral("scoutMissing"));
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->hide();
    stack->addWidget(m_missing, 1);

    m_page = new QWidget();
    stack->addWidget(m_page, 1);
    auto *page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top bar.
    m_topBar = new TopBar();
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(12, 10, 12, 10);
    bar->setSpacing(5);
    QPointer<ScoutScreen> self(this);
    m_backButton = new GhostIconButton(
        glyph::arrowBack, QStringLiteral("Voltar"),
        [self] {
            if (self) fireAndForget(self->requestClose(), QStringLiteral("voltar"));
        },
        36, 22, std::nullopt, std::nullopt, true);
    m_backButton->setObjectName(QStringLiteral("scoutBack"));
    bar->addWidget(m_backButton);
    auto *titles = new QWidget();
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(6, 0, 6, 0);
    tl->setSpacing(1);
    m_title = new AppText(QString(), kNarrow(17, 1.1), AppColor::text);
    m_title->setObjectName(QStringLiteral("scoutTitle"));
    m_title->setWordWrap(false);
    m_hint = new AppText(QString(), AppTextStyle{}.withSize(11), AppColor::textMuted);
    m_hint->setObjectName(QStringLiteral("scoutHint"));
    m_hint->setWordWrap(false);
    tl->addWidget(m_title);
    tl->addWidget(m_hint);
    bar->addWidget(titles, 1);
    m_undoButton = new GhostIconButton(
        glyph::undo, QStringLiteral("Desfazer última substituição"),
        [self] {
            if (self)
                fireAndForget(self->undoSubstitution(), QStringLiteral("desfazer substituição"));
        },
        36, 21, std::nullopt, std::nullopt, true);
    m_undoButton->setObjectName(QStringLiteral("undoSubstitution"));
    bar->addWidget(m_undoButton);
    m_twoTeamButton = new ScoutBarButton();
    m_twoTeamButton->setObjectName(QStringLiteral("twoTeamButton"));
    m_finishButton = new ScoutBarButton();
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_moreButton = new ScoutBarButton();
    m_moreButton->setObjectName(QStringLiteral("moreButton"));
    bar->addWidget(m_twoTeamButton);
    bar->addWidget(m_finishButton);
    bar->addWidget(m_moreButton);
    page->addWidget(m_topBar);

    // Scoreboard, centred, at most 780 wide.
    m_scoreboard = new Scoreboard();
    m_scoreboard->onClockButton = [this] { onClockButton(); };
    m_scoreboard->onStepperPlus = [this] {
        maybeHaptic();
        m_notifier.incrementOpponentScore(1);
    };
    m_scoreboard->onStepperMinus = [this] { m_notifier.incrementOpponentScore(-1); };
    auto *boardRow = new QHBoxLayout();
    boardRow->setContentsMargins(0, 0, 0, 0);
    boardRow->addStretch(1);
    boardRow->addWidget(m_scoreboard, 100);
    boardRow->addStretch(1);
    page->addLayout(boardRow);

    // Body.
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("scoutBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_bodyContent = new QWidget();
    m_bodyContent->setAutoFillBackground(false);
    m_bodyLayout = new QVBoxLayout(m_bodyContent);
    m_bodyLayout->setSpacing(0);
    m_scroll->setWidget(m_bodyContent);
    page->addWidget(m_scroll, 1);

    // The clock: restored from the stored seconds for the game's own period, paused.
    const AppState &s = m_notifier.state();
    const qint64 storedPeriod = s.gameCurrentPeriod.value(selectedGameId, s.currentPeriod);
    m_clock.reset(restoredClockSeconds(s.scoutTimerSeconds, storedPeriod));
    m_periodClock.setInterval(kClockPollMs);
    connect(&m_periodClock, &QTimer::timeout, this, &ScoutScreen::tickClock);
    m_periodClock.start();
    // Whatever the notifier writes while this screen is open carries the clock's time, so that
    // a crash brings the game back at the time played, not at the period's full length.
    m_notifier.setScoutTimerSource(this, [this]() -> std::optional<qint64> {
        if (!storesClock()) return std::nullopt;
        return clockSeconds();
    });

    connect(&m_notifier, &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    render(s);
}

ScoutScreen::~ScoutScreen() {
    m_periodClock.stop();
    // The write below publishes a state; this half-destroyed screen must not render it.
    disconnect(&m_notifier, nullptr, this, nullptr);
    m_notifier.clearScoutTimerSource(this);
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
}

// The stored clock belongs to the unfinished game; viewing a finished one, or a game that is
// gone, leaves it alone.
bool ScoutScreen::storesClock() const {
    return m_view.gameFound && m_view.teamFound && !m_view.finished;
}

qint64 ScoutScreen::clockSeconds() const {
    return m_clock.remainingSeconds(m_platform.monotonicMs());
}

bool ScoutScreen::periodOpen() const {
    return !m_view.finished && !m_savedPeriods.contains(m_view.period);
}

bool ScoutScreen::needsExitConfirmation() const {
    return !m_view.finished &&
           (!m_view.gameEvents.isEmpty() || m_view.period > 1 || m_view.opponentTotal > 0);
}

PlayerCard *ScoutScreen::cardFor(qint64 playerId) const {
    for (PlayerCard *card : m_cards)
        if (card->playerId() == playerId) return card;
    return nullptr;
}

// ---- Rendering

void ScoutScreen::render(const AppState &state) {
    ++m_renderCount;
    m_state = state;
    m_view = deriveScoutView(state, m_selectedGameId, m_memo);
    m_finishedQueued = m_view.finished && isGameQueued(state, m_selectedGameId);
    if (!m_view.gameFound || !m_view.teamFound) {
        m_missing->setText(!m_view.gameFound ? QStringLiteral("Jogo não encontrado.")
                                             : QStringLiteral("Time não encontrado."));
        m_missing->show();
        m_page->hide();
        return;
    }
    m_missing->hide();
    m_page->show();

    // Keyboard focus never stays on a player who has left the court.
    if (m_focusedPlayerId && !m_focusOnOpponent && !m_view.isOnCourt(*m_focusedPlayerId))
        m_focusedPlayerId.reset();
    if (m_focusedPlayerId && m_focusOnOpponent) {
        const QList<OpponentPlayer> court = opponentOnCourt();
        if (!m_view.opponentEnabled ||
            std::none_of(court.cbegin(), court.cend(),
                         [&](const OpponentPlayer &p) { return p.id == *m_focusedPlayerId; })) {
            m_focusedPlayerId.reset();
            m_focusOnOpponent = false;
        }
    }
    if (m_view.finished && m_clock.isRunning()) m_clock.pause(m_platform.monotonicMs());

    renderTopBar();
    renderScoreboard();
    renderBody();
    scheduleAfterFrame(state);
}

void ScoutScreen::renderTopBar() {
    const bool wide = isWideLayout(this);
    const bool finished = m_view.finished;
    const QString title = periodTitle(m_view.period) + QStringLiteral(" · ") +
                          (finished ? QStringLiteral("encerrado") : QStringLiteral("em edição"));
    if (m_title->text() != title) m_title->setText(title);
    const QString hint = finished ? QStringLiteral("Jogo finalizado · somente leitura")
                                  : QStringLiteral("Clique marca · clique direito apaga");
    if (m_hint->text() != hint) m_hint->setText(hint);
    const bool undo =
        !finished && std::any_of(m_view.gameSubstitutions.cbegin(), m_view.gameSubstitutions.cend(),
                                 [&](const Substitution &s) { return s.period == m_view.period; });
    m_undoButton->setVisible(undo);

    QPointer<ScoutScreen> self(this);
    if (m_view.opponentEnabled)
        m_twoTeamButton->setLook(
            glyph::group, QStringLiteral("Marcando 2 times"), wide,
            finished ? BarButtonKind::off : BarButtonKind::active,
            finished ? std::function<void()>() : [self] {
                if (self)
                    fireAndForget(self->openOpponentRoster(false),
                                  QStringLiteral("atletas do adversário"));
            });
    else
        m_twoTeamButton->setLook(
            glyph::groupAdd, QStringLiteral("Marcar os 2 times"), wide,
            finished ? BarButtonKind::off : BarButtonKind::ghost,
            finished ? std::function<void()>() : [self] {
                if (self)
                    fireAndForget(self->promptOpponentStats(),
                                  QStringLiteral("marcar os dois times"));
            });
    if (finished)
        m_finishButton->setLook(glyph::lock, QStringLiteral("Encerrado"), wide, BarButtonKind::off,
                                {});
    else
        m_finishButton->setLook(glyph::sportsScore, QStringLiteral("Finalizar jogo"), wide,
                                BarButtonKind::primary, [self] {
                                    if (self)
                                        fireAndForget(self->finishGame(),
                                                      QStringLiteral("finalizar jogo"));
                                });
    // The menu stays reachable on a finished game: summary, statistics and scoresheet.
    m_moreButton->setLook(
        glyph::moreVert, QStringLiteral("Mais ações"), false, BarButtonKind::ghost, [self] {
            if (self) fireAndForget(self->openScoutMenu(), QStringLiteral("menu do scout"));
        });
}

void ScoutScreen::renderScoreboard() {
    Scoreboard::Content c;
    c.ourName = m_view.team.name.toUpper();
    c.ourLogo = m_view.ourLogo;
    c.opponentName = m_view.opponentName;
    c.opponentLogo = m_view.opponentLogo;
    c.ourTotal = m_view.ourTotal;
    c.opponentTotal = m_view.opponentTotal;
    c.ourPointsByPeriod = m_view.ourPointsByPeriod;
    c.opponentPointsByPeriod = m_view.opponentPointsByPeriod;
    c.period = m_view.period;
    c.showStepper = !m_view.opponentEnabled && periodOpen();
    c.wide = isWideLayout(this);
    m_scoreboard->setContent(c);
    tickClock();
}

void ScoutScreen::tickClock() {
    if (!m_view.gameFound || !m_view.teamFound) return;
    const qint64 now = m_platform.monotonicMs();
    qint64 seconds = m_clock.remainingSeconds(now);
    if (m_clock.isRunning() && seconds <= 0) {
        m_clock.pause(now);
        m_clock.reset(0);
        seconds = 0;
        m_timeUpPending = true;
        m_scoreboard->setClock(0, ClockLook::timeUp);
        scheduleAfterFrame(m_state);
        return;
    }
    ClockLook look = ClockLook::paused;
    if (m_view.finished)
        look = ClockLook::finished;
    else if (periodOpen() && seconds == 0)
        look = ClockLook::timeUp;
    else if (m_clock.isRunning())
        look = ClockLook::running;
    m_scoreboard->setClock(seconds, look);
}

void ScoutScreen::onClockButton() {
    if (m_view.finished) return;
    if (periodOpen() && clockSeconds() == 0) {
        showTimeUpDialog();
        return;
    }
    startOrPauseClock();
}

void ScoutScreen::startOrPauseClock() {
    const qint64 now = m_platform.monotonicMs();
    if (m_clock.isRunning())
        m_clock.pause(now);
    else
        m_clock.start(now);
    tickClock();
    // On disk as it starts and as it stops: a crash while it runs comes back to the last of
    // these moments or of the saves that counting causes.
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
}

void ScoutScreen::showTimeUpDialog() {
    fireAndForget(closePeriodAtTimeUp(), QStringLiteral("fim do período"));
}

QCoro::Task<> ScoutScreen::closePeriodAtTimeUp() {
    QPointer<ScoutScreen> self(this);
    const qint64 period = m_view.period;
    auto asking = ::tessaly::showTimeUpDialog(this, period);
    const bool save = co_await asking;
    if (!self || !save || m_view.period != period) co_return;
    // The whole period was played when its clock ran out, whatever the clock read.
    saveAndAdvance(scout::periodLength(period));
}

QCoro::Task<> ScoutScreen::savePeriodEarly() {
    QPointer<ScoutScreen> self(this);
    if (!periodOpen()) co_return;
    const qint64 period = m_view.period;
    const qint64 played = scout::playedSeconds(period, clockSeconds());
    // The game clock does not run on while the coach reads the dialog.
    const bool stoppedHere = m_clock.isRunning();
    if (stoppedHere) {
        m_clock.pause(m_platform.monotonicMs());
        tickClock();
    }
    auto asking = showSavePeriodDialog(this, period, played, m_view.ourPointsIn(period),
                                       m_view.opponentPointsIn(period));
    const bool save = co_await asking;
    if (!self) co_return;
    if (save && m_view.period == period) {
        saveAndAdvance(played);
        co_return;
    }
    if (stoppedHere && periodOpen() && !m_clock.isRunning()) {
        m_clock.start(m_platform.monotonicMs());
        tickClock();
    }
}

void ScoutScreen::saveAndAdvance(qint64 seconds) {
    const qint64 period = m_view.period;
    if (m_view.finished || m_savedPeriods.contains(period)) return;
    const qint64 next = period + 1;
    m_savedPeriods.insert(period);
    m_focusedPlayerId.reset();
    m_focusOnOpponent = false;
    m_timeUpPending = false;
    m_clock.pause(m_platform.monotonicMs());
    m_clock.reset(scout::periodLength(next));
    scout::savePeriodAndAdvance(m_notifier, m_selectedGameId, period, seconds);
    render(m_notifier.state());
    scrollTo(0, 260, QEasingCurve::OutCubic);
}

QCoro::Task<> ScoutScreen::finishGame() {
    QPointer<ScoutScreen> self(this);
    if (m_view.finished) co_return;
    const qint64 period = m_view.period;
    // The last period turns into a card before the scoresheet is offered over the screen.
    auto onFinished = [self, period] {
        if (!self) return;
        self->m_savedPeriods.insert(period);
        if (self->m_clock.isRunning()) self->m_clock.pause(self->m_platform.monotonicMs());
        self->render(self->m_notifier.state());
    };
    auto finishing =
        finishScoutedGame(this, m_context, m_selectedGameId, m_view.ourTotal, m_view.opponentTotal,
                          int(m_savedPeriods.size()), onFinished);
    co_await finishing;
}

QCoro::Task<> ScoutScreen::openScoutMenu() {
    QPointer<ScoutScreen> self(this);
    if (!m_view.gameFound || !m_view.teamFound) co_return;
    // Once the game has started the five are changed by substitutions, unless the lineup
    // is broken and must be chosen again.
    const bool started = !m_view.gameEvents.isEmpty() || !m_savedPeriods.isEmpty();
    ScoutMenuState menu;
    menu.period = m_view.period;
    menu.periodOpen = periodOpen();
    menu.finished = m_view.finished;
    menu.lineupLocked = started && !m_view.brokenLineup;
    auto opening = showScoutMenu(this, menu);
    const std::optional<ScoutMenuAction> chosen = co_await opening;
    if (!self || !chosen) co_return;
    switch (*chosen) {
    case ScoutMenuAction::savePeriod: {
        auto saving = savePeriodEarly();
        co_await saving;
        break;
    }
    case ScoutMenuAction::summary: {
        auto summary =
            showGameSummary(this, m_context, m_selectedGameId, m_view.enabledQuarterStats);
        co_await summary;
        break;
    }
    case ScoutMenuAction::changeStarters: {
        if (menu.lineupLocked || menu.finished) break;
        auto starters = openStartersDialog(false, m_view.lineup);
        co_await starters;
        break;
    }
    case ScoutMenuAction::chooseStats: {
        // The dialog stores the choice; the screen follows the published state.
        auto choosing =
            showGameStatsDialog(this, m_context, m_view.enabledStats, m_view.enabledQuarterStats);
        co_await choosing;
        break;
    }
    case ScoutMenuAction::exportSumula: {
        auto offer = showSumulaOffer(this, m_context, m_selectedGameId);
        co_await offer;
        break;
    }
    }
}

ScoutScreen::BodyShape ScoutScreen::bodyShape() const {
    BodyShape shape;
    shape.finished = m_view.finished;
    shape.finishedQueued = m_finishedQueued;
    shape.periodOpen = periodOpen();
    shape.shortRoster = m_view.shortRoster;
    shape.brokenLineup = m_view.brokenLineup;
    shape.startersMissing = m_view.startersMissing;
    shape.opponentEnabled = m_view.opponentEnabled;
    shape.period = m_view.period;
    for (const Player &p : m_view.onCourt) shape.onCourt.append(p.id);
    shape.focusedPlayerId = m_focusedPlayerId;
    shape.focusOnOpponent = m_focusOnOpponent;
    shape.enabledStats = m_view.enabledStats;
    shape.enabledQuarterStats = m_view.enabledQuarterStats;
    shape.savedPeriods = QList<qint64>(m_savedPeriods.cbegin(), m_savedPeriods.cend());
    std::sort(shape.savedPeriods.begin(), shape.savedPeriods.end());
    shape.wide = width() >= 900;
    shape.showOpponentSide = m_showOpponentSide;
    for (const OpponentPlayer &p : opponentOnCourt()) shape.opponentOnCourt.append(p.id);
    // The saved-period cards name both rosters: a renamed player rebuilds them.
    for (const Player &p : std::as_const(m_view.teamPlayers))
        shape.names.append({p.id, p.nickname, p.jerseyNumber.value_or(-1)});
    shape.opponentNames.reserve(m_view.opponentPlayers.size());
    for (const OpponentPlayer &p : std::as_const(m_view.opponentPlayers))
        shape.opponentNames.append({p.id, p.name.value_or(QString()), p.jerseyNumber});
    return shape;
}

void ScoutScreen::renderBody() {
    BodyShape shape = bodyShape();
    if (shape != m_shape) {
        m_shape = std::move(shape);
        rebuildBody();
    }
    updateCards();
}

void ScoutScreen::rebuildBody() {
    const bool wideBody = width() >= 900;
    const bool besides = m_view.opponentEnabled && wideBody;
    const bool switching = m_view.opponentEnabled && !wideBody;
    const int maxWidth = besides ? 1280 : 780;
    // A card's click handler may be running: old widgets go later.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_cards.clear();
    m_opponentCards.clear();
    m_savedCards.clear();
    const int sidePad = std::max(12, (width() - maxWidth) / 2 + 12);
    m_bodyLayout->setContentsMargins(sidePad, 4, sidePad, int(0.6 * window()->height()));

    QList<qint64> saved(m_savedPeriods.cbegin(), m_savedPeriods.cend());
    std::sort(saved.begin(), saved.end());
    // The cards read only this game's events: hand them the game's slices instead of the
    // whole history, which they would each walk again.
    AppState gameOnly;
    if (!saved.isEmpty()) {
        gameOnly = m_state;
        gameOnly.events = {};
        for (const GameEvent &e : std::as_const(m_view.gameEvents)) gameOnly.events.append(e);
        gameOnly.opponentEvents = {};
        for (const OpponentEvent &e : std::as_const(m_view.opponentEvents))
            gameOnly.opponentEvents.append(e);
    }
    for (qint64 period : std::as_const(saved))
        if (QWidget *card = buildSavedPeriodCard(gameOnly, period, wideBody)) {
            m_bodyLayout->addWidget(card);
            m_bodyLayout->addSpacing(10);
        }

    if (m_view.finished) {
        m_bodyLayout->addWidget(buildFinishedGameBanner(m_finishedQueued));
        m_bodyLayout->addStretch(1);
        return;
    }
    if (!periodOpen()) {
        m_bodyLayout->addStretch(1);
        return;
    }
    QPointer<ScoutScreen> self(this);
    if (!m_view.shortRoster) {
        if (switching) {
            auto *sw = new TeamSwitch(m_showOpponentSide, m_view.team.name.toUpper(),
                                      m_view.opponentName, m_view.ourPointsIn(m_view.period),
                                      m_view.opponentPointsIn(m_view.period), [self](bool v) {
                                          if (self) self->setShowOpponentSide(v);
                                      });
            auto *box = new QWidget();
            auto *bl = new QVBoxLayout(box);
            bl->setContentsMargins(0, 14, 0, 10);
            bl->addWidget(sw);
            m_bodyLayout->addWidget(box);
        } else {
            m_bodyLayout->addWidget(buildOnCourtHeader());
        }
    }
    if (m_view.shortRoster) {
        const qsizetype n = m_view.teamPlayers.size();
        const qsizetype k = 5 - n;
        auto *box = new QWidget();
        box->setObjectName(QStringLiteral("shortRosterNotice"));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 28, 12, 12);
        bl->setSpacing(8);
        bl->addWidget(new AppIcon(glyph::group, 48, AppColor::textMuted), 0, Qt::AlignHCenter);
        auto *title = new AppText(QStringLiteral("Elenco incompleto para começar o scout."),
                                  AppTextStyle{}.withSize(16).withWeight(700), AppColor::text);
        title->setAlignment(Qt::AlignHCenter);
        bl->addWidget(title);
        auto *text = new AppText(QStringLiteral("O scout precisa de 5 atletas em quadra e ") +
                                     m_view.team.name.toUpper() + QStringLiteral(" tem ") +
                                     QString::number(n) + QStringLiteral(". Cadastre mais ") +
                                     (k == 1 ? QStringLiteral("1 atleta")
                                             : QString::number(k) + QStringLiteral(" atletas")) +
                                     QStringLiteral(" para escolher os titulares."),
                                 AppTextStyle{}.withSize(13), AppColor::textMuted);
        text->setObjectName(QStringLiteral("shortRosterText"));
        text->setAlignment(Qt::AlignHCenter);
        bl->addWidget(text);
        auto *add = new AppFilledButton(QStringLiteral("Adicionar atleta"));
        add->setObjectName(QStringLiteral("addHomePlayer"));
        add->setOnTap([self] {
            if (self) fireAndForget(self->addHomePlayer(), QStringLiteral("cadastrar atleta"));
        });
        bl->addWidget(add, 0, Qt::AlignHCenter);
        m_bodyLayout->addWidget(box);
        m_bodyLayout->addStretch(1);
        return;
    }
    if (besides) {
        auto *row = new QWidget();
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(12);
        rl->addWidget(buildOurColumn(), 1, Qt::AlignTop);
        rl->addWidget(buildOpponentColumn(), 1, Qt::AlignTop);
        m_bodyLayout->addWidget(row);
    } else if (switching && m_showOpponentSide) {
        m_bodyLayout->addWidget(buildOpponentColumn());
    } else {
        m_bodyLayout->addWidget(buildOurColumn());
    }
    m_bodyLayout->addStretch(1);
}

QWidget *ScoutScreen::buildSavedPeriodCard(const AppState &gameOnly, qint64 period, bool wideBody) {
    std::optional<SavedPeriodCardModel> model = scout::buildSavedPeriodCard(
        gameOnly, m_selectedGameId, period, wideBody, m_view.enabledQuarterStats);
    if (!model) return nullptr;
    auto *card = new SavedPeriodCard(std::move(*model), wideBody);
    card->setObjectName(QStringLiteral("savedPeriodCard_%1").arg(period));
    card->setExpanded(m_openSavedPeriods.contains(period));
    QPointer<ScoutScreen> self(this);
    connect(card, &SavedPeriodCard::expandedChanged, this, [self, period](bool expanded) {
        if (!self) return;
        if (expanded)
            self->m_openSavedPeriods.insert(period);
        else
            self->m_openSavedPeriods.remove(period);
    });
    m_savedCards.append(card);
    return card;
}

QWidget *ScoutScreen::buildOurColumn() {
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("ourColumn"));
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(9);
    QPointer<ScoutScreen> self(this);
    if (m_view.brokenLineup) {
        const qsizetype m = 5 - m_view.onCourt.size();
        const QString team = m_view.team.name.toUpper();
        const QString text =
            m == 1 ? QStringLiteral("Falta 1 atleta em quadra: ele não está mais no elenco de ") +
                         team +
                         QStringLiteral(". O que ele marcou continua guardado e vai para o "
                                        "servidor, mas não aparece no placar desta tela.")
                   : QStringLiteral("Faltam ") + QString::number(m) +
                         QStringLiteral(" atletas em quadra: eles não estão mais no elenco de ") +
                         team +
                         QStringLiteral(". O que marcaram continua guardado e vai para o "
                                        "servidor, mas não aparece no placar desta tela.");
        auto *child = new QWidget();
        auto *chl = new QVBoxLayout(child);
        chl->setContentsMargins(0, 0, 0, 0);
        chl->setSpacing(10);
        auto *label = new AppText(text, AppTextStyle{}.withSize(13), AppColor::text);
        label->setObjectName(QStringLiteral("brokenLineupText"));
        chl->addWidget(label);
        const bool fewPlayers = m_view.teamPlayers.size() < 5;
        auto *button = new AppButton(fewPlayers ? QStringLiteral("Adicionar atleta")
                                                : QStringLiteral("Refazer quinteto"),
                                     AppButtonVariant::tonal);
        button->setObjectName(QStringLiteral("brokenLineupAction"));
        const QList<qint64> lineup = m_view.lineup;
        button->setOnTap([self, fewPlayers, lineup] {
            if (!self) return;
            if (fewPlayers)
                fireAndForget(self->addHomePlayer(), QStringLiteral("cadastrar atleta"));
            else
                fireAndForget(self->openStartersDialog(false, lineup), QStringLiteral("titulares"));
        });
        chl->addWidget(button, 0, Qt::AlignLeft);
        auto *notice = new NoticeBox(glyph::group, AppColor::warn, AppColor::warnSoft, std::nullopt,
                                     child, 22);
        notice->setObjectName(QStringLiteral("brokenLineupNotice"));
        cl->addWidget(notice);
    }
    for (const Player &player : std::as_const(m_view.onCourt)) {
        const qint64 id = player.id;
        CardActions actions;
        actions.onToggle = [self, id] {
            if (self) self->toggleCard(id);
        };
        actions.onFocusCell = [self](int row, int cell) {
            if (self) self->focusCell(row, cell);
        };
        actions.onIncrement = [self, id](int row, int cell) {
            if (self) self->increment(id, row, cell);
        };
        actions.onDecrement = [self, id](int row, int cell) {
            if (self) self->decrement(id, row, cell);
        };
        actions.onSubstitute = [self, id] {
            if (self) fireAndForget(self->openSubstitution(id), QStringLiteral("substituição"));
        };
        actions.onReset = [self, id] {
            if (self) fireAndForget(self->confirmReset(id), QStringLiteral("zerar atleta"));
        };
        const bool open = m_focusedPlayerId == id && !m_focusOnOpponent;
        auto *card = new PlayerCard(id, false, open, m_view.enabledStats, actions, true);
        cl->addWidget(card);
        m_cards.append(card);
    }
    return column;
}

QList<OpponentPlayer> ScoutScreen::opponentOnCourt() const {
    return m_view.opponentPlayers.mid(0, 5);
}

QWidget *ScoutScreen::buildOpponentColumn() {
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("opponentColumn"));
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(9);
    QPointer<ScoutScreen> self(this);
    if (m_view.opponentPlayers.isEmpty()) {
        cl->setContentsMargins(12, 28, 12, 12);
        cl->setSpacing(8);
        cl->addWidget(new AppIcon(glyph::group, 48, AppColor::textMuted), 0, Qt::AlignHCenter);
        auto *title = new AppText(QStringLiteral("Nenhum atleta do adversário cadastrado."),
                                  AppTextStyle{}.withSize(15).withWeight(700), AppColor::text);
        title->setAlignment(Qt::AlignHCenter);
        cl->addWidget(title);
        auto *text = new AppText(QStringLiteral("Cadastre o elenco de ") + m_view.opponentName +
                                     QStringLiteral(" para registrar as estatísticas dele."),
                                 AppTextStyle{}.withSize(13), AppColor::textMuted);
        text->setAlignment(Qt::AlignHCenter);
        cl->addWidget(text);
        auto *add = new AppFilledButton(QStringLiteral("Cadastrar atletas do adversário"));
        add->setLeadingGlyph(glyph::add);
        add->setObjectName(QStringLiteral("addOpponentPlayers"));
        add->setOnTap([self] {
            if (self)
                fireAndForget(self->addOpponentPlayer(),
                              QStringLiteral("cadastrar atleta do adversário"));
        });
        cl->addWidget(add, 0, Qt::AlignHCenter);
        return column;
    }
    for (const OpponentPlayer &player : opponentOnCourt()) {
        const qint64 id = player.id;
        CardActions actions;
        actions.onToggle = [self, id] {
            if (!self) return;
            const bool open = self->m_focusOnOpponent && self->m_focusedPlayerId == id;
            self->onOpponentFocusChanged(id, !open);
        };
        actions.onIncrement = [self, id](int row, int cell) {
            if (!self || self->m_view.finished || !self->periodOpen()) return;
            self->focusCell(row, cell);
            self->maybeHaptic();
            const EventType type = eventTypeForStat(row, cell);
            const qint64 period = self->m_notifier.state().currentPeriod;
            const int n = self->m_view.opponentCounts.countFor(type, id, period);
            self->m_notifier.setOpponentEventCount(type, n + 1, id);
        };
        actions.onDecrement = [self, id](int row, int cell) {
            if (!self || self->m_view.finished || !self->periodOpen()) return;
            self->focusCell(row, cell);
            const EventType type = eventTypeForStat(row, cell);
            const int n = self->m_view.opponentCounts.countFor(type, id, self->m_view.period);
            if (n > 0) self->m_notifier.setOpponentEventCount(type, n - 1, id);
        };
        actions.onSubstitute = [self, id] {
            if (self)
                fireAndForget(self->openOpponentSubstitution(id),
                              QStringLiteral("substituição do adversário"));
        };
        actions.onReset = [self, id] {
            if (self)
                fireAndForget(self->confirmOpponentReset(id),
                              QStringLiteral("zerar atleta do adversário"));
        };
        const bool open = m_focusOnOpponent && m_focusedPlayerId == id;
        auto *card = new PlayerCard(id, true, open, m_view.enabledStats, actions, true);
        card->setObjectName(QStringLiteral("oppCard_%1").arg(id));
        card->substituteButton()->setToolTip(QStringLiteral("Substituir atleta adversário"));
        card->resetButton()->setToolTip(QStringLiteral("Zerar atleta adversário"));
        cl->addWidget(card);
        m_opponentCards.append(card);
    }
    return column;
}

void ScoutScreen::updateCards() {
    const qint64 period = m_view.period;
    for (PlayerCard *card : std::as_const(m_cards)) {
        const Player *player = m_view.playerById(card->playerId());
        if (!player) continue;
        const bool focused = card->isOpen();
        QStringList info;
        if (player->position && !player->position->trimmed().isEmpty())
            info.append(player->position->trimmed());
        if (!focused) info.append(QStringLiteral("toque para marcar"));
        card->title()->setContent(player->displayName(), player->jerseyNumber,
                                  info.join(QStringLiteral(" · ")),
                                  m_view.counts.ptsFor(player->id, period));
        QString line;
        for (const Substitution &s : std::as_const(m_view.gameSubstitutions)) {
            if (s.period != period || s.playerInId != player->id) continue;
            if (const Player *out = m_view.playerById(s.playerOutId))
                line = QStringLiteral("Entrou no lugar de ") + out->displayName();
            break;
        }
        card->setSubstituteLine(line);
        if (PlayerStatsContent *content = card->content()) {
            const qint64 id = player->id;
            content->setState([&](EventType t) { return m_view.counts.countFor(t, id, period); },
                              m_focusedRow, m_focusedCell);
        }
    }
    for (PlayerCard *card : std::as_const(m_opponentCards)) {
        const OpponentPlayer *player = m_view.opponentPlayerById(card->playerId());
        if (!player) continue;
        const qint64 id = player->id;
        card->title()->setContent(player->displayName(), player->jerseyNumber,
                                  card->isOpen() ? QString() : QStringLiteral("toque para marcar"),
                                  m_view.opponentCounts.ptsFor(id, period));
        if (PlayerStatsContent *content = card->content())
            content->setState(
                [&](EventType t) { return m_view.opponentCounts.countFor(t, id, period); },
                m_focusedRow, m_focusedCell);
    }
}

PlayerCard *ScoutScreen::opponentCardFor(qint64 opponentPlayerId) const {
    for (PlayerCard *card : m_opponentCards)
        if (card->playerId() == opponentPlayerId) return card;
    return nullptr;
}

// Work that must not run inside a render: state writes and dialogs.
void ScoutScreen::scheduleAfterFrame(const AppState &state) {
    QPointer<ScoutScreen> self(this);
    if (state.selectedGameId == m_selectedGameId && m_view.period != state.currentPeriod &&
        !m_periodSyncScheduled) {
        m_periodSyncScheduled = true;
        const qint64 period = m_view.period;
        QTimer::singleShot(0, this, [self, period] {
            if (!self) return;
            self->m_periodSyncScheduled = false;
            const AppState &now = self->m_notifier.state();
            if (now.selectedGameId == self->m_selectedGameId && now.currentPeriod != period)
                self->m_notifier.setPeriod(period);
        });
    }
    if (!m_savedPeriodsRestored && m_savedPeriods.isEmpty() &&
        (m_view.period > 1 || m_view.finished)) {
        m_savedPeriodsRestored = true;
        const qint64 period = m_view.period;
        const bool finished = m_view.finished;
        QTimer::singleShot(0, this, [self, period, finished] {
            if (!self) return;
            for (qint64 p = 1; p < period; ++p) self->m_savedPeriods.insert(p);
            if (finished) self->m_savedPeriods.insert(period);
            self->render(self->m_notifier.state());
        });
    }
    if (!m_promptsScheduled) {
        m_promptsScheduled = true;
        QTimer::singleShot(0, this, [self] {
            if (self) self->runAutomaticPrompts();
        });
    }
    if (m_timeUpPending) {
        m_timeUpPending = false;
        QTimer::singleShot(0, this, [self] {
            if (self) self->showTimeUpDialog();
        });
    }
}

// The dialogs that open by themselves, at most once each while the screen lives; never
// over another dialog (they are checked again once it closes).
void ScoutScreen::runAutomaticPrompts() {
    m_promptsScheduled = false;
    if (m_closing || !m_view.gameFound || !m_view.teamFound || m_view.finished) return;
    // A screen covered by another page, or under a dialog, asks later.
    if (AppWindow *w = AppWindow::of(this); w && (w->hasOpenModal() || !w->isOnTopPage(this)))
        return;
    if (m_view.startersMissing && m_view.teamPlayers.size() >= 5 && !m_startersPromptShown) {
        m_startersPromptShown = true;
        fireAndForget(openStartersDialog(true, {}), QStringLiteral("titulares"));
        return;
    }
    if (!m_view.opponentEnabled || m_view.opponentStartersDefined) return;
    if (m_view.opponentPlayers.size() < 5 && !m_opponentRosterPromptShown) {
        m_opponentRosterPromptShown = true;
        fireAndForget(openOpponentRoster(true), QStringLiteral("atletas do adversário"));
    } else if (m_view.opponentPlayers.size() >= 5 && !m_opponentStartersPromptShown) {
        m_opponentStartersPromptShown = true;
        fireAndForget(openOpponentStarters(), QStringLiteral("titulares do adversário"));
    }
}

// ---- Focus and counting

void ScoutScreen::toggleCard(qint64 playerId) {
    if (m_focusedPlayerId == playerId && !m_focusOnOpponent) {
        m_focusedPlayerId.reset();
    } else {
        m_focusedPlayerId = playerId;
        m_focusOnOpponent = false;
        m_focusedRow = firstEnabledRow(m_view.enabledStats);
        m_focusedCell = 0;
    }
    renderBody();
    if (m_focusedPlayerId) scrollCardIntoView(playerId);
}

void ScoutScreen::focusCell(int row, int cell) {
    m_focusedRow = row;
    m_focusedCell = cell;
    updateCards();
}

void ScoutScreen::maybeHaptic() {
    if (m_notifier.state().scoutHapticsEnabled) m_platform.selectionClick();
}

void ScoutScreen::increment(qint64 playerId, int row, int cell) {
    if (m_view.finished || !periodOpen()) return;
    focusCell(row, cell);
    maybeHaptic();
    m_notifier.addEvent(eventTypeForStat(row, cell), playerId);
}

void ScoutScreen::decrement(qint64 playerId, int row, int cell) {
    if (m_view.finished || !periodOpen()) return;
    focusCell(row, cell);
    const EventType type = eventTypeForStat(row, cell);
    const int n = m_view.counts.countFor(type, playerId, m_view.period);
    if (n > 0) m_notifier.setEventCount(type, n - 1, playerId);
}

void ScoutScreen::moveFocus(int direction) {
    if (!m_focusedPlayerId) return;
    m_focusedRow = direction < 0 ? previousEnabledRow(m_focusedRow, m_view.enabledStats)
                                 : nextEnabledRow(m_focusedRow, m_view.enabledStats);
    if (!isShotRow(m_focusedRow)) m_focusedCell = 0;
    updateCards();
    ensureFocusedRowVisible();
}

void ScoutScreen::bumpFocusedStat(int delta) {
    if (!m_focusedPlayerId || m_view.finished || !periodOpen()) return;
    if (!isRowEnabled(m_focusedRow, m_view.enabledStats)) return;
    const qint64 id = *m_focusedPlayerId;
    // Keys act only on a player whose card is on court: a player sent to the bench keeps
    // no hidden focus.
    if (!m_focusOnOpponent && !m_view.isOnCourt(id)) return;
    if (m_focusOnOpponent) {
        const QList<OpponentPlayer> court = opponentOnCourt();
        if (std::none_of(court.cbegin(), court.cend(),
                         [&](const OpponentPlayer &p) { return p.id == id; }))
            return;
    }
    const EventType type =
        eventTypeForStat(m_focusedRow, isShotRow(m_focusedRow) ? m_focusedCell : 0);
    if (!m_focusOnOpponent && delta >= 1) {
        maybeHaptic();
        m_notifier.addEvent(type, id);
        return;
    }
    const qint64 period = m_notifier.state().currentPeriod;
    const int present = m_focusOnOpponent ? m_view.opponentCounts.countFor(type, id, period)
                                          : m_view.counts.countFor(type, id, period);
    const int n = present + delta;
    if (n < 0 || delta == 0) return;
    if (delta > 0) maybeHaptic();
    if (m_focusOnOpponent)
        m_notifier.setOpponentEventCount(type, n, id);
    else
        m_notifier.setEventCount(type, n, id);
}

void ScoutScreen::ensureFocusedRowVisible() {
    QPointer<ScoutScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_focusedPlayerId) return;
        // A card opened in this same turn has its rows laid out only once the pending
        // layout requests run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        PlayerCard *card = self->m_focusOnOpponent ? self->opponentCardFor(*self->m_focusedPlayerId)
                                                   : self->cardFor(*self->m_focusedPlayerId);
        if (!card || !card->content()) return;
        QWidget *row = card->content()->rowWidget(self->m_focusedRow);
        if (!row || !row->isVisible()) return;
        const int top = row->mapTo(self->m_bodyContent, QPoint(0, 0)).y();
        const int bottom = top + row->height();
        const int offset = self->m_scroll->verticalScrollBar()->value();
        const int viewport = self->m_scroll->viewport()->height();
        if (top < offset || bottom > offset + viewport) self->scrollTo(top, 220);
    });
}

void ScoutScreen::scrollCardIntoView(qint64 playerId) {
    QPointer<ScoutScreen> self(this);
    QTimer::singleShot(0, this, [self, playerId] {
        if (!self) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        PlayerCard *card =
            self->m_focusOnOpponent ? self->opponentCardFor(playerId) : self->cardFor(playerId);
        if (!card) return;
        const int top = card->mapTo(self->m_bodyContent, QPoint(0, 0)).y();
        if (top < self->m_scroll->verticalScrollBar()->value()) self->scrollTo(top, 260);
    });
}

void ScoutScreen::scrollTo(int value, int durationMs, QEasingCurve::Type easing) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int target = std::clamp(value, bar->minimum(), bar->maximum());
    if (!appAnimationsEnabled()) {
        bar->setValue(target);
        return;
    }
    auto *anim = new QPropertyAnimation(bar, "value", this);
    anim->setDuration(durationMs);
    anim->setEasingCurve(easing);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Keys

bool ScoutScreen::event(QEvent *event) {
    // Tab switches the made and missed cells instead of moving the keyboard focus.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (m_focusedPlayerId && m_focusedRow < 4) {
                m_focusedCell = m_focusedCell == 0 ? 1 : 0;
                updateCards();
            }
            return true;
        }
    }
    return QWidget::event(event);
}

void ScoutScreen::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_W:
    case Qt::Key_Up:
        moveFocus(-1);
        break;
    case Qt::Key_S:
    case Qt::Key_Down:
        moveFocus(1);
        break;
    case Qt::Key_D:
    case Qt::Key_Right:
        bumpFocusedStat(1);
        break;
    case Qt::Key_A:
    case Qt::Key_Left:
        bumpFocusedStat(-1);
        break;
    case Qt::Key_Escape:
        if (!event->isAutoRepeat()) fireAndForget(requestClose(), QStringLiteral("voltar"));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScoutScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_view.gameFound && m_view.teamFound) {
        renderTopBar();
        renderScoreboard();
        m_shape.reset();
        renderBody();
    }
}

void ScoutScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (QWidget *w = window(); w && w != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
}

// Closing the window while a game is being scouted goes through the same confirmation as
// the back button, and then ends the application.
bool ScoutScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Close && !m_closing &&
        !m_quitConfirmed && needsExitConfirmation()) {
        AppWindow *w = AppWindow::of(this);
        if (w && w->topPage() == this) {
            event->ignore();
            fireAndForget(quitAfterConfirmation(), QStringLiteral("sair"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Leaving and confirmations

QCoro::Task<> ScoutScreen::requestClose() {
    if (m_closing) co_return;
    if (!needsExitConfirmation()) {
        closeNow();
        co_return;
    }
    QPointer<ScoutScreen> self(this);
    auto asking = confirmExit();
    const bool leave = co_await asking;
    if (!self || !leave) co_return;
    self->closeNow();
}

QCoro::Task<> ScoutScreen::quitAfterConfirmation() {
    QPointer<ScoutScreen> self(this);
    auto asking = confirmExit();
    const bool leave = co_await asking;
    if (!self || !leave || m_closing) co_return;
    // Once confirmed, a close held back by unsaved data and tried again does not ask twice.
    m_quitConfirmed = true;
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
    if (m_watchedWindow) m_watchedWindow->close();
}

QCoro::Task<bool> ScoutScreen::confirmExit() {
    QPointer<ScoutScreen> self(this);
    const int bodyWidth = int(modalBodyWidth(this, 440));
    auto builder = [bodyWidth](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("exitScoutDialog"));
        auto *title = new AppModalTitle(QStringLiteral("Sair do scout?"));
        title->setFixedWidth(bodyWidth);
        dialog->setTitle(title);
        dialog->setContentText(QStringLiteral(
            "A partida continua guardada: você volta para ela pelo botão \"Novo Scout\" na tela "
            "inicial."));
        auto *stay = new AppTextButton(QStringLiteral("Ficar no jogo"));
        stay->setObjectName(QStringLiteral("stayInGame"));
        stay->setOnTap([modal] { modal.close(false); });
        auto *leave = new AppFilledButton(QStringLiteral("Sair"));
        leave->setObjectName(QStringLiteral("leaveGame"));
        leave->setOnTap([modal] { modal.close(true); });
        dialog->addAction(stay);
        dialog->addAction(leave);
        return dialog;
    };
    auto dialog = showAppModal<bool>(this, builder);
    const std::optional<bool> answer = co_await dialog;
    co_return !self.isNull() && answer == true;
}

void ScoutScreen::closeNow() {
    if (m_closing) return;
    m_closing = true;
    if (AppWindow *w = AppWindow::of(this)) {
        if (w->topPage() == this || w->isOnTopPage(this)) w->popPage();
    }
}

QCoro::Task<> ScoutScreen::confirmReset(qint64 playerId) {
    const Player *player = m_view.playerById(playerId);
    if (!player) co_return;
    const QString name = player->displayName();
    const QString periodText = periodLabel(m_view.period);
    QPointer<ScoutScreen> self(this);
    const int bodyWidth = int(modalBodyWidth(this, 440));
    auto builder = [name, periodText, bodyWidth](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("resetPlayerDialog"));
        auto *title =
            new AppModalTitle(QStringLiteral("Zerar ") + name + QStringLiteral(" neste período?"));
        title->setFixedWidth(bodyWidth);
        dialog->setTitle(title);
        dialog->setContentText(QStringLiteral("Apaga as estatísticas de ") + name +
                               QStringLiteral(" apenas no ") + periodText +
                               QStringLiteral(". Os quartos já salvos não mudam."));
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.close(false); });
        auto *confirm =
            new AppDangerButton(QStringLiteral("Zerar período"), [modal] { modal.close(true); });
        confirm->setObjectName(QStringLiteral("confirmReset"));
        dialog->addAction(cancel);
        dialog->addAction(confirm);
        return dialog;
    };
    auto dialog = showAppModal<bool>(this, builder);
    const std::optional<bool> answer = co_await dialog;
    if (!self || answer != true) co_return;
    self->m_notifier.resetPlayer(playerId);
}

// ---- Line-ups and two-team scouting

QCoro::Task<> ScoutScreen::openStartersDialog(bool exitOnCancel, QList<qint64> initialLineup) {
    QPointer<ScoutScreen> self(this);
    auto dialog = showStartersDialog(this, m_view.teamPlayers, exitOnCancel, initialLineup);
    const std::optional<QList<qint64>> chosen = co_await dialog;
    if (!self) co_return;
    if (chosen) {
        self->m_notifier.setGameStarters(self->m_selectedGameId, *chosen);
        co_return;
    }
    if (exitOnCancel)
        fireAndForget(self->requestClose(), QStringLiteral("voltar"));
    else
        self->render(self->m_notifier.state());
}

QCoro::Task<> ScoutScreen::openSubstitution(qint64 playerId) {
    const Player *player = m_view.playerById(playerId);
    if (!player || m_view.finished) co_return;
    const Player outgoing = *player;
    QPointer<ScoutScreen> self(this);
    auto sheet = showSubstitutionSheet(this, outgoing, m_view.bench, m_view.team.name.toUpper());
    const SheetChoice choice = co_await sheet;
    if (!self) co_return;
    if (choice.addPlayer) {
        fireAndForget(self->addHomePlayer(), QStringLiteral("cadastrar atleta"));
        co_return;
    }
    if (!choice.incomingId) co_return;
    const Player *incoming = self->m_view.playerById(*choice.incomingId);
    const QString incomingName = incoming ? incoming->displayName() : QString();
    self->m_notifier.addSubstitution(*choice.incomingId, outgoing.id);
    showAppToast(self, incomingName + QStringLiteral(" entrou no lugar de ") +
                           outgoing.displayName() + QStringLiteral("."));
}

QCoro::Task<> ScoutScreen::undoSubstitution() {
    const Substitution *last = nullptr;
    for (const Substitution &sub : m_view.gameSubstitutions)
        if (sub.period == m_view.period) last = &sub;
    if (!last) co_return;
    const Substitution undone = *last;
    const Player *in = m_view.playerById(undone.playerInId);
    const Player *out = m_view.playerById(undone.playerOutId);
    const QString inName = in ? in->displayName() : QStringLiteral("quem entrou");
    const QString outName = out ? out->displayName() : QStringLiteral("quem saiu");
    int n = 0;
    for (const GameEvent &e : m_view.gameEvents)
        if (e.period == m_view.period && e.playerId == undone.playerInId &&
            !e.timestamp.isBefore(undone.timestamp))
            ++n;
    QString text = inName + QStringLiteral(" sai de quadra e ") + outName +
                   QStringLiteral(" volta para a vaga.");
    if (n > 0)
        text += QStringLiteral(" ") +
                (n == 1 ? QStringLiteral("1 lançamento feito")
                        : QString::number(n) + QStringLiteral(" lançamentos feitos")) +
                QStringLiteral(" depois da troca ") +
                (n == 1 ? QStringLiteral("passa") : QStringLiteral("passam")) +
                QStringLiteral(" para ") + outName + QStringLiteral(".");
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(this, QStringLiteral("undoSubstitutionDialog"),
                            QStringLiteral("Desfazer a entrada de ") + inName + QStringLiteral("?"),
                            text, QStringLiteral("Cancelar"), QStringLiteral("Desfazer"), false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    const int k = self->m_notifier.removeLastSubstitution();
    showAppToast(
        self, k == 0 ? QStringLiteral("Substituição desfeita.")
                     : QStringLiteral("Substituição desfeita · ") +
                           (k == 1 ? QStringLiteral("1 lançamento voltou")
                                   : QString::number(k) + QStringLiteral(" lançamentos voltaram")) +
                           QStringLiteral(" para ") + outName + QStringLiteral("."));
}

QCoro::Task<> ScoutScreen::addHomePlayer() {
    auto dialog = showAddHomePlayerDialog(this, m_notifier, m_view.team.id);
    co_await dialog;
}

QCoro::Task<> ScoutScreen::promptOpponentStats() {
    if (m_view.opponentEnabled || m_view.finished) co_return;
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(
        this, QStringLiteral("twoTeamPrompt"), QStringLiteral("Marcar os dois times?"),
        QStringLiteral("Você passa a registrar as estatísticas do adversário na coluna ao lado."),
        QStringLiteral("Cancelar"), QStringLiteral("Ativar"), false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    const qint64 gameId = self->m_selectedGameId;
    self->m_notifier.setGameOpponentStatsEnabled(gameId, true);
    const AppState &now = self->m_notifier.state();
    const bool hasPlayers =
        std::any_of(now.opponentPlayers.cbegin(), now.opponentPlayers.cend(),
                    [&](const OpponentPlayer &p) { return p.gameId == gameId; });
    if (hasPlayers) {
        self->m_showOpponentSide = true;
        self->render(self->m_notifier.state());
        showAppToast(self,
                     QStringLiteral("Marcando os dois times. Alterne na barra acima da lista."));
    } else if (!self->m_opponentRosterPromptShown) {
        self->m_opponentRosterPromptShown = true;
        fireAndForget(self->openOpponentRoster(true), QStringLiteral("atletas do adversário"));
    }
}

QCoro::Task<> ScoutScreen::openOpponentRoster(bool activating) {
    QPointer<ScoutScreen> self(this);
    auto dialog = showOpponentRosterDialog(this, m_notifier, m_selectedGameId, activating,
                                           m_view.opponentName, m_view.team.name.toUpper());
    const RosterOutcome outcome = co_await dialog;
    if (!self) co_return;
    if (outcome == RosterOutcome::cancelled && activating) {
        self->cancelActivation();
        co_return;
    }
    if (outcome == RosterOutcome::scoutOnlyOurTeam) {
        fireAndForget(self->confirmScoutOnlyOurTeam(), QStringLiteral("marcar só o nosso time"));
        co_return;
    }
    self->render(self->m_notifier.state());
}

void ScoutScreen::cancelActivation() {
    m_notifier.setGameOpponentStatsEnabled(m_selectedGameId, false);
    m_showOpponentSide = false;
    m_opponentRosterPromptShown = false;
    m_opponentStartersPromptShown = false;
    render(m_notifier.state());
}

QCoro::Task<> ScoutScreen::confirmScoutOnlyOurTeam() {
    const QString team = m_view.team.name.toUpper();
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(
        this, QStringLiteral("scoutOnlyOurTeam"),
        QStringLiteral("Marcar só o ") + team + QStringLiteral("?"),
        QStringLiteral("O que já foi marcado para ") + m_view.opponentName +
            QStringLiteral(" fica guardado e volta se você ligar o scout duplo de novo. Até lá, o "
                           "placar dele é lançado à mão, quarto a quarto."),
        QStringLiteral("Cancelar"), QStringLiteral("Marcar só o ") + team, false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    self->cancelActivation();
}

QCoro::Task<> ScoutScreen::openOpponentStarters() {
    QPointer<ScoutScreen> self(this);
    auto dialog = showOpponentStartersDialog(this, m_view.opponentPlayers);
    const std::optional<QList<qint64>> chosen = co_await dialog;
    if (!self) co_return;
    if (chosen) {
        self->m_notifier.setOpponentStarters(self->m_selectedGameId, *chosen);
        co_return;
    }
    self->m_notifier.setGameOpponentStatsEnabled(self->m_selectedGameId, false);
    self->m_opponentRosterPromptShown = false;
    self->m_opponentStartersPromptShown = false;
    self->render(self->m_notifier.state());
}

QCoro::Task<> ScoutScreen::openOpponentSubstitution(qint64 opponentPlayerId) {
    const OpponentPlayer *player = m_view.opponentPlayerById(opponentPlayerId);
    if (!player || m_view.finished) co_return;
    const OpponentPlayer outgoing = *player;
    QList<OpponentPlayer> candidates = m_view.opponentPlayers.mid(5);
    candidates.removeIf([&](const OpponentPlayer &p) { return p.id == outgoing.id; });
    if (candidates.isEmpty()) {
        fireAndForget(addOpponentPlayer(), QStringLiteral("cadastrar atleta do adversário"));
        co_return;
    }
    QPointer<ScoutScreen> self(this);
    auto sheet = showOpponentSubstitutionSheet(this, outgoing, candidates);
    const SheetChoice choice = co_await sheet;
    if (!self) co_return;
    if (choice.addPlayer) {
        fireAndForget(self->addOpponentPlayer(), QStringLiteral("cadastrar atleta do adversário"));
        co_return;
    }
    if (choice.incomingId)
        self->m_notifier.substituteOpponentPlayer(*choice.incomingId, outgoing.id);
}

QCoro::Task<> ScoutScreen::addOpponentPlayer() {
    auto dialog = showAddOpponentPlayerDialog(this, m_notifier, m_selectedGameId);
    co_await dialog;
}

QCoro::Task<> ScoutScreen::confirmOpponentReset(qint64 opponentPlayerId) {
    const OpponentPlayer *player = m_view.opponentPlayerById(opponentPlayerId);
    if (!player) co_return;
    const QString name = player->displayName();
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(this, QStringLiteral("resetOpponentDialog"),
                            QStringLiteral("Zerar ") + name + QStringLiteral(" neste período?"),
                            QStringLiteral("Apaga as estatísticas de ") + name +
                                QStringLiteral(" apenas no ") + periodLabel(m_view.period) +
                                QStringLiteral(". Os quartos já salvos não mudam."),
                            QStringLiteral("Cancelar"), QStringLiteral("Zerar período"), true);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    self->m_notifier.resetOpponentPlayer(opponentPlayerId);
}

void ScoutScreen::onOpponentFocusChanged(qint64 opponentPlayerId, bool expanded) {
    if (expanded) {
        m_focusedPlayerId = opponentPlayerId;
        m_focusOnOpponent = true;
        m_focusedRow = firstEnabledRow(m_view.enabledStats);
        m_focusedCell = 0;
    } else {
        m_focusedPlayerId.reset();
        m_focusOnOpponent = false;
        m_focusedRow = 0;
        m_focusedCell = 0;
    }
    renderBody();
    if (expanded) scrollCardIntoView(opponentPlayerId);
}

void ScoutScreen::setShowOpponentSide(bool value) {
    m_showOpponentSide = value;
    m_focusedPlayerId.reset();
    m_focusOnOpponent = false;
    renderBody();
}

} // namespace tessaly
