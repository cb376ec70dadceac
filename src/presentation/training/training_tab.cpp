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

constexpr int kDraftDelayMs = 400;
constexpr int kShellMaxWidth = 1280;

// Runs a task nobody waits for; a failure reaches the warning log like every other one.
void detach(QCoro::Task<void> task) { fireAndForget(std::move(task), QStringLiteral("treino")); }

AppToastKind toastKindOf(TrainingToastKind kind) {
    switch (kind) {
    case TrainingToastKind::bad:
        return AppToastKind::bad;
    case TrainingToastKind::warn:
        return AppToastKind::warn;
    case TrainingToastKind::good:
        break;
    }
    return AppToastKind::good;
}

QString kindLabel(const QString &kind) {
    if (kind == kTrainingKindFisico) return QStringLiteral("Físico");
    if (kind == kTrainingKindQuadra) return QStringLiteral("Quadra");
    return kind;
}

AppTextStyle plainStyle(double size, int weight = 400, std::optional<double> lineHeight = {}) {
    AppTextStyle s;
    s.size = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    return s;
}

AppText *label(const QString &text, const AppTextStyle &style, AppColor color, int maxLines = 1) {
    auto *t = new AppText(text, style, color);
    if (maxLines == 1)
        t->setWordWrap(false);
    else
        t->setMaxLines(maxLines);
    return t;
}

// Centres its child and keeps it at most `max` wide.
QWidget *shell(QWidget *child, int max = kShellMaxWidth) {
    auto *outer = new QWidget();
    auto *l = new QHBoxLayout(outer);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(0);
    child->setMaximumWidth(max);
    l->addWidget(child, 1);
    l->addStretch(0);
    return outer;
}

QString exerciseHint(const TrainingExercise &e) {
    QStringList parts;
    if (!e.protocol().isEmpty()) parts << e.protocol();
    if (e.hasCuts()) parts << QString::number(e.cuts.size()) + QStringLiteral(" recortes");
    if (parts.isEmpty() && e.unit != TrainingUnit::repeticoes &&
        !trainingUnitSuffix(e.unit).isEmpty())
        parts << QStringLiteral("em ") + trainingUnitSuffix(e.unit);
    return parts.join(QStringLiteral(" · "));
}

QString exerciseSubtitle(const TrainingExercise &e) {
    return e.description.isEmpty() ? exerciseHint(e) : e.description;
}

QString countLine(int n) {
    return QString::number(n) + u' ' +
           tf::plural(n, QStringLiteral("lançamento já digitado"),
                      QStringLiteral("lançamentos já digitados"));
}

// A square icon button on the subtle fill with a hairline border.
AppTappable *iconButton(char32_t glyphCode, const QString &tooltip, int size, double glyphSize,
                        std::function<void()> onTap) {
    class IconSquare final : public AppTappable {
    public:
        IconSquare(char32_t g, int s, double gs) : m_g(g), m_gs(gs) { setFixedSize(s, s); }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            const double radius = width() >= 32 ? 10 : 9;
            fillRoundedRect(p, r, radius, AppTokensOf::tokens().subtleFill);
            strokeRoundedRect(p, r, radius, AppTokensOf::tokens().border, 1);
            paintGlyph(p, QRectF(rect()), m_g, m_gs, AppTokensOf::tokens().textMuted);
        }

    private:
        char32_t m_g;
        double m_gs;
    };
    auto *b = new IconSquare(glyphCode, size, glyphSize);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setOnTap(std::move(onTap));
    return b;
}

// A tappable rounded box holding a layout; border and fill by token.
class TapBox final : public AppTappable {
public:
    TapBox() = default;
    void setLook(std::optional<AppColor> fill, std::optional<AppColor> border, double borderWidth,
                 double radius) {
        m_fill = fill;
        m_border = border;
        m_width = borderWidth;
        m_radius = radius;
        update();
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override {
        return layout() ? layout()->totalHeightForWidth(w) : -1;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r =
            QRectF(rect()).adjusted(m_width / 2, m_width / 2, -m_width / 2, -m_width / 2);
        if (m_fill) fillRoundedRect(p, r, m_radius, AppTokensOf::tokens().color(*m_fill));
        if (m_border)
            strokeRoundedRect(p, r, m_radius, AppTokensOf::tokens().color(*m_border), m_width);
    }

private:
    std::optional<AppColor> m_fill;
    std::optional<AppColor> m_border;
    double m_width = 1;
    double m_radius = 14;
};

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
                if (!m_ready) return;
                if (state == Qt::ApplicationActive) {
                    detach(drainPending());
                } else {
                    m_draftTimer->stop();
                    persistNow();
                }
            });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TrainingTab::persistBlocking);
    connect(&m_context.training(), &TrainingStore::draftFlushRequested, this,
            &TrainingTab::persistBlocking);
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            &TrainingTab::onStateChanged);

    const AppState &s = m_context.state().state();
    m_teamsSeen = s.teams;
    m_playersSeen = s.players;
    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    ll->addWidget(new AppProgressRing(36, loading), 0, Qt::AlignCenter);
    m_body = loading;
    m_root->addWidget(loading);
    detach(restoreDraft());
}

TrainingTab::~TrainingTab() {
    m_draftTimer->stop();
    // The draft is built now, while the form still exists, and written in the background.
    persistNow();
}

void TrainingTab::persistNow() {
    if (!m_ready) return;
    try {
        detach(m_context.training().writeDraft(tf::draftJson(m_form)));
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao salvar rascunho de treino: " << e.what();
    }
}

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
    if (m_ready && isWideLayout(this) != m_wide) rebuild();
}

// ---- reading the state ----

std::optional<QString> TrainingTab::owner() const {
    const auto &email = m_context.state().state().accountEmail;
    if (!email || email->trimmed().isEmpty()) return std::nullopt;
    return email->trimmed().toLower();
}

QList<Team> TrainingTab::teams() const { return m_context.state().state().teams; }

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

void TrainingTab::openReport() {
    m_showingReport = true;
    m_reportOpened = true;
    rebuild();
}

void TrainingTab::closeReport() {
    m_showingReport = false;
    rebuild();
}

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

QCoro::Task<void> TrainingTab::openTeamPicker() {
    QPointer<TrainingTab> self(this);
    QCoro::Task<std::optional<qint64>> picking =
        showTeamPickerDialog(this, m_context, m_form.teamId);
    const std::optional<qint64> id = co_await picking;
    if (!id || !self) co_return;
    QCoro::Task<void> changing = changeTeam(*id);
    co_await changing;
}

