/*
 * Builds the training report for one team: a filter bar, a header, summary tiles, a chart and a
 * measures table, stacked in one body column. The inputs (team, players, sessions, measures, an
 * optional fixed player, period, launch callback, exercise handle) feed m_index, which gives the
 * available exercises and the per-athlete series. The selection state (exercise, cut, focus
 * athlete, period, shown kinds, compared exercises) is changed by the setters, each of which calls
 * render. render recomputes m_series, then rebuilds a part only when its input snapshot changed,
 * updating the chart and table in place where it can. One long-lived TrainingMeasuresTable moves
 * between the measures cards as they are rebuilt.
 */
#include "presentation/training/training_report.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/empty_state.h"

#include "core/app_context.h"
#include "core/net/errors.h"
#include "core/platform/share_or_print.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_tokens.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/date_range_picker.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/logic/training_document.h"
#include "presentation/training/training_report_section.h"
#include "presentation/training/training_report_widgets.h"
#include "presentation/training/training_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QFuture>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tessaly {

namespace tr = trainingreport;
namespace tv = trainingview;
using training::Box;
using training::FlowLayout;

// --- report ---

TrainingReport::TrainingReport(AppContext &context, TrainingReportInputs inputs, QWidget *parent)
    : QWidget(parent), m_context(context), m_in(std::move(inputs)), m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("trainingReport"));
    m_root->setContentsMargins(0, 0, 0, 0);
    // Created once and hidden; each measures card takes it in turn, and placePart hands it back
    // here.
    m_table = new TrainingMeasuresTable(this);
    m_table->hide();
    m_period = m_in.period;
    if (m_in.player) m_focusPlayerId = m_in.player->id;
    // The index is filled before ensureSelection, which picks from its available exercises.
    m_index.reset(m_in.team.id, m_in.sessions, m_in.measures);
    ensureSelection();
    bindHandle(m_in.exerciseHandle);
    render();
}

// The handle belongs to the report screen, which may already be gone when its children are
// destroyed; its callbacks hold a guarded pointer, so they answer as unbound once the report
// is gone and nothing has to reach the handle here.
TrainingReport::~TrainingReport() = default;

namespace {
bool sameDrawnPlayers(const QList<Player> &a, const QList<Player> &b) {
    // Lists sharing data are equal at once. Otherwise they must have the same length and match on
    // the fields a report draws: id, team, nickname and jersey number.
    if (a.isSharedWith(b)) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Player &x, const Player &y) {
        return x.id == y.id && x.teamId == y.teamId && x.nickname == y.nickname &&
               x.jerseyNumber == y.jerseyNumber;
    });
}
} // namespace

void TrainingReport::setInputs(TrainingReportInputs inputs) {
    TrainingReportInputs old = std::move(m_in);
    m_in = std::move(inputs);
    // The section hands the same lists again when it redraws (a load starting, the teams or
    // players of the state changing elsewhere): nothing drawn changes, so nothing is rebuilt.
    const auto idOfPlayer = [](const std::optional<Player> &p) {
        return p ? std::optional<qint64>(p->id) : std::nullopt;
    };
    // The lists count as unchanged only when they share data with the previous ones, so an equal
    // list built anew redraws. Of onLaunch, only whether it is set is compared.
    if (old.team.id == m_in.team.id && old.team.name == m_in.team.name &&
        sameDrawnPlayers(old.players, m_in.players) && old.sessions.isSharedWith(m_in.sessions) &&
        old.measures.isSharedWith(m_in.measures) &&
        idOfPlayer(old.player) == idOfPlayer(m_in.player) && old.period == m_in.period &&
        bool(old.onLaunch) == bool(m_in.onLaunch) && old.exerciseHandle == m_in.exerciseHandle)
        return;
    // Every snapshot holds the generation, so bumping it makes each part rebuild on this render.
    ++m_inputsGeneration;
    if (old.exerciseHandle != m_in.exerciseHandle) {
        unbindHandle(old.exerciseHandle);
        bindHandle(m_in.exerciseHandle);
    }
    const auto idOf = [](const std::optional<Player> &p) {
        return p ? std::optional<qint64>(p->id) : std::nullopt;
    };
    // The focus athlete resets to the fixed player when that player or the team changes. Otherwise
    // an athlete picked in the filter stays picked.
    if (idOf(old.player) != idOf(m_in.player) || old.team.id != m_in.team.id)
        m_focusPlayerId = idOf(m_in.player);
    // The index is rebuilt only when the team or a data list changed; ensureSelection then keeps
    // the selection if it is still available.
    if (old.team.id != m_in.team.id || !old.sessions.isSharedWith(m_in.sessions) ||
        !old.measures.isSharedWith(m_in.measures)) {
        m_index.reset(m_in.team.id, m_in.sessions, m_in.measures);
        ensureSelection();
    }
    // A period picked in the filters survives until the inputs bring a different period.
    if (old.period != m_in.period) m_period = m_in.period;
    render();
}

