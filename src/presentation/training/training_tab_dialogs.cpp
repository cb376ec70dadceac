// The training tab's dialogs and sheets: team, date, exercise, tutorial, typed hits and
// the save summary. Each checks that the tab still exists after it waits.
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

// The kind tabs over the exercise list; the other kind closes the sheet asking for it.
QHBoxLayout *exerciseSheetKindTabs(const QString &kind, const AppModal<QString> &modal) {
    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(8);
    // One tab per kind; the current kind is drawn highlighted with a 1.5 border and gets no tap
    // handler.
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
        tl->addWidget(tabLabel(tf::kindLabel(k), textStyleOf(13, 700),
                               current ? AppColor::secondary : AppColor::textMuted));
        tl->addStretch();
        // The "kind:" prefix lets pickExercise tell a kind switch apart from an exercise id in the
        // same QString result.
        if (!current) tab->setOnTap([modal, k] { modal.close(QStringLiteral("kind:") + k); });
        // Stretch factor 1 on each tab so the two share the row's width equally.
        tabs->addWidget(tab, 1);
    }
    return tabs;
}

// One tappable card per exercise, drawn in the selected look when isSel; tapping it closes the
// modal with the exercise id.
TapBox *exerciseSheetItem(const TrainingExercise &e, int count, bool isSel, bool wide,
                          const std::function<void()> &openTutorial,
                          const AppModal<QString> &modal) {
    auto *item = new TapBox();
    item->setLook(isSel ? AppColor::secondarySoft : AppColor::subtleFill,
                  isSel ? AppColor::secondary : AppColor::border, isSel ? 1.5 : 1, 14);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(14, 11, 12, 11);
    auto *col = new QVBoxLayout();
    col->setSpacing(2);
    col->addWidget(tabLabel(e.label, narrowStyle(17), AppColor::text, 2));
    const QString sub = tf::exerciseSubtitle(e);
    if (!sub.isEmpty()) col->addWidget(tabLabel(sub, textStyleOf(12), AppColor::textMuted, 2));
    // The count line is muted when the exercise has no measures yet (count below 1).
    col->addWidget(tabLabel(tf::countLine(count), textStyleOf(12, 600),
                            count < 1 ? AppColor::textMuted : AppColor::secondary));
    row->addLayout(col, 1);
    // A help control appears only when e.hasComoFazer() holds: a labelled outlined button on wide
    // layouts, a 30-pixel icon button otherwise, both running openTutorial.
    if (e.hasComoFazer()) {
        if (wide) {
            auto *how = new AppOutlinedButton(QStringLiteral("Como fazer"));
            how->setLeadingGlyph(glyph::helpOutline, 16);
            how->setOnTap(openTutorial);
            row->addWidget(how, 0, Qt::AlignVCenter);
        } else {
            row->addWidget(tabIconButton(glyph::helpOutline, QStringLiteral("Como fazer"), 30, 17,
                                         openTutorial),
                           0, Qt::AlignVCenter);
        }
    }
    // The tap handler captures a copy of the id, so it does not depend on `e` after this function
    // returns.
    const QString id = e.id;
    item->setOnTap([modal, id] { modal.close(id); });
    return item;
}

// The four figures of the save summary, `perLine` to a line.
QGridLayout *saveSummaryCards(const tf::TrainingSaveSummary &summary, qsizetype players,
                              int perLine) {
    auto *cards = new QGridLayout();
    cards->setSpacing(8);
    // Entries are shown against possible entries, athletes measured against the roster size; an
    // average equal to the dash "—" is drawn muted, and the missing count turns to the danger
    // colour when nonzero.
    const QList<QWidget *> list = {
        summaryCard(QStringLiteral("Lançamentos"),
                    QString::number(summary.entries) + QStringLiteral(" de ") +
                        QString::number(summary.possible),
                    AppColor::secondary),
        summaryCard(QStringLiteral("Média do time"), summary.average,
                    summary.average == QStringLiteral("—") ? AppColor::textMuted : AppColor::text),
        summaryCard(QStringLiteral("Atletas"),
                    QString::number(summary.measuredAthletes) + QStringLiteral(" de ") +
                        QString::number(players),
                    AppColor::text),
        summaryCard(QStringLiteral("Sem medida"), QString::number(summary.missing.size()),
                    summary.missing.isEmpty() ? AppColor::textMuted : AppColor::danger),
    };
    // Cards fill row by row: with perLine 2, indexes 0 to 3 land at (0,0), (0,1), (1,0), (1,1);
    // with perLine 1 they form one column of four rows.
    for (int i = 0; i < list.size(); ++i) cards->addWidget(list[i], i / perLine, i % perLine);
    return cards;
}

