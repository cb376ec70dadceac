// The team and player dialogs of the home screen and the flows that apply what they return.
#include "presentation/home/home_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/net/errors.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/home/home_kit.h"
#include "presentation/home/home_views.h"
#include "presentation/home/logic/home_rules.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/busy_overlay.h"
#include "presentation/kit/user_feedback.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <tuple>

namespace tessaly {

using namespace home;

namespace {

const QString kEmptyClipboard =
    QStringLiteral("Nenhuma imagem encontrada na área de transferência.");

// Timeouts get their own advice about the connection; every other exception is put into words by
// friendlyError.
QString failureSentence(const std::exception &error) {
    if (dynamic_cast<const TimeoutException *>(&error))
        return QStringLiteral(
            "Servidor demorou para responder. Verifique a conexão e tente novamente.");
    return friendlyError(error);
}

// Passed with the team or player id to the logo and photo file-name helpers each time a picture is
// written.
qint64 nowMillis() { return QDateTime::currentMSecsSinceEpoch(); }

// Both player dialogs share one width, so adding and editing look alike.
constexpr double kPlayerDialogWidth = 460;

// Coroutine bodies keep clear of conditional expressions that build objects (GCC 12 may
// destroy such temporaries twice there): the choices are made in these plain functions.
QString doneSentence(bool deleted, const char *deletedText) {
    // The deleted text arrives as a C string and is read as UTF-8, so accented words survive the
    // conversion.
    if (deleted) return QString::fromUtf8(deletedText);
    return QStringLiteral("Alterações salvas.");
}

// The arguments createPlayer takes, already cleaned up from the add dialog's text entries.
struct NewPlayerValues {
    qint64 number = 0;
    QString nickname;
    std::optional<QString> position;
};

// Each entry falls back on its own: a number that does not parse becomes 0, an empty nickname
// becomes the default "Atleta", and an empty position becomes no position. For example, {number
// "07", nickname "", position ""} gives number 7, nickname "Atleta" and no position.
NewPlayerValues newPlayerValues(const QMap<QString, QString> &entries) {
    NewPlayerValues v;
    bool ok = false;
    v.number = entries.value(QStringLiteral("number")).toLongLong(&ok);
    if (!ok) v.number = 0;
    v.nickname = entries.value(QStringLiteral("nickname"));
    if (v.nickname.isEmpty()) v.nickname = QStringLiteral("Atleta");
    const QString position = entries.value(QStringLiteral("position"));
    if (!position.isEmpty()) v.position = position;
    return v;
}

// A caption, a field and the error line under it.
struct Field {
    // Both widgets end up in the column's layout, which owns them; the Field only points at them.
    QLineEdit *edit = nullptr;
    AppText *error = nullptr;
};

// Adds the caption, the edit, an optional muted hint after 4 px of spacing, and a hidden error
// line, in that order. `errorLines` caps how many lines the error may wrap to, so a long message
// does not grow the dialog without limit.
Field addField(QVBoxLayout *column, const QString &caption, const QString &objectName,
               const QString &text = {}, const QString &hint = {}, int errorLines = 1) {
    column->addWidget(new AppFieldLabel(caption));
    Field f;
    f.edit = new QLineEdit(text);
    f.edit->setObjectName(objectName);
    column->addWidget(f.edit);
    if (!hint.isEmpty()) {
        auto *h = new AppText(hint, AppTextRole::bodySmall, AppColor::textMuted);
        column->addSpacing(4);
        column->addWidget(h);
    }
    // The error's object name is derived from the field's, so "number" gets "numberError".
    f.error = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
    f.error->setObjectName(objectName + QStringLiteral("Error"));
    f.error->setMaxLines(errorLines);
    f.error->hide();
    column->addWidget(f.error);
    QLineEdit *edit = f.edit;
    AppText *error = f.error;
    // Typing clears a shown error.
    QObject::connect(edit, &QLineEdit::textEdited, error, [edit, error] {
        // Returning early skips the restyle on every keystroke once no error is showing.
        if (error->isHidden()) return;
        error->hide();
        // The style sheet reads the error property only when the widget is polished, so unpolish
        // and polish must follow, or the red border would stay.
        edit->setProperty(kAppErrorProperty, false);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    });
    return f;
}

// The reverse of the clearing slot in addField: the text and the line are shown and the edit is
// restyled as invalid, until the user types again.
void showFieldError(const Field &f, const QString &message) {
    f.error->setText(message);
    f.error->show();
    f.edit->setProperty(kAppErrorProperty, true);
    f.edit->style()->unpolish(f.edit);
    f.edit->style()->polish(f.edit);
}

// The validator accepts zero to three digits, so the field can be cleared but only values from 0
// to 999 can be typed. Its parent is the edit, so it is deleted along with the field.
void makeNumberField(QLineEdit *edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setMaxLength(3);
}

// Equal stretches on both sides keep `w` at its own size, in the middle of the column.
QWidget *centred(QWidget *w) {
    auto *row = new QWidget();
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(w);
    l->addStretch(1);
    return row;
}

// A title as wide as the body below it: a long subtitle wraps instead of widening the
// dialog past its fields.
AppModalTitle *fixedTitle(const QWidget *context, double max, const QString &title,
                          const QString &subtitle) {
    auto *heading = new AppModalTitle(title, subtitle);
    followModalBodyWidth(heading, context, max);
    return heading;
}

// Margins and spacing are zeroed here, so every gap in the dialogs comes from the explicit
// addSpacing calls the callers make.
QVBoxLayout *dialogBody(QWidget *body, const QWidget *context, double max) {
    followModalBodyWidth(body, context, max);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// ---- Team dialogs ----

struct CreateTeamResult {
    // The logo is kept as unwritten bytes, because it is only saved once the team, and so its id,
    // exists.
    std::optional<QByteArray> logo;
    QString name;
};

// An empty logoPath means the dialog ended with no logo. deleteTeam overrides the other two
// fields.
struct TeamEditResult {
    std::optional<QString> name;
    std::optional<QString> logoPath;
    bool deleteTeam = false;
};

// clearPosition is set when the position field was left empty, so the update drops the old
// position instead of keeping it.
struct PlayerEditResult {
    std::optional<QString> nickname;
    std::optional<qint64> number;
    std::optional<QString> position;
    bool clearPosition = false;
    std::optional<QString> avatarPath;
    bool deletePlayer = false;
};

// The picture part of the team and player dialogs: the avatar that opens the picture
// choice, the link that removes the picture and the message line under the fields. A new
// picture stays in memory until the dialog saves, so cancelling leaves no file behind.
struct PictureLook {
    // The avatar side in pixels, and the text drawn while no picture is shown.
    double side;
    QString placeholder;
    bool isCircle;
    QString chooserTitle;
    QString removeLabel;
    QString avatarName;
    QString removeName;
    // What the message line says when the picture could not be written: what was not saved,
    // and the advice for a disk that refused.
    QString notSaved;
    QString diskAdvice;
};

// Owned through shared_ptr so that the tap handlers and async callbacks can hold weak references,
// which simply find nothing once the dialog has let go. The widgets belong to the dialog, so only
// QPointers to them are kept here.
class PictureEdit final : public std::enable_shared_from_this<PictureEdit> {
public:
    // Puts the avatar and the remove link into `column`; the message line follows with
    // `addMessage`, under the fields.
    static std::shared_ptr<PictureEdit> build(QVBoxLayout *column, QWidget *dialog,
                                              PictureFilePicker picker, PictureLook look,
                                              std::optional<QString> storedPath) {
        // The constructor is private, so the object is always created inside a shared_ptr, which
        // weak_from_this in `take` depends on.
        auto edit = std::shared_ptr<PictureEdit>(new PictureEdit());
        edit->m_look = look;
        edit->m_storedPath = std::move(storedPath);
        edit->m_avatar = new PhotoAvatar(look.side, look.placeholder, look.isCircle, QImage(), {});
        // The stored picture loads asynchronously, so the callback checks the path and the
        // unwritten bytes again before showing it.
        if (edit->m_storedPath) {
            std::weak_ptr<PictureEdit> weak = edit;
            const QString shownPath = *edit->m_storedPath;
            showStoredPicture(edit->m_avatar, shownPath, look.side, [weak, shownPath](QImage img) {
                auto e = weak.lock();
                // A picture chosen or removed meanwhile wins over the stored one.
                if (e && e->m_avatar && e->m_storedPath == shownPath && !e->m_newBytes)
                    e->m_avatar->setPicture(std::move(img));
            });
        }
        edit->m_avatar->setObjectName(look.avatarName);
        // The avatar goes into the column first, then the remove link, then 18 px before whatever
        // the caller adds next.
        column->addWidget(centred(edit->m_avatar));
        column->addSpacing(10);
        auto *remove = new DialogTextButton(look.removeLabel, DialogButtonStyle::plainLink, {});
        remove->setObjectName(look.removeName);
        column->addWidget(centred(remove));
        column->addSpacing(18);
        std::weak_ptr<PictureEdit> weak = edit;
        // The link holds only a weak reference, so a tap that arrives after the editor is gone
        // does nothing.
        remove->setOnTap([weak] {
            if (auto e = weak.lock()) e->clear();
        });
        // Keeps its room while hidden, so the dialog does not jump when a picture comes.
        QSizePolicy keep = remove->sizePolicy();
        // With retainSizeWhenHidden set, the layout keeps the link's space even while it is
        // hidden.
        keep.setRetainSizeWhenHidden(true);
        remove->setSizePolicy(keep);
        edit->m_remove = remove;
        // The message line does not exist yet, so at this point the link shows only when there is
        // a stored picture.
        edit->showRemoveWhenItActs();
        QPointer<QWidget> dialogGuard(dialog);
        // The coroutine is started from a plain lambda and nobody awaits it; once the choice
        // returns, it goes on only if both the dialog and this editor still exist.
        edit->m_avatar->setOnTap([weak, dialogGuard, picker] {
            // This lambda has no captures and takes everything as parameters, because parameters
            // are copied into the coroutine frame, while captures live in the lambda object, which
            // is gone after the first suspension.
            auto run = [](std::weak_ptr<PictureEdit> weak, QPointer<QWidget> dialog,
                          PictureFilePicker picker, QString title, bool isCircle) -> QCoro::Task<> {
                QCoro::Task<PictureChoice> choosing =
                    runPictureChoice(picker, dialog, title, isCircle);
                const PictureChoice choice = co_await choosing;
                auto e = weak.lock();
                if (!dialog || !e) co_return;
                e->take(choice);
            };
            auto e = weak.lock();
            // Without this check, a tap on a dialog that is closing would still open the chooser.
            if (!e || !dialogGuard) return;
            fireAndForget(
                run(weak, dialogGuard, picker, e->m_look.chooserTitle, e->m_look.isCircle),
                QStringLiteral("escolher a imagem"));
        });
        return edit;
    }

    // Must follow `build`, since the message belongs under the fields. Until then `m_message` is
    // null, and setMessage only updates the remove link.
    void addMessage(QVBoxLayout *column) {
        m_message = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
        m_message->setObjectName(QStringLiteral("pictureMessage"));
        m_message->hide();
        column->addSpacing(8);
        column->addWidget(m_message);
    }

    // A picture chosen in this dialog and not written yet.
    const std::optional<QByteArray> &newBytes() const { return m_newBytes; }

    // The path the dialog ends with, writing a new picture through `save` first; none with
    // the message shown when the write failed. A second save reuses the written file.
    using Save = std::function<QCoro::Task<PictureSave>(QByteArray)>;
    // The outer optional is empty when the write failed and the message is showing; the inner one
    // is the final path, or none when there is no picture. With no new bytes and stored path
    // "a.png" it yields {{"a.png"}}; after the picture is removed it yields {{none}}.
    QCoro::Task<std::optional<std::optional<QString>>> commit(Save save) {
        if (m_newBytes) {
            const QByteArray bytes = *m_newBytes;
            QCoro::Task<PictureSave> saving = save(bytes);
            const PictureSave saved = co_await saving;
            if (!saved.path) {
                // The dialog stays open with the failure text under the fields, so the user can
                // retry or remove the picture.
                setMessage(saveFailureText(saved.failure, m_look.notSaved, m_look.diskAdvice));
                co_return std::nullopt;
            }
            // Only the picture that was written is replaced by its file.
            if (m_newBytes == bytes) {
                // Once the bytes are cleared, another commit finds nothing pending and returns the
                // saved path without writing again.
                m_newBytes.reset();
                m_storedPath = saved.path;
            }
        }
        std::optional<std::optional<QString>> result = m_storedPath;
        co_return result;
    }

private:
    PictureEdit() = default;

    // Drops the pending bytes and the stored path together, so commit then reports no picture; it
    // also hides any message.
    void clear() {
        m_newBytes.reset();
        m_storedPath.reset();
        if (m_avatar) m_avatar->setPicture(QImage());
        setMessage(std::nullopt);
    }

    // A cropped choice replaces the stored path with pending bytes. An empty clipboard only shows
    // the message. Any other outcome leaves the picture as it was.
    void take(const PictureChoice &choice) {
        if (choice.outcome == PictureOutcome::cropped) {
            m_newBytes = choice.bytes;
            m_storedPath.reset();
            setMessage(std::nullopt);
            if (!m_avatar) return;
            const QByteArray bytes = choice.bytes;
            std::weak_ptr<PictureEdit> weak = weak_from_this();
            // Decoding runs off the GUI thread. With the avatar as the context, the continuation
            // runs in the avatar's thread and is dropped if the avatar has been destroyed.
            QtConcurrent::run([bytes] {
                return decodePictureBytes(bytes);
            }).then(m_avatar.data(), [weak, bytes](QImage img) {
                // Shown only while it is still the chosen picture.
                auto e = weak.lock();
                if (e && e->m_avatar && e->m_newBytes == bytes)
                    e->m_avatar->setPicture(std::move(img));
            });
        } else if (choice.outcome == PictureOutcome::emptyClipboard) {
            setMessage(kEmptyClipboard);
        }
    }

    // No text hides the line. The remove link is reconsidered after every change, since a visible
    // message also lets it act.
    void setMessage(const std::optional<QString> &text) {
        if (m_message) {
            m_message->setText(text.value_or(QString()));
            m_message->setVisible(text.has_value());
        }
        showRemoveWhenItActs();
    }

    // The remove link is offered only while there is something for it to clear.
    void showRemoveWhenItActs() {
        if (!m_remove) return;
        // A visible message counts because clear also hides the message, so the link can dismiss
        // an error even when there is no picture.
        const bool message = m_message && !m_message->isHidden();
        m_remove->setVisible(m_storedPath.has_value() || m_newBytes.has_value() || message);
    }

    PictureLook m_look;
    std::optional<QString> m_storedPath;
    std::optional<QByteArray> m_newBytes;
    QPointer<PhotoAvatar> m_avatar;
    QPointer<AppText> m_message;
    QPointer<QWidget> m_remove;
};

// Resolves to true for "Excluir" and false for "Cancelar"; any other way of closing gives an empty
// answer, which callers read as no.
QCoro::Task<std::optional<bool>> confirmDelete(QWidget *context, QString title, QString subtitle,
                                               std::optional<QString> notice) {
    auto builder = [title, subtitle, notice, context](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("deleteConfirm"));
        auto *titleBox = new AppModalTitle(title, subtitle);
        followModalBodyWidth(titleBox, context);
        dialog->setTitle(titleBox);
        if (notice) {
            // A rounded box with a 13 px radius, filled with the soft danger colour and outlined
            // in danger, behind the warning icon and the notice text.
            class Notice final : public QWidget {
            protected:
                void paintEvent(QPaintEvent *) override {
                    auto [t, p, box] = WidgetPainter(this);
                    fillRoundedRect(p, box, 13, t.dangerSoft);
                    strokeRoundedRect(p, box, 13, t.danger, 1.0);
                }
            };
            auto *box = new Notice();
            followModalBodyWidth(box, context);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(13, 13, 13, 13);
            row->setSpacing(10);
            row->addWidget(new AppIcon(glyph::warning, 20, AppColor::danger), 0, Qt::AlignTop);
            auto *text = new AppText(*notice, AppTextStyle{}.withSize(13).withLineHeight(1.5),
                                     AppColor::text);
            text->setObjectName(QStringLiteral("deleteNotice"));
            row->addWidget(text, 1);
            dialog->setContent(box);
        }
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.close(false); }));
        auto *confirm =
            new AppDangerButton(QStringLiteral("Excluir"), [modal] { modal.close(true); });
        confirm->setObjectName(QStringLiteral("confirmDelete"));
        dialog->addAction(confirm);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> asking = showAppModal<bool>(context, builder);
    std::optional<bool> answer = co_await asking;
    co_return answer;
}

