// The scouting screen's body: the saved-period cards, the player columns and the focus
// that moves over their statistics.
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
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using namespace scout;

BodyShape ScoutScreen::bodyShape() const {
    BodyMarks marks;
    marks.finishedQueued = m_finishedQueued;
    marks.periodOpen = periodOpen();
    marks.focusedPlayerId = m_focusedPlayerId;
    marks.focusOnOpponent = m_focusOnOpponent;
    marks.savedPeriods = m_savedPeriods;
    // The same 900-pixel cutoff decides wideBody in rebuildBody, so a resize across it changes the
    // shape and forces a rebuild.
    marks.wide = width() >= 900;
    marks.showOpponentSide = m_showOpponentSide;
    return bodyShapeOf(m_view, marks);
}

// Builds the body's widgets again only when the shape differs from the one they were built from;
// otherwise updateCards patches names, points and counts in place. m_shape starts empty, so the
// first call always rebuilds.
void ScoutScreen::renderBody() {
    BodyShape shape = bodyShape();
    if (shape != m_shape) {
        // From here m_shape describes the widgets that rebuildBody is about to create.
        m_shape = std::move(shape);
        rebuildBody();
    }
    updateCards();
}

// Empties the body, then lays it out top to bottom. The saved-period cards come first. Below them
// goes exactly one of these: the finished-game banner, nothing while no period is open, the
// short-roster notice, or the column header with the player columns. The checks run in that order,
// so a finished game wins over a closed period, and a closed period wins over a short roster.
void ScoutScreen::rebuildBody() {
    const bool wideBody = width() >= 900;
    // Two-team scouting shows both columns side by side in a wide body; a narrow body shows one
    // column at a time, chosen by the team switch.
    const bool besides = m_view.opponentEnabled && wideBody;
    const bool switching = m_view.opponentEnabled && !wideBody;
    const int maxWidth = besides ? 1280 : 780;
    clearBody();
    // Centres the content within maxWidth. At width 1000 with one column, (1000 - 780) / 2 + 12 =
    // 122 on each side; at width 600 the formula gives -78, so std::max keeps the 12-pixel
    // minimum.
    const int sidePad = std::max(12, (width() - maxWidth) / 2 + 12);
    // The bottom margin of 60% of the window height raises the scroll bar's maximum, so scrollTo
    // can bring the lowest cards up the viewport instead of being clamped short.
    m_bodyLayout->setContentsMargins(sidePad, 4, sidePad, int(0.6 * window()->height()));
    // Added before the early returns, so saved periods stay visible after the game is finished or
    // between periods.
    addSavedPeriodCards(wideBody);

    if (m_view.finished) {
        m_bodyLayout->addWidget(buildFinishedGameBanner(m_finishedQueued));
        m_bodyLayout->addStretch(1);
        return;
    }
    if (!periodOpen()) {
        m_bodyLayout->addStretch(1);
        return;
    }
    if (m_view.shortRoster) {
        m_bodyLayout->addWidget(buildShortRosterNotice());
        m_bodyLayout->addStretch(1);
        return;
    }
    m_bodyLayout->addWidget(buildColumnsHeader(switching));
    // Both columns get stretch 1 and align to the top, so they share the width equally even when
    // their card counts differ.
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

// Over the cards: the team switch of a narrow two-team body, or the on-court header.
QWidget *ScoutScreen::buildColumnsHeader(bool switching) {
    // The switch's callback holds a QPointer, so a toggle arriving after the screen is gone does
    // nothing.
    if (!switching) return buildOnCourtHeader();
    QPointer<ScoutScreen> self(this);
    auto *sw = new TeamSwitch(m_showOpponentSide, m_view.team.name.toUpper(), m_view.opponentName,
                              m_view.ourPointsIn(m_view.period),
                              m_view.opponentPointsIn(m_view.period), [self](bool v) {
                                  if (self) self->setShowOpponentSide(v);
                              });
    // Kept so updateCards can refresh the two point totals without a rebuild; clearBody sets it
    // back to null because the widget is then pending deletion.
    m_teamSwitch = sw;
    auto *box = new QWidget();
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 14, 0, 10);
    bl->addWidget(sw);
    return box;
}

