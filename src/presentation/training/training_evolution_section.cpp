/*
 * Shows one team's training evolution report. It loads sessions and measures asynchronously, keeps
 * the last good data when a reload fails, picks an exercise and cut, and renders a spinner, a
 * notice, or the report with filters, a chart and a table of measures. carregar fetches through
 * the context, and a TrainingLoadGate ticket lets only the newest load for the current team apply
 * its result; it then calls ensureSelection and rebuild. rebuild discards the current body and
 * builds a new one from member state. Filter taps update state and rebuild, while retry and delete
 * taps run detached coroutines that guard against the widget's destruction with QPointer.
 */
#include "presentation/training/training_evolution_section.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/training/training_widgets.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

using namespace training;
namespace ts = trainingseries;

namespace {

// Starts a coroutine without awaiting it. The task is moved into the runner's frame, and a
// std::exception that escapes is logged instead of propagating. Exceptions of other types are not
// caught here.
void detachTask(QCoro::Task<void> task) {
    auto runner = [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception &e) {
            qDebug().noquote() << "ERRO no relatório de treino: " << e.what();
        }
    };
    runner(std::move(task));
}

AppTextStyle textStyle(double size, int weight = 400, std::optional<double> lineHeight = {}) {
    AppTextStyle s;
    s.size = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    return s;
}

AppText *text(const QString &t, const AppTextStyle &style, AppColor color, bool wrap = false) {
    auto *w = new AppText(t, style, color);
    w->setWordWrap(wrap);
    return w;
}

// Holds the icon and full-page card text used when nothing is loaded, and the shorter banner text
// used above stale data.
struct FailureTexts {
    char32_t icon;
    QString card;
    QString warning;
};

// sessao and acesso get their own texts. Any other failure, and also nullopt, falls through to the
// text for a server that did not respond.
FailureTexts failureTexts(std::optional<TrainingLoadFailure> failure) {
    if (failure == TrainingLoadFailure::sessao)
        return {0xE899,
                QStringLiteral("Não encontrei sua credencial neste aparelho. Entre de novo e tente "
                               "outra vez — nenhum treino foi perdido."),
                QStringLiteral("Credencial ausente: mostrando o que está salvo neste aparelho.")};
    if (failure == TrainingLoadFailure::acesso)
        return {
            0xE629,
            QStringLiteral("O servidor recusou o acesso aos treinos agora. Sua sessão continua "
                           "válida: toque em \"Tentar de novo\" — nenhum treino foi perdido."),
            QStringLiteral("O servidor recusou o acesso agora: mostrando o que está salvo neste "
                           "aparelho.")};
    return {0xE2C1,
            QStringLiteral("O servidor não respondeu. Verifique a conexão e tente de novo — nenhum "
                           "treino foi perdido."),
            QStringLiteral("Sem resposta do servidor: mostrando o que está salvo neste aparelho.")};
}

QString pointText(const TrainingExercise &e, const EvolutionPoint &p) {
    // With a positive total the point reads as value/total followed by compared() as a
    // whole-number percentage, for example "7/10 (" + compared + "%)". A missing or zero total
    // uses the exercise's own number format.
    if (p.total && *p.total > 0)
        return formatTrainingNumber(0, p.value) + u'/' + formatTrainingNumber(0, *p.total) +
               QStringLiteral(" (") + formatTrainingNumber(0, p.compared()) + QStringLiteral("%)");
    return formatTrainingValue(e, p.value);
}

QString deltaText(const TrainingExercise &e, bool percent, double delta) {
    // Only positive deltas get an explicit "+". Negative values carry their own sign, and zero
    // gets none. Percent lists express the delta in percentage points.
    const QString sign = delta > 0 ? QStringLiteral("+") : QString();
    if (percent) return sign + formatTrainingNumber(0, delta) + QStringLiteral(" p.p.");
    return sign + formatTrainingValue(e, delta);
}