QCoro::Task<bool> TrainingTab::confirmDiscard() {
    if (m_form.values.isEmpty() && m_form.totals.isEmpty()) co_return true;
    const int n = tf::entryCount(m_form, rosterIds());
    const QString title =
        n > 0 ? QStringLiteral("Descartar lançamentos?") : QStringLiteral("Descartar tentativas?");
    const QString what = n == 1 ? QStringLiteral("1 lançamento ainda não salvo")
                         : n > 1
                             ? QString::number(n) + QStringLiteral(" lançamentos ainda não salvos")
                             : QStringLiteral("o número de tentativas informado");
    const QString text = QStringLiteral("Trocar de time apaga ") + what + u'.';
    auto builder = [title, text](const AppModal<bool> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(title));
        d->setContentText(text);
        auto *discard =
            new AppDangerButton(QStringLiteral("Descartar"), [modal] { modal.close(true); });
        auto *stay = new AppFilledButton(QStringLiteral("Continuar aqui"));
        stay->setOnTap([modal] { modal.close(false); });
        d->addAction(discard);
        d->addAction(stay);
        return d;
    };
    QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder);
    const std::optional<bool> answer = co_await dialog;
    co_return answer == true;
}

QCoro::Task<void> TrainingTab::pickDate() {
    QPointer<TrainingTab> self(this);
    const QDate current = m_form.date;
    auto builder = [current](const AppModal<QDate> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Data do treino")));
        auto *calendar = new QCalendarWidget();
        calendar->setMinimumDate(QDate(2020, 1, 1));
        calendar->setMaximumDate(QDate::currentDate());
        calendar->setSelectedDate(current);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        d->setContent(calendar);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        auto *ok = new AppFilledButton(QStringLiteral("OK"));
        ok->setOnTap([modal, calendar] { modal.close(calendar->selectedDate()); });
        QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                         [modal](QDate day) { modal.close(day); });
        d->addAction(cancel);
        d->addAction(ok);
        return d;
    };
    QCoro::Task<std::optional<QDate>> dialog = showAppModal<QDate>(this, builder);
    const std::optional<QDate> day = co_await dialog;
    if (!day || !self) co_return;
    m_form.date = std::clamp(*day, QDate(2020, 1, 1), QDate::currentDate());
    rebuild();
    schedulePersist();
}

QCoro::Task<std::optional<QString>> TrainingTab::showExerciseSheet() {
    const QList<TrainingExercise> list = trainingExercisesOf(m_form.kind);
    const auto counts = tf::countsByExercise(m_form, rosterIds());
    const QString kind = m_form.kind;
    const std::optional<QString> selected = m_form.exerciseId;
    const bool wide = isWideLayout(this);
    QPointer<TrainingTab> self(this);
    auto content = [=](const AppModal<QString> &modal) -> QWidget * {
        auto *box = new QWidget();
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(wide ? 24 : 20, wide ? 24 : 8, wide ? 24 : 20, 20);
        l->setSpacing(0);
        auto *titleRow = new QHBoxLayout();
        titleRow->addWidget(
            label(QStringLiteral("Escolher exercício"), narrowStyle(23), AppColor::text), 1);
        if (wide) titleRow->addWidget(new AppModalCloseButton());
        l->addLayout(titleRow);
        l->addWidget(label(kindLabel(kind) + QStringLiteral(" · ") + QString::number(list.size()) +
                               QStringLiteral(" exercícios"),
                           plainStyle(13), AppColor::textMuted));
        l->addSpacing(12);
        auto *tabs = new QHBoxLayout();
        tabs->setSpacing(8);
        for (const QString &k : {kTrainingKindQuadra, kTrainingKindFisico}) {
            auto *tab = new TapBox();
            const bool current = k == kind;
            tab->setLook(current ? AppColor::secondarySoft : AppColor::subtleFill,
                         current ? AppColor::secondary : AppColor::border, current ? 1.5 : 1, 12);
            auto *tl = new QHBoxLayout(tab);
            tl->setContentsMargins(12, 9, 12, 9);
            tl->addStretch();
            tl->addWidget(new AppIcon(trainingKindIcon(k), 17,
                                      current ? AppColor::secondary : AppColor::textMuted));
            tl->addWidget(label(kindLabel(k), plainStyle(13, 700),
                                current ? AppColor::secondary : AppColor::textMuted));
            tl->addStretch();
            if (!current) tab->setOnTap([modal, k] { modal.close(QStringLiteral("kind:") + k); });
            tabs->addWidget(tab, 1);
        }
        l->addLayout(tabs);
        l->addSpacing(12);
        auto *items = new QWidget();
        auto *il = new QVBoxLayout(items);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(8);
        for (const TrainingExercise &e : list) {
            int count = 0;
            for (const auto &c : counts)
                if (c.first == e.id) count = c.second;
            auto *item = new TapBox();
            const bool isSel = selected && *selected == e.id;
            item->setLook(isSel ? AppColor::secondarySoft : AppColor::subtleFill,
                          isSel ? AppColor::secondary : AppColor::border, isSel ? 1.5 : 1, 14);
            auto *row = new QHBoxLayout(item);
            row->setContentsMargins(14, 11, 12, 11);
            auto *col = new QVBoxLayout();
            col->setSpacing(2);
            col->addWidget(label(e.label, narrowStyle(17), AppColor::text, 2));
            const QString sub = exerciseSubtitle(e);
            if (!sub.isEmpty()) col->addWidget(label(sub, plainStyle(12), AppColor::textMuted, 2));
            col->addWidget(label(countLine(count), plainStyle(12, 600),
                                 count < 1 ? AppColor::textMuted : AppColor::secondary));
            row->addLayout(col, 1);
            if (e.hasComoFazer()) {
                const TrainingExercise copy = e;
                auto openTutorial = [self, copy] {
                    if (self) detach(self->showTutorial(copy));
                };
                if (wide) {
                    auto *how = new AppOutlinedButton(QStringLiteral("Como fazer"));
                    how->setLeadingGlyph(glyph::helpOutline, 16);
                    how->setOnTap(openTutorial);
                    row->addWidget(how, 0, Qt::AlignVCenter);
                } else {
                    row->addWidget(iconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 30,
                                              17, openTutorial),
                                   0, Qt::AlignVCenter);
                }
            }
            const QString id = e.id;
            item->setOnTap([modal, id] { modal.close(id); });
            il->addWidget(item);
        }
        auto *scroll = new AppScrollArea(items);
        scroll->setMaximumHeight(wide ? 340 : 100000);
        l->addWidget(scroll, 1);
        if (wide) {
            box->setFixedWidth(
                std::min(560, std::max(320, self ? self->window()->width() - 48 : 560)));
            auto *d = new AppAlertDialog();
            d->setContent(box, QMargins(0, 0, 0, 0), false);
            return d;
        }
        if (self) box->setMaximumHeight(self->window()->height() * 3 / 4);
        return box;
    };
    if (wide) {
        QCoro::Task<std::optional<QString>> dialog = showAppModal<QString>(this, content);
        const std::optional<QString> r = co_await dialog;
        co_return r;
    }
    QCoro::Task<std::optional<QString>> sheet = showAppBottomSheet<QString>(this, content);
    const std::optional<QString> r = co_await sheet;
    co_return r;
}

