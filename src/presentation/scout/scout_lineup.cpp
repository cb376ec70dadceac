/*
 * Builds the dialogs the live scouting screen uses for lineups: choosing five starters for either
 * team, picking a substitute from a list, adding a home or opponent player, keeping the opponent
 * roster, and a general yes/no confirmation. Each dialog is put together inside a builder lambda
 * handed to showAppModal or showAppBottomSheet, and the coroutine that opens it awaits the value
 * its buttons close it with. Choices live in shared_ptr state that both the row handlers and the
 * confirm handler capture. PickerOption is the row of every list, and optionList stacks those rows
 * over one shared PersonNameList. Player additions go through AppStateNotifier and check QPointer
 * guards after the await, because the dialog or its context may be gone by then.
 */
#include "presentation/scout/scout_lineup.h"

#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tessaly::scout {

// Trims, cuts to kNameMaxLength, then trims again so a cut that lands after a space leaves no
// trailing blank. "  Ana  " gives "Ana". A blank entry gives nullopt, which callers read as "no
// name given".
std::optional<QString> normalizeAthleteName(const QString &text) {
    const QString trimmed = text.trimmed().left(kNameMaxLength).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Accepts only 1 to kJerseyDigits characters in 0-9 after trimming. Empty text, signs, inner
// spaces and any other character all give nullopt before toLongLong runs. For example, " 07 "
// passes the checks and converts to 7.
std::optional<qint64> parseJerseyNumber(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > kJerseyDigits) return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    return t.toLongLong();
}

// Shows the exception's own text when it is neither blank nor longer than 160 characters.
// Otherwise the user sees a generic "try again" line, so an empty or very long message never
// reaches a toast.
QString friendlyAddError(const std::exception &error) {
    const QString text = QString::fromUtf8(error.what()).trimmed();
    if (text.isEmpty() || text.size() > 160)
        return QStringLiteral("Não deu para adicionar o atleta. Tente de novo.");
    return text;
}

// ---- PickerOption

PickerOption::PickerOption(std::optional<qint64> number, const QString &title,
                           const QString &subtitle, bool selected, bool showCheck, QWidget *parent)
    : ClickArea(parent), m_number(number), m_title(title), m_subtitle(subtitle.trimmed()),
      m_selected(selected), m_showCheck(showCheck) {
    // Screen readers get the title only; the number badge and the subtitle are left out.
    setAccessibleName(title);
    // Locks the row's height to the hint, which is 52 for a single line and 58 when there is a
    // subtitle.
    setMinimumHeight(sizeHint().height());
}

void PickerOption::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// The 300 width is only a hint the layout may override. The height grows by 6 to fit the second
// line.
QSize PickerOption::sizeHint() const { return QSize(300, m_subtitle.isEmpty() ? 52 : 58); }

// The pointer is dereferenced at once, so it must not be null. The room is given as a callback
// rather than a number, so the list reads titleRoom at whatever width the row has when it asks.
// The same list is passed later to paintPersonName.
void PickerOption::setNameList(PersonNameList *names) {
    m_names = names;
    names->add(this, m_title, [this] { return titleRoom(); });
}

// Leaves kTitleX on the left and 40 on the right, where the 26-wide end glyph sits 10 from the
// edge. The result is clamped at 0 so a very narrow row never yields a negative width.
double PickerOption::titleRoom() const { return std::max(0.0, width() - 40 - kTitleX); }

void PickerOption::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this, 0.5);
    // Selected rows get the accent fill and border; the others get the subtle fill with a plain
    // border.
    fillRoundedRect(p, box, 14, m_selected ? t.accentSoft : t.subtleFill);
    strokeRoundedRect(p, box, 14, m_selected ? t.accent : t.border, 1.0);
    // A player without a number keeps the badge's place, so the names of a list line up.
    if (m_number) {
        // The badge is a 34×34 square 10 from the left and centred vertically. In a 52-high row
        // its top sits at 9.
        const QRectF badge(10, (height() - 34) / 2.0, 34, 34);
        fillRoundedRect(p, badge, 10, m_selected ? t.accentSoft : t.surfaceContainer);
        strokeRoundedRect(p, badge, 10, m_selected ? t.accent : t.border, 1.0);
        p.setFont(appFont(kNarrow(17)));
        p.setPen(m_selected ? t.accentText : t.text);
        p.drawText(badge, Qt::AlignCenter, QString::number(*m_number));
    }
    const double x = kTitleX;
    QFont titleFont = appSansFont(14, 700);
    p.setFont(titleFont);
    p.setPen(t.text);
    const double room = titleRoom();
    // With no subtitle, the name is centred over the whole height of the row.
    if (m_subtitle.isEmpty()) {
        paintPersonName(p, this, QRectF(x, 0, room, height()), m_title, titleFont,
                        Qt::AlignVCenter | Qt::AlignLeft, m_names);
    } else {
        // With a subtitle, the title band ends 1 above the middle and the subtitle band starts 1
        // below it. In a 58-high row the title spans 10–30 and the subtitle 30–48.
        paintPersonName(p, this, QRectF(x, height() / 2.0 - 19, room, 20), m_title, titleFont,
                        Qt::AlignVCenter | Qt::AlignLeft, m_names);
        p.setPen(t.textMuted);
        paintFittedText(p, this, QRectF(x, height() / 2.0 + 1, room, 18), m_subtitle,
                        appSansFont(12), Qt::AlignVCenter | Qt::AlignLeft);
    }
    // The trailing glyph area is 26 wide and starts 36 from the right edge, so it ends 10 from it.
    const QRectF end(width() - 36, 0, 26, height());
    // Rows in a multi-pick list show a check circle when chosen and a 40%-alpha empty circle when
    // not. Rows that act at once, such as the bench lists, show a chevron.
    if (m_showCheck) {
        QColor c = m_selected ? t.accentText : t.textMuted;
        if (!m_selected) c.setAlphaF(0.4);
        paintGlyph(p, end, m_selected ? glyph::checkCircle : glyph::circle, 22, c);
    } else {
        paintGlyph(p, end, glyph::chevronRight, 22, t.textMuted);
    }
}