void TrainingReport::bindHandle(TrainingExerciseHandle *handle) {
    if (!handle) return;
    QPointer<TrainingReport> self(this);
    // Gives the label of the selected exercise while it is available, a fixed message otherwise,
    // and nothing once the report is gone.
    handle->summaryCallback = [self]() -> std::optional<QString> {
        if (!self) return std::nullopt;
        for (const auto &e : self->availableExercises())
            if (self->m_exerciseId && e.id == *self->m_exerciseId) return e.label;
        return QStringLiteral("Nenhum exercício com medida");
    };
    handle->editCallback = [self](QWidget *ctx) -> QCoro::Task<> {
        if (!self) co_return;
        auto task = self->escolherExercicio(ctx);
        co_await task;
    };
}

void TrainingReport::unbindHandle(TrainingExerciseHandle *handle) {
    if (!handle) return;
    // Clearing both callbacks stops an old handle from reaching this report.
    handle->summaryCallback = {};
    handle->editCallback = {};
}

QList<TrainingExercise> TrainingReport::availableExercises() { return m_index.available(); }

QList<Player> TrainingReport::roster() const {
    return trainingseries::reportRoster(m_in.players, m_in.team.id);
}

std::optional<Player> TrainingReport::focusAthlete() const {
    // The id must belong to the roster; an id outside it yields nothing, and the report then shows
    // the whole team.
    if (!m_focusPlayerId) return std::nullopt;
    for (const Player &p : roster())
        if (p.id == *m_focusPlayerId) return p;
    return std::nullopt;
}

std::optional<TrainingExercise> TrainingReport::focusExercise() {
    // A selected id that is no longer among the available exercises yields nothing.
    if (!m_exerciseId) return std::nullopt;
    for (const auto &e : m_index.available())
        if (e.id == *m_exerciseId) return e;
    return std::nullopt;
}

QString TrainingReport::focusCut(const TrainingExercise &e) const {
    // The stored cut if this exercise has it, else its first cut, else an empty string.
    if (e.cuts.contains(m_cut)) return m_cut;
    return e.hasCuts() ? e.cuts.first() : QString();
}

QList<TrainingExercise> TrainingReport::exerciciosComparados(const QList<TrainingExercise> &list,
                                                             const TrainingExercise &focus) const {
    // Only comparison candidates of `focus` that are marked compared, kept in the candidates'
    // order.
    QList<TrainingExercise> out;
    for (const auto &e : trainingseries::candidatosComparacao(list, focus))
        if (m_comparedIds.contains(e.id)) out.append(e);
    return out;
}

QStringList TrainingReport::filterKinds() {
    // Distinct kinds, in the order they first appear.
    QStringList kinds;
    for (const auto &e : m_index.available())
        if (!kinds.contains(e.kind)) kinds << e.kind;
    return kinds;
}

QList<TrainingExercise> TrainingReport::visibleExercises() {
    QList<TrainingExercise> out;
    // An empty m_shownKinds means every kind is shown.
    for (const auto &e : m_index.available())
        if (m_shownKinds.isEmpty() || m_shownKinds.contains(e.kind)) out.append(e);
    return out;
}

void TrainingReport::ensureSelection() {
    const auto &available = m_index.available();
    if (available.isEmpty()) {
        m_exerciseId.reset();
        m_cut.clear();
        return;
    }
    // A still-available exercise stays selected; otherwise the one most measured in the period is
    // chosen. The cut is kept only if the chosen exercise has it.
    std::optional<TrainingExercise> focus = focusExercise();
    if (!focus) focus = m_index.mostMeasured(available, m_period);
    m_exerciseId = focus->id;
    if (!focus->cuts.contains(m_cut)) m_cut = focus->hasCuts() ? focus->cuts.first() : QString();
}