QCoro::Task<void> TrainingTab::pickExercise() {
    QPointer<TrainingTab> self(this);
    for (;;) {
        QCoro::Task<std::optional<QString>> sheet = showExerciseSheet();
        const std::optional<QString> r = co_await sheet;
        if (!r || !self) co_return;
        if (r->startsWith(QLatin1String("kind:"))) {
            changeKind(r->mid(5));
            continue;
        }
        selectExercise(*r);
        co_return;
    }
}

QCoro::Task<void> TrainingTab::criarExercicio() {
    QPointer<TrainingTab> self(this);
    auto builder = [](const AppModal<QString> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Criar arremesso")));
        auto *box = new QWidget();
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            label(QStringLiteral("Nome do arremesso"), plainStyle(12, 700), AppColor::textMuted));
        auto *field = new QLineEdit();
        field->setPlaceholderText(QStringLiteral("Ex.: gancho na pintura"));
        field->setMaxLength(48);
        field->setObjectName(QStringLiteral("nomeDoArremesso"));
        l->addWidget(field);
        auto *counter = label(QStringLiteral("0/48"), plainStyle(11), AppColor::textMuted);
        counter->setAlignment(Qt::AlignRight);
        QObject::connect(field, &QLineEdit::textChanged, counter, [counter](const QString &t) {
            counter->setText(QString::number(t.size()) + QStringLiteral("/48"));
        });
        l->addWidget(counter);
        l->addWidget(label(QStringLiteral("Você informa quantos foram tentados e quantos entraram; "
                                          "o aproveitamento sai daí, igual aos outros exercícios."),
                           plainStyle(12), AppColor::textMuted, 3));
        d->setContent(box);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        auto *create = new AppFilledButton(QStringLiteral("Criar"));
        create->setOnTap([modal, field] { modal.close(field->text()); });
        QObject::connect(field, &QLineEdit::returnPressed, field,
                         [modal, field] { modal.close(field->text()); });
        d->addAction(cancel);
        d->addAction(create);
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return d;
    };
    QCoro::Task<std::optional<QString>> dialog = showAppModal<QString>(this, builder);
    const std::optional<QString> name = co_await dialog;
    if (!name || !self) co_return;
    const std::optional<QString> id = trainingCustomExerciseId(*name);
    if (!id) {
        toast(QStringLiteral("Dê um nome com letras ou números."), TrainingToastKind::warn);
        co_return;
    }
    m_form.customExercises.insert(*id);
    m_form.kind = kTrainingKindQuadra;
    selectExercise(*id);
}

QCoro::Task<void> TrainingTab::typeHits(QString valueKey, QString name, std::optional<double> cap) {
    QPointer<TrainingTab> self(this);
    const QString *current = m_form.values.find(valueKey);
    const QString initial = current ? current->trimmed() : QString();
    auto builder = [name, initial](const AppModal<QString> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Acertos de ") + name));
        auto *field = new NumberField(initial, 5, QStringLiteral("[0-9]"), 22);
        field->setFixedWidth(120);
        field->edit()->setPlaceholderText(QStringLiteral("0"));
        field->setObjectName(QStringLiteral("acertosDigitados"));
        d->setContent(shell(field, 120));
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        auto *use = new AppFilledButton(QStringLiteral("Usar"));
        use->setOnTap([modal, field] { modal.close(field->edit()->text()); });
        QObject::connect(field->edit(), &QLineEdit::returnPressed, field,
                         [modal, field] { modal.close(field->edit()->text()); });
        d->addAction(cancel);
        d->addAction(use);
        QTimer::singleShot(0, field, [field] { field->edit()->setFocus(); });
        return d;
    };
    QCoro::Task<std::optional<QString>> dialog = showAppModal<QString>(this, builder);
    const std::optional<QString> typed = co_await dialog;
    if (!typed || !self) co_return;
    tf::onValueChanged(m_form, valueKey, typed->trimmed(), cap);
    refresh();
    schedulePersist();
}