// Copies the path out of the map, because the pointer find returns is valid only while that map is
// unchanged.
std::optional<QString> storedEntry(const OrderedMap<qint64, QString> &paths, qint64 id) {
    if (const QString *path = paths.find(id)) return *path;
    return std::nullopt;
}

struct PlayerUpdate {
    std::optional<qint64> number;
    QString nickname;
    std::optional<QString> position;
};

// A field the dialog left empty keeps the player's current value. clearPosition wins over both the
// returned and the existing position, leaving it empty even if the player had one.
PlayerUpdate playerUpdate(const Player &player, const PlayerEditResult &result) {
    PlayerUpdate u;
    u.number = result.number ? result.number : player.jerseyNumber;
    u.nickname = result.nickname.value_or(player.nickname);
    if (!result.clearPosition) u.position = result.position ? result.position : player.position;
    return u;
}

// Applies what a dialog returned under the busy overlay, then tells how it went: the
// failure's sentence, the warning `change` yields, or `done`. Nothing is told once the
// screen is gone.
using Change = std::function<QCoro::Task<std::optional<QString>>()>;

// The failure sentence wins over the warning, and the warning wins over `done`; only one toast is
// shown.
QCoro::Task<> applyChange(QPointer<QWidget> screen, Change change, QString done) {
    // The overlay covers the screen for as long as `change` runs, including each write it awaits.
    BusyOverlay busy;
    busy.open(screen);
    std::optional<QString> failure;
    std::optional<QString> warning;
    try {
        QCoro::Task<std::optional<QString>> running = change();
        warning = co_await running;
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    // If the screen was destroyed meanwhile, the coroutine returns before touching the overlay or
    // showing any toast.
    if (!screen) co_return;
    busy.close();
    if (failure)
        showAppToast(screen, *failure,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
    else if (warning)
        showAppToast(screen, *warning,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::warn});
    else
        showAppToast(screen, done);
}

// A square picture (isCircle is false), with its own titles, object names and failure text for
// team logos.
PictureLook teamLogoLook(double side, const QString &placeholder) {
    return {side,
            placeholder,
            false,
            QStringLiteral("Logo do time"),
            QStringLiteral("Remover logo"),
            QStringLiteral("logoAvatar"),
            QStringLiteral("removeLogo"),
            QStringLiteral("Não foi possível salvar a logo."),
            QStringLiteral("Tente novamente.")};
}

} // namespace