void TrainingReport::selectExercise(const TrainingExercise &exercise) {
    m_exerciseId = exercise.id;
    m_cut = exercise.hasCuts() ? exercise.cuts.first() : QString();
    // The new focus leaves the compared set, since it cannot be compared with itself.
    m_comparedIds.remove(exercise.id);
    render();
}

void TrainingReport::setFocusPlayer(std::optional<qint64> playerId) {
    m_focusPlayerId = playerId;
    render();
}

void TrainingReport::setCut(const QString &cut) {
    m_cut = cut;
    render();
}

void TrainingReport::setPeriod(std::optional<TrainingPeriod> period) {
    m_period = period;
    // A new period runs ensureSelection. Clearing the period leaves the selection as it is.
    if (period) ensureSelection();
    render();
}

void TrainingReport::alternarKind(const QString &kind) {
    const QStringList kinds = filterKinds();
    // With no filter set, the working set starts from all kinds.
    QSet<QString> working =
        m_shownKinds.isEmpty() ? QSet<QString>(kinds.begin(), kinds.end()) : m_shownKinds;
    if (working.contains(kind))
        working.remove(kind);
    else
        working.insert(kind);
    // Hiding the last shown kind is refused.
    if (working.isEmpty()) return;
    // When every kind is shown again, the set is stored empty, keeping the "empty means all" rule.
    // For kinds {A, B, C}: toggling B gives {A, C}, and toggling it again gives all three, stored
    // as empty.
    m_shownKinds = working.size() == kinds.size() ? QSet<QString>() : working;
    const QList<TrainingExercise> visible = visibleExercises();
    // A focus exercise whose kind was hidden gives way to the most measured visible exercise, with
    // its first cut.
    if (!visible.isEmpty() &&
        std::none_of(visible.begin(), visible.end(), [this](const TrainingExercise &e) {
            return m_exerciseId && e.id == *m_exerciseId;
        })) {
        const TrainingExercise next = m_index.mostMeasured(visible, m_period);
        m_exerciseId = next.id;
        m_cut = next.hasCuts() ? next.cuts.first() : QString();
        m_comparedIds.remove(next.id);
    }
    // Compared exercises that are no longer visible are dropped.
    QSet<QString> keep;
    for (const QString &id : m_comparedIds)
        if (std::any_of(visible.begin(), visible.end(),
                        [&id](const TrainingExercise &e) { return e.id == id; }))
            keep.insert(id);
    m_comparedIds = keep;
    render();
}

void TrainingReport::setCompared(const QString &id, bool on) {
    if (on)
        m_comparedIds.insert(id);
    else
        m_comparedIds.remove(id);
    render();
    // The refresh callback, when set, runs after render so it reads the new state.
    if (m_refreshComparison) m_refreshComparison();
}

void TrainingReport::clearCompared() {
    m_comparedIds.clear();
    render();
    if (m_refreshComparison) m_refreshComparison();
}

void TrainingReport::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followLayout();
}

void TrainingReport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    followLayout();
}

void TrainingReport::followLayout() {
    // Re-renders only when the wide/narrow layout flipped since the last render; render records
    // which layout it used.
    if (m_renderedWide && *m_renderedWide != isWideLayout(this)) render();
}