// One pill per athlete without a measure.
QWidget *missingPlayerPills(const QList<Player> &missing) {
    auto *pills = new QWidget();
    auto *flow = new FlowLayout(6, 6, pills);
    // The name list is parented to the pills widget so it lives as long as the labels registered
    // in it.
    auto *names = new PersonNameList(pills);
    for (const Player &p : missing) {
        auto *pill = new Box();
        pill->setFill(AppColor::dangerSoft);
        pill->setRadius(13);
        auto *pl = new QHBoxLayout(pill);
        pl->setContentsMargins(9, 4, 11, 4);
        pl->setSpacing(4);
        pl->addWidget(new AppIcon(glyph::person, 14, AppColor::danger));
        AppText *name = tabLabel(p.displayName(), textStyleOf(12, 600), AppColor::danger);
        addToPersonNameList(name, p.displayName(), names);
        pl->addWidget(name);
        flow->addWidget(pill);
    }
    return pills;
}

// The optional closing note with its counter; `noteCopy` follows the typed text.
void addSaveNoteField(QVBoxLayout *l, const QString &note, std::shared_ptr<QString> noteCopy) {
    // The counter starts from the current note length and is updated on every edit.
    auto *noteRow = new QHBoxLayout();
    noteRow->addWidget(sectionLabel(QStringLiteral("Consideração final (opcional)")), 1);
    AppTextStyle counterStyle = textStyleOf(11);
    counterStyle.tabularFigures = true;
    auto *counter = tabLabel(QString::number(note.size()) + QStringLiteral("/500"), counterStyle,
                             AppColor::textMuted);
    noteRow->addWidget(counter);
    l->addLayout(noteRow);
    l->addSpacing(7);
    auto *field = new QPlainTextEdit(note);
    field->setObjectName(QStringLiteral("noteField"));
    field->setPlaceholderText(QStringLiteral("Ex.: quadra molhada, sem aquecimento"));
    field->setFixedHeight(74);
    // Text longer than tf::kMaxNoteChars is cut back and written into the field, with the cursor
    // moved to the end; setPlainText emits textChanged again, and that nested run finds the text
    // within the limit and only updates the copy and counter.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, counter, noteCopy] {
        // confirmSave reads the typed note through noteCopy after the modal returns, since it
        // keeps no pointer to the field.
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
}

} // namespace

// Opens the team picker at the form's current team and applies the chosen team through changeTeam.
QCoro::Task<void> TrainingTab::openTeamPicker() {
    // After a co_await the tab may have been destroyed; the QPointer turns null then, so it is
    // checked before any member is touched.
    QPointer<TrainingTab> self(this);
    QCoro::Task<std::optional<qint64>> picking =
        showTeamPickerDialog(this, m_context, m_form.teamId);
    const std::optional<qint64> id = co_await picking;
    // A cancelled picker (nullopt) or a destroyed tab ends here without changing team.
    if (!id || !self) co_return;
    QCoro::Task<void> changing = changeTeam(*id);
    co_await changing;
}

QCoro::Task<bool> TrainingTab::confirmDiscard() {
    // Nothing typed means nothing to lose, so no dialog is shown.
    if (m_form.values.isEmpty() && m_form.totals.isEmpty()) co_return true;
    // Only entries of athletes in the current roster are counted.
    const int n = tf::entryCount(m_form, rosterIds());
    // With n 1 the text reads "1 lançamento ainda não salvo", with n 3 "3 lançamentos ainda não
    // salvos"; with n 0 only attempt totals were typed, so title and text speak of attempts
    // instead.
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
    // A dismissed dialog (nullopt) counts as not confirmed; no member is touched after the await,
    // so no QPointer is needed here.
    co_return answer == true;
}