// ---- Creating a team ----

QCoro::Task<> HomeScreen::showCreateTeamDialog() {
    // The screen can be destroyed while the modal or the writes are pending, so every step after
    // an await checks this guard.
    QPointer<HomeScreen> self(this);
    const QWidget *dialogHost = this;
    const double bodyMax = 440;
    PictureFilePicker picker = m_filePicker;
    // The builder runs when the modal is built, and captures only copies and the host widget used
    // for width.
    auto builder = [dialogHost, bodyMax, picker](const AppModal<CreateTeamResult> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("createTeamDialog"));
        dialog->setTitle(
            fixedTitle(dialogHost, bodyMax, QStringLiteral("Novo time"),
                       QStringLiteral("A logo e o nome aparecem no placar e nos relatórios.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, dialogHost, bodyMax);
        // A new team has no stored logo, so the editor starts empty.
        auto picture = PictureEdit::build(l, dialog, picker, teamLogoLook(96, QStringLiteral("?")),
                                          std::nullopt);
        Field name = addField(l, QStringLiteral("Nome do time"), QStringLiteral("teamName"));
        picture->addMessage(l);
        dialog->setContent(body);
        // A blank name shows an error and leaves the dialog open. Otherwise it closes with the
        // unwritten logo bytes, which are written only after the team exists.
        auto submit = [modal, name, picture] {
            const QString trimmed = name.edit->text().trimmed();
            if (trimmed.isEmpty()) {
                showFieldError(name, QStringLiteral("Informe o nome do time."));
                return;
            }
            modal.close(CreateTeamResult{picture->newBytes(), trimmed});
        };
        // Enter in the name field does the same as the "Criar time" button.
        QObject::connect(name.edit, &QLineEdit::returnPressed, name.edit, submit);
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto *create = new PrimaryButton(QStringLiteral("Criar time"), submit);
        create->setObjectName(QStringLiteral("submit"));
        dialog->addAction(create);
        name.edit->setFocus();
        // Focus is asked for again on the next pass of the event loop, after the dialog has been
        // shown, in case showing it moved focus elsewhere.
        QTimer::singleShot(0, name.edit, [edit = name.edit] { edit->setFocus(); });
        return dialog;
    };
    QCoro::Task<std::optional<CreateTeamResult>> asking =
        showAppModal<CreateTeamResult>(this, builder, false);
    std::optional<CreateTeamResult> result = co_await asking;
    // A dismissed dialog, or a blank name, creates nothing.
    if (!self || !result || result->name.isEmpty()) co_return;

    const CreateTeamResult created = *result;
    // Creates the team, writes the logo under the new id, then links it. A write failure does not
    // undo the team; it becomes a warning toast in place of "Time criado.".
    Change change = [self, created]() -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<qint64> creating = self->m_context.state().createTeam(created.name);
        // The logo goes to the team just created, whatever is selected by the time it exists.
        const qint64 teamId = co_await creating;
        // With no logo chosen the change ends here, and the success toast follows.
        if (!self || !created.logo) co_return std::nullopt;
        QCoro::Task<PictureSave> saving =
            self->saveImageBytes(*created.logo, teamLogoFileName(teamId, nowMillis()));
        const PictureSave saved = co_await saving;
        if (!self) co_return std::nullopt;
        if (!saved.path)
            co_return saveFailureText(
                saved.failure, QStringLiteral("Time criado, mas não foi possível salvar a logo."));
        QCoro::Task<> setting = self->m_context.state().setTeamLogo(teamId, *saved.path);
        co_await setting;
        co_return std::nullopt;
    };
    QCoro::Task<> applying = applyChange(this, change, QStringLiteral("Time criado."));
    co_await applying;
}

// ---- Editing a team ----

QCoro::Task<> HomeScreen::handleTeamEdit(Team team) {
    QPointer<HomeScreen> self(this);
    // A snapshot taken before the dialog opens. The stored logo and the game count come from it,
    // and at the end the logo is compared against it.
    const AppState shown = state();
    const std::optional<QString> storedLogo = storedEntry(shown.teamLogos, team.id);
    const qsizetype gamesCount = teamGamesCount(shown, team.id);
    const QWidget *dialogHost = this;
    const double bodyMax = 440;
    PictureFilePicker picker = m_filePicker;
    auto builder = [self, team, storedLogo, gamesCount, dialogHost, bodyMax,
                    picker](const AppModal<TeamEditResult> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("editTeamDialog"));
        dialog->setTitle(fixedTitle(dialogHost, bodyMax, QStringLiteral("Editar time"),
                                    QStringLiteral("Toque no escudo para trocar a logo.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, dialogHost, bodyMax);
        auto picture = PictureEdit::build(l, dialog, picker,
                                          teamLogoLook(112, crestLetter(team.name)), storedLogo);
        Field name =
            addField(l, QStringLiteral("Nome do time"), QStringLiteral("teamName"), team.name);
        picture->addMessage(l);
        dialog->setContent(body);
        QPointer<QWidget> dialogGuard(dialog);
        auto *deleteButton = new DialogTextButton(QStringLiteral("Excluir time"),
                                                  DialogButtonStyle::dangerGhost, {});
        deleteButton->setObjectName(QStringLiteral("deleteTeam"));
        // Asks for confirmation in a second modal, and closes the editor asking for deletion only
        // on a yes while the editor is still open.
        deleteButton->setOnTap([dialogGuard, modal, team, gamesCount] {
            auto run = [](QPointer<QWidget> dialog, AppModal<TeamEditResult> modal, Team team,
                          qsizetype gamesCount) -> QCoro::Task<> {
                QCoro::Task<std::optional<bool>> asking =
                    confirmDelete(dialog, QStringLiteral("Excluir time?"),
                                  deleteTeamSubtitle(team.name), deleteTeamNotice(gamesCount));
                const std::optional<bool> answer = co_await asking;
                if (answer.value_or(false) && dialog)
                    modal.close(TeamEditResult{std::nullopt, std::nullopt, true});
            };
            fireAndForget(run(dialogGuard, modal, team, gamesCount),
                          QStringLiteral("excluir o time"));
        });
        dialog->addAction(deleteButton);
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        // Shared by the button and its coroutine, so a second tap while the logo is being written
        // is ignored.
        auto saving = std::make_shared<bool>(false);
        auto *save = new PrimaryButton(QStringLiteral("Salvar"), [self, dialogGuard, modal, name,
                                                                  picture, team, saving] {
            // The name is checked before the busy flag, so an empty name still shows its error
            // during a save.
            const QString trimmed = name.edit->text().trimmed();
            if (trimmed.isEmpty()) {
                showFieldError(name, QStringLiteral("Informe o nome do time."));
                return;
            }
            if (!self || *saving) return;
            *saving = true;
            auto run = [](QPointer<HomeScreen> self, QPointer<QWidget> dialog,
                          AppModal<TeamEditResult> modal, std::shared_ptr<PictureEdit> picture,
                          qint64 teamId, QString trimmed,
                          std::shared_ptr<bool> saving) -> QCoro::Task<> {
                QCoro::Task<std::optional<std::optional<QString>>> committing =
                    picture->commit([self, teamId](QByteArray bytes) {
                        return self->saveImageBytes(bytes, teamLogoFileName(teamId, nowMillis()));
                    });
                const std::optional<std::optional<QString>> logoPath = co_await committing;
                *saving = false;
                // A failed commit leaves the dialog open with its message; only a written or
                // unchanged logo closes it.
                if (!dialog || !logoPath) co_return;
                modal.close(TeamEditResult{trimmed, *logoPath, false});
            };
            fireAndForget(run(self, dialogGuard, modal, picture, team.id, trimmed, saving),
                          QStringLiteral("salvar o time"));
        });
        save->setObjectName(QStringLiteral("submit"));
        dialog->addAction(save);
        return dialog;
    };
    QCoro::Task<std::optional<TeamEditResult>> editing =
        showAppModal<TeamEditResult>(this, builder);
    std::optional<TeamEditResult> result = co_await editing;
    if (!self || !result) co_return;

    const TeamEditResult edited = *result;
    // Deletion ends the change before anything else. The rename runs only for a non-empty name
    // that differs from the current one. The logo is set only when it differs from the snapshot: a
    // stored "a.png" that was removed is sent as no logo, and none before and none after sends
    // nothing.
    Change change = [self, team, edited, storedLogo]() -> QCoro::Task<std::optional<QString>> {
        AppStateNotifier &state = self->m_context.state();
        if (edited.deleteTeam) {
            QCoro::Task<> deleting = state.deleteTeam(team.id);
            co_await deleting;
            co_return std::nullopt;
        }
        const QString trimmed = edited.name.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && trimmed != team.name) {
            QCoro::Task<> renaming = state.updateTeam(team.id, trimmed);
            co_await renaming;
            // The rename awaited, so the screen may have gone; the logo step needs it.
            if (!self) co_return std::nullopt;
        }
        if (edited.logoPath != storedLogo) {
            QCoro::Task<> setting = self->m_context.state().setTeamLogo(team.id, edited.logoPath);
            co_await setting;
        }
        co_return std::nullopt;
    };
    QCoro::Task<> applying =
        applyChange(this, change, doneSentence(edited.deleteTeam, "Time excluído."));
    co_await applying;
}

// ---- Adding a player ----

QCoro::Task<> HomeScreen::addPlayerToTeam(qint64 teamId) {
    QPointer<HomeScreen> self(this);
    // The team's taken numbers are read once, before the dialog opens, and every submit checks the
    // typed number against that list.
    const QList<qint64> used = usedJerseyNumbers(state(), teamId);
    const QWidget *dialogHost = this;
    const double bodyMax = kPlayerDialogWidth;
    using Entries = QMap<QString, QString>;
    auto builder = [used, dialogHost, bodyMax](const AppModal<Entries> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("addPlayerDialog"));
        dialog->setTitle(fixedTitle(
            dialogHost, bodyMax, QStringLiteral("Novo atleta"),
            QStringLiteral(
                "O número da camisa é obrigatório — sem ele o atleta não aparece no scout.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, dialogHost, bodyMax);
        Field nickname =
            addField(l, QStringLiteral("Apelido (opcional)"), QStringLiteral("nickname"), {},
                     QStringLiteral("Como o atleta aparece nos relatórios."));
        l->addSpacing(14);
        Field number =
            addField(l, QStringLiteral("Número da camisa"), QStringLiteral("number"), {}, {}, 3);
        makeNumberField(number.edit);
        l->addSpacing(14);
        Field position =
            addField(l, QStringLiteral("Posição (opcional)"), QStringLiteral("position"));
        dialog->setContent(body);
        auto submit = [modal, nickname, number, position, used] {
            // An invalid or taken number keeps the dialog open with the error under the field, and
            // moves focus back to it.
            if (const auto error = jerseyNumberError(number.edit->text(), used)) {
                showFieldError(number, *error);
                number.edit->setFocus();
                return;
            }
            // Every value is passed on as trimmed text; newPlayerValues turns it into a number and
            // defaults later.
            modal.close(Entries{{QStringLiteral("nickname"), nickname.edit->text().trimmed()},
                                {QStringLiteral("number"), number.edit->text().trimmed()},
                                {QStringLiteral("position"), position.edit->text().trimmed()}});
        };
        // Enter moves nickname → number → position, and Enter in the position field submits.
        QObject::connect(nickname.edit, &QLineEdit::returnPressed, number.edit,
                         [e = number.edit] { e->setFocus(); });
        QObject::connect(number.edit, &QLineEdit::returnPressed, position.edit,
                         [e = position.edit] { e->setFocus(); });
        QObject::connect(position.edit, &QLineEdit::returnPressed, position.edit, submit);
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto *add = new PrimaryButton(QStringLiteral("Adicionar"), submit);
        add->setObjectName(QStringLiteral("submit"));
        dialog->addAction(add);
        QTimer::singleShot(0, nickname.edit, [e = nickname.edit] { e->setFocus(); });
        return dialog;
    };
    QCoro::Task<std::optional<Entries>> entering = showAppModal<Entries>(this, builder);
    std::optional<Entries> result = co_await entering;
    // Submit closes only after the number passes validation, so an empty number here means there
    // is nothing to create.
    if (!self || !result || result->value(QStringLiteral("number")).isEmpty()) co_return;

    // Converted outside the coroutine, so the change captures only plain values.
    const NewPlayerValues values = newPlayerValues(*result);
    Change change = [self, values, teamId]() -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<> creating = self->m_context.state().createPlayer(
            values.number, values.nickname, values.position, teamId);
        co_await creating;
        co_return std::nullopt;
    };
    QCoro::Task<> applying = applyChange(this, change, QStringLiteral("Atleta adicionado."));
    co_await applying;
}

namespace {

// The editor's nickname, number and position fields, filled from `player`.
std::tuple<Field, Field, Field> addPlayerFields(QVBoxLayout *l, const Player &player) {
    // The nickname error may wrap to two lines, the number error to three, and the position error
    // to one.
    Field nickname =
        addField(l, QStringLiteral("Apelido"), QStringLiteral("nickname"), player.nickname,
                 QStringLiteral("Como o atleta aparece nos relatórios."), 2);
    l->addSpacing(14);
    Field number =
        addField(l, QStringLiteral("Número da camisa"), QStringLiteral("number"),
                 player.jerseyNumber ? QString::number(*player.jerseyNumber) : QString(), {}, 3);
    makeNumberField(number.edit);
    l->addSpacing(14);
    Field position = addField(l, QStringLiteral("Posição"), QStringLiteral("position"),
                              player.position.value_or(QString()));
    return {nickname, number, position};
}

// The change an answered player editor asks for: the deletion, or the new fields and photo.
Change playerEditChange(QPointer<HomeScreen> self, Player player, PlayerEditResult edited,
                        std::optional<QString> storedAvatar) {
    // A deletion ends the change at once. Otherwise the fields are written, and the photo is
    // linked only when it differs from the one stored when the dialog opened.
    return [self, player, edited, storedAvatar]() -> QCoro::Task<std::optional<QString>> {
        AppStateNotifier &state = self->context().state();
        if (edited.deletePlayer) {
            QCoro::Task<> deleting = state.deletePlayer(player.id);
            co_await deleting;
            co_return std::nullopt;
        }
        const PlayerUpdate update = playerUpdate(player, edited);
        // The player's team id is passed back unchanged, so editing never moves a player to
        // another team.
        QCoro::Task<> updating = state.updatePlayer(player.id, update.number, update.nickname,
                                                    update.position, player.teamId);
        co_await updating;
        // The update awaited, so the screen may be gone before the photo is linked.
        if (!self) co_return std::nullopt;
        if (edited.avatarPath != storedAvatar) {
            QCoro::Task<> setting =
                self->context().state().setPlayerAvatar(player.id, edited.avatarPath);
            co_await setting;
        }
        co_return std::nullopt;
    };
}

// "Excluir atleta": asks again, then closes the editor asking for the deletion.
DialogTextButton *deletePlayerButton(QPointer<QWidget> dialogGuard,
                                     AppModal<PlayerEditResult> modal, Player player) {
    auto *deleteButton =
        new DialogTextButton(QStringLiteral("Excluir atleta"), DialogButtonStyle::dangerGhost, {});
    deleteButton->setObjectName(QStringLiteral("deletePlayer"));
    // Confirms in a second modal, then closes the editor with only deletePlayer set, so
    // playerEditChange deletes the player and skips everything else.
    deleteButton->setOnTap([dialogGuard, modal, player] {
        auto run = [](QPointer<QWidget> dialog, AppModal<PlayerEditResult> modal,
                      Player player) -> QCoro::Task<> {
            QCoro::Task<std::optional<bool>> asking = confirmDelete(
                dialog, deletePlayerTitle(player),
                QStringLiteral("Todos os dados deste atleta serão removidos permanentemente."),
                std::nullopt);
            const std::optional<bool> answer = co_await asking;
            if (answer.value_or(false) && dialog) {
                PlayerEditResult r;
                r.deletePlayer = true;
                modal.close(r);
            }
        };
        fireAndForget(run(dialogGuard, modal, player), QStringLiteral("excluir o atleta"));
    });
    return deleteButton;
}

} // namespace

// ---- Editing a player ----

QCoro::Task<> HomeScreen::openPlayer(Player player) {
    QPointer<HomeScreen> self(this);
    const AppState shown = state();
    const std::optional<QString> storedAvatar = storedEntry(shown.playerAvatars, player.id);
    // The numbers are read from the same snapshot as the stored photo; this call also passes this
    // player's id.
    const QList<qint64> used = usedJerseyNumbers(shown, player.teamId, player.id);
    const QWidget *dialogHost = this;
    const double bodyMax = kPlayerDialogWidth;
    PictureFilePicker picker = m_filePicker;
    auto builder = [self, player, storedAvatar, used, dialogHost, bodyMax,
                    picker](const AppModal<PlayerEditResult> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("editPlayerDialog"));
        dialog->setTitle(fixedTitle(dialogHost, bodyMax, QStringLiteral("Editar atleta"),
                                    QStringLiteral("Toque na foto para trocar.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, dialogHost, bodyMax);
        // The number the player already has is drawn in place of a photo, so 7 shows "#7"; with no
        // number it shows "?".
        const QString placeholder =
            player.jerseyNumber ? QStringLiteral("#") + QString::number(*player.jerseyNumber)
                                : QStringLiteral("?");
        auto picture = PictureEdit::build(
            l, dialog, picker,
            PictureLook{104, placeholder, true, QStringLiteral("Foto do atleta"),
                        QStringLiteral("Remover foto"), QStringLiteral("photoAvatar"),
                        QStringLiteral("removePhoto"),
                        QStringLiteral("Não foi possível salvar a foto."),
                        QStringLiteral("Tente novamente.")},
            storedAvatar);
        const auto [nickname, number, position] = addPlayerFields(l, player);
        picture->addMessage(l);
        dialog->setContent(body);
        QPointer<QWidget> dialogGuard(dialog);
        dialog->addAction(deletePlayerButton(dialogGuard, modal, player));
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto saving = std::make_shared<bool>(false);
        auto *save =
            new PrimaryButton(QStringLiteral("Salvar"), [self, dialogGuard, modal, nickname, number,
                                                         position, picture, used, player, saving] {
                // Unlike the add dialog, the editor requires a nickname.
                const QString nick = nickname.edit->text().trimmed();
                if (nick.isEmpty()) {
                    showFieldError(nickname, QStringLiteral("Informe o apelido do atleta."));
                    return;
                }
                if (const auto error = jerseyNumberError(number.edit->text(), used)) {
                    showFieldError(number, *error);
                    return;
                }
                // Both checks run before the busy flag, so errors still show during a save, while
                // a second tap starts no second write.
                if (!self || *saving) return;
                *saving = true;
                const QString pos = position.edit->text().trimmed();
                PlayerEditResult r;
                r.nickname = nick;
                // The validator and jerseyNumberError have already accepted the text, so it is
                // read as digits here.
                r.number = number.edit->text().trimmed().toLongLong();
                // An empty position field becomes a request to clear the position, not to keep the
                // old one.
                r.position = pos.isEmpty() ? std::nullopt : std::optional<QString>(pos);
                r.clearPosition = pos.isEmpty();
                auto run = [](QPointer<HomeScreen> self, QPointer<QWidget> dialog,
                              AppModal<PlayerEditResult> modal,
                              std::shared_ptr<PictureEdit> picture, qint64 playerId,
                              PlayerEditResult r, std::shared_ptr<bool> saving) -> QCoro::Task<> {
                    QCoro::Task<std::optional<std::optional<QString>>> committing =
                        picture->commit([self, playerId](QByteArray bytes) {
                            return self->saveImageBytes(bytes,
                                                        playerPhotoFileName(playerId, nowMillis()));
                        });
                    const std::optional<std::optional<QString>> avatarPath = co_await committing;
                    *saving = false;
                    // A failed write leaves the editor open with its message. Otherwise the final
                    // photo path, or none, goes back with the fields.
                    if (!dialog || !avatarPath) co_return;
                    r.avatarPath = *avatarPath;
                    modal.close(r);
                };
                fireAndForget(run(self, dialogGuard, modal, picture, player.id, r, saving),
                              QStringLiteral("salvar o atleta"));
            });
        save->setObjectName(QStringLiteral("submit"));
        dialog->addAction(save);
        return dialog;
    };
    QCoro::Task<std::optional<PlayerEditResult>> editing =
        showAppModal<PlayerEditResult>(this, builder);
    std::optional<PlayerEditResult> result = co_await editing;
    // Dismissal, or a screen destroyed while the editor was open, applies nothing.
    if (!self || !result) co_return;

    const PlayerEditResult edited = *result;
    const Change change = playerEditChange(self, player, edited, storedAvatar);
    QCoro::Task<> applying =
        applyChange(this, change, doneSentence(edited.deletePlayer, "Atleta excluído."));
    co_await applying;
}

} // namespace tessaly