QCoro::Task<void> TrainingTab::showTutorial(TrainingExercise exercise) {
    const bool dialogForm = window()->width() >= 600;
    const int maxHeight = window()->height() * 4 / 5;
    auto body = [exercise](QVBoxLayout *l) {
        if (!exercise.description.isEmpty()) {
            l->addWidget(label(exercise.description,
                               AppTokensOf::theme().text(AppTextRole::bodyMedium),
                               AppColor::textMuted, 0));
            l->addSpacing(12);
        }
        for (int i = 0; i < exercise.howTo.size(); ++i) {
            auto *row = new QHBoxLayout();
            row->setSpacing(8);
            auto *number = new Box();
            number->setFixedSize(26, 26);
            number->setFill(AppColor::subtleFill);
            number->setBorder(AppColor::border);
            number->setRadius(13);
            auto *nl = new QHBoxLayout(number);
            nl->setContentsMargins(0, 0, 0, 0);
            auto *n = label(QString::number(i + 1), narrowStyle(14), AppColor::secondary);
            n->setAlignment(Qt::AlignCenter);
            nl->addWidget(n);
            row->addWidget(number, 0, Qt::AlignTop);
            row->addWidget(label(exercise.howTo[i],
                                 AppTokensOf::theme().text(AppTextRole::bodyMedium), AppColor::text,
                                 0),
                           1);
            l->addLayout(row);
            l->addSpacing(12);
        }
    };
    auto header = [exercise](const AppModal<bool> &modal) {
        auto *h = new QWidget();
        auto *l = new QVBoxLayout(h);
        l->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout();
        auto *chip = new Box();
        chip->setFill(AppColor::accentSoft);
        chip->setRadius(8);
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(8, 4, 10, 4);
        cl->setSpacing(4);
        cl->addWidget(new AppIcon(glyph::helpOutline, 14, AppColor::accentText));
        cl->addWidget(
            label(QStringLiteral("COMO FAZER"), plainStyle(11, 800), AppColor::accentText));
        top->addWidget(chip);
        top->addStretch();
        top->addWidget(new AppModalCloseButton([modal] { modal.dismiss(); }));
        l->addLayout(top);
        AppTextStyle titleStyle = AppTokensOf::theme().text(AppTextRole::titleMedium);
        titleStyle.weight = 700;
        l->addWidget(label(exercise.label, titleStyle, AppColor::text, 2));
        const QString hint = exerciseHint(exercise);
        if (!hint.isEmpty())
            l->addWidget(label(hint, AppTokensOf::theme().text(AppTextRole::bodySmall),
                               AppColor::textMuted));
        return h;
    };
    auto builder = [=](const AppModal<bool> &modal) -> QWidget * {
        auto *steps = new QWidget();
        auto *sl = new QVBoxLayout(steps);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        body(sl);
        auto *ok = new AppFilledButton(QStringLiteral("Entendi"));
        ok->setOnTap([modal] { modal.close(true); });
        if (dialogForm) {
            steps->setFixedWidth(440);
            auto *d = new AppAlertDialog();
            d->setTitle(header(modal));
            d->setContent(steps, QMargins(22, 0, 22, 20), true);
            d->addAction(ok);
            return d;
        }
        auto *box = new QWidget();
        box->setMaximumHeight(maxHeight);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(20, 8, 20, 20);
        l->addWidget(header(modal));
        l->addSpacing(12);
        l->addWidget(new AppScrollArea(steps), 1);
        l->addSpacing(12);
        l->addWidget(ok);
        return box;
    };
    if (dialogForm) {
        QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder);
        co_await dialog;
    } else {
        QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(this, builder);
        co_await sheet;
    }
}

// ---- building ----

void TrainingTab::rebuild() {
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
        if (!m_showingReport) l->addWidget(buildControlBar(team, exercise, m_wide));
        auto *pages = new QWidget(body);
        auto *stack = new QStackedLayout(pages);
        stack->addWidget(buildForm(exercise, players, m_wide));
        // Built only while shown: a hidden report would load again at every change of the form.
        stack->addWidget(m_reportOpened && m_showingReport ? buildReport() : new QWidget());
        stack->setCurrentIndex(m_showingReport ? 1 : 0);
        l->addWidget(pages, 1);
        if (!m_showingReport) l->addWidget(buildBottomBar(exercise, m_wide));
    }
    m_root->replaceWidget(old, body);
    // Shown now, not when the layout gets round to it: callers look at it at once.
    body->show();
    old->hide();
    old->deleteLater();
    m_body = body;
    refresh();
}

QWidget *TrainingTab::buildControlBar(const std::optional<Team> &team,
                                      const std::optional<TrainingExercise> &exercise, bool wide) {
    auto *bar = new Box();
    bar->setObjectName(QStringLiteral("trainingControlBar"));
    bar->setFill(AppColor::card2);
    bar->setRadius(0);
    auto *band = new QHBoxLayout(bar);
    band->setContentsMargins(wide ? 20 : 14, wide ? 12 : 10, wide ? 20 : 14, wide ? 12 : 10);
    band->setSpacing(0);
    // The band spans the window; its controls keep to the column of the rows below them.
    auto *controls = new QWidget();
    controls->setMaximumWidth(kShellMaxWidth);
    band->addStretch(1);
    band->addWidget(controls, 1000);
    band->addStretch(1);
    auto *l = new QHBoxLayout(controls);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(wide ? 10 : 6);
    QPointer<TrainingTab> self(this);

    // Team button.
    const QString teamName = team ? team->displayName() : QString();
    auto *teamButton = new TapBox();
    teamButton->setLook(AppColor::subtleFill, AppColor::border, 1, 12);
    teamButton->setToolTip(teamName);
    teamButton->setAccessibleName(teamName);
    teamButton->setFixedHeight(44);
    teamButton->setMaximumWidth(wide ? 230 : 150);
    auto *tl = new QHBoxLayout(teamButton);
    tl->setContentsMargins(9, 0, 8, 0);
    tl->setSpacing(wide ? 8 : 2);
    class Crest final : public QWidget {
    public:
        explicit Crest(QString name) : m_name(std::move(name)) { setFixedSize(26, 26); }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const auto &t = AppTokensOf::tokens();
            QLinearGradient g(0, 0, 26, 26);
            g.setColorAt(0, t.accentText);
            g.setColorAt(1, t.accentStrong);
            fillRoundedRect(p, QRectF(rect()), 8, g);
            const QString trimmed = m_name.trimmed();
            p.setPen(Qt::white);
            p.setFont(appFont(narrowStyle(15)));
            p.drawText(rect(), Qt::AlignCenter,
                       trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper());
        }

    private:
        QString m_name;
    };
    tl->addWidget(new Crest(teamName));
    if (wide) {
        auto *name = label(teamName, narrowStyle(16), AppColor::text);
        // Clubs often share their first words; the end of the name tells them apart.
        setTextFitMode(name, TextFitMode::middle);
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        name->setMinimumWidth(60);
        tl->addWidget(name, 1, Qt::AlignVCenter);
    }
    tl->addWidget(new AppIcon(glyph::dropDown, 20, AppColor::textMuted));
    teamButton->setOnTap([self] {
        if (self) detach(self->openTeamPicker());
    });
    l->addWidget(teamButton, wide ? 0 : 0);

    // Exercise button.
    auto *exerciseButton = new TapBox();
    exerciseButton->setObjectName(QStringLiteral("exerciseButton"));
    exerciseButton->setLook(exercise ? AppColor::secondarySoft : AppColor::subtleFill,
                            AppColor::secondary, 1.5, 12);
    exerciseButton->setFixedHeight(44);
    auto *el = new QHBoxLayout(exerciseButton);
    el->setContentsMargins(12, 0, 10, 0);
    el->setSpacing(8);
    if (wide)
        el->addWidget(new AppIcon(trainingKindIcon(kTrainingKindFisico), 19, AppColor::secondary));
    auto *exLabel = label(exercise ? exercise->label : QStringLiteral("Escolher exercício"),
                          narrowStyle(wide ? 18 : 16), AppColor::text);
    exLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    el->addWidget(exLabel, 1, Qt::AlignVCenter);
    el->addWidget(new AppIcon(glyph::unfoldMore, 20, AppColor::textMuted));
    exerciseButton->setOnTap([self] {
        if (self) detach(self->pickExercise());
    });
    l->addWidget(exerciseButton, 1);

    if (exercise && exercise->hasComoFazer()) {
        const TrainingExercise copy = *exercise;
        l->addWidget(
            iconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 44, 19, [self, copy] {
                if (self) detach(self->showTutorial(copy));
            }));
    }

    // Date button.
    auto *dateButton = new TapBox();
    dateButton->setObjectName(QStringLiteral("dateButton"));
    dateButton->setLook(AppColor::subtleFill, AppColor::border, 1, 12);
    dateButton->setFixedHeight(44);
    auto *dl = new QHBoxLayout(dateButton);
    dl->setContentsMargins(10, 0, 12, 0);
    dl->setSpacing(6);
    dl->addWidget(new AppIcon(glyph::calendarMonth, 18, AppColor::textMuted));
    AppTextStyle dateStyle = plainStyle(14, 700);
    dateStyle.tabularFigures = true;
    dl->addWidget(label(tf::shortDate(m_form.date, wide), dateStyle, AppColor::text), 0,
                  Qt::AlignVCenter);
    dateButton->setOnTap([self] {
        if (self) detach(self->pickDate());
    });
    l->addWidget(dateButton);

    l->addWidget(iconButton(glyph::showChart, QStringLiteral("Evolução"), 44, 19, [self] {
        if (self) self->openReport();
    }));

    auto *wrap = new QWidget();
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->setSpacing(0);
    wl->addWidget(bar);
    wl->addWidget(new AppDivider());
    return wrap;
}