namespace {

// A tap adds the player to the five starters, or takes them out; a sixth is not taken.
template <typename Refresh>
void togglesStarter(PickerOption *option, qint64 id, std::shared_ptr<QList<qint64>> selection,
                    Refresh refresh) {
    // Every row and the confirm handler share the same selection list. A tap on a chosen player
    // removes them. A tap on an unchosen one adds them only while fewer than five are chosen, so a
    // sixth tap changes nothing. refresh still runs on every tap, which keeps the counter and the
    // confirm button in step.
    option->onPrimary = [selection, option, id, refresh] {
        if (selection->contains(id)) {
            selection->removeAll(id);
            option->setSelected(false);
        } else if (selection->size() < 5) {
            selection->append(id);
            option->setSelected(true);
        }
        refresh();
    };
}

// The column of a starters dialog, opening with the rule of five.
QVBoxLayout *startersColumn(QWidget *body) {
    // The layout belongs to body. The rule text is always the first entry, and callers add the
    // count row and the option list after it.
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(
        new AppText(QStringLiteral("Escolha exatamente 5 atletas. Só eles aparecem para marcação."),
                    AppTextStyle{}.withSize(13), AppColor::textMuted));
    return l;
}

// How wide a piece of a dialog is: a rule that sizes it, and follows the window where the
// width is the window's.
using WidthRule = std::function<void(QWidget *)>;

// A dialog body's width in the window of `context` (see modalBodyWidth), while it is open.
WidthRule bodyWidthIn(const QWidget *context, double max = 440) {
    // Captures context as a raw pointer, so the rule must only run while that widget exists. The
    // default cap is 440.
    return [context, max](QWidget *w) { followModalBodyWidth(w, context, max); };
}

// Sets the dialog's title and an empty body as wide as `width` says.
QWidget *fixedWidthBody(AppAlertDialog *dialog, AppModalTitle *title, const WidthRule &width) {
    // Runs the same width rule on the title and the body, so both follow the window together.
    width(title);
    dialog->setTitle(title);
    auto *body = new QWidget();
    width(body);
    return body;
}

// "Confirmar" closes with exactly five chosen; "Cancelar" closes with nothing.
void endStartersDialog(AppAlertDialog *dialog, QWidget *body, AppFilledButton *confirm,
                       const AppModal<QList<qint64>> &modal,
                       std::shared_ptr<QList<qint64>> selection, const QString &cancelName) {
    // The tap checks for exactly five again even though refresh already disables the button
    // otherwise. On success it closes with a copy of the selection. This helper does not place
    // confirm; each caller puts it where it belongs.
    confirm->setOnTap([modal, selection] {
        if (selection->size() == 5) modal.close(*selection);
    });
    dialog->setContent(body);
    auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(cancelName);
    // Dismissing leaves the modal with no value, and the starters dialogs hand that back to their
    // caller as nullopt.
    cancel->setOnTap([modal] { modal.dismiss(); });
    dialog->addAction(cancel);
}

// Each list gets its own PersonNameList, parented to the list so it lives exactly as long as the
// rows. Widgets that are not PickerOptions are added but never join it.
QWidget *optionList(const QList<QWidget *> &options, const WidthRule &width) {
    auto *list = new QWidget();
    width(list);
    auto *l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto *names = new PersonNameList(list);
    for (QWidget *o : options) {
        if (auto *option = qobject_cast<PickerOption *>(o)) option->setNameList(names);
        l->addWidget(o);
    }
    return list;
}

// The counter box beside "Confirmar": success colours at exactly five.
class CountBox final : public QWidget {
public:
    // The box has no fixed height; it takes the height of the row it shares with the buttons.
    CountBox() {
        m_text = new AppText(QString(), AppTextStyle{}.withSize(13).withWeight(700));
        m_text->setObjectName(QStringLiteral("startersCount"));
        m_text->setWordWrap(false);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 8, 12, 8);
        // The box takes the height of the buttons beside it; the count sits in its middle.
        l->addWidget(m_text, 0, Qt::AlignVCenter);
    }
    // Only a count of exactly 5 turns the box green. Both 4 and 6 keep the plain colours.
    void set(int n) {
        m_done = n == 5;
        m_text->setText(QString::number(n) + QStringLiteral(" de 5 escolhidos"));
        m_text->setColorRole(m_done ? AppColor::success : AppColor::text);
        update();
    }

protected:
    // Paints only the box; the count text is a child widget drawn on top of it.
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 12, m_done ? t.successSoft : t.subtleFill);
        strokeRoundedRect(p, QRectF(rect()), 12, m_done ? t.success : t.border, 1.0);
    }

private:
    AppText *m_text;
    bool m_done = false;
};

// The validator also accepts empty text, so it only limits typing. Each submit path still calls
// parseJerseyNumber to reject an empty field. The field's maximum length matches kJerseyDigits.
QLineEdit *numberField(const QString &objectName) {
    auto *edit = new QLineEdit();
    edit->setObjectName(objectName);
    edit->setPlaceholderText(QStringLiteral("Ex: 7"));
    edit->setMaxLength(kJerseyDigits);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    return edit;
}

// Caps typing at kNameMaxLength, the same limit normalizeAthleteName applies again.
QLineEdit *nameField(const QString &objectName, const QString &hint) {
    auto *edit = new QLineEdit();
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(kNameMaxLength);
    return edit;
}

