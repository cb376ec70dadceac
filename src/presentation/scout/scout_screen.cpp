#include "presentation/scout/scout_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/haptics.h"
#include "core/platform/monotonic_clock.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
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
        glyph::back, QStringLiteral("Voltar"),
        [self] {
            if (self) self->requestClose();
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
            if (self) self->m_notifier.removeLastSubstitution();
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

    connect(&m_notifier, &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    render(s);
}

ScoutScreen::~ScoutScreen() {
    m_periodClock.stop();
    // The write below publishes a state; this half-destroyed screen must not render it.
    disconnect(&m_notifier, nullptr, this, nullptr);
    // The stored clock belongs to the unfinished game; viewing a finished one, or a game
    // that is gone, leaves it alone.
    if (m_view.gameFound && m_view.teamFound && !m_view.finished)
        m_notifier.setScoutTimerState(clockSeconds());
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

    if (m_view.opponentEnabled)
        m_twoTeamButton->setLook(glyph::group, QStringLiteral("Marcando 2 times"), wide,
                                 finished ? BarButtonKind::off : BarButtonKind::active, {});
    else
        m_twoTeamButton->setLook(glyph::groupAdd, QStringLiteral("Marcar os 2 times"), wide,
                                 finished ? BarButtonKind::off : BarButtonKind::ghost, {});
    if (finished)
        m_finishButton->setLook(glyph::lock, QStringLiteral("Encerrado"), wide, BarButtonKind::off,
                                {});
    else
        m_finishButton->setLook(glyph::finishFlag, QStringLiteral("Finalizar jogo"), wide,
                                BarButtonKind::primary, {});
    m_moreButton->setLook(glyph::moreVert, QStringLiteral("Mais ações"), false,
                          BarButtonKind::ghost, {});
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
}

void ScoutScreen::showTimeUpDialog() {
    // Saving the period at time-up belongs to the period-saving flow, which opens its
    // dialog here.
}

QString ScoutScreen::bodyShapeKey() const {
    QString key;
    key += m_view.finished ? u'F' : u'-';
    key += periodOpen() ? u'O' : u'-';
    key += m_view.shortRoster ? u'S' : u'-';
    key += m_view.brokenLineup ? u'B' : u'-';
    key += m_view.startersMissing ? u'M' : u'-';
    key += m_view.opponentEnabled ? u'E' : u'-';
    key += QString::number(m_view.period);
    key += u'|';
    for (const Player &p : m_view.onCourt) key += QString::number(p.id) + u',';
    key += u'|';
    if (m_focusedPlayerId) key += QString::number(*m_focusedPlayerId);
    key += m_focusOnOpponent ? u'o' : u'u';
    key += u'|';
    for (StatKey k : m_view.enabledStats) key += QString::number(int(k)) + u',';
    key += u'|';
    QList<qint64> saved(m_savedPeriods.cbegin(), m_savedPeriods.cend());
    std::sort(saved.begin(), saved.end());
    for (qint64 p : saved) key += QString::number(p) + u',';
    key += u'|' + QString::number(m_scroll->viewport()->width() >= 900);
    return key;
}

void ScoutScreen::renderBody() {
    const QString key = bodyShapeKey();
    if (key != m_shapeKey) {
        m_shapeKey = key;
        rebuildBody();
    }
    updateCards();
}

void ScoutScreen::rebuildBody() {
    const bool besides = false; // two-team columns side by side come with the opponent column
    const int maxWidth = besides ? 1280 : 780;
    // Old widgets go at once: a card's click handler may be running, so delete later.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_cards.clear();
    const int sidePad = std::max(12, (m_scroll->viewport()->width() - maxWidth) / 2 + 12);
    m_bodyLayout->setContentsMargins(sidePad, 4, sidePad, int(0.6 * window()->height()));

    if (m_view.finished) {
        m_bodyLayout->addWidget(buildFinishedGameBanner());
        m_bodyLayout->addStretch(1);
        return;
    }
    if (!periodOpen()) {
        m_bodyLayout->addStretch(1);
        return;
    }
    if (!m_view.shortRoster) m_bodyLayout->addWidget(buildOnCourtHeader());
    if (m_view.shortRoster) {
        auto *notice = new NoticeBox(
            glyph::info, AppColor::warn, AppColor::warnSoft, std::nullopt,
            noticeText(QStringLiteral("Elenco incompleto"),
                       QStringLiteral("Cadastre pelo menos 5 atletas no time para escolher o "
                                      "quinteto inicial.")),
            22);
        notice->setObjectName(QStringLiteral("shortRosterNotice"));
        m_bodyLayout->addWidget(notice);
        m_bodyLayout->addStretch(1);
        return;
    }
    if (m_view.brokenLineup) {
        auto *notice = new NoticeBox(
            glyph::warning, AppColor::warn, AppColor::warnSoft, std::nullopt,
            noticeText(QStringLiteral("Quinteto incompleto"),
                       QStringLiteral("Há menos de 5 atletas em quadra. Faça uma substituição "
                                      "para completar o quinteto.")),
            22);
        notice->setObjectName(QStringLiteral("brokenLineupNotice"));
        m_bodyLayout->addWidget(notice);
        m_bodyLayout->addSpacing(9);
    }
    QPointer<ScoutScreen> self(this);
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
        actions.onSubstitute = [] {};
        actions.onReset = [self, id] {
            if (self) self->confirmReset(id);
        };
        const bool open = m_focusedPlayerId == id && !m_focusOnOpponent;
        auto *card = new PlayerCard(id, false, open, m_view.enabledStats, actions, true);
        m_bodyLayout->addWidget(card);
        m_bodyLayout->addSpacing(9);
        m_cards.append(card);
    }
    m_bodyLayout->addStretch(1);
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
    if (m_timeUpPending) {
        m_timeUpPending = false;
        QTimer::singleShot(0, this, [self] {
            if (self) self->showTimeUpDialog();
        });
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
        PlayerCard *card = self->cardFor(*self->m_focusedPlayerId);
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
        PlayerCard *card = self->cardFor(playerId);
        if (!card) return;
        const int top = card->mapTo(self->m_bodyContent, QPoint(0, 0)).y();
        if (top < self->m_scroll->verticalScrollBar()->value()) self->scrollTo(top, 260);
    });
}

void ScoutScreen::scrollTo(int value, int durationMs) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int target = std::clamp(value, bar->minimum(), bar->maximum());
    if (!appAnimationsEnabled()) {
        bar->setValue(target);
        return;
    }
    auto *anim = new QPropertyAnimation(bar, "value", this);
    anim->setDuration(durationMs);
    anim->setEasingCurve(QEasingCurve::InOutCubic);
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
        if (!event->isAutoRepeat()) requestClose();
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
        m_shapeKey.clear();
        renderBody();
    }
}

void ScoutScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// ---- Leaving and confirmations

QCoro::Task<> ScoutScreen::requestClose() {
    if (m_closing) co_return;
    if (!needsExitConfirmation()) {
        closeNow();
        co_return;
    }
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
    if (!self || answer != true) co_return;
    self->closeNow();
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

} // namespace tessaly
