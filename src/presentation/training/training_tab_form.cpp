// The training tab's form: the control bar, the exercise showcase, the rows of measures
// and the bottom bar.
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

// The control bar's row. The exercise button takes the width the other controls leave; when
// that would be too little to read an exercise's name, it takes a row of its own under them.
class TrainingControlRows final : public QWidget {
public:
    // Builds two stacked rows that start with no widgets: buildControlBar fills the top one, and
    // the bottom one takes the exercise button only when resizeEvent moves it there. The bottom
    // row has no spacing because it only ever holds that one button.
    TrainingControlRows(QWidget *exercise, int spacing) : m_exercise(exercise) {
        auto *rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(spacing);
        m_top = new QHBoxLayout();
        m_top->setSpacing(spacing);
        rows->addLayout(m_top);
        m_below = new QHBoxLayout();
        m_below->setSpacing(0);
        rows->addLayout(m_below);
    }
    QHBoxLayout *top() const { return m_top; }

protected:
    // Adds up the size hints of every widget in the top row except the exercise button, plus one
    // spacing per widget. Stretch items have no widget and are skipped, so the sum is the same
    // whether the button sits above or below. For example, a width of 420 with three other widgets
    // of 84, 44 and 120 and spacing 6 leaves 420 - 248 - 18 = 154. That is under 160, so the
    // button drops to the row below.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        int others = 0;
        int count = 0;
        for (int i = 0; i < m_top->count(); ++i)
            if (QWidget *w = m_top->itemAt(i)->widget(); w && w != m_exercise) {
                others += m_top->itemAt(i)->sizeHint().width();
                ++count;
            }
        const bool below = width() - others - count * m_top->spacing() < kLeastExerciseRoom;
        // Moves widgets only when the outcome flips, so repeated resizes on the same side of the
        // threshold leave the layouts untouched.
        if (below == m_isBelow) return;
        m_isBelow = below;
        if (below) {
            // Index 1 assumes the team button is at index 0 and the exercise button at index 1,
            // the order buildControlBar adds them. The stretch holds that slot, and the branch
            // below relies on finding it there.
            m_top->removeWidget(m_exercise);
            // The team's button stays at the start, the others at the end.
            m_top->insertStretch(1, 1);
            m_below->addWidget(m_exercise, 1);
        } else {
            m_below->removeWidget(m_exercise);
            // Takes out and frees the stretch inserted above, then puts the button back in the
            // same slot with stretch factor 1.
            delete m_top->takeAt(1);
            m_top->insertWidget(1, m_exercise, 1);
        }
    }

private:
    // The least width, in pixels, the exercise button may have in the top row before it moves to a
    // row of its own.
    static constexpr int kLeastExerciseRoom = 160;
    QWidget *m_exercise;
    QHBoxLayout *m_top;
    QHBoxLayout *m_below;
    // Starts false because buildControlBar puts the exercise button in the top row.
    bool m_isBelow = false;
};

} // namespace

// The exercise button is built first because TrainingControlRows needs its pointer to tell it
// apart from the other controls. The side stretches of 1 and the factor of 1000 let the controls
// take nearly the whole band up to kShellMaxWidth and centre them beyond that. The team button
// must be added before the exercise button, since TrainingControlRows finds them by index.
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
    QWidget *exerciseButton = buildExerciseButton(exercise, wide);
    auto *controls = new TrainingControlRows(exerciseButton, wide ? 10 : 6);
    controls->setMaximumWidth(kShellMaxWidth);
    band->addStretch(1);
    band->addWidget(controls, 1000);
    band->addStretch(1);
    QHBoxLayout *l = controls->top();
    // Each tap handler checks this guarded pointer, so a tap that arrives after the tab is
    // destroyed does nothing.
    QPointer<TrainingTab> self(this);

    l->addWidget(buildTeamButton(team ? team->displayName() : QString(), wide));

    l->addWidget(exerciseButton, 1);

    if (exercise && exercise->hasComoFazer()) {
        // The handler keeps its own copy of the exercise, because the optional passed in is only a
        // reference for the time of this call.
        const TrainingExercise copy = *exercise;
        l->addWidget(
            tabIconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 44, 19, [self, copy] {
                if (self) detach(self->showTutorial(copy));
            }));
    }

    l->addWidget(buildDateButton(wide));

    l->addWidget(tabIconButton(glyph::showChart, QStringLiteral("Evolução"), 44, 19, [self] {
        if (self) self->openReport();
    }));

    // A wrapper holds the bar and the divider under it, so the caller places them as one widget.
    auto *wrap = new QWidget();
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->setSpacing(0);
    wl->addWidget(bar);
    wl->addWidget(new AppDivider());
    return wrap;
}