// Stays hidden until a submit finds no valid number. The next valid submit hides it again.
AppText *fieldError() {
    auto *e =
        new AppText(QStringLiteral("Obrigatório."), AppTextStyle{}.withSize(12), AppColor::danger);
    e->setObjectName(QStringLiteral("numberError"));
    e->hide();
    return e;
}

} // namespace

// Seeds the selection from initialLineup, keeping only ids that belong to teamPlayers, no repeats
// and at most five. For example, [3, 3, 9, 42] with 42 not on the team keeps [3, 9]. The result is
// nullopt when the user cancels.
QCoro::Task<std::optional<QList<qint64>>> showStartersDialog(QWidget *context,
                                                             QList<Player> teamPlayers,
                                                             bool exitOnCancel,
                                                             QList<qint64> initialLineup) {
    auto selection = std::make_shared<QList<qint64>>();
    for (qint64 id : initialLineup)
        if (selection->size() < 5 && !selection->contains(id) &&
            std::any_of(teamPlayers.cbegin(), teamPlayers.cend(),
                        [&](const Player &p) { return p.id == id; }))
            selection->append(id);
    // The width rule is built once here and copied into the builder, so the title, body and list
    // all share it.
    const WidthRule width = bodyWidthIn(context);
    using Result = QList<qint64>;
    // Everything is captured by value. The builder may run after this coroutine suspends, so it
    // cannot hold references into this frame.
    auto builder = [selection, teamPlayers, exitOnCancel, width](const AppModal<Result> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("startersDialog"));
        // With exitOnCancel only the two buttons decide.
        auto *title = new AppModalTitle(QStringLiteral("Quem está em quadra"), std::nullopt,
                                        exitOnCancel ? std::function<void()>([] {})
                                                     : std::function<void()>());
        QWidget *body = fixedWidthBody(dialog, title, width);
        QVBoxLayout *l = startersColumn(body);
        auto *row = new QHBoxLayout();
        auto *count = new CountBox();
        auto *confirm = new AppFilledButton(QStringLiteral("Confirmar"));
        confirm->setObjectName(QStringLiteral("confirmStarters"));
        row->addWidget(count, 1);
        row->addWidget(confirm);
        l->addLayout(row);
        // Captures raw widget pointers that the dialog owns. It is only reached from row taps and
        // from the call below, while the dialog exists.
        auto refresh = [selection, count, confirm] {
            count->set(int(selection->size()));
            confirm->setEnabled(selection->size() == 5);
        };
        QList<QWidget *> options;
        for (const Player &p : teamPlayers) {
            auto *option =
                new PickerOption(p.jerseyNumber, p.displayName(), p.position.value_or(QString()),
                                 selection->contains(p.id), true);
            option->setObjectName(QStringLiteral("starter_%1").arg(p.id));
            togglesStarter(option, p.id, selection, refresh);
            options.append(option);
        }
        l->addWidget(optionList(options, width));
        // Runs once before any tap so the counter and the button already reflect a seeded lineup.
        // A seed of exactly five opens with confirm enabled.
        refresh();
        endStartersDialog(dialog, body, confirm, modal, selection,
                          QStringLiteral("cancelStarters"));
        return dialog;
    };
    // A tap outside does not close this dialog; only the buttons can end it.
    auto dialog = showAppModal<Result>(context, builder, /*barrierDismissible=*/false);
    std::optional<Result> chosen = co_await dialog;
    co_return chosen;
}

namespace {

// A sheet of choices: a dialog on a wide window, a bottom sheet on a narrow one.
template <typename Fill>
QCoro::Task<std::optional<SheetChoice>>
showChoiceSheet(QWidget *context, NamedText title, NamedText text, bool withCancel, Fill fill) {
    // Whether to use a dialog or a sheet is decided once, from the window as it is when the sheet
    // opens. Resizing afterwards does not switch between them.
    const bool wide = isWideLayout(context);
    const WidthRule width = bodyWidthIn(context);
    if (wide) {
        // The builder captures by value, including fill and the texts, so nothing points back into
        // this coroutine's frame.
        auto builder = [=](const AppModal<SheetChoice> &modal) {
            auto *dialog = new AppAlertDialog();
            dialog->setObjectName(QStringLiteral("substitutionSheet"));
            auto *t = new AppModalTitle(title, text);
            QWidget *body = fixedWidthBody(dialog, t, width);
            auto *l = new QVBoxLayout(body);
            l->setContentsMargins(0, 0, 0, 0);
            // fill receives the modal so its rows can close it with a value, and the width rule so
            // its list matches the body.
            fill(l, modal, width);
            dialog->setContent(body);
            if (withCancel) {
                auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
                cancel->setOnTap([modal] { modal.dismiss(); });
                dialog->addAction(cancel);
            }
            return dialog;
        };
        auto shown = showAppModal<SheetChoice>(context, builder);
        std::optional<SheetChoice> choice = co_await shown;
        co_return choice;
    }
    // A sheet spans the window up to 640 (see showAppBottomSheet); its list keeps to it.
    const int sheetWidth =
        std::max(240, std::min(640, context->window() ? context->window()->width() : 400));
    auto builder = [=](const AppModal<SheetChoice> &modal) {
        auto *body = new QWidget();
        body->setObjectName(QStringLiteral("substitutionSheet"));
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(20, 4, 20, 16);
        l->setSpacing(8);
        // The heading and the line under it take their text from NamedText, so the player and team
        // names inside are marked as names.
        auto *heading = new AppText(title.whole(), AppTextRole::titleLarge);
        heading->setNamedText(title, 2, 1);
        l->addWidget(heading);
        auto *line = new AppText(text.whole(), AppTextStyle{}.withSize(12.5), AppColor::textMuted);
        line->setNamedText(text, 2, 1);
        l->addWidget(line);
        fill(l, modal, [sheetWidth](QWidget *w) { w->setFixedWidth(sheetWidth - 40); });
        if (withCancel) {
            auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
            cancel->setOnTap([modal] { modal.dismiss(); });
            l->addWidget(cancel, 0, Qt::AlignRight);
        }
        return body;
    };
    auto shown = showAppBottomSheet<SheetChoice>(context, builder);
    std::optional<SheetChoice> choice = co_await shown;
    co_return choice;
}

} // namespace