QCoro::Task<void> TrainingTab::pickDate() {
    QPointer<TrainingTab> self(this);
    // The current date is copied into the builder because the builder runs inside the modal, not
    // in this frame.
    const QDate current = m_form.date;
    auto builder = [current](const AppModal<QDate> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Data do treino")));
        auto *calendar = new QCalendarWidget();
        // The calendar only offers days from 2020-01-01 through today.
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
        // activated (double-click or Enter on a day) closes with that day directly, the same
        // result as OK.
        QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                         [modal](QDate day) { modal.close(day); });
        d->addAction(cancel);
        d->addAction(ok);
        return d;
    };
    QCoro::Task<std::optional<QDate>> dialog = showAppModal<QDate>(this, builder);
    const std::optional<QDate> day = co_await dialog;
    if (!day || !self) co_return;
    // Clamped again to the same range, so a date outside it never reaches the form, for example
    // when the day turns while the dialog is open.
    m_form.date = std::clamp(*day, QDate(2020, 1, 1), QDate::currentDate());
    // A full rebuild redraws the controls with the new date before the draft is stored.
    rebuild();
    schedulePersist();
}

QCoro::Task<std::optional<QString>> TrainingTab::showExerciseSheet() {
    // Everything the content builder needs is copied here, so it reads no member except through
    // self.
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
            tabLabel(QStringLiteral("Escolher exercício"), narrowStyle(23), AppColor::text), 1);
        if (wide) titleRow->addWidget(new AppModalCloseButton());
        l->addLayout(titleRow);
        l->addWidget(tabLabel(tf::kindLabel(kind) + QStringLiteral(" · ") +
                                  QString::number(list.size()) + QStringLiteral(" exercícios"),
                              textStyleOf(13), AppColor::textMuted));
        l->addSpacing(12);
        l->addLayout(exerciseSheetKindTabs(kind, modal));
        l->addSpacing(12);
        auto *items = new QWidget();
        auto *il = new QVBoxLayout(items);
        il->setContentsMargins(0, 0, 0, 0);
        il->setSpacing(8);
        for (const TrainingExercise &e : list) {
            // Linear search over the (id, count) pairs; an exercise with no pair keeps count 0.
            int count = 0;
            for (const auto &c : counts)
                if (c.first == e.id) count = c.second;
            // The tutorial is detached so it opens over the sheet without waiting on it; self is
            // checked because the tab may be gone when the button is tapped.
            auto openTutorial = [self, e] {
                if (self) detach(self->showTutorial(e));
            };
            il->addWidget(exerciseSheetItem(e, count, selected && *selected == e.id, wide,
                                            openTutorial, modal));
        }
        auto *scroll = new AppScrollArea(items);
        // On wide layouts the list scrolls past 340 pixels; on narrow ones the cap is effectively
        // removed and the box is limited to three quarters of the window height below.
        scroll->setMaximumHeight(wide ? 340 : 100000);
        l->addWidget(scroll, 1);
        if (wide) {
            // Width is the window width minus 48, held between 320 and 560: a 800-pixel window
            // gives 560, a 300-pixel window gives 320, and a missing tab gives 560.
            box->setFixedWidth(
                std::min(560, std::max(320, self ? self->window()->width() - 48 : 560)));
            auto *d = new AppAlertDialog();
            d->setContent(box, QMargins(0, 0, 0, 0), false);
            return d;
        }
        if (self) box->setMaximumHeight(self->window()->height() * 3 / 4);
        return box;
    };
    // The same content is shown as a centred modal on wide layouts and as a bottom sheet
    // otherwise.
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
    // Loops so that a kind switch reopens the sheet with the new kind's list.
    for (;;) {
        QCoro::Task<std::optional<QString>> sheet = showExerciseSheet();
        const std::optional<QString> r = co_await sheet;
        if (!r || !self) co_return;
        // mid(5) strips the five characters of "kind:", leaving the kind for changeKind.
        if (r->startsWith(QLatin1String("kind:"))) {
            // An exercise id selects it and ends the loop; a dismissal or a destroyed tab ends it
            // above.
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
        l->addWidget(tabLabel(QStringLiteral("Nome do arremesso"), textStyleOf(12, 700),
                              AppColor::textMuted));
        auto *field = new QLineEdit();
        field->setPlaceholderText(QStringLiteral("Ex.: gancho na pintura"));
        // 48 characters, matching the "/48" counter below.
        field->setMaxLength(48);
        field->setObjectName(QStringLiteral("nomeDoArremesso"));
        l->addWidget(field);
        auto *counter = tabLabel(QStringLiteral("0/48"), textStyleOf(11), AppColor::textMuted);
        counter->setAlignment(Qt::AlignRight);
        QObject::connect(field, &QLineEdit::textChanged, counter, [counter](const QString &t) {
            counter->setText(QString::number(t.size()) + QStringLiteral("/48"));
        });
        l->addWidget(counter);
        l->addWidget(
            tabLabel(QStringLiteral("Você informa quantos foram tentados e quantos entraram; "
                                    "o aproveitamento sai daí, igual aos outros exercícios."),
                     textStyleOf(12), AppColor::textMuted, 3));
        d->setContent(box);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        auto *create = new AppFilledButton(QStringLiteral("Criar"));
        create->setOnTap([modal, field] { modal.close(field->text()); });
        QObject::connect(field, &QLineEdit::returnPressed, field,
                         [modal, field] { modal.close(field->text()); });
        d->addAction(cancel);
        d->addAction(create);
        // Focus is set from the event loop, once the dialog holding the field has been shown.
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return d;
    };
    QCoro::Task<std::optional<QString>> dialog = showAppModal<QString>(this, builder);
    const std::optional<QString> name = co_await dialog;
    if (!name || !self) co_return;
    // When the typed name yields no id, the user is warned and the form is left unchanged.
    const std::optional<QString> id = trainingCustomExerciseId(*name);
    if (!id) {
        toast(QStringLiteral("Dê um nome com letras ou números."), TrainingToastKind::warn);
        co_return;
    }
    // The new exercise is recorded in the form, the kind is switched to kTrainingKindQuadra, and
    // it becomes the selected exercise.
    m_form.customExercises.insert(*id);
    m_form.kind = kTrainingKindQuadra;
    selectExercise(*id);
}