// Shown instead of the columns when the view reports a short roster. The sentence gets the
// upper-cased team name and the number of registered players, and the button starts addHomePlayer
// without awaiting it.
QWidget *ScoutScreen::buildShortRosterNotice() {
    QPointer<ScoutScreen> self(this);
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
    auto *text = new AppText(shortRosterText(m_view.team.name.toUpper(), m_view.teamPlayers.size()),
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
    return box;
}

// A card's click handler may be running: old widgets go later.
void ScoutScreen::clearBody() {
    // takeAt(0) until it returns null removes every item, including spacings and stretches, which
    // have no widget and are only deleted. Widgets are hidden at once so they vanish from this
    // frame, and deleted later so that a card whose click handler started this rebuild is still
    // alive when that handler returns.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These lists would otherwise point at widgets pending deletion; each build function refills
    // them.
    m_cards.clear();
    m_opponentCards.clear();
    m_savedCards.clear();
    m_teamSwitch = nullptr;
}

void ScoutScreen::addSavedPeriodCards(bool wideBody) {
    // One card per saved period, in the order sortedPeriods returns; with no saved period the game
    // slices below are not copied at all.
    const QList<qint64> saved = sortedPeriods(m_savedPeriods);
    if (saved.isEmpty()) return;
    // The cards read only this game's events: hand them the game's slices instead of the
    // whole history, which they would each walk again.
    AppState gameOnly = m_state;
    gameOnly.events = {};
    for (const GameEvent &e : std::as_const(m_view.gameEvents)) gameOnly.events.append(e);
    gameOnly.opponentEvents = {};
    for (const OpponentEvent &e : std::as_const(m_view.opponentEvents))
        gameOnly.opponentEvents.append(e);
    // A null return from buildSavedPeriodCard skips both the card and its spacing.
    for (qint64 period : saved)
        if (QWidget *card = buildSavedPeriodCard(gameOnly, period, wideBody)) {
            m_bodyLayout->addWidget(card);
            m_bodyLayout->addSpacing(10);
        }
}

// Wraps the model from scout::buildSavedPeriodCard in a widget; no model means no card. Opening is
// restored from m_openSavedPeriods, and the expandedChanged connection keeps that set current, so
// a card the coach opened is open again after the next rebuild. Period 2 gets the object name
// "savedPeriodCard_2".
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

// Builds our side: an optional broken-lineup notice, then one card per player on court. All cards
// in the column share one PersonNameList owned by the column.
QWidget *ScoutScreen::buildOurColumn() {
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("ourColumn"));
    auto *names = new PersonNameList(column);
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(9);
    QPointer<ScoutScreen> self(this);
    if (m_view.brokenLineup) {
        const QString text =
            brokenLineupText(m_view.team.name.toUpper(), 5 - m_view.onCourt.size());
        auto *child = new QWidget();
        auto *chl = new QVBoxLayout(child);
        chl->setContentsMargins(0, 0, 0, 0);
        chl->setSpacing(10);
        auto *label = new AppText(text, AppTextStyle{}.withSize(13), AppColor::text);
        label->setObjectName(QStringLiteral("brokenLineupText"));
        chl->addWidget(label);
        // With fewer than five players registered, the button registers a new player; otherwise it
        // reopens the starters dialog with the current lineup.
        const bool fewPlayers = m_view.teamPlayers.size() < 5;
        auto *button = new AppButton(fewPlayers ? QStringLiteral("Adicionar atleta")
                                                : QStringLiteral("Refazer quinteto"),
                                     AppButtonVariant::tonal);
        button->setObjectName(QStringLiteral("brokenLineupAction"));
        // The lineup is copied into the lambda, so a later tap uses the lineup as it was when this
        // column was built.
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
    // Each action captures the player id and a QPointer to the screen, so a callback that fires
    // after the screen is destroyed is dropped.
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
        // The focused id alone is not enough: m_focusOnOpponent tells which side it belongs to, so
        // the card starts open only when the focus is on our side.
        const bool open = m_focusedPlayerId == id && !m_focusOnOpponent;
        auto *card = new PlayerCard(id, false, open, m_view.enabledStats, actions, true);
        card->title()->setNameList(names);
        cl->addWidget(card);
        m_cards.append(card);
    }
    return column;
}