// Returns an empty SheetChoice when the sheet is dismissed. Otherwise it returns either a bench
// player's id or a request to register a new player.
QCoro::Task<SheetChoice> showSubstitutionSheet(QWidget *context, Player outgoing,
                                               QList<Player> bench, QString teamName) {
    // Picks one of three texts: an empty bench, a numbered outgoing player, or an unnumbered
    // outgoing player named in the sentence.
    const QString name = outgoing.displayName();
    const NamedText title = bench.isEmpty()
                                ? NamedText(QStringLiteral("Ninguém no banco"))
                                : NamedText(QStringLiteral("Substituir ")).withName(name);
    // A player without a number is asked for by name: "do nº —" would point at nobody.
    NamedText text;
    if (bench.isEmpty())
        text.with(QStringLiteral("Todos os atletas de "))
            .withName(teamName)
            .with(QStringLiteral(" já estão em quadra. Cadastre um atleta para poder substituir "))
            .withName(name)
            .with(QStringLiteral("."));
    else if (outgoing.jerseyNumber)
        text.with(QStringLiteral("Quem entra no lugar do nº ") +
                  QString::number(*outgoing.jerseyNumber) +
                  QStringLiteral("? As estatísticas já marcadas ficam com quem saiu."));
    else
        text.with(QStringLiteral("Quem entra no lugar de "))
            .withName(name)
            .with(QStringLiteral("? As estatísticas já marcadas ficam com quem saiu."));
    // fill is copied into showChoiceSheet's builder, so it holds its own copy of bench.
    auto fill = [bench](QVBoxLayout *l, const AppModal<SheetChoice> &modal,
                        const WidthRule &width) {
        // With nobody on the bench, the only action offered is registering a player, which closes
        // with the add flag set and no id.
        if (bench.isEmpty()) {
            auto *add = new AppFilledButton(QStringLiteral("Cadastrar atleta agora"));
            add->setObjectName(QStringLiteral("addPlayerNow"));
            add->setOnTap([modal] { modal.close(SheetChoice{std::nullopt, true}); });
            l->addWidget(add);
            return;
        }
        QList<QWidget *> options;
        for (const Player &p : bench) {
            auto *option = new PickerOption(p.jerseyNumber, p.displayName(),
                                            p.position.value_or(QString()), false, false);
            option->setObjectName(QStringLiteral("bench_%1").arg(p.id));
            const qint64 id = p.id;
            // Each row closes the sheet at once with its own id; there is no separate confirm
            // step.
            option->onPrimary = [modal, id] { modal.close(SheetChoice{id, false}); };
            options.append(option);
        }
        l->addWidget(optionList(options, width));
    };
    auto shown = showChoiceSheet(context, title, text, true, fill);
    std::optional<SheetChoice> choice = co_await shown;
    // A dismissed sheet becomes a default SheetChoice, which the caller must tell apart from a
    // pick.
    co_return choice.value_or(SheetChoice{});
}

// Opponent jersey numbers are never optional here, so the text always names the number.
QCoro::Task<SheetChoice> showOpponentSubstitutionSheet(QWidget *context, OpponentPlayer outgoing,
                                                       QList<OpponentPlayer> candidates) {
    const NamedText title =
        NamedText(QStringLiteral("Substituir ")).withName(outgoing.displayName());
    const QString text = QStringLiteral("Quem entra no lugar do nº ") +
                         QString::number(outgoing.jerseyNumber) +
                         QStringLiteral("? As estatísticas já marcadas ficam com quem saiu.");
    // The Cancel button is offered only in the wide dialog. On the narrow sheet the user leaves by
    // a choice, the add button, or the sheet's own dismissal.
    const bool wide = isWideLayout(context);
    auto fill = [candidates](QVBoxLayout *l, const AppModal<SheetChoice> &modal,
                             const WidthRule &width) {
        QList<QWidget *> options;
        for (const OpponentPlayer &p : candidates) {
            auto *option =
                new PickerOption(p.jerseyNumber, p.displayName(), QString(), false, false);
            option->setObjectName(QStringLiteral("oppBench_%1").arg(p.id));
            const qint64 id = p.id;
            option->onPrimary = [modal, id] { modal.close(SheetChoice{id, false}); };
            options.append(option);
        }
        l->addWidget(optionList(options, width));
        // "Adicionar novo atleta" is always present under the list, even when there are no
        // candidates. It closes with no id and the add flag set.
        auto *add = new AppTextButton(QStringLiteral("Adicionar novo atleta"));
        add->setLeadingGlyph(glyph::add);
        add->setObjectName(QStringLiteral("addOpponentNow"));
        add->setOnTap([modal] { modal.close(SheetChoice{std::nullopt, true}); });
        l->addWidget(add, 0, Qt::AlignLeft);
    };
    auto shown = showChoiceSheet(context, title, text, wide, fill);
    std::optional<SheetChoice> choice = co_await shown;
    co_return choice.value_or(SheetChoice{});
}

