#pragma once

#include <qcoro/qcorotask.h>

#include "core/app_state/app_state.h"
#include "presentation/scout/logic/scout_body.h"
#include "presentation/scout/logic/scout_rules.h"
#include "presentation/scout/logic/scout_view.h"

#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace tessaly {

class AppContext;
class AppText;
class AppStateNotifier;

namespace scout {
class GhostIconButton;
class PlayerCard;
class SavedPeriodCard;
class ScoutBarButton;
class Scoreboard;
class TeamSwitch;
} // namespace scout

// The full-page live scouting screen of one game: scoreboard and period clock, one card per
// own player on court, counting by mouse and keyboard. Every change of data goes through
// the state's notifier; the screen re-renders from the published state, updating the
// widgets it has and rebuilding the card list only when its shape changes.
class ScoutScreen final : public QWidget {
    Q_OBJECT
public:
    // What the screen takes from the machine, replaceable in tests.
    struct Platform {
        // Milliseconds of a monotonic clock that keeps counting while the machine sleeps.
        std::function<qint64()> monotonicMs;
        // The platform's selection-click haptic feedback.
        std::function<void()> selectionClick;
    };
    static Platform defaultPlatform();

    ScoutScreen(AppContext &context, qint64 selectedGameId, QWidget *parent = nullptr);
    ScoutScreen(AppContext &context, qint64 selectedGameId, Platform platform,
                QWidget *parent = nullptr);
    ~ScoutScreen() override;

    qint64 selectedGameId() const { return m_selectedGameId; }

    // What the screen shows and keeps, for the coach's own eyes in tests.
    const scout::ScoutView &view() const { return m_view; }
    std::optional<qint64> focusedPlayerId() const { return m_focusedPlayerId; }
    bool focusOnOpponent() const { return m_focusOnOpponent; }
    int focusedRow() const { return m_focusedRow; }
    int focusedCell() const { return m_focusedCell; }
    const QSet<qint64> &savedPeriods() const { return m_savedPeriods; }
    qint64 clockSeconds() const;
    bool isClockPaused() const { return !m_clock.isRunning(); }
    bool periodOpen() const;
    bool needsExitConfirmation() const;
    scout::Scoreboard *scoreboard() const { return m_scoreboard; }
    scout::PlayerCard *cardFor(qint64 playerId) const;
    QList<scout::PlayerCard *> cards() const { return m_cards; }
    QScrollArea *bodyScroll() const { return m_scroll; }
    int renderCount() const { return m_renderCount; }
    bool showOpponentSide() const { return m_showOpponentSide; }
    QList<scout::PlayerCard *> opponentCards() const { return m_opponentCards; }
    scout::PlayerCard *opponentCardFor(qint64 opponentPlayerId) const;
    QList<scout::SavedPeriodCard *> savedPeriodCards() const { return m_savedCards; }

    // Reads the clock and redraws its text; the period timer calls it, and tests call it
    // after moving their clock.
    void tickClock();
    // The back button's request: closes at once or after the exit confirmation.
    QCoro::Task<> requestClose();
    // The exit confirmation's sentence: whether the game's last changes are on disk.
    static QString exitDialogText(bool onDisk);
    // Keyboard actions, also reached through the keys.
    void moveFocus(int direction);
    void bumpFocusedStat(int delta);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar();
    QScrollArea *buildBodyScroll();
    void render(const AppState &state);
    void renderTopBar();
    void renderScoreboard();
    void renderBody();
    void rebuildBody();
    void clearBody();
    void addSavedPeriodCards(bool wideBody);
    QWidget *buildColumnsHeader(bool switching);
    QWidget *buildShortRosterNotice();
    void updateCards();
    scout::BodyShape bodyShape() const;
    void scheduleAfterFrame(const AppState &state);

    void toggleCard(qint64 playerId);
    void focusCell(int row, int cell);
    void increment(qint64 playerId, int row, int cell);
    void decrement(qint64 playerId, int row, int cell);
    void maybeHaptic();
    void ensureFocusedRowVisible();
    void scrollCardIntoView(qint64 playerId);
    void scrollTo(int value, int durationMs, QEasingCurve::Type easing = QEasingCurve::InOutCubic);

