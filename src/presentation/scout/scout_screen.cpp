/*
 * The scouting screen for one game builds a top bar, a scoreboard and a scrolling body, then
 * redraws all three from every AppState the notifier publishes. render derives a view from the
 * state and clears keyboard focus from players who left the court. It hands state writes and
 * dialogs to scheduleAfterFrame, which runs them on zero-delay timers outside the render. A period
 * clock is polled by tickClock, and its time is written on start, on stop, every few seconds while
 * running, and on destruction. The notifier also reads the clock as its timer source, and reaching
 * zero queues the time-up flow.
 */
#include "presentation/scout/scout_screen.h"

#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/game_stats_dialog.h"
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
#include "presentation/kit/app_widgets.h"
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

// tickClock runs at this interval, so the shown time and the time-up check lag the real clock by
// at most 200 ms.
constexpr int kClockPollMs = 200;
// A running clock is saved this often without any click, so that a crash costs at most a few
// seconds of the time played: the write follows the save's one-second debounce.
constexpr qint64 kRunningClockSaveMs = 4000;

} // namespace

// Uses the real monotonic clock and the selection haptic; the other constructor takes a Platform
// so both can be replaced.
ScoutScreen::Platform ScoutScreen::defaultPlatform() {
    return Platform{&monotonicMillis, &playSelectionClickHaptic};
}

ScoutScreen::ScoutScreen(AppContext &context, qint64 selectedGameId, QWidget *parent)
    : ScoutScreen(context, selectedGameId, defaultPlatform(), parent) {}

