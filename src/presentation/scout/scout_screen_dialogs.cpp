// The scouting screen's dialogs: periods, the game's end, leaving, line-ups and the
// opponent's roster. Each checks that the screen still exists after it waits.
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
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using namespace scout;

namespace {

// The question before a player's statistics of one period are cleared, for either team.
NamedText resetTitle(const QString &name) {
    return NamedText(QStringLiteral("Zerar "))
        .withName(name)
        .with(QStringLiteral(" neste período?"));
}

// The body of the reset question: it names the player and the period label. Both the home reset
// and the opponent reset use it.
NamedText resetText(const QString &name, const QString &periodText) {
    return NamedText(QStringLiteral("Apaga as estatísticas de "))
        .withName(name)
        .with(QStringLiteral(" apenas no ") + periodText +
              QStringLiteral(". Os quartos já salvos não mudam."));
}

} // namespace

// Asks whether to save the period whose clock has run out. The period is read before the dialog
// opens, so the answer only counts for that period.
QCoro::Task<> ScoutScreen::closePeriodAtTimeUp() {
    QPointer<ScoutScreen> self(this);
    const qint64 period = m_view.period;
    auto asking = ::tessaly::showTimeUpDialog(this, period);
    const bool save = co_await asking;
    // If the screen is gone, the coach declined, or the period moved on while the dialog was open
    // (for example, saved from the menu), nothing is saved. Otherwise the answer would close a
    // period that is already closed.
    if (!self || !save || m_view.period != period) co_return;
    // The whole period was played when its clock ran out, whatever the clock read.
    saveAndAdvance(scout::periodLength(period));
}

// Saves the current period before its clock runs out, using the time actually played. If the coach
// cancels, the clock is started again only when this method was the one that stopped it.
QCoro::Task<> ScoutScreen::savePeriodEarly() {
    QPointer<ScoutScreen> self(this);
    if (!periodOpen()) co_return;
    const qint64 period = m_view.period;
    // The played seconds are fixed from the clock as it reads now, before the pause and the
    // dialog, so time spent reading the dialog is never counted.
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
    // A yes for a period that is no longer current does not save. It falls through to the restart
    // check below, like a cancel.
    if (save && m_view.period == period) {
        saveAndAdvance(played);
        co_return;
    }
    // The clock restarts only if this call stopped it, the period is still open, and nothing else
    // started it while the dialog was up.
    if (stoppedHere && periodOpen() && !m_clock.isRunning()) {
        m_clock.start(m_platform.monotonicMs());
        tickClock();
    }
}

// Closes the current period with the given playing time and sets up the next one. A finished game,
// or a period already in m_savedPeriods, returns at once, so a period reaching here twice (time-up
// and an early save) is saved only once.
void ScoutScreen::saveAndAdvance(qint64 seconds) {
    const qint64 period = m_view.period;
    if (m_view.finished || m_savedPeriods.contains(period)) return;
    const qint64 next = period + 1;
    // The period is marked saved before anything else runs, so any later call for it stops at the
    // guard above.
    m_savedPeriods.insert(period);
    m_focusedPlayerId.reset();
    m_focusOnOpponent = false;
    m_timeUpPending = false;
    // The clock is paused and then reset to the next period's length, so the new period starts
    // stopped with a full clock.
    m_clock.pause(m_platform.monotonicMs());
    m_clock.reset(scout::periodLength(next));
    scout::savePeriodAndAdvance(m_notifier, m_selectedGameId, period, seconds);
    render(m_notifier.state());
    // Scrolls back to the top with an OutCubic easing, so the new period starts at the head of the
    // list.
    scrollTo(0, 260, QEasingCurve::OutCubic);
}

// Ends the game through finishScoutedGame. It passes the totals and the number of periods saved so
// far, which does not yet include the last one.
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

// Opens the game menu from a snapshot of the screen's state and runs the chosen action. It does
// nothing until both the game and the team are found.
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
    // A dismissed menu gives no action. If the screen closed while the menu was open, every action
    // is dropped.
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
        // The snapshot taken before the menu opened is checked again, so a locked or finished
        // line-up never reaches the starters dialog.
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

// ---- Leaving and confirmations