    void onClockButton();
    void startOrPauseClock();
    void showTimeUpDialog();
    QCoro::Task<> closePeriodAtTimeUp();
    QCoro::Task<> savePeriodEarly();
    void saveAndAdvance(qint64 seconds);
    QCoro::Task<> finishGame();
    QCoro::Task<> openScoutMenu();
    QWidget *buildSavedPeriodCard(const AppState &gameOnly, qint64 period, bool wideBody);
    void closeNow();
    // The exit confirmation; true when the coach chose to leave.
    QCoro::Task<bool> confirmExit();
    // The window's close request: confirmed, it closes the window and so the application.
    QCoro::Task<> quitAfterConfirmation();
    bool storesClock() const;
    QCoro::Task<> confirmReset(qint64 playerId);

    // Line-ups, substitutions and two-team scouting.
    QCoro::Task<> openStartersDialog(bool exitOnCancel, QList<qint64> initialLineup);
    QCoro::Task<> openSubstitution(qint64 playerId);
    QCoro::Task<> undoSubstitution();
    QCoro::Task<> addHomePlayer();
    QCoro::Task<> promptOpponentStats();
    QCoro::Task<> openOpponentRoster(bool activating);
    QCoro::Task<> confirmScoutOnlyOurTeam();
    QCoro::Task<> openOpponentStarters();
    QCoro::Task<> openOpponentSubstitution(qint64 opponentPlayerId);
    QCoro::Task<> addOpponentPlayer();
    QCoro::Task<> confirmOpponentReset(qint64 opponentPlayerId);
    void cancelActivation();
    void runAutomaticPrompts();
    void onOpponentFocusChanged(qint64 opponentPlayerId, bool expanded);
    void setShowOpponentSide(bool value);
    QWidget *buildOpponentColumn();
    QWidget *buildOurColumn();

    AppContext &m_context;
    AppStateNotifier &m_notifier;
    qint64 m_selectedGameId;
    Platform m_platform;
    scout::ScoutViewMemo m_memo;
    scout::ScoutView m_view;
    AppState m_state;

    // Screen state.
    scout::PeriodClock m_clock;
    // When a save last carried the running clock (monotonic milliseconds).
    qint64 m_clockSavedAtMs = 0;
    bool m_timeUpPending = false;
    // A finished game still waiting to be sent; the banner says so.
    bool m_finishedQueued = false;
    std::optional<qint64> m_focusedPlayerId;
    int m_focusedRow = 0;
    int m_focusedCell = 0;
    bool m_focusOnOpponent = false;
    bool m_showOpponentSide = false;
    QSet<qint64> m_savedPeriods;
    // Saved-period cards the coach opened; they stay open across rebuilds of the list.
    QSet<qint64> m_openSavedPeriods;
    bool m_savedPeriodsRestored = false;
    bool m_startersPromptShown = false;
    bool m_opponentStartersPromptShown = false;
    bool m_opponentRosterPromptShown = false;
    bool m_periodSyncScheduled = false;
    bool m_promptsScheduled = false;
    bool m_closing = false;
    // Set while the close that a confirmed "Sair" makes runs, and only then.
    bool m_quitConfirmed = false;
    int m_renderCount = 0;
    std::optional<scout::BodyShape> m_shape;
    QTimer m_periodClock;

    // Widgets.
    QWidget *m_page = nullptr;
    AppText *m_missing = nullptr;
    QWidget *m_topBar = nullptr;
    scout::GhostIconButton *m_backButton = nullptr;
    AppText *m_title = nullptr;
    AppText *m_hint = nullptr;
    scout::GhostIconButton *m_undoButton = nullptr;
    scout::ScoutBarButton *m_twoTeamButton = nullptr;
    scout::ScoutBarButton *m_finishButton = nullptr;
    scout::ScoutBarButton *m_moreButton = nullptr;
    scout::Scoreboard *m_scoreboard = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_bodyContent = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QList<scout::PlayerCard *> m_cards;
    QList<scout::PlayerCard *> m_opponentCards;
    QList<scout::SavedPeriodCard *> m_savedCards;
    // The tabs of a narrow two-team body, when shown; their points follow each event.
    scout::TeamSwitch *m_teamSwitch = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace tessaly