// Builds the opponent side. With no opponent players registered, it builds a prompt to register
// them; otherwise it builds one card per player that scout::opponentOnCourt returns, wired to the
// opponent counting paths.
QWidget *ScoutScreen::buildOpponentColumn() {
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("opponentColumn"));
    auto *names = new PersonNameList(column);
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
        const NamedText ask = NamedText(QStringLiteral("Cadastre o elenco de "))
                                  .withName(m_view.opponentName)
                                  .with(QStringLiteral(" para registrar as estatísticas dele."));
        auto *text = new AppText(ask.whole(), AppTextStyle{}.withSize(13), AppColor::textMuted);
        text->setObjectName(QStringLiteral("opponentRosterAsk"));
        // The club takes two lines at most, as in every sentence that names one.
        text->setNamedText(ask, 0, 2);
        text->setAlignment(Qt::AlignHCenter);
        cl->addWidget(text);
        auto *add = new AppFilledButton(QStringLiteral("Cadastrar atletas do adversário"));
        add->setLeadingGlyph(glyph::add);
        add->setObjectName(QStringLiteral("addOpponentPlayers"));
        // In the narrowest window the label gives way ("…") rather than push the column wider.
        add->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        add->setOnTap([self] {
            if (self)
                fireAndForget(self->addOpponentPlayer(),
                              QStringLiteral("cadastrar atleta do adversário"));
        });
        cl->addWidget(add, 0, Qt::AlignHCenter);
        return column;
    }
    for (const OpponentPlayer &player : scout::opponentOnCourt(m_view)) {
        const qint64 id = player.id;
        CardActions actions;
        // Reads the focus at tap time rather than at build time, so a tap closes the card when it
        // is open and opens it otherwise.
        actions.onToggle = [self, id] {
            if (!self) return;
            const bool open = self->m_focusOnOpponent && self->m_focusedPlayerId == id;
            self->onOpponentFocusChanged(id, !open);
        };
        // Opponent counts are written as absolute values. The current count for the notifier's
        // current period is read and n + 1 is stored, so 3 rebounds become 4.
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
            // The same guards as on our side: nothing changes once the game is finished or while
            // no period is open.
            if (!self || self->m_view.finished || !self->periodOpen()) return;
            self->focusCell(row, cell);
            const EventType type = eventTypeForStat(row, cell);
            const int n = self->m_view.opponentCounts.countFor(type, id, self->m_view.period);
            // At zero nothing is sent, so a count never drops below zero.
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
        card->title()->setNameList(names);
        card->setObjectName(QStringLiteral("oppCard_%1").arg(id));
        card->substituteButton()->setToolTip(QStringLiteral("Substituir atleta adversário"));
        card->resetButton()->setToolTip(QStringLiteral("Zerar atleta adversário"));
        cl->addWidget(card);
        m_opponentCards.append(card);
    }
    return column;
}

// Refreshes the built cards in place from m_view for the current period: the switch points, each
// card's title, substitution line and stat cells. It is cheap enough to run after every event and
// every focus move.
void ScoutScreen::updateCards() {
    const qint64 period = m_view.period;
    if (m_teamSwitch)
        m_teamSwitch->setPoints(m_view.ourPointsIn(period), m_view.opponentPointsIn(period));
    for (PlayerCard *card : std::as_const(m_cards)) {
        const Player *player = m_view.playerById(card->playerId());
        // A card whose player no longer appears in the view is left as it is until the next
        // rebuild replaces it.
        if (!player) continue;
        const bool focused = card->isOpen();
        QStringList info;
        // The info line joins the trimmed position and, while the card is closed, the tap hint. A
        // closed card with position " Ala " reads "Ala · toque para marcar"; a blank position
        // shows only the hint.
        if (player->position && !player->position->trimmed().isEmpty())
            info.append(player->position->trimmed());
        if (!focused) info.append(QStringLiteral("toque para marcar"));
        card->title()->setContent(player->displayName(), player->jerseyNumber,
                                  info.join(QStringLiteral(" · ")),
                                  m_view.counts.ptsFor(player->id, period));
        QString line;
        // Only the first substitution in this period that brought this player in counts. If the
        // player who left cannot be found, the line stays empty but the search still stops there.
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
        // Opponent cards show no position: their info line is the tap hint while closed and empty
        // once open.
        card->title()->setContent(player->displayName(), player->jerseyNumber,
                                  card->isOpen() ? QString() : QStringLiteral("toque para marcar"),
                                  m_view.opponentCounts.ptsFor(id, period));
        if (PlayerStatsContent *content = card->content())
            content->setState(
                [&](EventType t) { return m_view.opponentCounts.countFor(t, id, period); },
                m_focusedRow, m_focusedCell);
    }
}

// Linear search over the opponent cards built last; returns null when that player has no card.
PlayerCard *ScoutScreen::opponentCardFor(qint64 opponentPlayerId) const {
    for (PlayerCard *card : m_opponentCards)
        if (card->playerId() == opponentPlayerId) return card;
    return nullptr;
}

// ---- Focus and counting

void ScoutScreen::toggleCard(qint64 playerId) {
    // Tapping the open home card closes it. Tapping any other card focuses that player on our
    // side, starting at the first enabled row and cell 0.
    if (m_focusedPlayerId == playerId && !m_focusOnOpponent) {
        m_focusedPlayerId.reset();
    } else {
        m_focusedPlayerId = playerId;
        m_focusOnOpponent = false;
        m_focusedRow = firstEnabledRow(m_view.enabledStats);
        m_focusedCell = 0;
    }
    // A full renderBody, because the focused player is part of the body shape and the open card
    // changes.
    renderBody();
    // Scrolls only when a card was opened; closing leaves the scroll position alone.
    if (m_focusedPlayerId) scrollCardIntoView(playerId);
}

