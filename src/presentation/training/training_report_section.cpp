/*
 * A widget that loads one team's training data and shows one of three things: a spinner, a notice
 * (empty or failed) or a TrainingReport, with an optional warning strip above the report. carregar
 * marks loading and fetches the data from the training store. It replaces sessions and measures on
 * success or when nothing was loaded yet; a failure after data is shown keeps that data and adds
 * the warning. render discards the body and warning on every pass but reuses the report through
 * setInputs. Changes to the app's team or player lists, and measureDeleted from the store, trigger
 * a new render. TrainingExerciseHandle forwards to optional callbacks, and trainingPeriodOf turns
 * a DateTime pair into local dates.
 */
#include "presentation/training/training_report_section.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/wrap_layout.h"
#include "presentation/training/training_report.h"
#include "presentation/training/training_widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

using training::Box;
using training::textStyleOf;

// Falls back to the loading text when there is no callback or the callback returns nullopt.
QString TrainingExerciseHandle::summary() const {
    if (summaryCallback)
        if (std::optional<QString> text = summaryCallback(); text) return *text;
    return QStringLiteral("Seção ainda carregando");
}

// Does nothing when no edit callback is set; otherwise it awaits the callback's task.
QCoro::Task<> TrainingExerciseHandle::edit(QWidget *context) const {
    if (!editCallback) co_return;
    auto task = editCallback(context);
    co_await task;
}

// nullopt passes through unchanged; otherwise both ends are converted to local time and truncated
// to dates.
std::optional<TrainingPeriod>
trainingPeriodOf(const std::optional<std::pair<DateTime, DateTime>> &period) {
    if (!period) return std::nullopt;
    return TrainingPeriod{period->first.toLocal().toQDateTime().date(),
                          period->second.toLocal().toQDateTime().date()};
}