// The tooltip and accessible name carry the full team name, because on a wide layout the shown
// label may be shortened and on a narrow one there is no label at all. On a wide layout the name
// may shrink down to 60 pixels and the button is capped at 230 pixels; on a narrow layout the
// button is capped at 150.
QWidget *TrainingTab::buildTeamButton(const QString &teamName, bool wide) {
    QPointer<TrainingTab> self(this);
    auto *teamButton = new TapBox();
    teamButton->setLook(AppColor::subtleFill, AppColor::border, 1, 12);
    teamButton->setToolTip(teamName);
    teamButton->setAccessibleName(teamName);
    teamButton->setFixedHeight(44);
    teamButton->setMaximumWidth(wide ? 230 : 150);
    // Only the name gives way; without it the button is as wide as its crest and arrow.
    if (!wide)
        teamButton->setSizePolicy(QSizePolicy::Fixed, teamButton->sizePolicy().verticalPolicy());
    auto *tl = new QHBoxLayout(teamButton);
    tl->setContentsMargins(9, 0, 8, 0);
    tl->setSpacing(wide ? 8 : 2);
    tl->addWidget(new TeamInitial(teamName));
    if (wide) {
        auto *name = tabLabel(teamName, narrowStyle(16), AppColor::text);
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
    return teamButton;
}

// The label's Ignored horizontal policy means a long exercise name does not widen the button. Its
// width comes from what TrainingControlRows leaves it. The fill shows whether an exercise is
// picked, and the label falls back to a prompt when none is.
QWidget *TrainingTab::buildExerciseButton(const std::optional<TrainingExercise> &exercise,
                                          bool wide) {
    QPointer<TrainingTab> self(this);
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
    auto *exLabel = tabLabel(exercise ? exercise->label : QStringLiteral("Escolher exercício"),
                             narrowStyle(wide ? 18 : 16), AppColor::text);
    exLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    el->addWidget(exLabel, 1, Qt::AlignVCenter);
    el->addWidget(new AppIcon(glyph::unfoldMore, 20, AppColor::textMuted));
    exerciseButton->setOnTap([self] {
        if (self) detach(self->pickExercise());
    });
    return exerciseButton;
}

// The date text comes from m_form.date, in a shorter format when the layout is narrow. Tabular
// figures give each digit the same width, so the button does not change width from one date to the
// next.
QWidget *TrainingTab::buildDateButton(bool wide) {
    QPointer<TrainingTab> self(this);
    auto *dateButton = new TapBox();
    dateButton->setObjectName(QStringLiteral("dateButton"));
    dateButton->setLook(AppColor::subtleFill, AppColor::border, 1, 12);
    dateButton->setFixedHeight(44);
    // A date is never cut.
    dateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *dl = new QHBoxLayout(dateButton);
    dl->setContentsMargins(10, 0, 12, 0);
    dl->setSpacing(6);
    dl->addWidget(new AppIcon(glyph::calendarMonth, 18, AppColor::textMuted));
    AppTextStyle dateStyle = textStyleOf(14, 700);
    dateStyle.tabularFigures = true;
    dl->addWidget(tabLabel(tf::shortDate(m_form.date, wide), dateStyle, AppColor::text), 0,
                  Qt::AlignVCenter);
    dateButton->setOnTap([self] {
        if (self) detach(self->pickDate());
    });
    return dateButton;
}

// Stacks the cut chips, then the shared attempts field for hit exercises, then one main part. That
// part is the showcase when no exercise is chosen, a notice pointing to roster setup when the team
// has no players, and the measure rows otherwise. The chips and the attempts field still appear
// above the notice when the roster is empty.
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
    // The trailing stretch keeps a short form at the top of the scroll area instead of spreading
    // it out.
    l->addStretch(1);

    auto *content = new QWidget();
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(20, 16, 20, wide ? 80 : 90);
    cl->addWidget(tabShell(column));
    QScrollArea *scroll = verticalScrollArea(QStringLiteral("trainingForm"));
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

// For the court kind, the cards are the built-in exercises followed by the coach's custom ones,
// and then a create card. The section heading counts the exercise cards but not the create card.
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
    il->addWidget(tabLabel(QStringLiteral("Escolha o exercício para lançar as medidas do elenco."),
                           textStyleOf(13, 600), AppColor::text, 2),
                  1);
    l->addWidget(info);
    l->addSpacing(14);

    l->addLayout(buildKindTabs());
    l->addSpacing(16);

    QList<TrainingExercise> cards = trainingExercisesOf(m_form.kind);
    if (m_form.kind == kTrainingKindQuadra)
        for (const QString &id : m_form.customExercises) cards.append(trainingCustomExercise(id));
    l->addWidget(sectionLabel(tf::kindLabel(m_form.kind) + QStringLiteral(" · ") +
                              QString::number(cards.size()) + QStringLiteral(" exercícios")));
    l->addSpacing(10);

    // The per-exercise counts come from m_form restricted to the current roster's ids. Each card
    // takes the count of the last matching pair and shows 0 when nothing matches.
    const auto counts = tf::countsByExercise(m_form, rosterIds());
    auto *grid = new QWidget();
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(9);
    const int perRow = wide ? 2 : 1;
    int index = 0;
    const auto place = [&](QWidget *w) {
        // Fills the grid row by row. With two per row, index 3 goes to row 1, column 1; with one
        // per row, every card goes in column 0.
        gl->addWidget(w, index / perRow, index % perRow);
        ++index;
    };
    for (const TrainingExercise &e : cards) {
        int count = 0;
        for (const auto &c : counts)
            if (c.first == e.id) count = c.second;
        place(buildExerciseCard(e, count));
    }
    if (m_form.kind == kTrainingKindQuadra) place(buildCreateShotCard());
    for (int c = 0; c < perRow; ++c) gl->setColumnStretch(c, 1);
    l->addWidget(grid);
    return box;
}