// Widgets are built first, and render runs last, because render fills widgets that must already
// exist.
ScoutScreen::ScoutScreen(AppContext &context, qint64 selectedGameId, Platform platform,
                         QWidget *parent)
    : QWidget(parent), m_context(context), m_notifier(context.state()),
      m_selectedGameId(selectedGameId), m_platform(std::move(platform)) {
    setObjectName(QStringLiteral("ScoutScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // A Platform with either function left empty falls back to the default, so later calls through
    // m_platform always have a target.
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

    // m_missing and m_page share the stack, and render shows only one of them: the message when
    // the game or team is not found, otherwise the page.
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

    page->addWidget(buildTopBar());

    // Scoreboard, centred, at most 780 wide.
    m_scoreboard = new Scoreboard();
    // Both stepper buttons change the opponent's score by one through the notifier; only plus
    // plays the haptic. The new score comes back through stateChanged and render.
    m_scoreboard->onClockButton = [this] { onClockButton(); };
    m_scoreboard->onStepperPlus = [this] {
        maybeHaptic();
        m_notifier.incrementOpponentScore(1);
    };
    m_scoreboard->onStepperMinus = [this] { m_notifier.incrementOpponentScore(-1); };
    auto *boardRow = new QHBoxLayout();
    boardRow->setContentsMargins(0, 0, 0, 0);
    boardRow->addStretch(1);
    // Stretches of 1, 100 and 1 leave the board nearly the full row, with thin margins on either
    // side.
    boardRow->addWidget(m_scoreboard, 100);
    boardRow->addStretch(1);
    page->addLayout(boardRow);

    page->addWidget(buildBodyScroll(), 1);

    // The clock: restored from the stored seconds for the game's own period, paused.
    const AppState &s = m_notifier.state();
    // Uses the game's own entry in gameCurrentPeriod, or the global currentPeriod when the game
    // has none, and passes it to restoredClockSeconds along with the stored timer seconds.
    const qint64 storedPeriod = s.gameCurrentPeriod.value(selectedGameId, s.currentPeriod);
    m_clock.reset(restoredClockSeconds(s.scoutTimerSeconds, storedPeriod));
    m_periodClock.setInterval(kClockPollMs);
    connect(&m_periodClock, &QTimer::timeout, this, &ScoutScreen::tickClock);
    m_periodClock.start();
    // Whatever the notifier writes while this screen is open carries the clock's time, so that
    // a crash brings the game back at the time played, not at the period's full length.
    m_notifier.setScoutTimerSource(this, [this]() -> std::optional<qint64> {
        // Gives no time for a finished or missing game, so the notifier does not write this
        // screen's clock over the stored one.
        if (!storesClock()) return std::nullopt;
        return clockSeconds();
    });

    // Every published state re-renders; render(s) just below draws the state as it is now, since
    // no signal has arrived yet.
    connect(&m_notifier, &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    render(s);
}

QWidget *ScoutScreen::buildTopBar() {
    m_topBar = new AppTopBar();
    m_topBar->setObjectName(QStringLiteral("scoutTopBar"));
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(12, 10, 12, 10);
    bar->setSpacing(5);
    // The callbacks can fire after the screen is deleted; the QPointer is then null and they do
    // nothing.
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
    return m_topBar;
}

QScrollArea *ScoutScreen::buildBodyScroll() {
    // The body takes no focus, so the arrow and WASD keys reach keyPressEvent instead of scrolling
    // the area.
    m_scroll = verticalScrollArea(QStringLiteral("scoutBody"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAutoFillBackground(false);
    m_bodyContent = new QWidget();
    m_bodyContent->setAutoFillBackground(false);
    m_bodyLayout = new QVBoxLayout(m_bodyContent);
    m_bodyLayout->setSpacing(0);
    m_scroll->setWidget(m_bodyContent);
    return m_scroll;
}

ScoutScreen::~ScoutScreen() {
    // Polling stops first so tickClock cannot run during teardown. The timer source is cleared
    // before the final write because its lambda captures this screen.
    m_periodClock.stop();
    // The write below publishes a state; this half-destroyed screen must not render it.
    disconnect(&m_notifier, nullptr, this, nullptr);
    m_notifier.clearScoutTimerSource(this);
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
}

// The stored clock belongs to the unfinished game; viewing a finished one, or a game that is
// gone, leaves it alone.
bool ScoutScreen::storesClock() const {
    // For example, a found game and team that are not yet finished give true; once the game is
    // finished, or if either is missing, it gives false.
    return m_view.gameFound && m_view.teamFound && !m_view.finished;
}

qint64 ScoutScreen::clockSeconds() const {
    // Reads the clock at the current monotonic time without changing or saving it.
    return m_clock.remainingSeconds(m_platform.monotonicMs());
}

bool ScoutScreen::periodOpen() const {
    // A period stays open until it enters m_savedPeriods. For example, at period 3 with {1, 2}
    // saved, period 3 is open; a finished game has no open period.
    return !m_view.finished && !m_savedPeriods.contains(m_view.period);
}

bool ScoutScreen::needsExitConfirmation() const {
    // An unfinished game asks before leaving if it has any event, is past period 1, or the
    // opponent has points. A fresh game in period 1 with nothing recorded leaves without asking.
    return !m_view.finished &&
           (!m_view.gameEvents.isEmpty() || m_view.period > 1 || m_view.opponentTotal > 0);
}

PlayerCard *ScoutScreen::cardFor(qint64 playerId) const {
    // Linear search over the current cards; gives nullptr when no card has this player.
    for (PlayerCard *card : m_cards)
        if (card->playerId() == playerId) return card;
    return nullptr;
}

// ---- Rendering

void ScoutScreen::render(const AppState &state) {
    ++m_renderCount;
    m_state = state;
    m_view = deriveScoutView(state, m_selectedGameId, m_memo);
    // True only for a finished game that the state marks as queued.
    m_finishedQueued = m_view.finished && isGameQueued(state, m_selectedGameId);
    // A missing game or team returns before the focus, clock and scheduleAfterFrame steps, so it
    // triggers no writes and no prompts.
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
    // Opponent focus is dropped when two-team marking is off or the player is not among the
    // opponent's players on court. m_focusOnOpponent is also cleared, so later focus falls on our
    // players.
    if (m_focusedPlayerId && m_focusOnOpponent) {
        const QList<OpponentPlayer> court = scout::opponentOnCourt(m_view);
        if (!m_view.opponentEnabled ||
            std::none_of(court.cbegin(), court.cend(),
                         [&](const OpponentPlayer &p) { return p.id == *m_focusedPlayerId; })) {
            m_focusedPlayerId.reset();
            m_focusOnOpponent = false;
        }
    }
    // A game seen as finished stops a running clock here; pausing does not itself write the time.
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
    // Undo shows only on an unfinished game with a substitution in the current period;
    // substitutions from earlier periods do not count.
    const bool undo =
        !finished && std::any_of(m_view.gameSubstitutions.cbegin(), m_view.gameSubstitutions.cend(),
                                 [&](const Substitution &s) { return s.period == m_view.period; });
    m_undoButton->setVisible(undo);

    QPointer<ScoutScreen> self(this);
    // With opponent marking on, the button opens the opponent roster; otherwise it offers to mark
    // both teams. On a finished game it has the off look and an empty callback.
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
    // Our name is upper-cased; the opponent's name is shown as the view gives it.
    c.ourName = m_view.team.name.toUpper();
    c.ourLogo = m_view.ourLogo;
    c.opponentName = m_view.opponentName;
    c.opponentLogo = m_view.opponentLogo;
    c.ourTotal = m_view.ourTotal;
    c.opponentTotal = m_view.opponentTotal;
    c.ourPointsByPeriod = m_view.ourPointsByPeriod;
    c.opponentPointsByPeriod = m_view.opponentPointsByPeriod;
    c.period = m_view.period;
    // The stepper shows only while the opponent is not marked player by player and the current
    // period is open.
    c.showStepper = !m_view.opponentEnabled && periodOpen();
    c.wide = isWideLayout(this);
    m_scoreboard->setContent(c);
    // The clock face is refreshed with the board, so a resize or new state also updates its look.
    tickClock();
}

void ScoutScreen::tickClock() {
    // Nothing to show or save until the game and team are found.
    if (!m_view.gameFound || !m_view.teamFound) return;
    const qint64 now = m_platform.monotonicMs();
    qint64 seconds = m_clock.remainingSeconds(now);
    // A running clock that reaches zero is paused and reset to exactly 0, so it never reports
    // negative time. The time-up flow is then queued through scheduleAfterFrame rather than run
    // inside the tick, and the early return skips the periodic save.
    if (m_clock.isRunning() && seconds <= 0) {
        m_clock.pause(now);
        m_clock.reset(0);
        seconds = 0;
        m_timeUpPending = true;
        m_scoreboard->setClock(0, ClockLook::timeUp);
        scheduleAfterFrame(m_state);
        return;
    }
    // For example, a clock started at 10000 ms, which sets m_clockSavedAtMs, asks for saves at the
    // first 200 ms tick at or after 14000, then 18000, and so on, only while the game is stored.
    if (m_clock.isRunning() && storesClock() && now - m_clockSavedAtMs >= kRunningClockSaveMs) {
        m_clockSavedAtMs = now;
        m_notifier.requestClockSave();
    }
    // Looks in order of precedence: finished, then an open period at zero (time up), then running,
    // else paused. A saved period at zero therefore shows paused.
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
    // A click at zero in an open period starts the end-of-period flow instead of restarting the
    // clock.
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
    // Restarts the save interval from this explicit write, so the next periodic save comes a full
    // interval later.
    m_clockSavedAtMs = now;
    tickClock();
    // On disk as it starts and as it stops; while it runs, every few seconds (tickClock).
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
}

void ScoutScreen::showTimeUpDialog() {
    // The period close runs asynchronously; this method returns at once.
    fireAndForget(closePeriodAtTimeUp(), QStringLiteral("fim do período"));
}

// Work that must not run inside a render: state writes and dialogs.
void ScoutScreen::scheduleAfterFrame(const AppState &state) {
    QPointer<ScoutScreen> self(this);
    // When this game is the selected one but its period differs from the state's currentPeriod,
    // one setPeriod is queued. The flag stops duplicate timers, and the timer checks the latest
    // state again because it may have changed meanwhile.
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
    // Rebuilds the saved periods once, when none are known and the game is past period 1 or
    // finished. For example, period 3 unfinished gives {1, 2}; finished at period 4 gives {1, 2,
    // 3, 4}. The re-render then shows periodOpen and the stepper with those values.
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
    // Only one prompt timer is pending at a time; runAutomaticPrompts clears the flag when it
    // runs.
    if (!m_promptsScheduled) {
        m_promptsScheduled = true;
        QTimer::singleShot(0, this, [self] {
            if (self) self->runAutomaticPrompts();
        });
    }
    // Clears the flag that tickClock set when the clock hit zero, so the dialog is queued once.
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
    // Clears the flag first, so any later render can schedule another check.
    if (m_closing || !m_view.gameFound || !m_view.teamFound || m_view.finished) return;
    // A screen covered by another page, or under a dialog, asks later.
    if (AppWindow *w = AppWindow::of(this); w && (w->hasOpenModal() || !w->isOnTopPage(this)))
        return;
    // The starters dialog needs at least five team players and opens only once. The return keeps
    // it to one dialog per call; the opponent prompts wait for a later check.
    if (m_view.startersMissing && m_view.teamPlayers.size() >= 5 && !m_startersPromptShown) {
        m_startersPromptShown = true;
        fireAndForget(openStartersDialog(true, {}), QStringLiteral("titulares"));
        return;
    }
    // For the opponent, the roster opens while there are fewer than five opponent players,
    // otherwise the starters; each opens at most once.
    if (!m_view.opponentEnabled || m_view.opponentStartersDefined) return;
    if (m_view.opponentPlayers.size() < 5 && !m_opponentRosterPromptShown) {
        m_opponentRosterPromptShown = true;
        fireAndForget(openOpponentRoster(true), QStringLiteral("atletas do adversário"));
    } else if (m_view.opponentPlayers.size() >= 5 && !m_opponentStartersPromptShown) {
        m_opponentStartersPromptShown = true;
        fireAndForget(openOpponentStarters(), QStringLiteral("titulares do adversário"));
    }
}

// ---- Keys

bool ScoutScreen::event(QEvent *event) {
    // Tab switches the made and missed cells instead of moving the keyboard focus.
    if (event->type() == QEvent::KeyPress) {
        // Tab is handled in event() because QWidget::event would otherwise use it to move focus
        // before keyPressEvent sees it. It is consumed even when no player is focused.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Switches between cells 0 and 1 only when a player is focused and the focused row is
            // below 4.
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
        // Auto-repeat is ignored, so holding Escape does not queue repeated close requests.
        if (!event->isAutoRepeat()) fireAndForget(requestClose(), QStringLiteral("voltar"));
        break;
    default:
        // Other keys get the default handling and return without being accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScoutScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The layout-dependent parts are redrawn from the current view without deriving it again;
    // m_shape is cleared before renderBody runs at the new size.
    if (m_view.gameFound && m_view.teamFound) {
        renderTopBar();
        renderScoreboard();
        m_shape.reset();
        renderBody();
    }
}

void ScoutScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Takes focus on show, so the screen's keys work without a click.
    setFocus(Qt::OtherFocusReason);
    // Only one window is watched: the filter moves when the top-level window changes.
    if (QWidget *w = window(); w && w != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
}

// Closing the window while a game is being scouted goes through the same confirmation as
// the back button, and then ends the application.
bool ScoutScreen::eventFilter(QObject *watched, QEvent *event) {
    // A window whose data folder another Tessaly took cannot keep the game for the home card
    // this question points to: the window's own question at close tells what is lost. A close
    // that ends a quit already under way (the coach answered the window's question about the
    // disk) is no new request to leave.
    if (watched == m_watchedWindow && event->type() == QEvent::Close && !m_closing &&
        !m_quitConfirmed && !m_notifier.isQuitting() && needsExitConfirmation() &&
        !m_context.dataFolderLost()) {
        // Only the top page intercepts the close. Ignoring the event keeps the window open while
        // quitAfterConfirmation asks; otherwise the close goes through unchanged.
        AppWindow *w = AppWindow::of(this);
        if (w && w->topPage() == this) {
            event->ignore();
            fireAndForget(quitAfterConfirmation(), QStringLiteral("sair"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly
