/*
 * Runs the training tab: the entry form for a team's measures, its draft on disk, local saving,
 * sending of pending sessions, and switching to the evolution report. The constructor shows a
 * spinner and starts restoreDraft. Nothing is built, persisted or sent until restoreDraft sets
 * m_ready. After that, rebuild() replaces the whole body, and refresh() updates the rows, chip
 * dots, status line and save button in place. Edits reach persistNow through a 400 ms single-shot
 * timer; quitting and the store's flush request use the blocking write instead. save() appends the
 * batch together with a cleared draft, bumps the report key, rebuilds and then starts
 * drainPending().
 */
#include "presentation/training/training_tab.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/training_report_view.h"
#include "presentation/training/training_tab_parts.h"
#include "presentation/training/training_widgets.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly {

using namespace training;
namespace tf = trainingform;

namespace {

// Quiet time after the last edit before the draft is written. Each edit restarts the single-shot
// timer, so a burst of typing leads to one write.
constexpr int kDraftDelayMs = 400;

} // namespace

// ---- lifecycle ----

TrainingTab::TrainingTab(AppContext &context, std::function<void()> onOpenTeams, QWidget *parent)
    : QWidget(parent), m_context(context), m_onOpenTeams(std::move(onOpenTeams)),
      m_draftTimer(new QTimer(this)), m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("TrainingTab"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_draftTimer->setSingleShot(true);
    m_draftTimer->setInterval(kDraftDelayMs);
    connect(m_draftTimer, &QTimer::timeout, this, &TrainingTab::persistNow);

    // On a desktop "paused" is the window losing focus or the application closing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Until restoreDraft sets m_ready, state changes neither write the draft nor send
                // anything.
                if (!m_ready) return;
                if (state == Qt::ApplicationActive) {
                    // Returning to the foreground retries sending the pending sessions.
                    detach(drainPending());
                } else {
                    // Leaving cancels any scheduled write and hands the current draft to the
                    // background write at once.
                    m_draftTimer->stop();
                    persistNow();
                }
            });
    // Quitting and the store's flush request both take the blocking path, which also stops the
    // debounce timer first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TrainingTab::persistBlocking);
    connect(&m_context.training(), &TrainingStore::draftFlushRequested, this,
            &TrainingTab::persistBlocking);
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            &TrainingTab::onStateChanged);

    // The lists seen now are kept so that onStateChanged can tell an edit of teams or players from
    // any other state change.
    const AppState &s = m_context.state().state();
    m_teamsSeen = s.teams;
    m_playersSeen = s.players;
    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    ll->addWidget(new AppProgressRing(36, loading), 0, Qt::AlignCenter);
    m_body = loading;
    m_root->addWidget(loading);
    // The restore runs on its own; the spinner stays until it calls rebuild().
    detach(restoreDraft());
}

TrainingTab::~TrainingTab() {
    m_draftTimer->stop();
    // The draft is built now, while the form still exists, and written in the background.
    persistNow();
}

// Builds the draft JSON now and passes the write to the store's coroutine. An exception thrown
// while building or starting it is logged and does not leave this slot or the destructor.
void TrainingTab::persistNow() {
    if (!m_ready) return;
    try {
        detach(m_context.training().writeDraft(tf::draftJson(m_form)));
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao salvar rascunho de treino: " << e.what();
    }
}

// Synchronous counterpart of persistNow. It also cancels a scheduled write, so the same draft is
// not queued a second time.
void TrainingTab::persistBlocking() {
    if (!m_ready) return;
    m_draftTimer->stop();
    try {
        m_context.training().writeDraftNow(tf::draftJson(m_form));
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao salvar rascunho de treino: " << e.what();
    }
}

void TrainingTab::schedulePersist() { m_draftTimer->start(); }

QString TrainingTab::statusText() const { return m_barStatus ? m_barStatus->text() : QString(); }

// The QPointer guards against the tab being destroyed while the read is awaited. If the draft
// names no team, the form takes the app's selected team, and otherwise the first team.
QCoro::Task<void> TrainingTab::restoreDraft() {
    QPointer<TrainingTab> self(this);
    QCoro::Task<Json> reading = m_context.training().readDraft();
    const Json draft = co_await reading;
    if (!self) co_return;
    const AppState &s = m_context.state().state();
    tf::restoreDraft(m_form, draft, s.teams);
    if (!m_form.teamId) {
        if (s.selectedTeamId)
            m_form.teamId = s.selectedTeamId;
        else if (!s.teams.isEmpty())
            m_form.teamId = s.teams.first().id;
    }
    // m_ready must be set before rebuild(), which does nothing while it is false.
    m_ready = true;
    rebuild();
    emit readyChanged();
    detach(drainPending());
}

void TrainingTab::onStateChanged(const AppState &state) {
    // Lists keep their identity until an edit replaces them.
    if (state.teams.isSharedWith(m_teamsSeen) && state.players.isSharedWith(m_playersSeen)) return;
    m_teamsSeen = state.teams;
    m_playersSeen = state.players;
    if (m_ready) rebuild();
}

void TrainingTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Only crossing the wide/narrow threshold rebuilds; any other resize is left to the layouts.
    if (m_ready && isWideLayout(this) != m_wide) rebuild();
}

// ---- reading the state ----

std::optional<QString> TrainingTab::owner() const {
    // The owner key is the trimmed, lower-cased email, so case and surrounding spaces never make
    // two owners. A missing or blank email gives no owner.
    const auto &email = m_context.state().state().accountEmail;
    if (!email || email->trimmed().isEmpty()) return std::nullopt;
    return email->trimmed().toLower();
}

QList<Team> TrainingTab::teams() const { return m_context.state().state().teams; }

// A form team that no longer exists falls back to the first team; rebuild() then writes that id
// back into the form.
std::optional<Team> TrainingTab::shownTeam() const {
    const QList<Team> all = teams();
    if (all.isEmpty()) return std::nullopt;
    for (const Team &t : all)
        if (m_form.teamId && t.id == *m_form.teamId) return t;
    return all.first();
}

QList<Player> TrainingTab::roster() const {
    const auto team = shownTeam();
    if (!team) return {};
    return tf::rosterOf(m_context.state().state().players, team->id);
}

// Unlike roster(), this uses the form's team id as it stands, so the set is empty while the form
// has no team.
QSet<qint64> TrainingTab::rosterIds() const {
    QSet<qint64> ids;
    if (!m_form.teamId) return ids;
    for (const Player &p : m_context.state().state().players)
        if (p.teamId == *m_form.teamId) ids.insert(p.id);
    return ids;
}

void TrainingTab::toast(const QString &message, TrainingToastKind kind) {
    AppToastOptions options;
    options.kind = toastKindOf(kind);
    options.bottomInset = 76;
    options.durationMs = 2600;
    showAppToast(this, message, options);
}

// ---- operations ----

void TrainingTab::selectExercise(const QString &id) {
    tf::selectExercise(m_form, id);
    rebuild();
    schedulePersist();
}

void TrainingTab::changeKind(const QString &kind) {
    // tf::changeKind reports whether anything changed; when it did not, there is no rebuild and no
    // write.
    if (!tf::changeKind(m_form, kind)) return;
    rebuild();
    schedulePersist();
}

void TrainingTab::setCut(const QString &cut) {
    if (cut == m_form.cut) return;
    m_form.cut = cut;
    rebuild();
    schedulePersist();
}

// m_reportOpened stays true after closing, but rebuild() builds the report only while it is shown.
void TrainingTab::openReport() {
    m_showingReport = true;
    m_reportOpened = true;
    rebuild();
}

void TrainingTab::closeReport() {
    m_showingReport = false;
    rebuild();
}