void TrainingReport::render() {
    m_renderedWide = isWideLayout(this);
    m_series.clear();
    if (const auto focus = focusExercise()) {
        const QString cut = focusCut(*focus);
        const auto compared = exerciciosComparados(m_index.available(), *focus);
        const std::optional<qint64> athlete =
            focusAthlete() ? std::optional<qint64>(focusAthlete()->id) : std::nullopt;
        const QList<Player> people = roster();
        // The focus series carry the focus label only while exercises are compared. Each compared
        // exercise adds series with its own label and its first cut.
        m_series = m_index.series(people, athlete, m_period, *focus, cut,
                                  compared.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(focus->label));
        for (const auto &e : compared)
            m_series += m_index.series(people, athlete, m_period, e,
                                       e.hasCuts() ? e.cuts.first() : QString(), e.label);
    }
    // The body column is created on the first render and kept; parts are swapped inside it.
    if (!m_body) {
        m_body = new QWidget();
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->setSpacing(0);
        m_root->addWidget(m_body);
    }
    // Each part is built again only when what it shows changed: a filter change touches the
    // parts that read it and leaves the others (and their painting) alone.
    const FiltersInputs filters = filtersInputs();
    // A bar whose inputs are unchanged is kept, and only its combo boxes are synced.
    if (m_filtersInputs != filters) {
        placePart(Part::filters, buildFilters());
        m_filtersInputs = filters;
    } else {
        syncFilterChoices();
    }
    const SeriesInputs series = seriesInputs();
    const HeaderInputs header{m_inputsGeneration, series.focus, series.cut, m_period, series.wide};
    if (m_headerInputs != header) {
        placePart(Part::header, buildHeader());
        m_headerInputs = header;
    }
    if (m_summaryInputs != series) {
        placePart(Part::summary, buildSummary());
        m_summaryInputs = series;
    }
    // The chart snapshot includes the window width, because chartGeometryFor depends on it.
    const int chartWidth = window() ? window()->width() : width();
    const ChartInputs chart{series, chartWidth};
    if (m_chartInputs != chart) {
        // The chart takes new data in place where possible; otherwise the chart part is built
        // anew.
        if (!updateChart()) placePart(Part::chart, buildChart());
        m_chartInputs = chart;
    }
    if (m_measuresInputs != series) {
        // An existing measures part is refilled in place. It is rebuilt when absent, or when
        // fillMeasures has nothing to show, in which case buildMeasures returns null and the part
        // is removed.
        if (!m_parts[size_t(Part::measures)] || !fillMeasures())
            placePart(Part::measures, buildMeasures());
        m_measuresInputs = series;
    }
    emit rendered();
}