QWidget *TrainingTab::buildForm(const std::optional<TrainingExercise> &exercise,
                                const QList<Player> &players, bool wide) {
    auto *column = new QWidget();
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (exercise && exercise->hasCuts()) {
        l->addWidget(buildCutChips(*exercise));
        l->addSpacing(12);
    }
    if (exercise && exercise->isHits()) {
        l->addWidget(buildTotalField(*exercise));
        l->addSpacing(12);
    }
    if (!exercise)
        l->addWidget(buildShowcase(wide));
    else if (players.isEmpty())
        l->addWidget(centerNotice(
            QStringLiteral("Time sem atletas"),
            QStringLiteral("Este time ainda não tem atletas cadastrados. Abra \"Times e elenco\", "
                           "escolha este time e cadastre o elenco — sem atletas não há onde lançar "
                           "a medida."),
            QStringLiteral("Cadastrar elenco"), m_onOpenTeams));
    else
        l->addWidget(buildRows(*exercise, players, wide));
    l->addStretch(1);

    auto *content = new QWidget();
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(20, 16, 20, wide ? 80 : 90);
    cl->addWidget(shell(column));
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("trainingForm"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

QWidget *TrainingTab::buildShowcase(bool wide) {
    QPointer<TrainingTab> self(this);
    auto *box = new QWidget();
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *info = new Box();
    info->setFill(AppColor::warnSoft);
    info->setRadius(12);
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(12, 10, 12, 10);
    il->setSpacing(8);
    il->addWidget(new AppIcon(glyph::info, 18, AppColor::warn));
    il->addWidget(label(QStringLiteral("Escolha o exercício para lançar as medidas do elenco."),
                        plainStyle(13, 600), AppColor::text, 2),
                  1);
    l->addWidget(info);
    l->addSpacing(14);

    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(8);
    for (const QString &k : {kTrainingKindQuadra, kTrainingKindFisico}) {
        const bool current = k == m_form.kind;
        auto *tab = new TapBox();
        tab->setObjectName(QStringLiteral("kindTab_") + k);
        tab->setLook(current ? AppColor::secondarySoft : AppColor::subtleFill,
                     current ? AppColor::secondary : AppColor::border, current ? 1.5 : 1, 12);
        auto *tl = new QHBoxLayout(tab);
        tl->setContentsMargins(14, 10, 14, 10);
        tl->setSpacing(6);
        tl->addStretch();
        tl->addWidget(new AppIcon(trainingKindIcon(k), 18,
                                  current ? AppColor::secondary : AppColor::textMuted));
        tl->addWidget(label(kindLabel(k) + u' ' + QString::number(trainingExercisesOf(k).size()),
                            plainStyle(14, 700),
                            current ? AppColor::secondary : AppColor::textMuted));
        tl->addStretch();
        if (!current)
            tab->setOnTap([self, k] {
                if (self) self->changeKind(k);
            });
        tabs->addWidget(tab, 1);
    }
    l->addLayout(tabs);
    l->addSpacing(16);

    QList<TrainingExercise> cards = trainingExercisesOf(m_form.kind);
    if (m_form.kind == kTrainingKindQuadra)
        for (const QString &id : m_form.customExercises) cards.append(trainingCustomExercise(id));
    l->addWidget(sectionLabel(kindLabel(m_form.kind) + QStringLiteral(" · ") +
                              QString::number(cards.size()) + QStringLiteral(" exercícios")));
    l->addSpacing(10);

    const auto counts = tf::countsByExercise(m_form, rosterIds());
    auto *grid = new QWidget();
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(9);
    const int perRow = wide ? 2 : 1;
    int index = 0;
    const auto place = [&](QWidget *w) {
        gl->addWidget(w, index / perRow, index % perRow);
        ++index;
    };
    for (const TrainingExercise &e : cards) {
        int count = 0;
        for (const auto &c : counts)
            if (c.first == e.id) count = c.second;
        auto *card = new TapBox();
        card->setObjectName(QStringLiteral("exerciseCard_") + e.id);
        card->setLook(AppColor::surfaceContainer, AppColor::border, 1, 14);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 12, 12);
        auto *col = new QVBoxLayout();
        col->setSpacing(3);
        col->addWidget(label(e.label, narrowStyle(17), AppColor::text, 2));
        col->addWidget(label(exerciseSubtitle(e), plainStyle(12), AppColor::textMuted, 2));
        col->addWidget(label(countLine(count), plainStyle(12, 600),
                             count > 0 ? AppColor::secondary : AppColor::textMuted));
        row->addLayout(col, 1);
        if (e.hasComoFazer()) {
            const TrainingExercise copy = e;
            row->addWidget(iconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 32, 17,
                                      [self, copy] {
                                          if (self) detach(self->showTutorial(copy));
                                      }),
                           0, Qt::AlignTop);
        }
        const QString id = e.id;
        card->setOnTap([self, id] {
            if (self) self->selectExercise(id);
        });
        place(card);
    }
    if (m_form.kind == kTrainingKindQuadra) {
        auto *create = new TapBox();
        create->setObjectName(QStringLiteral("criarArremesso"));
        create->setLook(AppColor::subtleFill, AppColor::secondaryBorder, 1.5, 14);
        auto *row = new QHBoxLayout(create);
        row->setContentsMargins(14, 12, 12, 12);
        row->setSpacing(10);
        row->addWidget(new AppIcon(glyph::add, 24, AppColor::secondary), 0, Qt::AlignTop);
        auto *col = new QVBoxLayout();
        col->setSpacing(3);
        col->addWidget(
            label(QStringLiteral("Criar arremesso"), plainStyle(14, 800), AppColor::text));
        col->addWidget(label(QStringLiteral("Você dá o nome; o aproveitamento sai de tentados e "
                                            "convertidos, como nos outros."),
                             plainStyle(12), AppColor::textMuted, 2));
        row->addLayout(col, 1);
        create->setOnTap([self] {
            if (self) detach(self->criarExercicio());
        });
        place(create);
    }
    for (int c = 0; c < perRow; ++c) gl->setColumnStretch(c, 1);
    l->addWidget(grid);
    return box;
}