// Cell focus is not part of the body shape, so redrawing the cards is enough and nothing is
// rebuilt.
void ScoutScreen::focusCell(int row, int cell) {
    m_focusedRow = row;
    m_focusedCell = cell;
    updateCards();
}

void ScoutScreen::maybeHaptic() {
    // Reads the setting from the notifier's state on every call, so toggling it takes effect on
    // the next count.
    if (m_notifier.state().scoutHapticsEnabled) m_platform.selectionClick();
}

// Our counts grow by appending one event, unlike opponent counts, which are set to a new total.
// The haptic click comes before the event is sent.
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
    // Reads the count for the view's period and stores one less; at zero nothing is sent.
    const int n = m_view.counts.countFor(type, playerId, m_view.period);
    if (n > 0) m_notifier.setEventCount(type, n - 1, playerId);
}

void ScoutScreen::moveFocus(int direction) {
    if (!m_focusedPlayerId) return;
    // Negative directions move to the previous enabled row, zero or positive ones to the next.
    m_focusedRow = direction < 0 ? previousEnabledRow(m_focusedRow, m_view.enabledStats)
                                 : nextEnabledRow(m_focusedRow, m_view.enabledStats);
    // Only shot rows have more than one cell, so every other row falls back to cell 0, while shot
    // rows keep the cell chosen last.
    if (!isShotRow(m_focusedRow)) m_focusedCell = 0;
    updateCards();
    ensureFocusedRowVisible();
}

// The keyboard counterpart of the card buttons. Nothing happens without focus, when the game is
// finished, while no period is open, or when the focused row is disabled.
void ScoutScreen::bumpFocusedStat(int delta) {
    if (!m_focusedPlayerId || m_view.finished || !periodOpen()) return;
    if (!isRowEnabled(m_focusedRow, m_view.enabledStats)) return;
    const qint64 id = *m_focusedPlayerId;
    // Keys act only on a player whose card is on court: a player sent to the bench keeps
    // no hidden focus.
    if (!m_focusOnOpponent && !m_view.isOnCourt(id)) return;
    if (m_focusOnOpponent) {
        // An opponent focus needs the same check against the opponent players currently on court.
        const QList<OpponentPlayer> court = scout::opponentOnCourt(m_view);
        if (std::none_of(court.cbegin(), court.cend(),
                         [&](const OpponentPlayer &p) { return p.id == id; }))
            return;
    }
    const EventType type =
        eventTypeForStat(m_focusedRow, isShotRow(m_focusedRow) ? m_focusedCell : 0);
    // A positive key on our side appends one event, the same path as a click. Every other case
    // writes an absolute count.
    if (!m_focusOnOpponent && delta >= 1) {
        maybeHaptic();
        m_notifier.addEvent(type, id);
        return;
    }
    const qint64 period = m_notifier.state().currentPeriod;
    const int present = m_focusOnOpponent ? m_view.opponentCounts.countFor(type, id, period)
                                          : m_view.counts.countFor(type, id, period);
    const int n = present + delta;
    // Only changes that stay at or above zero are written. With a count of 3, a delta of -2 stores
    // 1; with a count of 0, a delta of -1 is ignored.
    if (n < 0 || delta == 0) return;
    if (delta > 0) maybeHaptic();
    if (m_focusOnOpponent)
        m_notifier.setOpponentEventCount(type, n, id);
    else
        m_notifier.setEventCount(type, n, id);
}

// Deferred with a zero timer so it runs after the current handler and any rebuild it caused. It
// scrolls only when the focused row is partly outside the viewport, and then puts its top at the
// top of the viewport. With offset 100, viewport 500, row top 550 and height 80, the bottom 630
// passes 600, so it scrolls to 550.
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

// Deferred like ensureFocusedRowVisible. It scrolls only when the card's top lies above the
// visible area, and leaves a card lower down where it is.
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
    // Clamped to the scroll bar's range, so a target past the end stops at the maximum.
    const int target = std::clamp(value, bar->minimum(), bar->maximum());
    if (!appAnimationsEnabled()) {
        bar->setValue(target);
        return;
    }
    // The animation is parented to the screen and deletes itself when it stops; with animations
    // turned off, the value was already set directly above.
    auto *anim = new QPropertyAnimation(bar, "value", this);
    anim->setDuration(durationMs);
    anim->setEasingCurve(easing);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tessaly