// Every athlete's compared values over the shared days, one line each.
class EvolutionChart final : public QWidget {
public:
    // The axis is the sorted union of every series' days, so all lines share one x scale through
    // alignedValues.
    EvolutionChart(QList<TrainingPlayerSeries> series) : m_series(std::move(series)) {
        QSet<QDate> days;
        for (const auto &s : m_series)
            for (const auto &p : s.points) days.insert(p.date);
        m_dates = QList<QDate>(days.begin(), days.end());
        std::sort(m_dates.begin(), m_dates.end());
        setMinimumHeight(220);
        setObjectName(QStringLiteral("trainingChart"));
    }
    // The height follows about 63/170 of the width with a floor of 220; a width of 800 gives 296.
    int heightForWidth(int w) const override { return std::max(220, int(w * 63 / 170.0)); }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        // The plot area leaves 52 px on the left, 14 px on the right, 18 px on top and 22 px at
        // the bottom.
        const QRectF plot(52, 18, width() - 52 - 14, height() - 18 - 22);
        double lo = 1e300, hi = -1e300;
        for (const auto &s : m_series)
            for (const auto &pt : s.points) {
                lo = std::min(lo, pt.compared());
                hi = std::max(hi, pt.compared());
            }
        // When all values are equal the range is widened by 1 on each side, so yAt never divides
        // by zero. Values of 50 give lo 49 and hi 51, which draws the line at mid-height.
        if (hi <= lo) {
            hi = lo + 1;
            lo -= 1;
        }
        p.setPen(QPen(t.border, 1));
        // Four grid lines sit at 0, 1/3, 2/3 and the full plot height.
        for (int i = 0; i < 4; ++i) {
            const double y = plot.top() + plot.height() * i / 3;
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        const QList<QColor> palette{t.secondary, t.accent,       t.success,       t.warn,
                                    t.danger,    t.accentStrong, t.secondaryText, t.textMuted};
        const int n = int(m_dates.size());
        // A single date is centred. Otherwise index 0 sits at the left edge and index n-1 at the
        // right edge.
        const auto xAt = [&](int i) {
            return n <= 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1);
        };
        // The y value is inverted so that higher values appear nearer the top.
        const auto yAt = [&](double v) {
            return plot.bottom() - (v - lo) / (hi - lo) * plot.height();
        };
        for (int s = 0; s < m_series.size(); ++s) {
            // Colours repeat after eight series.
            const QColor color = palette[s % palette.size()];
            const auto values = m_series[s].alignedValues(m_dates);
            QPainterPath path;
            bool started = false;
            for (int i = 0; i < values.size(); ++i) {
                // Days before the series' first point are skipped. Carried values draw flat
                // segments across days without a measure.
                if (!values[i]) continue;
                const QPointF pt(xAt(i), yAt(*values[i]));
                if (!started)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
                started = true;
            }
            p.setPen(QPen(color, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setBrush(color);
            // Dots are also drawn on carried values, not only on the days that were actually
            // measured.
            for (int i = 0; i < values.size(); ++i)
                if (values[i]) p.drawEllipse(QPointF(xAt(i), yAt(*values[i])), 3, 3);
        }
    }

private:
    QList<TrainingPlayerSeries> m_series;
    QList<QDate> m_dates;
};

} // namespace

// m_fixedPlayer and m_focusPlayer both start from playerId. A fixed player hides the athlete
// filter and is restored as the focus when the team changes.
TrainingEvolutionSection::TrainingEvolutionSection(AppContext &context, qint64 teamId,
                                                   std::optional<qint64> playerId,
                                                   std::optional<TrainingPeriod> period,
                                                   std::function<void()> onLaunch, QWidget *parent)
    : QWidget(parent), m_context(context), m_teamId(teamId), m_fixedPlayer(playerId),
      m_focusPlayer(playerId), m_period(period), m_onLaunch(std::move(onLaunch)),
      m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("trainingEvolutionSection"));
    m_root->setContentsMargins(0, 0, 0, 0);
    // A body is built before the load starts, so m_body exists before carregar replaces it.
    rebuild();
    detachTask(carregar());
}

// Changing team drops the cached data, the exercise and the focus player, so the spinner shows
// instead of the old team's report. m_cut is left as is, and ensureSelection corrects it after
// loading.
void TrainingEvolutionSection::setTeam(qint64 teamId) {
    if (teamId == m_teamId) return;
    m_teamId = teamId;
    m_sessions.reset();
    m_measures.clear();
    m_exerciseId.reset();
    m_focusPlayer = m_fixedPlayer;
    detachTask(carregar());
}