// The same team needs no question. Otherwise the user must agree to discard the typed entries; a
// refusal, or the tab going away during the dialog, leaves the form as it was.
QCoro::Task<void> TrainingTab::changeTeam(qint64 teamId) {
    QPointer<TrainingTab> self(this);
    if (m_form.teamId == teamId) co_return;
    QCoro::Task<bool> asking = confirmDiscard();
    const bool discard = co_await asking;
    if (!discard || !self) co_return;
    m_form.teamId = teamId;
    tf::clearEntries(m_form);
    rebuild();
    schedulePersist();
}

// ---- building ----

void TrainingTab::rebuild() {
    // The bar, row and chip pointers are reset first, since they point into the body being
    // replaced. refresh() checks m_barStatus before it touches the bar's widgets.
    if (!m_ready) return;
    m_wide = isWideLayout(this);
    m_rows.clear();
    m_chipDots.clear();
    m_sharedTotal = nullptr;
    m_barTitle = nullptr;
    m_barStatus = nullptr;
    m_refusalBox = nullptr;
    m_saveButton = nullptr;
    // Keep the typing field's focus across the rebuild when its row comes back.
    QWidget *old = m_body;
    auto *body = new QWidget(this);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    const QList<Team> all = teams();
    if (all.isEmpty()) {
        l->addWidget(centerNotice(
            QStringLiteral("Nenhum time cadastrado"),
            QStringLiteral("Abra \"Times e elenco\", toque em \"Novo time\" e cadastre o time e o "
                           "elenco. Depois volte aqui para registrar treinos."),
            QStringLiteral("Abrir Times e elenco"), m_onOpenTeams));
    } else {
        const std::optional<Team> team = shownTeam();
        // The form's team was missing or stale. The shown team's id is written back on the next
        // event-loop turn rather than during the build, and that is skipped if the tab is gone or
        // the id already matches.
        if (team && m_form.teamId != team->id) {
            QPointer<TrainingTab> self(this);
            const qint64 id = team->id;
            QTimer::singleShot(0, this, [self, id] {
                if (!self || self->m_form.teamId == id) return;
                self->m_form.teamId = id;
                self->schedulePersist();
            });
        }
        const std::optional<TrainingExercise> exercise =
            m_form.exerciseId ? trainingExercise(*m_form.exerciseId) : std::nullopt;
        const QList<Player> players = roster();
        // While the report is shown, both bars are left out, so m_barStatus stays null and
        // refresh() stops after the rows and dots.
        if (!m_showingReport) l->addWidget(buildControlBar(team, exercise, m_wide));
        auto *pages = new QWidget(body);
        auto *stack = new QStackedLayout(pages);
        stack->addWidget(buildForm(exercise, players, m_wide));
        // Built only while shown: a hidden report would load again at every change of the form.
        stack->addWidget(m_reportOpened && m_showingReport ? buildReport() : new QWidget());
        // Page 0 is the form and page 1 the report or an empty placeholder. The form is built even
        // while it is hidden, so going back to it shows the current values.
        stack->setCurrentIndex(m_showingReport ? 1 : 0);
        l->addWidget(pages, 1);
        if (!m_showingReport) l->addWidget(buildBottomBar(exercise, m_wide));
    }
    // The old body is swapped in place, hidden and deleted later, so no widget whose slot is still
    // running is destroyed under it.
    m_root->replaceWidget(old, body);
    // Shown now, not when the layout gets round to it: callers look at it at once.
    body->show();
    old->hide();
    old->deleteLater();
    m_body = body;
    refresh();
}

QWidget *TrainingTab::buildReport() {
    QPointer<TrainingTab> self(this);
    // m_reportKey changes after every save, which makes the report load again. The close callback
    // checks that the tab still exists before closing.
    return buildTrainingReportView(m_context, this, shownTeam(), m_reportKey, [self] {
        if (self) self->closeReport();
    });
}