QCoro::Task<void> TrainingTab::typeHits(QString valueKey, QString name, std::optional<double> cap) {
    QPointer<TrainingTab> self(this);
    // find returns null when the key has no value, and the field then starts empty.
    const QString *current = m_form.values.find(valueKey);
    const QString initial = current ? current->trimmed() : QString();
    auto builder = [name, initial](const AppModal<QString> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Acertos de ") + name));
        auto *field = new NumberField(initial, 5, QStringLiteral("[0-9]"), 22);
        field->setFixedWidth(120);
        field->edit()->setPlaceholderText(QStringLiteral("0"));
        field->setObjectName(QStringLiteral("acertosDigitados"));
        d->setContent(tabShell(field, 120));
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
    // The trimmed text and the cap go to onValueChanged; refresh updates the shown form without a
    // rebuild, then the draft is scheduled.
    tf::onValueChanged(m_form, valueKey, typed->trimmed(), cap);
    refresh();
    schedulePersist();
}

QCoro::Task<void> TrainingTab::showTutorial(TrainingExercise exercise) {
    // Windows 600 pixels wide or more get a dialog; narrower ones get a bottom sheet limited to
    // four fifths of the window height, so 599 pixels already means a sheet.
    const bool dialogForm = window()->width() >= 600;
    const int maxHeight = window()->height() * 4 / 5;
    // Fills the steps: the description when present, then each howTo line with its number from 1
    // in a round badge.
    auto body = [exercise](QVBoxLayout *l) {
        if (!exercise.description.isEmpty()) {
            l->addWidget(tabLabel(exercise.description,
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
            auto *n = tabLabel(QString::number(i + 1), narrowStyle(14), AppColor::secondary);
            n->setAlignment(Qt::AlignCenter);
            nl->addWidget(n);
            row->addWidget(number, 0, Qt::AlignTop);
            row->addWidget(tabLabel(exercise.howTo[i],
                                    AppTokensOf::theme().text(AppTextRole::bodyMedium),
                                    AppColor::text, 0),
                           1);
            l->addLayout(row);
            l->addSpacing(12);
        }
    };
    // The header, with its chip, close button, title and optional hint, is shared by both forms.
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
            tabLabel(QStringLiteral("COMO FAZER"), textStyleOf(11, 800), AppColor::accentText));
        top->addWidget(chip);
        top->addStretch();
        top->addWidget(new AppModalCloseButton([modal] { modal.dismiss(); }));
        l->addLayout(top);
        AppTextStyle titleStyle = AppTokensOf::theme().text(AppTextRole::titleMedium);
        titleStyle.weight = 700;
        l->addWidget(tabLabel(exercise.label, titleStyle, AppColor::text, 2));
        const QString hint = tf::exerciseHint(exercise);
        if (!hint.isEmpty())
            l->addWidget(tabLabel(hint, AppTokensOf::theme().text(AppTextRole::bodySmall),
                                  AppColor::textMuted));
        return h;
    };
    // Captures by value so the builder keeps its own copies of the exercise and the two sizes.
    auto builder = [=](const AppModal<bool> &modal) -> QWidget * {
        auto *steps = new QWidget();
        auto *sl = new QVBoxLayout(steps);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->setSpacing(0);
        body(sl);
        auto *ok = new AppFilledButton(QStringLiteral("Entendi"));
        ok->setOnTap([modal] { modal.close(true); });
        // In the dialog the steps have a fixed 440-pixel width; in the sheet they sit in a scroll
        // area between header and button.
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
    // The result is ignored; no member is touched after the await.
    if (dialogForm) {
        QCoro::Task<std::optional<bool>> dialog = showAppModal<bool>(this, builder);
        co_await dialog;
    } else {
        QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(this, builder);
        co_await sheet;
    }
}

QCoro::Task<void> TrainingTab::confirmSave() {
    // Shows the save summary with an editable note; only an explicit confirmation goes on to save.
    QPointer<TrainingTab> self(this);
    const std::optional<Team> team = shownTeam();
    // No shown team or a save already running ends here without a dialog.
    if (!team || m_saving) co_return;
    const QList<Player> players = roster();
    const tf::TrainingSaveSummary summary = tf::saveSummary(m_form, players);
    const QString subtitle = summary.title + QStringLiteral(" · ") +
                             tf::shortDate(m_form.date, true) + QStringLiteral(" · ") +
                             team->name.toUpper();
    const QString note = m_form.note;
    // Window width minus 80, held between 200 and 440: 600 pixels gives 440, 250 gives 200.
    const int cardWidthBase = std::min(440, std::max(200, window()->width() - 80));
    // Shared between the note field's handler and this coroutine, so the edited note outlives the
    // dialog.
    auto noteCopy = std::make_shared<QString>(note);
    auto builder = [=](const AppModal<bool> &modal) -> QWidget * {
        auto *d = new AppAlertDialog();
        d->setTitle(new AppModalTitle(QStringLiteral("Salvar treino"), subtitle));
        auto *box = new QWidget();
        box->setFixedWidth(cardWidthBase);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // Cards go two per line when the width is at least 300, otherwise one per line.
        l->addLayout(saveSummaryCards(summary, players.size(), cardWidthBase >= 300 ? 2 : 1));
        if (!summary.missing.isEmpty()) {
            l->addSpacing(12);
            l->addWidget(sectionLabel(QStringLiteral("Sem medida hoje")));
            l->addSpacing(7);
            l->addWidget(missingPlayerPills(summary.missing));
        }
        l->addSpacing(12);
        addSaveNoteField(l, note, noteCopy);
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
    // Only true continues: Voltar closes with false and a dismissal gives nullopt.
    if (confirmed != true || !self) co_return;
    // The note is written back and persisted only when it changed, so an unchanged note schedules
    // no draft write.
    if (*noteCopy != m_form.note) {
        m_form.note = *noteCopy;
        schedulePersist();
    }
    // The save is awaited, so confirmSave completes only after save does.
    QCoro::Task<void> saving = save();
    co_await saving;
}

} // namespace tessaly