QCoro::Task<void> TrainingEvolutionSection::carregar() {
    QPointer<TrainingEvolutionSection> self(this);
    // The spinner appears only while no sessions are cached. With cached data, the report stays up
    // and its retry buttons are disabled.
    m_loading = true;
    rebuild();
    // The team id is captured before the await, because m_teamId can change while the load is
    // pending.
    const qint64 teamId = m_teamId;
    // Loads are not cancelled; a generation ticket keeps a slow answer for another team, or an
    // older load, from replacing what a newer one showed.
    const quint64 ticket = m_gate.begin(teamId);
    // The owner is the trimmed, lowercased account e-mail, or nullopt when it is missing or blank.
    const auto &email = m_context.state().state().accountEmail;
    std::optional<QString> owner;
    if (email && !email->trimmed().isEmpty()) owner = email->trimmed().toLower();
    QCoro::Task<TrainingData> loading = m_context.training().all(owner, teamId);
    TrainingData data = co_await loading;
    // If the widget was destroyed, or a newer load or team change happened, the result is dropped
    // and state is left to the newer load.
    if (!self || !m_gate.isCurrent(ticket, m_teamId)) co_return;
    // A failed load keeps earlier sessions and measures. It stores what the failed answer holds
    // only when nothing was loaded before, and m_failure then drives the stale-data banner.
    if (!data.failure || !m_sessions) {
        m_sessions = data.sessions;
        m_measures = data.measures;
    }
    m_failure = data.failure;
    m_truncated = data.truncated;
    m_loading = false;
    // Selection is fixed before rebuild, so the report always gets an exercise that exists in the
    // data.
    ensureSelection();
    rebuild();
    emit loaded();
}

// An expired session gets its own toast and other app errors show their own message; neither case
// reloads. Success reloads everything through carregar. Other exception types reach detachTask's
// logger.
QCoro::Task<void> TrainingEvolutionSection::deleteMeasure(qint64 id) {
    QPointer<TrainingEvolutionSection> self(this);
    try {
        QCoro::Task<void> deleting = m_context.training().deleteMeasure(id);
        co_await deleting;
    } catch (const UnauthenticatedException &) {
        if (self)
            showAppToast(self, QStringLiteral("Sessão expirada. Entre de novo para excluir."),
                         {.kind = AppToastKind::bad});
        co_return;
    } catch (const AppException &e) {
        if (self) showAppToast(self, e.message(), {.kind = AppToastKind::bad});
        co_return;
    }
    // A widget destroyed during the delete skips the reload.
    if (!self) co_return;
    QCoro::Task<void> reloading = carregar();
    co_await reloading;
}

// Keeps the current exercise if it is still available, or otherwise opens the one with the most
// measures in the period. The cut is kept only if the focus exercise lists it; otherwise it
// becomes the first cut, or empty when the exercise has none. With cuts ["a","b"], a stale cut "x"
// becomes "a".
void TrainingEvolutionSection::ensureSelection() {
    // Nothing is chosen until sessions have been loaded at least once.
    if (!m_sessions) return;
    const auto available = ts::availableExercises(m_teamId, *m_sessions, m_measures);
    if (available.isEmpty()) {
        m_exerciseId.reset();
        m_cut.clear();
        return;
    }
    std::optional<TrainingExercise> focus;
    for (const auto &e : available)
        if (m_exerciseId && e.id == *m_exerciseId) focus = e;
    if (!focus) focus = ts::mostMeasured(available, m_teamId, *m_sessions, m_measures, m_period);
    m_exerciseId = focus->id;
    if (!focus->cuts.contains(m_cut)) m_cut = focus->hasCuts() ? focus->cuts.first() : QString();
}

void TrainingEvolutionSection::selectExercise(const QString &id) {
    m_exerciseId = id;
    const auto e = trainingExercise(id);
    // Every exercise change resets the cut. Ids that trainingExercise does not know get an empty
    // cut, and ensureSelection then checks the id against the available list.
    m_cut = e && e->hasCuts() ? e->cuts.first() : QString();
    ensureSelection();
    rebuild();
}

void TrainingEvolutionSection::setFocusPlayer(std::optional<qint64> playerId) {
    m_focusPlayer = playerId;
    rebuild();
}