namespace {

// A validated form entry: the parsed jersey number and the normalized name, where an empty name is
// nullopt.
struct PlayerEntry {
    qint64 number = 0;
    std::optional<QString> name;
};

// The two-field dialog of a new player; it stays open while the add runs and after a
// failure, and closes once the player is stored.
QCoro::Task<bool> showAddPlayerForm(QWidget *context, QString title, QString nameHint,
                                    std::function<QCoro::Task<>(PlayerEntry)> add,
                                    QString failureLog) {
    // 280 wide, or a narrow window's body.
    const WidthRule width = [context](QWidget *w) {
        // The form is 280 wide, or less when the window's modal body width is smaller. It follows
        // the window as it resizes.
        followWindowWidth(w, context, [](double windowWidth) {
            return std::min(280, int(modalBodyWidth(windowWidth)));
        });
    };
    // The shared flag is set only after the add succeeds. It becomes the form's result, because
    // the modal's own value is ignored at the await below.
    auto done = std::make_shared<bool>(false);
    // Guards the context so the failure toast is skipped if the screen that opened the form is
    // gone.
    QPointer<QWidget> guard(context);
    auto builder = [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("addPlayerForm"));
        auto *t = new AppModalTitle(title);
        QWidget *body = fixedWidthBody(dialog, t, width);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        l->addWidget(new AppFieldLabel(QStringLiteral("Número da camisa (obrigatório):")));
        QLineEdit *number = numberField(QStringLiteral("jerseyField"));
        l->addWidget(number);
        AppText *error = fieldError();
        l->addWidget(error);
        l->addSpacing(8);
        l->addWidget(new AppFieldLabel(QStringLiteral("Nome (opcional):")));
        QLineEdit *name = nameField(QStringLiteral("nameField"), nameHint);
        l->addWidget(name);
        dialog->setContent(body);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        auto *submitButton = new AppFilledButton(QStringLiteral("Adicionar"));
        submitButton->setObjectName(QStringLiteral("submitPlayer"));
        // Blocks a second submit, whether from the button or the Return key, while an add is still
        // running.
        auto busy = std::make_shared<bool>(false);
        // The add runs past submit's return. This guard tells the coroutine whether the dialog and
        // the buttons it owns still exist.
        QPointer<QWidget> dialogGuard(dialog);
        auto submit = [=]() {
            if (*busy) return;
            // An invalid or empty number shows the error and puts focus back on the field without
            // starting anything.
            const std::optional<qint64> n = parseJerseyNumber(number->text());
            if (!n) {
                error->show();
                number->setFocus();
                return;
            }
            error->hide();
            *busy = true;
            submitButton->setEnabled(false);
            cancel->setEnabled(false);
            // The name is normalized here, so an all-blank name field reaches add as nullopt.
            const PlayerEntry entry{*n, normalizeAthleteName(name->text())};
            // An immediately invoked coroutine that takes every value as a by-value parameter.
            // Parameters are copied into the coroutine frame and stay valid after submit and this
            // lambda object are gone; lambda captures would not.
            [](auto add, PlayerEntry entry, QPointer<QWidget> dialogGuard, QPointer<QWidget> guard,
               std::shared_ptr<bool> busy, std::shared_ptr<bool> done, AppModal<bool> modal,
               QString failureLog, QWidget *submitButton, QWidget *cancel) -> QCoro::Task<> {
                std::optional<QString> failure;
                try {
                    // Any std::exception from add, whether thrown at creation or at the await, is
                    // caught. It is logged with failureLog as the prefix and turned into a short
                    // user message.
                    QCoro::Task<> adding = add(entry);
                    co_await adding;
                } catch (const std::exception &e) {
                    qDebug().noquote() << failureLog + QString::fromUtf8(e.what());
                    failure = friendlyAddError(e);
                }
                *busy = false;
                // submitButton and cancel are raw pointers owned by the dialog. They are touched
                // only while dialogGuard still holds the dialog.
                if (!dialogGuard) co_return;
                submitButton->setEnabled(true);
                cancel->setEnabled(true);
                // On failure the form stays open with its fields kept and the buttons enabled
                // again, so the user can correct the entry and retry.
                if (failure) {
                    if (guard)
                        showAppToast(
                            guard, *failure,
                            AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
                    co_return;
                }
                *done = true;
                modal.close(true);
            }(add, entry, dialogGuard, guard, busy, done, modal, failureLog, submitButton, cancel);
        };
        // Return in the number field moves focus to the name field, and Return in the name field
        // submits.
        QObject::connect(number, &QLineEdit::returnPressed, name, [name] { name->setFocus(); });
        QObject::connect(name, &QLineEdit::returnPressed, name, submit);
        submitButton->setOnTap(submit);
        dialog->addAction(cancel);
        dialog->addAction(submitButton);
        // Focus is set after the event loop turns, once the dialog is shown. The call is tied to
        // number, so it is dropped if that field is destroyed first.
        QTimer::singleShot(0, number, [number] { number->setFocus(); });
        return dialog;
    };
    auto shown = showAppModal<bool>(context, builder);
    co_await shown;
    // True only when a player was stored. Cancelling, or closing after a failure, gives false.
    co_return *done;
}

} // namespace

// A missing name becomes "Atleta" plus the number; 7 gives "Atleta 7", as the field hint says. The
// result of the form is not passed on to the caller.
QCoro::Task<> showAddHomePlayerDialog(QWidget *context, AppStateNotifier &notifier, qint64 teamId) {
    auto add = [&notifier, teamId](PlayerEntry e) -> QCoro::Task<> {
        const QString nickname =
            e.name.value_or(QStringLiteral("Atleta ") + QString::number(e.number));
        QCoro::Task<> creating = notifier.createPlayer(e.number, nickname, std::nullopt, teamId);
        co_await creating;
    };
    auto form = showAddPlayerForm(context, QStringLiteral("Adicionar atleta do time"),
                                  QStringLiteral("Vazio = \"Atleta 7\""), add,
                                  QStringLiteral("Falha ao cadastrar atleta do time: "));
    co_await form;
}