QWidget *TrainingTab::buildCutChips(const TrainingExercise &exercise) {
    QPointer<TrainingTab> self(this);
    auto *box = new QWidget();
    auto *flow = new FlowLayout(7, 7, box);
    for (const QString &cut : exercise.cuts) {
        const bool current = cut == m_form.cut;
        auto *chip = new TapBox();
        chip->setObjectName(QStringLiteral("cut_") + cut);
        chip->setLook(current ? std::optional(AppColor::secondarySoft) : std::nullopt,
                      current ? AppColor::secondary : AppColor::border, current ? 1.5 : 1, 10);
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(12, 7, 12, 7);
        cl->setSpacing(6);
        cl->addWidget(label(trainingCutLabel(cut), plainStyle(12, 700),
                            current ? AppColor::secondary : AppColor::textMuted));
        auto *dot = new Box();
        dot->setFixedSize(6, 6);
        dot->setFill(AppColor::secondary);
        dot->setRadius(3);
        cl->addWidget(dot);
        m_chipDots.insert(cut, dot);
        chip->setOnTap([self, cut] {
            if (self) self->setCut(cut);
        });
        flow->addWidget(chip);
    }
    return box;
}

QWidget *TrainingTab::buildTotalField(const TrainingExercise &exercise) {
    QPointer<TrainingTab> self(this);
    auto *card = new Box();
    card->setFill(AppColor::subtleFill);
    card->setBorder(AppColor::border);
    card->setRadius(14);
    auto *l = new QHBoxLayout(card);
    l->setContentsMargins(14, 10, 12, 10);
    auto *col = new QVBoxLayout();
    col->setSpacing(2);
    col->addWidget(label(QStringLiteral("Tentativas"), plainStyle(13, 700), AppColor::text));
    col->addWidget(
        label(QStringLiteral("Vale para todos os atletas"), plainStyle(11), AppColor::textMuted));
    l->addLayout(col, 1);
    const QString slot = tf::slotKey(exercise.id, m_form.cut);
    const QString *stored = m_form.totals.find(slot);
    auto *field = new NumberField(stored ? *stored : QString(), 4, QStringLiteral("[0-9]"), 17);
    field->setObjectName(QStringLiteral("sharedTotal"));
    field->setFixedWidth(74);
    field->setRadius(11);
    field->setFieldFill(AppColor::surfaceContainer);
    field->edit()->setPlaceholderText(QStringLiteral("30"));
    connect(field, &NumberField::edited, this, [self, slot](const QString &text) {
        if (!self) return;
        tf::setTotal(self->m_form, slot, text);
        self->refresh();
        self->schedulePersist();
    });
    l->addWidget(field);
    m_sharedTotal = field;
    return card;
}

QWidget *TrainingTab::buildRows(const TrainingExercise &exercise, const QList<Player> &players,
                                bool wide) {
    QPointer<TrainingTab> self(this);
    auto *box = new QWidget();
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *grid = new QWidget();
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(8);
    const int perRow = wide && players.size() > 3 ? 2 : 1;
    const QString cut = m_form.cut;
    const QString exerciseId = exercise.id;
    const bool hits = exercise.isHits();
    int index = 0;
    for (const Player &player : players) {
        MeasureRowModel model;
        model.player = player;
        const QString key = trainingValueKey(exerciseId, cut, player.id);
        const QString totalKey = trainingPlayerTotalKey(exerciseId, cut, player.id);
        const QString *value = m_form.values.find(key);
        const QString *total = m_form.totals.find(totalKey);
        model.valueText = value ? *value : QString();
        model.decimals = hits ? 0 : exercise.decimals;
        model.unitSuffix = hits || exercise.unit == TrainingUnit::repeticoes
                               ? QString()
                               : trainingUnitSuffix(exercise.unit);
        model.isHits = hits;
        model.totalText = total ? *total : QString();
        model.attemptsCap = hits ? tf::totalFor(m_form, exerciseId, cut, player.id) : std::nullopt;
        model.error = tf::rangeErrorForKey(m_form, key);
        const qint64 pid = player.id;
        const auto capNow = [self, exerciseId, cut, pid, hits]() -> std::optional<double> {
            if (!self || !hits) return std::nullopt;
            return tf::totalFor(self->m_form, exerciseId, cut, pid);
        };
        model.onChanged = [self, key, capNow](const QString &text) {
            if (!self) return;
            tf::onValueChanged(self->m_form, key, text, capNow());
            self->refresh();
            self->schedulePersist();
        };
        model.onStep = [self, key, capNow](int delta) {
            if (!self) return;
            tf::step(self->m_form, key, delta, capNow());
            self->refresh();
            self->schedulePersist();
        };
        model.onClear = [self, key] {
            if (!self || !tf::clearValue(self->m_form, key)) return;
            self->refresh();
            self->schedulePersist();
        };
        model.onTotalChanged = [self, totalKey](const QString &text) {
            if (!self) return;
            tf::setTotal(self->m_form, totalKey, text);
            self->refresh();
            self->schedulePersist();
        };
        const QString name = player.displayName();
        model.onTypeHits = [self, key, name, capNow] {
            if (self) detach(self->typeHits(key, name, capNow()));
        };
        auto *row = new MeasureRow(model);
        row->setObjectName(QStringLiteral("row_") + QString::number(player.id));
        m_rows.append(row);
        gl->addWidget(row, index / perRow, index % perRow, Qt::AlignTop);
        ++index;
    }
    for (int c = 0; c < perRow; ++c) gl->setColumnStretch(c, 1);
    l->addWidget(grid);
    l->addSpacing(9);
    auto *hint = new QHBoxLayout();
    hint->setSpacing(6);
    hint->addWidget(new AppIcon(glyph::info, 14, AppColor::textMuted), 0, Qt::AlignTop);
    const QString text =
        !hits ? QStringLiteral("Deixe em branco quem não mediu hoje: linha vazia não vira medida.")
        : wide ? QStringLiteral("Clique no número para somar 1 e com o botão direito para tirar 1; "
                                "segure para digitar. O − tira 1, e segurá-lo limpa a linha.")
               : QStringLiteral("Toque no número para somar 1 e segure para digitar. O − tira 1, e "
                                "segurá-lo limpa a linha.");
    hint->addWidget(label(text, plainStyle(12), AppColor::textMuted, 3), 1);
    l->addLayout(hint);
    return box;
}