// Builds a card at most 420 px wide, centred between two stretches. The info glyph is shown in the
// secondary colour and any other glyph in danger. An empty title still adds an empty label.
QWidget *TrainingEvolutionSection::buildNotice(char32_t icon, const QString &title,
                                               const QString &message, QWidget *action) {
    auto *card = new Box();
    card->setFill(AppColor::card);
    card->setBorder(AppColor::border);
    card->setRadius(16);
    card->setMaximumWidth(420);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(8);
    l->addWidget(
        new AppIcon(icon, 40, icon == glyph::info ? AppColor::secondary : AppColor::danger), 0,
        Qt::AlignHCenter);
    auto *t = text(title, narrowStyle(20), AppColor::text, true);
    t->setAlignment(Qt::AlignHCenter);
    l->addWidget(t);
    auto *m = text(message, textStyle(13, 400, 1.5), AppColor::textMuted, true);
    m->setAlignment(Qt::AlignHCenter);
    m->setMaximumWidth(330);
    l->addWidget(m, 0, Qt::AlignHCenter);
    if (action) l->addWidget(action, 0, Qt::AlignHCenter);
    auto *outer = new QWidget();
    auto *ol = new QHBoxLayout(outer);
    ol->addStretch();
    ol->addWidget(card, 1);
    ol->addStretch();
    return outer;
}

// The branches are checked in order: spinner when loading with nothing cached, blank body when the
// team is not in the app state, notice when there are no sessions, and report otherwise.
void TrainingEvolutionSection::rebuild() {
    QWidget *old = m_body;
    QWidget *body = nullptr;
    QPointer<TrainingEvolutionSection> self(this);
    const bool teamKnown =
        std::any_of(m_context.state().state().teams.begin(), m_context.state().state().teams.end(),
                    [this](const Team &t) { return t.id == m_teamId; });
    if (m_loading && !m_sessions) {
        body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->addWidget(new AppProgressRing(36), 0, Qt::AlignCenter);
    } else if (!teamKnown) {
        body = new QWidget();
    } else if (!m_sessions || m_sessions->isEmpty()) {
        if (!m_failure) {
            QWidget *action = nullptr;
            if (m_onLaunch) {
                auto *b = new AppFilledButton(QStringLiteral("Registrar treino"));
                b->setOnTap(m_onLaunch);
                action = b;
            }
            body = buildNotice(
                glyph::info, QStringLiteral("Nenhum treino registrado para este time ainda"),
                QStringLiteral("Registre um treino para acompanhar a evolução do elenco."), action);
        } else {
            const auto texts = failureTexts(m_failure);
            auto *actions = new QWidget();
            auto *al = new QHBoxLayout(actions);
            al->setContentsMargins(0, 0, 0, 0);
            auto *retry = new AppFilledButton(QStringLiteral("Tentar de novo"));
            retry->setObjectName(QStringLiteral("retryLoad"));
            // Retry stays disabled while a load runs. The rebuild after the load re-enables it.
            retry->setEnabled(!m_loading);
            retry->setOnTap([self] {
                if (self) detachTask(self->carregar());
            });
            al->addWidget(retry);
            if (m_onLaunch) {
                auto *launch = new AppTextButton(QStringLiteral("Lançar"));
                launch->setOnTap(m_onLaunch);
                al->addWidget(launch);
            }
            body = buildNotice(texts.icon, QStringLiteral("Não consegui carregar os treinos"),
                               texts.card, actions);
        }
    } else {
        body = buildReport();
    }
    // replaceWidget keeps the body's position in m_root.
    if (old)
        m_root->replaceWidget(old, body);
    else
        m_root->addWidget(body);
    // rebuild can run inside a signal from a widget of the old body, such as a filter combo.
    // deleteLater defers the deletion until that emission has finished.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_body = body;
    body->show();
}