// Passes the optional name through unchanged. Returns whether the opponent player was stored.
QCoro::Task<bool> showAddOpponentPlayerDialog(QWidget *context, AppStateNotifier &notifier,
                                              qint64 gameId) {
    auto add = [&notifier, gameId](PlayerEntry e) -> QCoro::Task<> {
        QCoro::Task<> adding = notifier.addOpponentPlayer(gameId, e.number, e.name);
        co_await adding;
    };
    auto form = showAddPlayerForm(context, QStringLiteral("Adicionar atleta adversário"),
                                  QStringLiteral("Vazio = \"Jogador #7\""), add,
                                  QStringLiteral("Falha ao cadastrar atleta adversário: "));
    const bool added = co_await form;
    co_return added;
}

// Wraps the fixed text in a function that ignores its int argument, so both overloads go through
// the same builder.
QCoro::Task<bool> askToConfirm(QWidget *context, QString objectName, NamedText title,
                               NamedText text, QString cancelLabel, QString confirmLabel,
                               bool danger) {
    return askToConfirm(
        context, std::move(objectName), std::move(title), [text](int) { return text; },
        std::move(cancelLabel), std::move(confirmLabel), danger);
}

// Cancel closes with false and confirm with true. danger only chooses which kind of button confirm
// is; the value it returns is the same.
QCoro::Task<bool> askToConfirm(QWidget *context, QString objectName, NamedText title,
                               std::function<NamedText(int)> text, QString cancelLabel,
                               QString confirmLabel, bool danger) {
    auto builder = [=](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(objectName);
        auto *t = new AppModalTitle(title);
        followModalBodyWidth(t, context);
        dialog->setTitle(t);
        // The content is given as a function of an int together with context, rather than as fixed
        // text.
        dialog->setContentText(context, text);
        auto *cancel = new AppTextButton(cancelLabel);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setOnTap([modal] { modal.close(false); });
        dialog->addAction(cancel);
        QWidget *confirm = nullptr;
        if (danger) {
            confirm = new AppDangerButton(confirmLabel, [modal] { modal.close(true); });
        } else {
            auto *b = new AppFilledButton(confirmLabel);
            b->setOnTap([modal] { modal.close(true); });
            confirm = b;
        }
        confirm->setObjectName(QStringLiteral("confirmButton"));
        dialog->addAction(confirm);
        return dialog;
    };
    auto shown = showAppModal<bool>(context, builder);
    const std::optional<bool> answer = co_await shown;
    // Any close without a value counts as "no".
    co_return answer.value_or(false);
}