// The two kinds as tabs, each with its number of exercises.
QHBoxLayout *TrainingTab::buildKindTabs() {
    QPointer<TrainingTab> self(this);
    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(8);
    // The number on each tab counts only trainingExercisesOf(k). For the court kind it leaves out
    // the custom exercises that the showcase heading includes.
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
        tl->addWidget(
            tabLabel(tf::kindLabel(k) + u' ' + QString::number(trainingExercisesOf(k).size()),
                     textStyleOf(14, 700), current ? AppColor::secondary : AppColor::textMuted));
        tl->addStretch();
        // Only the tabs that are not current get a tap handler, so tapping the current kind does
        // nothing.
        if (!current)
            tab->setOnTap([self, k] {
                if (self) self->changeKind(k);
            });
        tabs->addWidget(tab, 1);
    }
    return tabs;
}

// Tapping the card selects the exercise by id. The help button is a separate tappable inside the
// card, so a tap on it opens the tutorial. The count line is coloured once the exercise has at
// least one entry.
QWidget *TrainingTab::buildExerciseCard(const TrainingExercise &e, int count) {
    QPointer<TrainingTab> self(this);
    auto *card = new TapBox();
    card->setObjectName(QStringLiteral("exerciseCard_") + e.id);
    card->setLook(AppColor::surfaceContainer, AppColor::border, 1, 14);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    auto *col = new QVBoxLayout();
    col->setSpacing(3);
    col->addWidget(tabLabel(e.label, narrowStyle(17), AppColor::text, 2));
    col->addWidget(tabLabel(tf::exerciseSubtitle(e), textStyleOf(12), AppColor::textMuted, 2));
    col->addWidget(tabLabel(tf::countLine(count), textStyleOf(12, 600),
                            count > 0 ? AppColor::secondary : AppColor::textMuted));
    // Beside a taller card of its row, the texts stay together at the top.
    col->addStretch(1);
    row->addLayout(col, 1);
    if (e.hasComoFazer()) {
        const TrainingExercise copy = e;
        row->addWidget(tabIconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 32, 17,
                                     [self, copy] {
                                         if (self) detach(self->showTutorial(copy));
                                     }),
                       0, Qt::AlignTop);
    }
    const QString id = e.id;
    card->setOnTap([self, id] {
        if (self) self->selectExercise(id);
    });
    return card;
}

// The card that creates a coach-defined shooting exercise.
QWidget *TrainingTab::buildCreateShotCard() {
    QPointer<TrainingTab> self(this);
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
        tabLabel(QStringLiteral("Criar arremesso"), textStyleOf(14, 800), AppColor::text));
    col->addWidget(tabLabel(QStringLiteral("Você dá o nome; o aproveitamento sai de tentados e "
                                           "convertidos, como nos outros."),
                            textStyleOf(12), AppColor::textMuted, 2));
    col->addStretch(1);
    row->addLayout(col, 1);
    // The creation flow runs as a detached task, so this tap handler returns at once.
    create->setOnTap([self] {
        if (self) detach(self->criarExercicio());
    });
    return create;
}

// Current cuts get the soft fill and a thicker border; the others have no fill. Each chip's dot is
// filled and stored in m_chipDots under its cut, and a repeated cut replaces the earlier entry.
// Nothing here hides or shows a dot.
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
        cl->addWidget(tabLabel(trainingCutLabel(cut), textStyleOf(12, 700),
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

// The attempts count shared by all players is stored in m_form.totals under the slot key of the
// exercise and the current cut. An empty or missing entry leaves the field blank, and the
// placeholder is only a hint, not a stored value. Each edit writes the total, refreshes the tab
// and schedules a save, in that order.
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
    col->addWidget(tabLabel(QStringLiteral("Tentativas"), textStyleOf(13, 700), AppColor::text));
    col->addWidget(tabLabel(QStringLiteral("Vale para todos os atletas"), textStyleOf(11),
                            AppColor::textMuted));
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
    // m_sharedTotal keeps the field so other tab code can reach it after this builder returns.
    m_sharedTotal = field;
    return card;
}

// Builds one MeasureRow per player, in the order of the players list. Two columns are used only on
// a wide layout with more than three players. Each row's values are keyed in m_form by exercise,
// cut and player id, and every one of its callbacks edits m_form, refreshes the tab and schedules
// a save.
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
    auto *names = new PersonNameList(grid);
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
        // Hit exercises are whole counts with no unit, and repetitions also show no suffix. Other
        // exercises keep their own decimals and unit.
        model.decimals = hits ? 0 : exercise.decimals;
        model.unitSuffix = hits || exercise.unit == TrainingUnit::repeticoes
                               ? QString()
                               : trainingUnitSuffix(exercise.unit);
        model.isHits = hits;
        model.totalText = total ? *total : QString();
        // attemptsCap is the cap at build time and is used for display. The callbacks below use
        // capNow instead.
        model.attemptsCap = hits ? tf::totalFor(m_form, exerciseId, cut, player.id) : std::nullopt;
        model.error = tf::rangeErrorForKey(m_form, key);
        const qint64 pid = player.id;
        // Reads the total again at call time, so a shared or per-player total edited after this
        // row was built still caps later entries. It returns nullopt for non-hit exercises, so
        // their entries and steps get no cap.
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
            // Refreshing and saving happen only when clearValue reports that something changed, so
            // clearing an empty row does not trigger a save.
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
        // The player's name is captured so the typing dialog opened by typeHits can show whose row
        // it is editing.
        model.onTypeHits = [self, key, name, capNow] {
            if (self) detach(self->typeHits(key, name, capNow()));
        };
        auto *row = new MeasureRow(model);
        // All rows share one PersonNameList, parented to the grid.
        row->setNameList(names);
        row->setObjectName(QStringLiteral("row_") + QString::number(player.id));
        // m_rows keeps the rows so other tab code can reach them after this builder returns.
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
    // A non-hit exercise gets the note that a blank row is not saved. Hit exercises get input
    // help: mouse clicks and right-click on a wide layout, touch on a narrow one.
    const QString text =
        !hits ? QStringLiteral("Deixe em branco quem não mediu hoje: linha vazia não vira medida.")
        : wide ? QStringLiteral("Clique no número para somar 1 e com o botão direito para tirar 1; "
                                "segure para digitar. O − tira 1, e segurá-lo limpa a linha.")
               : QStringLiteral("Toque no número para somar 1 e segure para digitar. O − tira 1, e "
                                "segurá-lo limpa a linha.");
    hint->addWidget(tabLabel(text, textStyleOf(12), AppColor::textMuted, 3), 1);
    l->addLayout(hint);
    return box;
}