// Requires m_sessions to be set, which rebuild ensures. Besides building the widgets, it refreshes
// m_series for the current filters.
QWidget *TrainingEvolutionSection::buildReport() {
    QPointer<TrainingEvolutionSection> self(this);
    auto *box = new QWidget();
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // A failure banner takes precedence over the truncation banner for colour, icon and text.
    if (m_failure || m_truncated) {
        auto *warning = new Box();
        warning->setObjectName(QStringLiteral("staleWarning"));
        warning->setFill(m_failure ? AppColor::dangerSoft : AppColor::warnSoft);
        warning->setBorder(m_failure ? AppColor::danger : AppColor::warn);
        warning->setRadius(12);
        auto *wl = new QHBoxLayout(warning);
        wl->setContentsMargins(12, 8, 8, 8);
        wl->setSpacing(8);
        const auto texts = failureTexts(m_failure);
        wl->addWidget(new AppIcon(m_failure ? texts.icon : glyph::info, 18,
                                  m_failure ? AppColor::danger : AppColor::warn));
        wl->addWidget(text(m_failure
                               ? texts.warning
                               : QStringLiteral("Histórico grande: o servidor entregou só os "
                                                "treinos mais recentes. Períodos antigos podem "
                                                "aparecer vazios aqui mesmo tendo treino gravado."),
                           textStyle(12, 400, 1.45), AppColor::text, true),
                      1);
        if (m_failure) {
            auto *retry = new AppTextButton(QStringLiteral("Tentar de novo"));
            retry->setEnabled(!m_loading);
            retry->setOnTap([self] {
                if (self) detachTask(self->carregar());
            });
            wl->addWidget(retry);
        }
        l->addWidget(warning);
        l->addSpacing(12);
    }

    const auto available = ts::availableExercises(m_teamId, *m_sessions, m_measures);
    const QList<Player> roster = ts::reportRoster(m_context.state().state().players, m_teamId);

    // Filters.
    auto *filters = new QHBoxLayout();
    filters->setSpacing(7);
    if (m_onLaunch) {
        auto *launch = new AppOutlinedButton(QStringLiteral("Lançar"));
        launch->setObjectName(QStringLiteral("reportLaunch"));
        launch->setLeadingGlyph(0xE745, 18);
        launch->setOnTap(m_onLaunch);
        filters->addWidget(launch);
    }
    if (!m_fixedPlayer) {
        auto *athletes = new QComboBox();
        athletes->setObjectName(QStringLiteral("athleteFilter"));
        athletes->addItem(QStringLiteral("Time todo"), QVariant());
        for (const Player &p : roster)
            athletes->addItem(p.jerseyNumber ? QString::number(*p.jerseyNumber) +
                                                   QStringLiteral(" · ") + p.displayName()
                                             : p.displayName(),
                              QVariant(p.id));
        const int index = m_focusPlayer ? athletes->findData(QVariant(*m_focusPlayer)) : 0;
        athletes->setCurrentIndex(std::max(0, index));
        athletes->setMaximumWidth(240);
        // activated fires only on user choice, so setting the index above does not trigger a
        // rebuild.
        connect(athletes, &QComboBox::activated, this, [self, athletes](int i) {
            if (!self) return;
            const QVariant v = athletes->itemData(i);
            self->setFocusPlayer(v.isValid() ? std::optional<qint64>(v.toLongLong())
                                             : std::nullopt);
        });
        filters->addWidget(athletes);
    }
    if (!available.isEmpty() && m_exerciseId) {
        auto *exercises = new QComboBox();
        exercises->setObjectName(QStringLiteral("exerciseFilter"));
        for (const auto &e : available) exercises->addItem(e.label, e.id);
        exercises->setCurrentIndex(std::max(0, exercises->findData(*m_exerciseId)));
        exercises->setMaximumWidth(240);
        connect(exercises, &QComboBox::activated, this, [self, exercises](int i) {
            if (self) self->selectExercise(exercises->itemData(i).toString());
        });
        filters->addWidget(exercises);
    }
    filters->addStretch();
    l->addLayout(filters);

    // m_series is cleared so it does not keep the previous exercise's series.
    if (available.isEmpty() || !m_exerciseId) {
        l->addSpacing(24);
        l->addWidget(buildNotice(glyph::info, QString(),
                                 QStringLiteral("Nenhum treino registrado para este time."),
                                 nullptr));
        m_series.clear();
        return box;
    }
    // Falls back to the first available exercise if m_exerciseId is not in the list.
    TrainingExercise focus = available.first();
    for (const auto &e : available)
        if (e.id == *m_exerciseId) focus = e;
    // Applies the same cut rule as ensureSelection, so a stale m_cut is never used for filtering.
    const QString cut = focus.cuts.contains(m_cut) ? m_cut
                        : focus.hasCuts()          ? focus.cuts.first()
                                                   : QString();
    // The athlete filter applies only when the focus player is on this team's roster; otherwise
    // the whole team is shown.
    std::optional<qint64> athlete;
    for (const Player &p : roster)
        if (m_focusPlayer && p.id == *m_focusPlayer) athlete = p.id;
    m_series = ts::buildSeries(roster, athlete, ts::sessionDates(m_teamId, *m_sessions, m_period),
                               ts::sessionNotes(*m_sessions), m_measures, focus, cut);

    l->addSpacing(14);
    auto *header = text(
        focus.label + (cut.isEmpty() ? QString() : QStringLiteral(" · ") + trainingCutLabel(cut)),
        narrowStyle(24), AppColor::text, true);
    header->setObjectName(QStringLiteral("reportHeader"));
    l->addWidget(header);
    l->addSpacing(14);
    // This case is reached when the exercise has data for the team, but none of it falls in the
    // period and cut.
    if (m_series.isEmpty()) {
        l->addWidget(buildNotice(glyph::info, QString(),
                                 QStringLiteral("Nenhuma medição de ") + focus.label +
                                     QStringLiteral(" no período filtrado. Troque o exercício ou "
                                                    "amplie o período nos filtros."),
                                 nullptr));
        return box;
    }
    // The percent choice comes from one point only, and it formats every athlete's delta.
    const bool percent = ts::isPercentList(m_series);
    auto *chartCard = new Box();
    chartCard->setFill(AppColor::card);
    chartCard->setBorder(AppColor::border);
    chartCard->setRadius(16);
    auto *cl = new QVBoxLayout(chartCard);
    cl->setContentsMargins(8, 8, 8, 8);
    cl->addWidget(new EvolutionChart(m_series));
    l->addWidget(chartCard);
    l->addSpacing(14);

    // Measures of each athlete: first, last, change, and every measure with its deletion.
    auto *table = new Box();
    table->setObjectName(QStringLiteral("measuresTable"));
    table->setFill(AppColor::card);
    table->setBorder(AppColor::border);
    table->setRadius(16);
    auto *tl = new QVBoxLayout(table);
    tl->setContentsMargins(16, 14, 16, 14);
    tl->setSpacing(6);
    for (const auto &s : m_series) {
        auto *head = new QHBoxLayout();
        head->addWidget(text(s.player.displayName(), textStyle(14, 700), AppColor::text), 1);
        const auto &sum = s.summary;
        // An unknown improvement is shown muted, an improvement in success, and a decline in
        // danger.
        const AppColor deltaColor = !sum.improved   ? AppColor::textMuted
                                    : *sum.improved ? AppColor::success
                                                    : AppColor::danger;
        head->addWidget(
            text(pointText(focus, sum.first) + QStringLiteral(" → ") + pointText(focus, sum.last),
                 textStyle(12, 600), AppColor::textMuted));
        head->addSpacing(10);
        head->addWidget(text(deltaText(focus, percent, sum.delta), textStyle(12, 700), deltaColor));
        tl->addLayout(head);
        for (const auto &pt : s.points) {
            auto *row = new QHBoxLayout();
            row->addSpacing(12);
            row->addWidget(text(pt.date.toString(QStringLiteral("dd/MM/yy")), textStyle(12),
                                AppColor::textMuted));
            row->addSpacing(12);
            row->addWidget(text(pointText(focus, pt), textStyle(12, 600), AppColor::text), 1);
            auto *del = new AppTextButton(QStringLiteral("Excluir"));
            // The object name carries the measure id, so each delete button can be found by that
            // id.
            del->setObjectName(QStringLiteral("delete_") + QString::number(pt.id));
            // The id is copied by value, because pt refers into m_series, which the next rebuild
            // replaces.
            const qint64 id = pt.id;
            del->setOnTap([self, id] {
                if (self) detachTask(self->deleteMeasure(id));
            });
            row->addWidget(del);
            tl->addLayout(row);
        }
        tl->addWidget(new AppDivider());
    }
    l->addWidget(table);
    return box;
}

} // namespace tessaly