namespace {

// The card text fills the full notice shown when no data is available; the warning text goes in
// the strip over older data.
struct FailureTexts {
    char32_t icon;
    QString card;
    QString warning;
};

// Only sessao and acesso get their own texts. Any other value, nullopt included, gets the text for
// a server that did not answer.
FailureTexts failureTexts(std::optional<TrainingLoadFailure> failure) {
    if (failure == TrainingLoadFailure::sessao)
        return {glyph::lock,
                QStringLiteral("Não encontrei sua credencial neste aparelho. Entre de novo e tente "
                               "outra vez — nenhum treino foi perdido."),
                QStringLiteral("Credencial ausente: mostrando o que está salvo neste aparelho.")};
    if (failure == TrainingLoadFailure::acesso)
        return {
            glyph::syncProblem,
            QStringLiteral("O servidor recusou o acesso aos treinos agora. Sua sessão continua "
                           "válida: toque em \"Tentar de novo\" — nenhum treino foi perdido."),
            QStringLiteral("O servidor recusou o acesso agora: mostrando o que está salvo neste "
                           "aparelho.")};
    return {glyph::cloudOff,
            QStringLiteral("O servidor não respondeu. Verifique a conexão e tente de novo — nenhum "
                           "treino foi perdido."),
            QStringLiteral("Sem resposta do servidor: mostrando o que está salvo neste aparelho.")};
}

// Draws the asset centred in a fixed 104×104 box, keeping its aspect ratio. The image is requested
// at device-pixel size, and nothing is drawn when it cannot be loaded.
class NoticeArt final : public QWidget {
public:
    NoticeArt() { setFixedSize(104, 104); }

protected:
    void paintEvent(QPaintEvent *) override {
        const double dpr = devicePixelRatioF();
        const QImage img = appAssetImage(QStringLiteral("assets/img/art-empty-evo.png"),
                                         QSize(int(104 * dpr), int(104 * dpr)));
        if (img.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // An image returned at 208×104 scales to 104×52 and is drawn at y = 26.
        const QSizeF s = QSizeF(img.size()).scaled(QSizeF(104, 104), Qt::KeepAspectRatio);
        p.drawImage(QRectF((104 - s.width()) / 2, (104 - s.height()) / 2, s.width(), s.height()),
                    img);
    }
};

// The orange call to action of the empty card.
class AmberButton final : public AppTappable {
public:
    explicit AmberButton(std::function<void()> onTap) {
        setObjectName(QStringLiteral("registrarTreino"));
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setText(QStringLiteral("Registrar treino"));
    }
    QSize sizeHint() const override {
        // The width is the label's advance plus 40 px of padding; the height is fixed at 44.
        return QSize(int(QFontMetricsF(labelFont()).horizontalAdvance(text()) + 40), 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &t = AppTokensOf::tokens();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(path, t.secondary);
        p.setFont(labelFont());
        p.setPen(t.onSecondary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QFont labelFont() { return appSansFont(14, 700); }
};

} // namespace

TrainingReportSection::TrainingReportSection(AppContext &context, qint64 teamId,
                                             std::optional<qint64> playerId,
                                             std::optional<TrainingPeriod> period,
                                             std::function<void()> onLaunch,
                                             TrainingExerciseHandle *exerciseHandle,
                                             QWidget *parent)
    : QWidget(parent), m_context(context), m_teamId(teamId), m_playerId(playerId), m_period(period),
      m_onLaunch(std::move(onLaunch)), m_handle(exerciseHandle), m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("TrainingReportSection"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // Held at the top by a stretch under it, not by the layout's alignment: an aligned layout
    // is never taller than its height at its preferred width, which cut a notice's lines short
    // in a narrow window.
    m_root->addStretch(1);
    const AppState &state = m_context.state().state();
    // Snapshots used to tell a real change in teams or players from any other state change.
    m_teamsSeen = state.teams;
    m_playersSeen = state.players;
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this, [this](const AppState &s) {
        // When both lists still share data with the snapshots, nothing the section uses has
        // changed and no render happens.
        if (s.teams.isSharedWith(m_teamsSeen) && s.players.isSharedWith(m_playersSeen)) return;
        m_teamsSeen = s.teams;
        m_playersSeen = s.players;
        render();
    });
    // A reload that fails keeps what was shown, so a deletion has to reach it here, and every
    // other view of the team drops the measure at once too.
    connect(&m_context.training(), &TrainingStore::measureDeleted, this, [this](qint64 id) {
        // removeIf returns the number removed, so a render happens only when this team's data held
        // the measure.
        if (m_measures.removeIf([id](const TrainingMeasure &m) { return m.id == id; }) > 0)
            render();
    });
    render();
    fireAndForget(carregar(), QStringLiteral("treinos da seção"));
}

void TrainingReportSection::setTeam(qint64 teamId) {
    // Setting the same team is ignored. Otherwise the data is cleared so the old team's report
    // cannot be shown, and carregar renders the spinner.
    if (teamId == m_teamId) return;
    m_teamId = teamId;
    m_sessions.reset();
    m_measures.clear();
    fireAndForget(carregar(), QStringLiteral("treinos da seção"));
}

QCoro::Task<void> TrainingReportSection::carregar() {
    QPointer<TrainingReportSection> self(this);
    m_loading = true;
    render();
    const qint64 teamId = m_teamId;
    // Loads are not cancelled: a ticket keeps an older load, or one for another team, from
    // replacing what the newest load for the current team shows (a deleted measure would
    // come back, another team's sessions would show under this one).
    const quint64 ticket = m_gate.begin(teamId);
    // The owner is the account email, trimmed and lowercased; an absent or blank email gives
    // nullopt.
    const auto &email = m_context.state().state().accountEmail;
    std::optional<QString> owner;
    if (email && !email->trimmed().isEmpty()) owner = email->trimmed().toLower();
    QCoro::Task<TrainingData> loading = m_context.training().all(owner, teamId);
    TrainingData data = co_await loading;
    if (!self) co_return;
    // A superseded load emits only loadEnded. It leaves m_loading set, and the newer load clears
    // it.
    if (!m_gate.isCurrent(ticket, m_teamId)) {
        emit loadEnded();
        co_return;
    }
    // A failed load replaces the data only when none has been loaded yet, so the first load always
    // sets m_sessions, even to an empty list.
    if (!data.failure || !m_sessions) {
        m_sessions = data.sessions;
        m_measures = data.measures;
    }
    // The failure and truncation flags always come from the newest load, including failed ones.
    m_failure = data.failure;
    m_truncated = data.truncated;
    m_loading = false;
    render();
    emit loaded();
    emit loadEnded();
}

// With an icon the card shows a 40 px danger glyph; without one it shows NoticeArt. The card, at
// most 420 wide, is wrapped in a widget whose stretches centre it and keep it at the top.
QWidget *TrainingReportSection::buildNotice(std::optional<char32_t> icon, const QString &title,
                                            const QString &message, QWidget *action) {
    auto *card = new Box();
    card->setObjectName(QStringLiteral("trainingNotice"));
    card->setProperty("noticeTitle", title);
    card->setFill(AppColor::surfaceContainer);
    card->setBorder(AppColor::border);
    card->setRadius(20);
    card->setMaximumWidth(420);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(8);
    if (icon)
        l->addWidget(new AppIcon(*icon, 40, AppColor::danger), 0, Qt::AlignHCenter);
    else
        l->addWidget(new NoticeArt(), 0, Qt::AlignHCenter);
    auto *t = new AppText(title, training::narrowStyle(20), AppColor::text);
    t->setAlignment(Qt::AlignHCenter);
    l->addWidget(t);
    auto *m = new AppText(message, textStyleOf(13, 400, 1.5), AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter);
    m->setMaximumWidth(330);
    // Centred by stretches rather than an alignment: an aligned item gets the height of one
    // line, which cut the second line of the message.
    auto *centre = new QHBoxLayout();
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // The stretch factor of 100 against 1 gives the message nearly all the spare width, up to its
    // 330 px maximum.
    centre->addWidget(m, 100);
    centre->addStretch(1);
    l->addLayout(centre);
    if (action) {
        l->addSpacing(6);
        l->addWidget(action, 0, Qt::AlignHCenter);
    }
    auto *outer = new QWidget();
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->addStretch();
    ol->addWidget(card, 1, Qt::AlignTop);
    ol->addStretch();
    return outer;
}

// The QPointer makes a button that outlives the section do nothing.
std::function<void()> TrainingReportSection::retryAction() {
    QPointer<TrainingReportSection> self(this);
    return [self] {
        if (self) fireAndForget(self->carregar(), QStringLiteral("treinos da seção"));
    };
}

QWidget *TrainingReportSection::placeholderBody(bool hasTeam) {
    // The spinner appears only while a load runs with no data loaded yet; a reload over existing
    // data keeps the current view.
    if (m_loading && !m_sessions) {
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 24, 0, 24);
        l->addWidget(new AppProgressRing(36), 0, Qt::AlignCenter);
        return body;
    }
    if (!hasTeam) return new QWidget();
    // With a team but no failure, the empty list gets the empty-state notice, with the amber
    // button only when a launch callback exists.
    if (!m_failure)
        return buildNotice(
            std::nullopt, QStringLiteral("Nenhum treino registrado para este time ainda"),
            QStringLiteral("Registre um treino para acompanhar a evolução do elenco."),
            m_onLaunch ? new AmberButton(m_onLaunch) : nullptr);
    const auto texts = failureTexts(m_failure);
    // A centred wrap: a narrow window puts the second button under the first, each whole.
    auto *actions = new QWidget();
    auto *al = new WrapLayout(actions, 8, 8);
    al->setRunsCentred(true);
    auto *again = new AppButton(QStringLiteral("Tentar de novo"), AppButtonVariant::tonal);
    again->setObjectName(QStringLiteral("retryLoad"));
    again->setLeadingGlyph(glyph::refresh, 18);
    // Retry is disabled while a load is running.
    again->setEnabled(!m_loading);
    again->setOnTap(retryAction());
    al->addWidget(again);
    if (m_onLaunch) {
        auto *launch = new AppTextButton(QStringLiteral("Lançar"));
        launch->setLeadingGlyph(glyph::editNote, 18);
        launch->setOnTap(m_onLaunch);
        al->addWidget(launch);
    }
    return buildNotice(texts.icon, QStringLiteral("Não consegui carregar os treinos"), texts.card,
                       actions);
}

// Called only when there is a failure or truncated data. A failure gives danger colours, the
// failure's warning text and a retry button; truncation alone gives warn colours and the
// truncation text.
QWidget *TrainingReportSection::staleWarning() {
    auto *warning = new QWidget();
    warning->setObjectName(QStringLiteral("staleWarning"));
    auto *wo = new QVBoxLayout(warning);
    wo->setContentsMargins(0, 0, 0, 12);
    auto *box = new Box();
    box->setFill(m_failure ? AppColor::dangerSoft : AppColor::warnSoft);
    box->setBorder(m_failure ? AppColor::danger : AppColor::warn);
    box->setRadius(12);
    auto *wl = new QHBoxLayout(box);
    wl->setContentsMargins(12, 8, 8, 8);
    wl->setSpacing(8);
    const auto texts = failureTexts(m_failure);
    wl->addWidget(new AppIcon(m_failure ? texts.icon : glyph::info, 18,
                              m_failure ? AppColor::danger : AppColor::warn));
    auto *text = new AppText(
        m_failure ? texts.warning
                  : QStringLiteral("Histórico grande: o servidor entregou só os treinos mais "
                                   "recentes. Períodos antigos podem aparecer vazios aqui "
                                   "mesmo tendo treino gravado."),
        textStyleOf(12, 400, 1.45), AppColor::text);
    wl->addWidget(text, 1);
    if (m_failure) {
        auto *again = new AppTextButton(QStringLiteral("Tentar de novo"));
        again->setObjectName(QStringLiteral("retryStale"));
        again->setEnabled(!m_loading);
        again->setOnTap(retryAction());
        wl->addWidget(again);
    }
    wo->addWidget(box);
    return warning;
}

// Players are filtered to the team, and a player is set only when m_playerId matches one of them.
// m_sessions is dereferenced here, so callers must have loaded data first; render calls this only
// when it is set.
TrainingReportInputs TrainingReportSection::reportInputs(const AppState &state, const Team &team) {
    QPointer<TrainingReportSection> self(this);
    TrainingReportInputs in;
    in.team = team;
    for (const Player &p : state.players)
        if (p.teamId == team.id) in.players.append(p);
    in.sessions = *m_sessions;
    in.measures = m_measures;
    if (m_playerId)
        for (const Player &p : in.players)
            if (p.id == *m_playerId) in.player = p;
    in.period = m_period;
    in.onLaunch = m_onLaunch;
    in.exerciseHandle = m_handle;
    // Reload goes through a QPointer, so awaiting it after the section is destroyed returns at
    // once.
    in.onReload = [self]() -> QCoro::Task<void> {
        if (!self) co_return;
        auto task = self->carregar();
        co_await task;
    };
    return in;
}

void TrainingReportSection::render() {
    const AppState &state = m_context.state().state();
    std::optional<Team> team;
    for (const Team &t : state.teams)
        if (t.id == m_teamId) team = t;
    // The report is shown only when no first load is pending, the team exists in the app state and
    // at least one session was loaded.
    const bool showReport =
        !(m_loading && !m_sessions) && team && m_sessions && !m_sessions->isEmpty();
    // The new body is built before the old one is removed.
    QWidget *body = showReport ? nullptr : placeholderBody(team.has_value());

    // Hidden at once but deleted later, so pending events for the old widgets can still be
    // delivered.
    for (QWidget **shown : {&m_body, &m_warning}) {
        if (!*shown) continue;
        (*shown)->hide();
        (*shown)->deleteLater();
        *shown = nullptr;
    }
    if (!showReport) {
        if (m_report) {
            m_report->hide();
            m_report->deleteLater();
            m_report = nullptr;
        }
        m_body = body;
        m_root->insertWidget(m_root->count() - 1, body);
        body->show();
        return;
    }

    if (m_failure || m_truncated) {
        m_warning = staleWarning();
        // Index 0 puts the warning above the report.
        m_root->insertWidget(0, m_warning);
        m_warning->show();
    }
    TrainingReportInputs in = reportInputs(state, *team);
    if (m_report) {
        // An existing report gets the new inputs instead of being rebuilt.
        m_report->setInputs(std::move(in));
    } else {
        m_report = new TrainingReport(m_context, std::move(in));
        m_root->insertWidget(m_root->count() - 1, m_report);
        m_report->show();
    }
}

} // namespace tessaly