QCoro::Task<> ScoutScreen::requestClose() {
    // m_closing is set by closeNow, so a second close request while one is under way does nothing.
    if (m_closing) co_return;
    // When there is nothing to confirm, the screen closes at once, without a dialog.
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

// Asks for confirmation when the whole application window is closing. If the coach agrees, the
// window is closed again with m_quitConfirmed set, so that close goes through without asking
// twice.
QCoro::Task<> ScoutScreen::quitAfterConfirmation() {
    QPointer<ScoutScreen> self(this);
    // Until the coach answers, and through the close that "Sair" makes.
    const AppWindow::CloseQuestion closing(AppWindow::of(this));
    auto asking = confirmExit();
    const bool leave = co_await asking;
    // If the screen was closed by other means while the dialog was open (m_closing), the window is
    // not closed a second time.
    if (!self || !leave || m_closing) co_return;
    if (storesClock()) m_notifier.setScoutTimerState(clockSeconds());
    // The answer holds for this close alone: a quit held back by unsaved data and then taken
    // back leaves the game open, and the next close asks again.
    m_quitConfirmed = true;
    if (m_watchedWindow) m_watchedWindow->close();
    // The flag is cleared only if the screen survived the close. If the close deleted it, no
    // member may be touched.
    if (self) m_quitConfirmed = false;
}

// Picks one of the two exit sentences: onDisk selects the one saying the game is stored. The other
// warns that the latest changes are not yet saved on this device.
QString ScoutScreen::exitDialogText(bool onDisk) {
    // The card is named as the home screen titles it, which is where the coach looks for it.
    if (onDisk)
        return QStringLiteral("A partida continua guardada: você volta para ela pelo cartão "
                              "\"Scout\" na tela inicial.");
    return QStringLiteral("As últimas alterações desta partida ainda não foram salvas neste "
                          "aparelho. Você volta para ela pelo cartão \"Scout\" na tela "
                          "inicial.");
}

// Shows the exit question and returns true only when the coach picks Sair and the screen still
// exists. Closing the modal any other way gives nullopt, which counts as staying.
QCoro::Task<bool> ScoutScreen::confirmExit() {
    QPointer<ScoutScreen> self(this);
    const QWidget *screen = this;
    AppStateNotifier *notifier = &m_notifier;
    auto builder = [screen, notifier](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("exitScoutDialog"));
        auto *title = new AppModalTitle(QStringLiteral("Sair do scout?"));
        followModalBodyWidth(title, screen);
        dialog->setTitle(title);
        // Says whether the game is on disk as it is now, and follows the disk while it is open.
        // Both sentences stand in one stack, which keeps the height of the longer, so the
        // buttons never move under the pointer; the running clock's own saves do not count.
        const AppTextStyle style =
            currentAppTheme().text(AppTextRole::bodyMedium).withLineHeight(1.5);
        auto *sentence = new QWidget();
        sentence->setObjectName(QStringLiteral("exitScoutSentence"));
        auto *sentences = new QStackedLayout(sentence);
        sentences->setContentsMargins(0, 0, 0, 0);
        // The loop order fixes the stack's indices: index 0 holds the not-saved sentence and index
        // 1 the saved one. The follow lambda relies on this order.
        for (const bool onDisk : {false, true}) {
            auto *text = new AppText(exitDialogText(onDisk), style, AppColor::textMuted);
            sentences->addWidget(text);
        }
        // A data file removed or replaced under the application holds nothing of the game,
        // whatever was written before.
        auto follow = [sentences, notifier] {
            // The work counts as on disk only when the notifier reports it written and also
            // reports that the written file has not gone missing. If either fails, the not-saved
            // sentence is shown.
            const bool onDisk = notifier->isWorkOnDisk() && !notifier->writtenFileNotOnDisk();
            sentences->setCurrentIndex(onDisk ? 1 : 0);
        };
        follow();
        // Ends with the sentence, so with the dialog. Nothing tells of a file that goes under
        // the application: it is looked at every second too.
        QObject::connect(notifier, &AppStateNotifier::saveStatusChanged, sentence, follow);
        // The timer is a child of the sentence widget, so it stops and is deleted with the dialog.
        auto *look = new QTimer(sentence);
        look->setInterval(1000);
        QObject::connect(look, &QTimer::timeout, sentence, follow);
        look->start();
        dialog->setContent(sentence, QMargins(22, 0, 22, 20), false);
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
    // A missing answer, or a false one, means stay. A destroyed screen also means stay, so the
    // caller never acts on a screen that has gone.
    co_return !self.isNull() && answer == true;
}

// Sets m_closing first, so repeated calls and later requestClose calls return at once. The page is
// popped only while this screen is on top, so another page is never popped by mistake.
void ScoutScreen::closeNow() {
    if (m_closing) return;
    m_closing = true;
    if (AppWindow *w = AppWindow::of(this)) {
        if (w->topPage() == this || w->isOnTopPage(this)) w->popPage();
    }
}

// Asks before clearing one home player's statistics for the current period. The name and the
// period label are copied into the builder before the await, because the view may change while the
// dialog is open.
QCoro::Task<> ScoutScreen::confirmReset(qint64 playerId) {
    const Player *player = m_view.playerById(playerId);
    if (!player) co_return;
    const QString name = player->displayName();
    const QString periodText = scout::periodLabel(m_view.period);
    QPointer<ScoutScreen> self(this);
    const QWidget *screen = this;
    auto builder = [name, periodText, screen](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("resetPlayerDialog"));
        auto *title = new AppModalTitle(resetTitle(name));
        followModalBodyWidth(title, screen);
        dialog->setTitle(title);
        dialog->setContentText(resetText(name, periodText));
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
    // Only an explicit yes resets. A dismissed dialog gives nullopt and does nothing.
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

// Offers the bench players to replace one home player. Finished games and unknown ids do nothing.
// If the sheet is answered with "add player", the registration dialog opens instead of a
// substitution.
QCoro::Task<> ScoutScreen::openSubstitution(qint64 playerId) {
    const Player *player = m_view.playerById(playerId);
    if (!player || m_view.finished) co_return;
    // The outgoing player is copied because the pointer points into m_view, which may be rebuilt
    // while the sheet is open.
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
    // The incoming player is looked up after the await. If that id is not found, the toast starts
    // with an empty name, but the substitution is still stored.
    const Player *incoming = self->m_view.playerById(*choice.incomingId);
    const QString incomingName = incoming ? incoming->displayName() : QString();
    self->m_notifier.addSubstitution(*choice.incomingId, outgoing.id);
    showAppToast(self, incomingName + QStringLiteral(" entrou no lugar de ") +
                           outgoing.displayName() + QStringLiteral("."));
}

// Offers to undo the latest substitution of the current period. The loop keeps overwriting last,
// so it ends on the final matching entry. Nothing happens if this period has no substitution.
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
    // This counts the incoming player's events in this period at or after the substitution time.
    // The dialog says these events pass to the player who returns.
    int n = 0;
    for (const GameEvent &e : m_view.gameEvents)
        if (e.period == m_view.period && e.playerId == undone.playerInId &&
            !e.timestamp.isBefore(undone.timestamp))
            ++n;
    NamedText text = NamedText::ofName(inName)
                         .with(QStringLiteral(" sai de quadra e "))
                         .withName(outName)
                         .with(QStringLiteral(" volta para a vaga."));
    // The wording follows the count: n = 1 gives "1 lançamento feito … passa para", and n = 3
    // gives "3 lançamentos feitos … passam para". With n = 0 the sentence is left out.
    if (n > 0)
        text.with(QStringLiteral(" ") +
                  (n == 1 ? QStringLiteral("1 lançamento feito")
                          : QString::number(n) + QStringLiteral(" lançamentos feitos")) +
                  QStringLiteral(" depois da troca ") +
                  (n == 1 ? QStringLiteral("passa") : QStringLiteral("passam")) +
                  QStringLiteral(" para "))
            .withName(outName)
            .with(QStringLiteral("."));
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(this, QStringLiteral("undoSubstitutionDialog"),
                            NamedText(QStringLiteral("Desfazer a entrada de "))
                                .withName(inName)
                                .with(QStringLiteral("?")),
                            text, QStringLiteral("Cancelar"), QStringLiteral("Desfazer"), false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    // The toast uses the count that removeLastSubstitution returns, not n. The count shown is the
    // number of events actually moved.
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

// Asks whether to start recording the opponent's statistics too. If the answer is yes, the switch
// opens the opponent's side when that game already has opponent players. Otherwise it asks for the
// roster once.
QCoro::Task<> ScoutScreen::promptOpponentStats() {
    if (m_view.opponentEnabled || m_view.finished) co_return;
    QPointer<ScoutScreen> self(this);
    // A body narrower than 900 px shows one team at a time, under the bar that switches them:
    // there is no column beside ours to point to. The words follow the window while open.
    const auto text = [](int width) {
        return NamedText(
            width >= 900
                ? QStringLiteral(
                      "Você passa a registrar as estatísticas do adversário na coluna ao lado.")
                : QStringLiteral("Você passa a registrar as estatísticas do adversário também: "
                                 "alterne entre os times na barra acima da lista."));
    };
    auto ask =
        askToConfirm(this, QStringLiteral("twoTeamPrompt"), QStringLiteral("Marcar os dois times?"),
                     text, QStringLiteral("Cancelar"), QStringLiteral("Ativar"), false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    const qint64 gameId = self->m_selectedGameId;
    self->m_notifier.setGameOpponentStatsEnabled(gameId, true);
    const AppState &now = self->m_notifier.state();
    // Only opponent players of this game count. Players from other games do not avoid the roster
    // prompt.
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

// Opens the opponent roster. Cancelling it while it is part of an activation turns opponent
// scouting back off. The "scout only our team" answer asks for confirmation first. Any other
// outcome re-renders.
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

// Turns opponent scouting off for the game and clears the side choice and both prompt flags, so a
// later activation starts from the beginning.
void ScoutScreen::cancelActivation() {
    m_notifier.setGameOpponentStatsEnabled(m_selectedGameId, false);
    m_showOpponentSide = false;
    m_opponentRosterPromptShown = false;
    m_opponentStartersPromptShown = false;
    render(m_notifier.state());
}

// Confirms going back to scouting only our team, naming the team in upper case in both the title
// and the button. A yes undoes the activation through cancelActivation.
QCoro::Task<> ScoutScreen::confirmScoutOnlyOurTeam() {
    const QString team = m_view.team.name.toUpper();
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(
        this, QStringLiteral("scoutOnlyOurTeam"),
        NamedText(QStringLiteral("Marcar só o ")).withName(team).with(QStringLiteral("?")),
        NamedText(QStringLiteral("O que já foi marcado para "))
            .withName(m_view.opponentName)
            .with(QStringLiteral(" fica guardado e volta se você ligar o scout duplo de novo. Até "
                                 "lá, o placar dele é lançado à mão, quarto a quarto.")),
        QStringLiteral("Cancelar"), QStringLiteral("Marcar só o ") + team, false);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    self->cancelActivation();
}

// Lets the coach pick the opponent's starting five. On cancel, opponent scouting is turned off and
// both prompt flags are cleared. Unlike cancelActivation, it does not change m_showOpponentSide.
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
    // Candidates are the opponent players after the first five entries, minus the outgoing player.
    // If there are none, registration opens directly, without the sheet.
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
    // Nothing is stored when the sheet is dismissed without choosing an incoming player.
    if (choice.incomingId)
        self->m_notifier.substituteOpponentPlayer(*choice.incomingId, outgoing.id);
}

QCoro::Task<> ScoutScreen::addOpponentPlayer() {
    auto dialog = showAddOpponentPlayerDialog(this, m_notifier, m_selectedGameId);
    co_await dialog;
}

// The opponent version of the reset question. It reuses the same title and body as the home reset,
// and its answer goes to resetOpponentPlayer.
QCoro::Task<> ScoutScreen::confirmOpponentReset(qint64 opponentPlayerId) {
    const OpponentPlayer *player = m_view.opponentPlayerById(opponentPlayerId);
    if (!player) co_return;
    const QString name = player->displayName();
    QPointer<ScoutScreen> self(this);
    auto ask = askToConfirm(this, QStringLiteral("resetOpponentDialog"), resetTitle(name),
                            resetText(name, scout::periodLabel(m_view.period)),
                            QStringLiteral("Cancelar"), QStringLiteral("Zerar período"), true);
    const bool yes = co_await ask;
    if (!self || !yes) co_return;
    self->m_notifier.resetOpponentPlayer(opponentPlayerId);
}

// Opening an opponent card focuses that player and starts on the first enabled stat row, first
// cell. Closing it clears all focus.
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
    // The scroll comes after renderBody so that the card it scrolls to has already been built.
    if (expanded) scrollCardIntoView(opponentPlayerId);
}

// Switching sides drops any focused player, because that player belongs to the side being hidden.
void ScoutScreen::setShowOpponentSide(bool value) {
    m_showOpponentSide = value;
    m_focusedPlayerId.reset();
    m_focusOnOpponent = false;
    renderBody();
}

} // namespace tessaly