// m_barTitle, m_barStatus, m_refusalBox and m_saveButton are stored so the tab can update them
// later without rebuilding the bar. On a wide layout the save button sits beside the text lines;
// on a narrow one it spans the width below them.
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
    il->addWidget(tabShell(content));
    outer->addWidget(inner);

    auto *lines = new QWidget();
    auto *ll = new QVBoxLayout(lines);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    m_barTitle = tabLabel(exercise ? exercise->label : QStringLiteral("Nenhum exercício escolhido"),
                          narrowStyle(17), AppColor::text);
    m_barTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ll->addWidget(m_barTitle);
    m_barStatus = tabLabel(QString(), textStyleOf(12, 400, 1.45), AppColor::textMuted, 2);
    m_barStatus->setObjectName(QStringLiteral("trainingStatus"));
    ll->addWidget(m_barStatus);
    m_refusalBox = new QWidget();
    m_refusalBox->setObjectName(QStringLiteral("trainingRefusals"));
    auto *rl = new QVBoxLayout(m_refusalBox);
    rl->setContentsMargins(0, 2, 0, 0);
    rl->setSpacing(2);
    ll->addWidget(m_refusalBox);
    // This must run after m_refusalBox and its layout exist, because it fills that box.
    refreshRefusals();

    // The save button paints itself: a diagonal gradient when enabled and a flat subtle fill when
    // disabled. Its size hint is the label's width plus 44 pixels by 44 pixels.
    class SaveButton final : public AppButton {
    public:
        SaveButton() : AppButton(QStringLiteral("Salvar"), AppButtonVariant::filled) {}

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const auto &t = AppTokensOf::tokens();
            // The one-pixel inset keeps the antialiased rounded edge inside the widget.
            const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
            if (isEnabled()) {
                QLinearGradient g(r.topLeft(), r.bottomRight());
                g.setColorAt(0, t.secondaryText);
                g.setColorAt(1, t.secondary);
                fillRoundedRect(p, r, 14, g);
            } else {
                fillRoundedRect(p, r, 14, t.subtleFill);
            }
            const AppTextStyle s = textStyleOf(14, 700);
            p.setFont(appFont(s));
            p.setPen(isEnabled() ? t.onSecondary : t.textMuted);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
        QSize sizeHint() const override {
            const AppTextStyle s = textStyleOf(14, 700);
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

} // namespace tessaly