namespace {

class NumberChip final : public QWidget {
public:
    // Sized from the text's width at the painted font plus 20, and 28 high. The size is fixed, so
    // the row-wrapping code can rely on width().
    explicit NumberChip(qint64 number) : m_text(QStringLiteral("#") + QString::number(number)) {
        const QFontMetricsF fm(appFont(kNarrow(15)));
        setFixedSize(int(fm.horizontalAdvance(m_text)) + 20, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        fillRoundedRect(p, box, 9, t.accentSoft);
        strokeRoundedRect(p, box, 9, t.accent, 1.0);
        p.setFont(appFont(kNarrow(15)));
        p.setPen(t.accentText);
        p.drawText(box, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The widgets of the roster dialog that its handlers read and change.
struct RosterDialogParts {
    QWidget *chips = nullptr;
    QVBoxLayout *chipRows = nullptr;
    QLineEdit *number = nullptr;
    QLineEdit *name = nullptr;
    AppText *error = nullptr;
    AppButton *addButton = nullptr;
    AppText *countLine = nullptr;
};

// The content holds, in order: the chip rows, a two-column field grid, the add button and the
// count line. The fields are created here and wired to their handlers by the caller.
RosterDialogParts buildRosterBody(AppAlertDialog *dialog, const WidthRule &width) {
    RosterDialogParts parts;
    auto *body = new QWidget();
    width(body);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    parts.chips = new QWidget();
    parts.chips->setObjectName(QStringLiteral("rosterChips"));
    parts.chipRows = new QVBoxLayout(parts.chips);
    parts.chipRows->setContentsMargins(0, 0, 0, 0);
    parts.chipRows->setSpacing(8);
    l->addWidget(parts.chips);
    // The captions share a row and sit on the fields, so the two fields line up even where
    // "NOME (OPCIONAL)" takes two lines beside the number's fixed width.
    auto *fields = new QGridLayout();
    // Captions sit in row 0 aligned to the bottom, fields in row 1 and the error in row 2. Column
    // 1 stretches while the number column is fixed at 110.
    fields->setHorizontalSpacing(10);
    fields->addWidget(new AppFieldLabel(QStringLiteral("Número")), 0, 0, Qt::AlignBottom);
    fields->addWidget(new AppFieldLabel(QStringLiteral("Nome (opcional)")), 0, 1, Qt::AlignBottom);
    parts.number = numberField(QStringLiteral("rosterNumber"));
    parts.number->setFixedWidth(110);
    fields->addWidget(parts.number, 1, 0);
    parts.name = nameField(QStringLiteral("rosterName"), QStringLiteral("Vazio = \"Jogador #7\""));
    fields->addWidget(parts.name, 1, 1);
    parts.error = fieldError();
    fields->addWidget(parts.error, 2, 0);
    fields->setColumnStretch(1, 1);
    l->addLayout(fields);
    parts.addButton = new AppButton(QStringLiteral("Adicionar atleta"), AppButtonVariant::tonal);
    parts.addButton->setLeadingGlyph(glyph::add);
    parts.addButton->setObjectName(QStringLiteral("rosterAdd"));
    l->addWidget(parts.addButton, 0, Qt::AlignLeft);
    parts.countLine = new AppText(QString(), AppTextStyle{}.withSize(13), AppColor::textMuted);
    parts.countLine->setObjectName(QStringLiteral("rosterCount"));
    l->addWidget(parts.countLine);
    dialog->setContent(body);
    return parts;
}

// Lays the game's opponent numbers out as chips in right-aligned rows at most `width` wide;
// returns how many there are.
int layOutNumberChips(QVBoxLayout *chipRows, const QList<OpponentPlayer> &players, qint64 gameId,
                      int width) {
    // Each call rebuilds the chips from scratch. It deletes the chips inside every row layout,
    // then each row item. Stretch items have no widget, and deleting a null widget does nothing.
    while (QLayoutItem *item = chipRows->takeAt(0)) {
        if (item->layout()) {
            while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    int n = 0;
    QHBoxLayout *row = nullptr;
    int rowWidth = 0;
    for (const OpponentPlayer &p : players) {
        // The list holds players from every game; only those of this game are shown and counted.
        if (p.gameId != gameId) continue;
        ++n;
        auto *chip = new NumberChip(p.jerseyNumber);
        // Starts a new row when there is none yet or when this chip would pass the width. rowWidth
        // counts each chip plus its 8 of spacing. With width 200 and 50-wide chips, three chips
        // make 174, and a fourth (174+50=224) starts a new row.
        if (!row || rowWidth + chip->width() > width) {
            row = new QHBoxLayout();
            row->setSpacing(8);
            // Each row opens with a stretch. Chips are inserted just before the row's last item,
            // which keeps them in arrival order with the stretch at the end.
            row->addStretch(1);
            chipRows->addLayout(row);
            rowWidth = 0;
        }
        row->insertWidget(row->count() - 1, chip);
        rowWidth += chip->width() + 8;
    }
    // The count includes only this game's players. The caller uses it both to hide the chip area
    // and to decide whether the roster has its five.
    return n;
}

// Adds one opponent player and tells the outcome over `guard`; the fields are cleared only
// while the dialog is still open.
QCoro::Task<> addRosterPlayer(AppStateNotifier &notifier, qint64 gameId, qint64 n,
                              std::optional<QString> name, QPointer<QWidget> dialogGuard,
                              QPointer<QWidget> guard, std::shared_ptr<bool> busy,
                              std::function<void()> refresh, RosterDialogParts parts) {
    // Takes everything by value so it stays valid after the tap handler that started it has
    // returned.
    std::optional<QString> failure;
    try {
        QCoro::Task<> adding = notifier.addOpponentPlayer(gameId, n, name);
        co_await adding;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Falha ao cadastrar atleta adversário: ") +
                                  QString::fromUtf8(e.what());
        failure = friendlyAddError(e);
    }
    *busy = false;
    // The toast goes through the context guard, so it still shows after the dialog has closed, as
    // long as the screen remains.
    if (guard) {
        if (failure)
            showAppToast(guard, *failure,
                         AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
        else
            showAppToast(guard, QStringLiteral("Atleta nº ") + QString::number(n) +
                                    QStringLiteral(" criado para o adversário."));
    }
    // The fields and the refresh callback belong to the dialog, so the rest runs only while it
    // exists.
    if (!dialogGuard) co_return;
    // The fields are cleared only on success, so a failed entry stays visible to correct.
    if (!failure) {
        parts.number->clear();
        parts.name->clear();
    }
    // Re-enables the buttons now that busy is false. The chips also follow notifier state through
    // the stateChanged connection.
    refresh();
}

} // namespace

// When activating, Finish needs five of this game's players, and the left button cancels.
// Otherwise Finish is always open, and the left button lets the user scout only their own team.
// Any close without a value becomes cancelled.
QCoro::Task<RosterOutcome> showOpponentRosterDialog(QWidget *context, AppStateNotifier &notifier,
                                                    qint64 gameId, bool activating,
                                                    QString opponentName, QString teamName) {
    QPointer<QWidget> guard(context);
    auto builder = [=, &notifier](const AppModal<RosterOutcome> &modal) {
        // The chips' rows are as wide as the body, laid out again when the window changes.
        auto chipsWidth = std::make_shared<int>(int(modalBodyWidth(context)));
        // The width rule is built before refresh exists, so it calls through this shared holder.
        // The holder is filled after the first refresh, and an empty holder is skipped.
        auto relayChips = std::make_shared<std::function<void()>>();
        const WidthRule width = [context, chipsWidth, relayChips](QWidget *w) {
            followModalBodyWidth(w, context, 440, [chipsWidth, relayChips](int bodyWidth) {
                *chipsWidth = bodyWidth;
                if (*relayChips) (*relayChips)();
            });
        };
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("opponentRosterDialog"));
        auto *t = new AppModalTitle(
            NamedText(QStringLiteral("Elenco de ")).withName(opponentName),
            QStringLiteral(
                "Cadastre pelo menos 5 atletas. O número é obrigatório; o nome é opcional."),
            [modal] { modal.close(RosterOutcome::cancelled); });
        // The title follows the default body width, while the body itself uses the rule above,
        // which also re-lays the chips.
        followModalBodyWidth(t, context);
        dialog->setTitle(t);
        const RosterDialogParts parts = buildRosterBody(dialog, width);

        QWidget *left = nullptr;
        // While activating, the left button only cancels. Otherwise it ends with the choice to
        // scout just our team, shown as a danger button.
        if (activating) {
            auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
            cancel->setOnTap([modal] { modal.close(RosterOutcome::cancelled); });
            left = cancel;
        } else {
            left = new AppDangerButton(QStringLiteral("Marcar só o ") + teamName,
                                       [modal] { modal.close(RosterOutcome::scoutOnlyOurTeam); });
        }
        left->setObjectName(QStringLiteral("rosterLeft"));
        auto *finish = new AppFilledButton(QStringLiteral("Concluir"));
        finish->setObjectName(QStringLiteral("rosterDone"));
        finish->setOnTap([modal] { modal.close(RosterOutcome::done); });
        dialog->addAction(left);
        dialog->addAction(finish);

        auto busy = std::make_shared<bool>(false);
        // Rebuilds the chips, the count line and the enabled state of all three buttons from
        // notifier state and busy. It runs after every state change, every add and every width
        // change.
        auto refresh = [=, &notifier] {
            const int n = layOutNumberChips(parts.chipRows, notifier.state().opponentPlayers,
                                            gameId, *chipsWidth);
            parts.chips->setVisible(n > 0);
            // Five is the least a roster needs, not a limit: past it the line counts alone.
            parts.countLine->setText(
                n <= 5 ? QString::number(n) + QStringLiteral(" de 5 atletas cadastrados")
                       : QString::number(n) + QStringLiteral(" atletas cadastrados"));
            parts.countLine->setColorRole(n >= 5 ? AppColor::success : AppColor::textMuted);
            // Finish is disabled while an add runs. When activating it also needs five players:
            // with 4 it stays disabled, with 5 it opens.
            finish->setEnabled(!*busy && (!activating || n >= 5));
            left->setEnabled(!*busy);
            parts.addButton->setEnabled(!*busy);
        };
        // Runs once before the dialog is shown, so the chips and count already reflect players
        // added earlier.
        refresh();
        *relayChips = refresh;
        // The dialog is the receiver, so the connection ends when the dialog is destroyed and
        // refresh never reaches deleted parts.
        QObject::connect(&notifier, &AppStateNotifier::stateChanged, dialog, refresh);
        QPointer<QWidget> dialogGuard(dialog);
        // Shares the busy flag with refresh and addRosterPlayer. It shows the error for an invalid
        // number and otherwise starts the add without waiting for it.
        auto addPlayer = [=, &notifier] {
            if (*busy) return;
            const std::optional<qint64> n = parseJerseyNumber(parts.number->text());
            if (!n) {
                parts.error->show();
                return;
            }
            parts.error->hide();
            *busy = true;
            // Refreshing after setting busy disables all three buttons until the add finishes.
            refresh();
            QCoro::Task<> adding =
                addRosterPlayer(notifier, gameId, *n, normalizeAthleteName(parts.name->text()),
                                dialogGuard, guard, busy, refresh, parts);
            // The task is handed to fireAndForget with a label. The handler returns at once, and
            // its completion is seen through busy, refresh and the guards.
            fireAndForget(std::move(adding), QStringLiteral("cadastrar atleta do adversário"));
        };
        parts.addButton->setOnTap(addPlayer);
        // Return in either field adds a player, just like the button.
        QObject::connect(parts.number, &QLineEdit::returnPressed, parts.number, addPlayer);
        QObject::connect(parts.name, &QLineEdit::returnPressed, parts.name, addPlayer);
        return dialog;
    };
    // Never closed by a tap outside; while activating not by Escape either.
    auto shown = showAppModal<RosterOutcome>(context, builder, false);
    const std::optional<RosterOutcome> outcome = co_await shown;
    // A close without a value is treated the same as cancelling.
    co_return outcome.value_or(RosterOutcome::cancelled);
}

// Unlike the home dialog there is no initial lineup, so the selection always starts empty.
// Cancelling yields nullopt.
QCoro::Task<std::optional<QList<qint64>>>
showOpponentStartersDialog(QWidget *context, QList<OpponentPlayer> players) {
    auto selection = std::make_shared<QList<qint64>>();
    const WidthRule width = bodyWidthIn(context);
    using Result = QList<qint64>;
    auto builder = [selection, players, width](const AppModal<Result> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("opponentStartersDialog"));
        auto *title = new AppModalTitle(QStringLiteral("Quem está em quadra (adversário)"));
        // Only "Cancelar" or five players end this dialog: a close control would do nothing.
        title->closeButton()->hide();
        // Same body, rule text and five-player limit as the home dialog, but the count is shown in
        // the confirm button's text.
        QWidget *body = fixedWidthBody(dialog, title, width);
        QVBoxLayout *l = startersColumn(body);
        auto *confirm = new AppFilledButton(QStringLiteral("Confirmar (0/5)"));
        confirm->setObjectName(QStringLiteral("confirmOpponentStarters"));
        auto refresh = [selection, confirm] {
            // The text changes width from 0/5 to 5/5, so updateGeometry asks the layout to size
            // the button again.
            confirm->setText(QStringLiteral("Confirmar (%1/5)").arg(selection->size()));
            confirm->updateGeometry();
            confirm->setEnabled(selection->size() == 5);
        };
        QList<QWidget *> options;
        for (const OpponentPlayer &p : players) {
            auto *option =
                new PickerOption(p.jerseyNumber, p.displayName(), QString(), false, true);
            option->setObjectName(QStringLiteral("oppStarter_%1").arg(p.id));
            togglesStarter(option, p.id, selection, refresh);
            options.append(option);
        }
        l->addWidget(optionList(options, width));
        refresh();
        endStartersDialog(dialog, body, confirm, modal, selection,
                          QStringLiteral("cancelOpponentStarters"));
        // Here confirm is an action placed after Cancel, not a button beside a counter inside the
        // body.
        dialog->addAction(confirm);
        return dialog;
    };
    // A tap outside does not close it; only Cancel or a confirmed five end it.
    auto dialog = showAppModal<Result>(context, builder, false);
    std::optional<Result> chosen = co_await dialog;
    co_return chosen;
}

} // namespace tessaly::scout