QWidget *TrainingTab::buildBottomBar(const std::optional<TrainingExercise> &exercise, bool wide) {
    QPointer<TrainingTab> self(this);
    auto *bar = new Box();
    bar->setObjectName(QStringLiteral("trainingBottomBar"));
    bar->setFill(AppColor::card2);
    bar->setRadius(0);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppDivider());
    auto *inner = new QWidget();
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(20, 12, 20, 16);
    auto *content = new QWidget();
    il->addWidget(shell(content));
    outer->addWidget(inner);

    auto *lines = new QWidget();
    auto *ll = new QVBoxLayout(lines);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    m_barTitle = label(exercise ? exercise->label : QStringLiteral("Nenhum exercício escolhido"),
                       narrowStyle(17), AppColor::text);
    m_barTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ll->addWidget(m_barTitle);
    m_barStatus = label(QString(), plainStyle(12, 400, 1.45), AppColor::textMuted, 2);
    m_barStatus->setObjectName(QStringLiteral("trainingStatus"));
    ll->addWidget(m_barStatus);
    m_refusalBox = new QWidget();
    m_refusalBox->setObjectName(QStringLiteral("trainingRefusals"));
    auto *rl = new QVBoxLayout(m_refusalBox);
    rl->setContentsMargins(0, 2, 0, 0);
    rl->setSpacing(2);
    ll->addWidget(m_refusalBox);
    refreshRefusals();

    class SaveButton final : public AppButton {
    public:
        SaveButton() : AppButton(QStringLiteral("Salvar"), AppButtonVariant::filled) {}

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const auto &t = AppTokensOf::tokens();
            const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
            if (isEnabled()) {
                QLinearGradient g(r.topLeft(), r.bottomRight());
                g.setColorAt(0, t.secondaryText);
                g.setColorAt(1, t.secondary);
                fillRoundedRect(p, r, 14, g);
            } else {
                fillRoundedRect(p, r, 14, t.subtleFill);
            }
            AppTextStyle s;
            s.size = 14;
            s.weight = 700;
            p.setFont(appFont(s));
            p.setPen(isEnabled() ? t.onSecondary : t.textMuted);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
        QSize sizeHint() const override {
            AppTextStyle s;
            s.size = 14;
            s.weight = 700;
            return QSize(QFontMetrics(appFont(s)).horizontalAdvance(text()) + 44, 44);
        }
    };
    auto *button = new SaveButton();
    button->setObjectName(QStringLiteral("saveButton"));
    button->setOnTap([self] {
        if (self) detach(self->confirmSave());
    });
    m_saveButton = button;

    if (wide) {
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(lines, 1);
        row->addWidget(button, 0, Qt::AlignVCenter);
    } else {
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        col->addWidget(lines);
        col->addWidget(button);
    }
    return bar;
}

QWidget *TrainingTab::buildReport() {
    QPointer<TrainingTab> self(this);
    return buildTrainingReportView(m_context, this, shownTeam(), m_reportKey, [self] {
        if (self) self->closeReport();
    });
}

void TrainingTab::refresh() {
    const QSet<qint64> ids = rosterIds();
    const std::optional<TrainingExercise> exercise =
        m_form.exerciseId ? trainingExercise(*m_form.exerciseId) : std::nullopt;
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
        for (auto it = m_chipDots.begin(); it != m_chipDots.end(); ++it) {
            const QString prefix = tf::slotKey(exercise->id, it.key()) + u'|';
            bool any = false;
            for (const auto entry : m_form.values)
                if (entry.key.startsWith(prefix) && tf::parseNumber(entry.value)) any = true;
            it.value()->setVisible(any);
        }
    }
    if (!m_barStatus) return;
    const int count = tf::entryCount(m_form, ids);
    const auto [invalid, firstLabel] = tf::invalidSummary(m_form, ids);
    const QString entries =
        QString::number(count) + u' ' +
        tf::plural(count, QStringLiteral("lançamento"), QStringLiteral("lançamentos"));
    const QString waiting =
        m_pendingCount < 1
            ? QString()
            : QStringLiteral(" · ") + QString::number(m_pendingCount) + QStringLiteral(" a enviar");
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
    m_saveButton->setEnabled(count > 0 && !m_saving && invalid == 0);
    m_saveButton->update();
}

// ---- saving and sending ----