void TrainingTab::refresh() {
    const QSet<qint64> ids = rosterIds();
    const std::optional<TrainingExercise> exercise =
        m_form.exerciseId ? trainingExercise(*m_form.exerciseId) : std::nullopt;
    // Each row shows its stored text, the running total for hit-count exercises and any range
    // error for its key. Without an exercise, the rows are left as they are.
    for (MeasureRow *row : std::as_const(m_rows)) {
        if (!exercise) continue;
        const QString key = trainingValueKey(exercise->id, m_form.cut, row->player().id);
        const QString *value = m_form.values.find(key);
        row->update(value ? *value : QString(),
                    exercise->isHits()
                        ? tf::totalFor(m_form, exercise->id, m_form.cut, row->player().id)
                        : std::nullopt,
                    tf::rangeErrorForKey(m_form, key));
    }
    if (exercise) {
        // A chip's dot shows when any stored value under that exercise and chip prefix parses as a
        // number; blank or unparsable entries do not count.
        for (auto it = m_chipDots.begin(); it != m_chipDots.end(); ++it) {
            const QString prefix = tf::slotKey(exercise->id, it.key()) + u'|';
            bool any = false;
            for (const auto entry : m_form.values)
                if (entry.key.startsWith(prefix) && tf::parseNumber(entry.value)) any = true;
            it.value()->setVisible(any);
        }
    }
    // Without a status bar (report shown, or no teams), only the rows and dots are updated.
    if (!m_barStatus) return;
    const int count = tf::entryCount(m_form, ids);
    const auto [invalid, firstLabel] = tf::invalidSummary(m_form, ids);
    const QString entries =
        QString::number(count) + u' ' +
        tf::plural(count, QStringLiteral("lançamento"), QStringLiteral("lançamentos"));
    // With m_pendingCount = 2 the suffix reads " · 2 a enviar"; with zero it adds nothing.
    const QString waiting =
        m_pendingCount < 1
            ? QString()
            : QStringLiteral(" · ") + QString::number(m_pendingCount) + QStringLiteral(" a enviar");
    // Any out-of-range value takes over the line in the danger colour and names the first
    // offending label.
    if (invalid >= 1) {
        m_barStatus->setColorRole(AppColor::danger);
        m_barStatus->setText(
            QString::number(invalid) + u' ' +
            tf::plural(invalid, QStringLiteral("valor"), QStringLiteral("valores")) +
            QStringLiteral(" fora da faixa em ") + firstLabel +
            QStringLiteral(" — corrija para salvar"));
        m_barStatus->setToolTip({});
    } else {
        m_barStatus->setColorRole(AppColor::textMuted);
        if (!exercise) {
            m_barStatus->setText(count > 0
                                     ? entries + QStringLiteral(" em outros exercícios") + waiting
                                     : QStringLiteral("Escolha o exercício para lançar as "
                                                      "medidas do elenco."));
            m_barStatus->setToolTip(
                QStringLiteral("Toque no botão do exercício, no topo da tela."));
        } else {
            m_barStatus->setText(entries + waiting);
            m_barStatus->setToolTip({});
        }
    }
    m_saveButton->setText(m_saving ? QStringLiteral("Salvando…") : QStringLiteral("Salvar"));
    // Saving needs at least one entry, no save already running, and no value out of range.
    m_saveButton->setEnabled(count > 0 && !m_saving && invalid == 0);
    m_saveButton->update();
}

// ---- saving and sending ----