void TrainingReport::placePart(Part part, QWidget *next) {
    QPointer<QWidget> &slot = m_parts[size_t(part)];
    QWidget *old = slot;
    // The measures table outlives the cards that show it.
    if (old && old->isAncestorOf(m_table) && !(next && next->isAncestorOf(m_table))) {
        m_table->hide();
        m_table->setParent(this);
    }
    if (old) {
        // A part's own handler may be running: the old widget goes later.
        m_bodyLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    slot = next;
    if (!next) return;
    int position = 0;
    // The position counts the earlier parts that exist, so parts stay in enum order. With filters
    // and header present and no summary, the chart goes at index 2.
    for (size_t i = 0; i < size_t(part); ++i)
        if (m_parts[i]) ++position;
    m_bodyLayout->insertWidget(position, next);
    next->show();
}

TrainingReport::SeriesInputs TrainingReport::seriesInputs() {
    SeriesInputs in;
    in.generation = m_inputsGeneration;
    in.period = m_period;
    in.wide = isWideLayout(this);
    if (const auto athlete = focusAthlete()) in.athlete = athlete->id;
    if (const auto focus = focusExercise()) {
        in.focus = focus->id;
        in.cut = focusCut(*focus);
        in.compared = QStringList(m_comparedIds.cbegin(), m_comparedIds.cend());
        // Sorted so the snapshot comparison does not depend on the set's order.
        in.compared.sort();
    }
    return in;
}

TrainingReport::FiltersInputs TrainingReport::filtersInputs() {
    FiltersInputs in;
    in.generation = m_inputsGeneration;
    in.shownKinds = QStringList(m_shownKinds.cbegin(), m_shownKinds.cend());
    in.shownKinds.sort();
    if (const auto focus = focusExercise()) in.focus = focus->id;
    in.compared = QStringList(m_comparedIds.cbegin(), m_comparedIds.cend());
    in.compared.sort();
    in.period = m_period;
    // The PDF readiness and the export state are part of the snapshot, so a change in either
    // rebuilds the bar and its PDF button.
    in.pdfReady = !m_series.isEmpty();
    in.exporting = m_exporting;
    in.wide = isWideLayout(this);
    return in;
}

// The choices a kept filter bar shows follow the report without building the bar again.
void TrainingReport::syncFilterChoices() {
    if (m_athleteSelect) {
        // Index 0 is the whole-team entry; a player missing from the combo (findData gives -1)
        // also lands there.
        const int index =
            m_focusPlayerId ? m_athleteSelect->findData(QVariant(*m_focusPlayerId)) : 0;
        m_athleteSelect->setCurrentIndex(std::max(0, index));
    }
    if (m_cutSelect)
        if (const auto focus = focusExercise())
            m_cutSelect->setCurrentIndex(std::max(0, m_cutSelect->findData(focusCut(*focus))));
}

QWidget *TrainingReport::buildFilters() {
    QPointer<TrainingReport> self(this);
    // The old bar's combos are forgotten, so syncFilterChoices never touches widgets about to be
    // deleted; addFilterSelects sets them again.
    m_athleteSelect = nullptr;
    m_cutSelect = nullptr;
    auto *bar = new QWidget();
    bar->setObjectName(QStringLiteral("reportFilters"));
    auto *flow = new FlowLayout(7, 7, bar);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool wide = isWideLayout(this);
    const QStringList kinds = filterKinds();
    // Kind toggles only appear with two or more kinds.
    if (kinds.size() >= 2)
        for (const QString &kind : kinds)
            flow->addWidget(tv::kindToggle(
                kind, m_shownKinds.isEmpty() || m_shownKinds.contains(kind), [self, kind] {
                    if (self) self->alternarKind(kind);
                }));
    if (m_in.onLaunch) {
        auto *b = tv::filterButton(glyph::editNote, QStringLiteral("Lançar"), m_in.onLaunch);
        b->setObjectName(QStringLiteral("reportLaunch"));
        flow->addWidget(b);
    }
    const auto focus = focusExercise();
    if (focus) {
        const auto candidates = trainingseries::candidatosComparacao(visibleExercises(), *focus);
        if (!candidates.isEmpty()) {
            const auto qualifying = exerciciosComparados(visibleExercises(), *focus);
            // The count includes the focus itself: two visible compared exercises read "Comparando
            // 3".
            const QString text =
                m_comparedIds.isEmpty()
                    ? QStringLiteral("Comparar")
                    : QStringLiteral("Comparando ") + QString::number(1 + qualifying.size());
            auto *b = tv::filterButton(glyph::stackedLineChart, text, [self] {
                if (self) fireAndForget(self->pickComparacao(), QStringLiteral("comparação"));
            });
            b->setObjectName(QStringLiteral("compareButton"));
            flow->addWidget(b);
        }
    }
    auto *period = tv::filterButton(glyph::calendarMonth, tr::periodLabel(m_period), [self] {
        if (self) fireAndForget(self->pickPeriod(), QStringLiteral("período do treino"));
    });
    period->setObjectName(QStringLiteral("periodButton"));
    flow->addWidget(period);
    if (m_period) {
        auto *clear = new AppTextButton(QStringLiteral("Limpar período"));
        clear->setObjectName(QStringLiteral("clearPeriod"));
        clear->setLeadingGlyph(glyph::close, 17);
        clear->setOnTap([self] {
            if (!self) return;
            self->m_period.reset();
            self->render();
        });
        flow->addWidget(clear);
    }
    if (focus) {
        std::function<void()> onPdf;
        // The PDF action is set only when there are series and no export running; while exporting,
        // the button shows busy.
        if (!m_series.isEmpty() && !m_exporting)
            onPdf = [self] {
                if (self) fireAndForget(self->exportAtual(), QStringLiteral("PDF do treino"));
            };
        auto *pdf = tv::filterButton(glyph::pictureAsPdf, QStringLiteral("PDF"), onPdf);
        pdf->setObjectName(QStringLiteral("pdfButton"));
        if (m_exporting) pdf->setBusy(true, QStringLiteral("Gerando…"));
        flow->addWidget(pdf);
    }
    addFilterSelects(flow, focus, wide);
    return bar;
}

// The athlete, exercise and cut selectors of the filter bar.
void TrainingReport::addFilterSelects(QLayout *flow, const std::optional<TrainingExercise> &focus,
                                      bool wide) {
    QPointer<TrainingReport> self(this);
    // The athlete selector only appears when no player is fixed; its first entry holds an invalid
    // QVariant, meaning the whole team.
    if (!m_in.player) {
        auto *athletes = tv::filterSelect(wide);
        m_athleteSelect = athletes;
        athletes->setObjectName(QStringLiteral("athleteFilter"));
        athletes->addItem(QStringLiteral("Time todo"), QVariant());
        for (const Player &p : roster()) athletes->addItem(tr::playerLabel(p), QVariant(p.id));
        const int index = m_focusPlayerId ? athletes->findData(QVariant(*m_focusPlayerId)) : 0;
        athletes->setCurrentIndex(std::max(0, index));
        connect(athletes, &QComboBox::activated, this, [self, athletes](int i) {
            if (!self) return;
            const QVariant v = athletes->itemData(i);
            self->setFocusPlayer(v.isValid() ? std::optional<qint64>(v.toLongLong())
                                             : std::nullopt);
        });
        flow->addWidget(athletes);
    }
    const auto visible = visibleExercises();
    if (focus && !visible.isEmpty()) {
        auto *exercises = tv::filterSelect(wide);
        exercises->setObjectName(QStringLiteral("exerciseFilter"));
        for (const auto &e : visible) exercises->addItem(e.label, e.id);
        // A focus exercise of a hidden kind shows as an extra, last entry.
        int index = exercises->findData(focus->id);
        if (index < 0) {
            exercises->addItem(focus->label, focus->id);
            index = exercises->count() - 1;
        }
        exercises->setCurrentIndex(index);
        connect(exercises, &QComboBox::activated, this, [self, exercises](int i) {
            if (!self) return;
            const QString id = exercises->itemData(i).toString();
            // The id is looked up among visible exercises; the extra entry for a hidden focus
            // finds no match, so choosing it leaves the selection as it is.
            for (const auto &e : self->visibleExercises())
                if (e.id == id) return self->selectExercise(e);
        });
        flow->addWidget(exercises);
    }
    if (focus && focus->hasCuts()) {
        auto *cuts = tv::filterSelect(wide);
        m_cutSelect = cuts;
        cuts->setObjectName(QStringLiteral("cutFilter"));
        for (const QString &c : focus->cuts) cuts->addItem(trainingCutLabel(c), c);
        cuts->setCurrentIndex(std::max(0, cuts->findData(focusCut(*focus))));
        connect(cuts, &QComboBox::activated, this, [self, cuts](int i) {
            if (self) self->setCut(cuts->itemData(i).toString());
        });
        flow->addWidget(cuts);
    }
}

QWidget *TrainingReport::buildHeader() {
    auto *page = new QWidget();
    auto *l = tv::partColumn(page);
    const auto focus = focusExercise();
    // Without a focus exercise the header part shows an empty-state card instead.
    if (!focus) {
        l->addSpacing(24);
        l->addWidget(tv::emptyCard(QStringLiteral("Nenhum treino registrado para este time.")));
        return page;
    }
    const QString cut = focusCut(*focus);
    l->addSpacing(14);
    // Header.
    auto *title =
        tv::label(tr::exerciseTitle(*focus, cut), training::narrowStyle(22), AppColor::text);
    title->setObjectName(QStringLiteral("reportHeader"));
    l->addWidget(title);
    l->addSpacing(3);
    // The subtitle is the uppercase team name, the period label and the protocol when there is
    // one, joined by " · ".
    QStringList sub{m_in.team.name.toUpper(), tr::periodLabel(m_period)};
    if (!focus->protocol().isEmpty()) sub << focus->protocol();
    l->addWidget(
        tv::label(sub.join(QStringLiteral(" · ")), tv::textStyleOf(12), AppColor::textMuted));
    if (!focus->description.isEmpty()) {
        l->addSpacing(10);
        auto *brief = new Box();
        brief->setFill(AppColor::secondarySoft);
        brief->setRadius(14);
        auto *bl = new QHBoxLayout(brief);
        bl->setContentsMargins(12, 10, 12, 10);
        bl->setSpacing(8);
        bl->addWidget(new AppIcon(glyph::info, 18, AppColor::secondary), 0, Qt::AlignTop);
        bl->addWidget(tv::label(focus->description, tv::textStyleOf(12, 400, 1.5), AppColor::text),
                      1);
        l->addWidget(brief);
    }
    l->addSpacing(14);
    return page;
}

QWidget *TrainingReport::buildSummary() {
    const auto focus = focusExercise();
    // Null removes the summary part when there is no focus exercise.
    if (!focus) return nullptr;
    auto *page = new QWidget();
    auto *l = tv::partColumn(page);
    if (m_series.isEmpty()) {
        l->addWidget(tv::emptyCard(QStringLiteral("Nenhuma medição de ") + focus->label +
                                   QStringLiteral(" no período filtrado. Troque o exercício ou "
                                                  "amplie o período nos filtros.")));
        return page;
    }
    const auto athlete = focusAthlete();
    // Summary.
    if (athlete) {
        // The first series is the focus exercise's, since render adds it before any compared ones.
        const TrainingPlayerSeries &s = m_series.first();
        l->addWidget(tv::tileGrid(tr::singleTiles(*focus, s)));
        l->addSpacing(12);
        auto *chipRow = new QHBoxLayout();
        chipRow->addWidget(tv::trendChip(s.summary.improved, tr::chipLabel(*focus, s)));
        chipRow->addStretch();
        l->addLayout(chipRow);
        const auto derived = tr::derivedTiles(m_index.latest(athlete->id, m_period));
        if (!derived.isEmpty()) {
            l->addSpacing(14);
            auto *grid = tv::tileGrid(derived);
            grid->setObjectName(QStringLiteral("derivedTiles"));
            l->addWidget(grid);
        }
    } else {
        // The team view adds a volume tile computed from the sessions in the period.
        l->addWidget(tv::tileGrid(tr::teamTiles(
            *focus, m_series, tr::volumeTile(m_in.team.id, m_in.sessions, m_period))));
    }
    l->addSpacing(14);
    return page;
}

MultiMetricChartInput TrainingReport::chartInput(const tr::TrainingChartPlot &plot,
                                                 const QList<QDate> &dates) const {
    MultiMetricChartInput in;
    in.series = plot.series;
    in.valueRange = plot.range;
    in.showScale = false;
    in.showLegend = true;
    const auto labels = plot.valueLabels;
    // Values with no label in the plot show as "—".
    in.valueFormatter = [labels](qint64 v) { return labels.value(v, QStringLiteral("—")); };
    in.tooltipTitle = [dates](int i) -> std::optional<QString> {
        // An index outside the dates gives an empty title rather than none.
        if (i < 0 || i >= dates.size()) return QString();
        return dates[i].toString(QStringLiteral("dd/MM/yy"));
    };
    return in;
}

// A chart already shown takes the new lines, dates and labels in place: its card, legend and
// layout stay, and only what changed is drawn again. False when the part must be built anew
// (no chart shown, or none to show).
bool TrainingReport::updateChart() {
    const auto focus = focusExercise();
    // Every check below mirrors a case where buildChart shows a message or nothing, so those cases
    // go through a rebuild.
    if (!m_parts[size_t(Part::chart)] || !m_chartParts.chart || !focus || m_series.isEmpty())
        return false;
    const QList<QDate> dates = tr::dateAxis(m_series);
    if (dates.size() < 2) return false;
    const tr::TrainingChartPlot plot = tr::TrainingChartPlot::build(*focus, m_series, dates);
    if (plot.series.isEmpty()) return false;
    const ChartGeometry geometry =
        chartGeometryFor(window() ? window()->width() : width(), int(plot.series.size()));
    // These casts rely on buildChart storing a DateAxis and a ValueAxis in m_chartParts.
    static_cast<tv::DateAxis *>(m_chartParts.dateAxis.data())
        ->setDates(dates, geometry.leftPadding);
    static_cast<tv::ValueAxis *>(m_chartParts.valueAxis.data())
        ->setLabels(plot.axisLabels, plot.unitCaption, geometry.leftPadding,
                    geometry.bottomPadding);
    m_chartParts.chart->setInput(chartInput(plot, dates));
    m_chartParts.note->setText(tr::chartNote(*focus, m_series, plot));
    return true;
}

QWidget *TrainingReport::buildChart() {
    // The parts are cleared first, so updateChart never reaches widgets of a replaced card when
    // this build shows a message or returns null.
    m_chartParts = {};
    const auto focus = focusExercise();
    if (!focus || m_series.isEmpty()) return nullptr;
    auto *page = new QWidget();
    auto *l = tv::partColumn(page);
    // Chart.
    const QList<QDate> dates = tr::dateAxis(m_series);
    if (dates.size() < 2) {
        l->addSpacing(16);
        auto *t =
            tv::label(QStringLiteral("Uma única data medida — o gráfico precisa de pelo menos "
                                     "duas."),
                      tv::textStyleOf(12), AppColor::textMuted);
        t->setObjectName(QStringLiteral("chartMessage"));
        l->addWidget(t);
        l->addSpacing(16);
    } else {
        const tr::TrainingChartPlot plot = tr::TrainingChartPlot::build(*focus, m_series, dates);
        if (plot.series.isEmpty()) {
            l->addSpacing(16);
            l->addWidget(tv::label(QStringLiteral("Sem marcas para desenhar neste período."),
                                   tv::textStyleOf(12), AppColor::textMuted));
            l->addSpacing(16);
        } else {
            auto *chartCard = tv::card(20);
            chartCard->setObjectName(QStringLiteral("chartCard"));
            auto *cl = new QVBoxLayout(chartCard);
            cl->setContentsMargins(14, 14, 14, 14);
            cl->setSpacing(0);
            auto *head = new QHBoxLayout();
            head->setSpacing(8);
            head->addWidget(tv::label(QStringLiteral("Gráfico"), training::narrowStyle(18),
                                      AppColor::text, false));
            head->addWidget(tv::label(QStringLiteral("Toque num ponto para ver a marca"),
                                      tv::textStyleOf(11), AppColor::textMuted, false),
                            0, Qt::AlignVCenter);
            head->addStretch();
            cl->addLayout(head);
            cl->addSpacing(10);
            const ChartGeometry geometry =
                chartGeometryFor(window() ? window()->width() : width(), int(plot.series.size()));
            auto *dateAxis = new tv::DateAxis(dates, geometry.leftPadding, 14);
            cl->addWidget(dateAxis);
            auto *chart = new MultiMetricChart(chartInput(plot, dates));
            chart->setObjectName(QStringLiteral("trainingChart"));
            auto *valueAxis =
                new tv::ValueAxis(plot.axisLabels, plot.unitCaption, geometry.leftPadding,
                                  geometry.bottomPadding, chart->canvas());
            cl->addWidget(chart);
            cl->addSpacing(8);
            auto *note = tv::label(tr::chartNote(*focus, m_series, plot),
                                   tv::textStyleOf(11, 400, 1.5), AppColor::textMuted);
            note->setObjectName(QStringLiteral("chartNote"));
            cl->addWidget(note);
            m_chartParts = ChartParts{chart, dateAxis, valueAxis, note};
            l->addWidget(chartCard);
        }
    }
    l->addSpacing(14);
    return page;
}

QWidget *TrainingReport::buildMeasures() {
    const auto focus = focusExercise();
    if (!focus || m_series.isEmpty()) return nullptr;
    auto *tableCard = tv::card(20);
    tableCard->setObjectName(QStringLiteral("measuresCard"));
    auto *tl = new QVBoxLayout(tableCard);
    tl->setContentsMargins(14, 14, 14, 14);
    tl->setSpacing(0);
    tl->addWidget(
        tv::label(QStringLiteral("Medições"), training::narrowStyle(18), AppColor::text, false));
    tl->addSpacing(10);
    // The shared table moves into this card; placePart takes it back when the card is replaced.
    tl->addWidget(m_table);
    fillMeasures();
    m_table->show();
    return tableCard;
}

// The table of the card shown takes the rows of the series; false without rows to show.
bool TrainingReport::fillMeasures() {
    const auto focus = focusExercise();
    if (!focus || m_series.isEmpty()) return false;
    QPointer<TrainingReport> self(this);
    if (focusAthlete()) {
        // The series and the exercise are copied into the delete action, so it acts on the rows
        // that were shown even if a later render replaces m_series.
        const TrainingPlayerSeries s = m_series.first();
        const TrainingExercise exercise = *focus;
        m_table->setModel(tr::athleteTable(*focus, s), QStringLiteral("Excluir esta medição"),
                          glyph::trash, [self, s, exercise](int row) {
                              if (self)
                                  fireAndForget(self->confirmarExclusaoMedicao(s, row, exercise),
                                                QStringLiteral("exclusão de medição"));
                          });
    } else {
        tr::TrainingTableModel model = tr::teamTable(*focus, m_series, true);
        // Below the wide layout the first measure and the count show while they fit beside
        // the names.
        std::optional<tr::TrainingTableModel> narrower;
        // Only below the wide layout does the table get a narrower model to fall back on.
        if (!isWideLayout(this)) narrower = tr::teamTable(*focus, m_series, false);
        std::function<void(int)> action;
        // Tapping a row focuses that athlete, but only when no player is fixed. The captured ids
        // are bounds-checked against the row.
        if (!m_in.player && !model.rows.isEmpty()) {
            const QList<qint64> ids = model.rowPlayers;
            action = [self, ids](int row) {
                if (self && row >= 0 && row < ids.size()) self->setFocusPlayer(ids[row]);
            };
        }
        // An icon of 0 lets the table use its default "more" glyph.
        m_table->setModel(std::move(model), QStringLiteral("Ver as medições deste atleta"), 0,
                          std::move(action), std::move(narrower));
    }
    return true;
}

} // namespace tessaly