QCoro::Task<void> TrainingTab::confirmSave() {
    QPointer<TrainingTab> self(this);
    const std::optional<Team> team = shownTeam();
    if (!team || m_saving) co_return;
    const QList<Player> players = roster();
    const tf::TrainingSaveSummary summary = tf::saveSummary(m_form, players);
    const QString subtitle = summary.title + QStringLiteral(" · ") +
                             tf::shortDate(m_form.date, true) + QStringLiteral(" · ") +
                             team->name.toUpper();
    const QString note = m_form.note;
    const int cardWidthBase = std::min(440, std::max(200, window()->width() - 80));
    auto noteCopy = std::make_shared<QString>(note);
    auto builder = [=](const AppModal<bool> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Salvar treino"), subtitle));
        auto *box = new QWidget();
        box->setFixedWidth(cardWidthBase);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        const int perLine = cardWidthBase >= 300 ? 2 : 1;
        auto *cards = new QGridLayout();
        cards->setSpacing(8);
        const QList<QWidget *> list = {
            summaryCard(QStringLiteral("Lançamentos"),
                        QString::number(summary.entries) + QStringLiteral(" de ") +
                            QString::number(summary.possible),
                        AppColor::secondary),
            summaryCard(QStringLiteral("Média do time"), summary.average,
                        summary.average == QStringLiteral("—") ? AppColor::textMuted
                                                               : AppColor::text),
            summaryCard(QStringLiteral("Atletas"),
                        QString::number(summary.measuredAthletes) + QStringLiteral(" de ") +
                            QString::number(players.size()),
                        AppColor::text),
            summaryCard(QStringLiteral("Sem medida"), QString::number(summary.missing.size()),
                        summary.missing.isEmpty() ? AppColor::textMuted : AppColor::danger),
        };
        for (int i = 0; i < list.size(); ++i) cards->addWidget(list[i], i / perLine, i % perLine);
        l->addLayout(cards);
        if (!summary.missing.isEmpty()) {
            l->addSpacing(12);
            l->addWidget(sectionLabel(QStringLiteral("Sem medida hoje")));
            l->addSpacing(7);
            auto *pills = new QWidget();
            auto *flow = new FlowLayout(6, 6, pills);
            for (const Player &p : summary.missing) {
                auto *pill = new Box();
                pill->setFill(AppColor::dangerSoft);
                pill->setRadius(13);
                auto *pl = new QHBoxLayout(pill);
                pl->setContentsMargins(9, 4, 11, 4);
                pl->setSpacing(4);
                pl->addWidget(new AppIcon(glyph::person, 14, AppColor::danger));
                pl->addWidget(label(p.displayName(), plainStyle(12, 600), AppColor::danger));
                flow->addWidget(pill);
            }
            l->addWidget(pills);
        }
        l->addSpacing(12);
        auto *noteRow = new QHBoxLayout();
        noteRow->addWidget(sectionLabel(QStringLiteral("Consideração final (opcional)")), 1);
        AppTextStyle counterStyle = plainStyle(11);
        counterStyle.tabularFigures = true;
        auto *counter = label(QString::number(note.size()) + QStringLiteral("/500"), counterStyle,
                              AppColor::textMuted);
        noteRow->addWidget(counter);
        l->addLayout(noteRow);
        l->addSpacing(7);
        auto *field = new QPlainTextEdit(note);
        field->setObjectName(QStringLiteral("noteField"));
        field->setPlaceholderText(QStringLiteral("Ex.: quadra molhada, sem aquecimento"));
        field->setFixedHeight(74);
        QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, counter, noteCopy] {
            QString t = field->toPlainText();
            if (t.size() > tf::kMaxNoteChars) {
                t.truncate(tf::kMaxNoteChars);
                field->setPlainText(t);
                field->moveCursor(QTextCursor::End);
            }
            *noteCopy = t;
            counter->setText(QString::number(t.size()) + QStringLiteral("/500"));
        });
        l->addWidget(field);
        d->setContent(box, QMargins(22, 0, 22, 20), true);
        auto *back = new AppTextButton(QStringLiteral("Voltar"));
        back->setOnTap([modal] { modal.close(false); });
        auto *ok = new AppFilledButton(QStringLiteral("Salvar treino"));
        ok->setObjectName(QStringLiteral("confirmSave"));
        ok->setOnTap([modal] { modal.close(true); });
        d->addAction(back);
        d->addAction(ok);
        return d;
    };
    QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder);
    const std::optional<bool> confirmed = co_await dialog;
    if (confirmed != true || !self) co_return;
    if (*noteCopy != m_form.note) {
        m_form.note = *noteCopy;
        schedulePersist();
    }
    QCoro::Task<void> saving = save();
    co_await saving;
}

QCoro::Task<void> TrainingTab::save() {
    QPointer<TrainingTab> self(this);
    if (m_saving) co_return;
    const std::optional<Team> team = shownTeam();
    if (!team) co_return;
    TrainingFormState form = m_form;
    form.teamId = team->id;
    const auto built = tf::buildSave(form, roster());
    if (const auto *message = std::get_if<TrainingMessage>(&built)) {
        toast(message->text, message->kind);
        emit saveFinished();
        co_return;
    }
    const auto &batch = std::get<tf::TrainingSaveBatch>(built);
    Json entries = Json::array();
    for (const auto &[session, measures] : batch.sessions)
        entries.push_back(m_context.training().newEntry(session, measures, owner()));
    const Json cleared = tf::draftJson(form, true);
    m_draftTimer->stop();
    m_saving = true;
    refresh();
    bool written = false;
    try {
        QCoro::Task<void> appending = m_context.training().appendSaved(entries, cleared);
        co_await appending;
        written = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao salvar treino: " << e.what();
    }
    if (!self) co_return;
    m_saving = false;
    if (!written) {
        // The typed values stay in the form; the draft keeps them on disk if the disk takes it.
        persistNow();
        refresh();
        toast(
            QStringLiteral("Não foi possível salvar o treino neste aparelho. Libere espaço e tente "
                           "de novo."),
            TrainingToastKind::bad);
        emit saveFinished();
        co_return;
    }
    tf::clearEntries(m_form);
    m_form.note.clear();
    ++m_reportKey;
    rebuild();
    toast(tf::savedMessage(batch));
    emit saveFinished();
    detach(drainPending());
}

QCoro::Task<void> TrainingTab::drainPending() {
    QPointer<TrainingTab> self(this);
    if (m_draining) co_return;
    m_draining = true;
    TrainingDrainResult result;
    try {
        QCoro::Task<TrainingDrainResult> draining = m_context.training().drainPending(owner());
        result = co_await draining;
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao enviar treinos: " << e.what();
    }
    if (!self) co_return;
    m_draining = false;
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

void TrainingTab::refreshRefusals() {
    if (!m_refusalBox) return;
    QLayout *layout = m_refusalBox->layout();
    QStringList shown;
    for (int i = 0; i < layout->count(); ++i)
        if (auto *t = qobject_cast<AppText *>(layout->itemAt(i)->widget())) shown << t->text();
    if (shown == m_refusals) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Whole, wrapped: the server's reason is what the coach needs to read.
    for (const QString &line : std::as_const(m_refusals)) {
        AppText *text = label(line, plainStyle(12, 400, 1.45), AppColor::danger, 0);
        layout->addWidget(text);
        text->show();
    }
    m_refusalBox->setVisible(!m_refusals.isEmpty());
}

} // namespace tessaly