QCoro::Task<void> TrainingTab::save() {
    QPointer<TrainingTab> self(this);
    // A second call while saving returns here. Nothing is awaited between this check and setting
    // m_saving below, so two calls cannot both pass.
    if (m_saving) co_return;
    const std::optional<Team> team = shownTeam();
    if (!team) co_return;
    // The save works on a copy pinned to the shown team, so the live form changes only after the
    // write succeeds.
    TrainingFormState form = m_form;
    form.teamId = team->id;
    const auto built = tf::buildSave(form, roster());
    // A build that yields a message only shows it as a toast; this exit still emits saveFinished.
    if (const auto *message = std::get_if<TrainingMessage>(&built)) {
        toast(message->text, message->kind);
        emit saveFinished();
        co_return;
    }
    const auto &batch = std::get<tf::TrainingSaveBatch>(built);
    Json entries = Json::array();
    for (const auto &[session, measures] : batch.sessions)
        entries.push_back(m_context.training().newEntry(session, measures, owner()));
    // The cleared draft goes to the store in the same appendSaved call as the entries.
    const Json cleared = tf::draftJson(form, true);
    // A scheduled write is cancelled so that it cannot write the form's not-yet-saved values into
    // the draft while the append runs.
    m_draftTimer->stop();
    m_saving = true;
    refresh();
    std::optional<SaveFailure> failure;
    try {
        QCoro::Task<void> appending = m_context.training().appendSaved(entries, cleared);
        co_await appending;
    } catch (const LocalStoreError &e) {
        failure = e.cause();
        qDebug().noquote() << "ERRO ao salvar treino: " << e.what();
    } catch (const std::exception &e) {
        failure = SaveFailure::disk;
        qDebug().noquote() << "ERRO ao salvar treino: " << e.what();
    }
    if (!self) co_return;
    m_saving = false;
    if (failure) {
        // The typed values stay in the form; the draft keeps them on disk if the disk takes it.
        persistNow();
        refresh();
        toast(saveFailureText(*failure,
                              QStringLiteral("Não foi possível salvar o treino neste aparelho."),
                              QStringLiteral("Libere espaço e tente de novo.")),
              TrainingToastKind::bad);
        emit saveFinished();
        co_return;
    }
    // Only on success are the entries and note cleared. Bumping m_reportKey makes the next report
    // build load again and include the new sessions.
    tf::clearEntries(m_form);
    m_form.note.clear();
    ++m_reportKey;
    rebuild();
    toast(tf::savedMessage(batch));
    emit saveFinished();
    // The new sessions are sent right away.
    detach(drainPending());
}

QCoro::Task<void> TrainingTab::drainPending() {
    QPointer<TrainingTab> self(this);
    // Only one drain runs at a time. A call made during a run returns at once, without emitting
    // drainFinished.
    if (m_draining) co_return;
    m_draining = true;
    TrainingDrainResult result;
    // On an exception, result stays as constructed and is used as it is below.
    try {
        QCoro::Task<TrainingDrainResult> draining = m_context.training().drainPending(owner());
        result = co_await draining;
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao enviar treinos: " << e.what();
    }
    if (!self) co_return;
    m_draining = false;
    // The pending count, refusal lines and warning toast change only when the store reports that a
    // run took place.
    if (result.ran) {
        m_pendingCount = result.stillPending;
        m_refusals = tf::refusalLines(result);
        refresh();
        refreshRefusals();
        if (const auto message = tf::drainMessage(result)) toast(*message, TrainingToastKind::warn);
    }
    emit drainFinished();
    // The run stopped for the account that left; the one signed in now has its own sessions.
    if (result.ownerChanged) detach(drainPending());
}

// The refusal lines already shown are read back from the box. If they equal m_refusals the widgets
// are left untouched.
void TrainingTab::refreshRefusals() {
    if (!m_refusalBox) return;
    QLayout *layout = m_refusalBox->layout();
    QStringList shown;
    for (int i = 0; i < layout->count(); ++i)
        if (auto *t = qobject_cast<AppText *>(layout->itemAt(i)->widget())) shown << t->text();
    if (shown == m_refusals) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleting the widget also takes it out of the layout; the layout item is freed
        // separately.
        delete item->widget();
        delete item;
    }
    // Whole, wrapped: the server's reason is what the coach needs to read.
    for (const QString &line : std::as_const(m_refusals)) {
        AppText *text = tabLabel(line, textStyleOf(12, 400, 1.45), AppColor::danger, 0);
        layout->addWidget(text);
        // Shown at once rather than on the layout's deferred show, just as the body is in
        // rebuild().
        text->show();
    }
    // The box is hidden whenever there are no refusals.
    m_refusalBox->setVisible(!m_refusals.isEmpty());
}

} // namespace tessaly
