// The team and player dialogs of the home screen and the flows that apply what they return.
#include "presentation/home/home_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/net/errors.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/home/home_kit.h"
#include "presentation/home/home_views.h"
#include "presentation/home/logic/home_rules.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/user_feedback.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaly {

using namespace home;

namespace {

const QString kEmptyClipboard =
    QStringLiteral("Nenhuma imagem encontrada na área de transferência.");

QString failureSentence(const std::exception &error) {
    if (dynamic_cast<const TimeoutException *>(&error))
        return QStringLiteral(
            "Servidor demorou para responder. Verifique a conexão e tente novamente.");
    return friendlyError(error);
}

qint64 nowMillis() { return QDateTime::currentMSecsSinceEpoch(); }

// Coroutine bodies keep clear of conditional expressions that build objects (GCC 12 may
// destroy such temporaries twice there): the choices are made in these plain functions.
QString doneSentence(bool deleted, const char *deletedText) {
    if (deleted) return QString::fromUtf8(deletedText);
    return QStringLiteral("Alterações salvas.");
}

struct NewPlayerValues {
    qint64 number = 0;
    QString nickname;
    std::optional<QString> position;
};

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
    QLineEdit *edit = nullptr;
    AppText *error = nullptr;
};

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
    f.error = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
    f.error->setObjectName(objectName + QStringLiteral("Error"));
    f.error->setMaxLines(errorLines);
    f.error->hide();
    column->addWidget(f.error);
    QLineEdit *edit = f.edit;
    AppText *error = f.error;
    // Typing clears a shown error.
    QObject::connect(edit, &QLineEdit::textEdited, error, [edit, error] {
        if (error->isHidden()) return;
        error->hide();
        edit->setProperty(kAppErrorProperty, false);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    });
    return f;
}

void showFieldError(const Field &f, const QString &message) {
    f.error->setText(message);
    f.error->show();
    f.edit->setProperty(kAppErrorProperty, true);
    f.edit->style()->unpolish(f.edit);
    f.edit->style()->polish(f.edit);
}

void makeNumberField(QLineEdit *edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setMaxLength(3);
}

QWidget *centred(QWidget *w) {
    auto *row = new QWidget();
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(w);
    l->addStretch(1);
    return row;
}

QVBoxLayout *dialogBody(QWidget *body, int width) {
    body->setFixedWidth(width);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// ---- Team dialogs ----

struct CreateTeamResult {
    std::optional<QByteArray> logo;
    QString name;
};

struct TeamEditResult {
    std::optional<QString> name;
    std::optional<QString> logoPath;
    bool deleteTeam = false;
};

struct PlayerEditResult {
    std::optional<QString> nickname;
    std::optional<qint64> number;
    std::optional<QString> position;
    bool clearPosition = false;
    std::optional<QString> avatarPath;
    bool deletePlayer = false;
};

// A message line under the fields of a dialog with a picture.
AppText *addPictureMessage(QVBoxLayout *column) {
    auto *message = new AppText(QString(), AppTextRole::bodySmall, AppColor::danger);
    message->setObjectName(QStringLiteral("pictureMessage"));
    message->hide();
    column->addSpacing(8);
    column->addWidget(message);
    return message;
}

void setMessage(AppText *message, std::optional<QString> text) {
    message->setText(text.value_or(QString()));
    message->setVisible(text.has_value());
}

QCoro::Task<std::optional<bool>> confirmDelete(QWidget *context, QString title, QString subtitle,
                                               std::optional<QString> notice) {
    const int bodyWidth = int(modalBodyWidth(context, 440));
    auto builder = [title, subtitle, notice, bodyWidth](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("deleteConfirm"));
        auto *titleBox = new AppModalTitle(title, subtitle);
        titleBox->setFixedWidth(bodyWidth);
        dialog->setTitle(titleBox);
        if (notice) {
            class Notice final : public QWidget {
            protected:
                void paintEvent(QPaintEvent *) override {
                    const AppTokens &t = AppTokensOf::tokens();
                    QPainter p(this);
                    p.setRenderHint(QPainter::Antialiasing);
                    fillRoundedRect(p, QRectF(rect()), 13, t.dangerSoft);
                    strokeRoundedRect(p, QRectF(rect()), 13, t.danger, 1.0);
                }
            };
            auto *box = new Notice();
            box->setFixedWidth(bodyWidth);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(13, 13, 13, 13);
            row->setSpacing(10);
            row->addWidget(new AppIcon(0xF083, 20, AppColor::danger), 0, Qt::AlignTop);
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
    std::optional<bool> answer = co_await showAppModal<bool>(context, builder);
    co_return answer;
}

std::optional<QString> storedEntry(const OrderedMap<qint64, QString> &paths, qint64 id) {
    if (const QString *path = paths.find(id)) return *path;
    return std::nullopt;
}

struct PlayerUpdate {
    std::optional<qint64> number;
    QString nickname;
    std::optional<QString> position;
};

PlayerUpdate playerUpdate(const Player &player, const PlayerEditResult &result) {
    PlayerUpdate u;
    u.number = result.number ? result.number : player.jerseyNumber;
    u.nickname = result.nickname.value_or(player.nickname);
    if (!result.clearPosition) u.position = result.position ? result.position : player.position;
    return u;
}

} // namespace

// ---- Creating a team ----

QCoro::Task<> HomeScreen::showCreateTeamDialog() {
    QPointer<HomeScreen> self(this);
    const int bodyWidth = int(modalBodyWidth(this, 440));
    auto builder = [self, bodyWidth](const AppModal<CreateTeamResult> &modal) {
        auto logo = std::make_shared<std::optional<QByteArray>>();
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("createTeamDialog"));
        dialog->setTitle(new AppModalTitle(
            QStringLiteral("Novo time"),
            QStringLiteral("A logo e o nome aparecem no placar e nos relatórios.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, bodyWidth);
        auto *avatar = new PhotoAvatar(96, QStringLiteral("?"), false, QImage(), {});
        avatar->setObjectName(QStringLiteral("logoAvatar"));
        l->addWidget(centred(avatar));
        l->addSpacing(10);
        QPointer<AppText> message;
        auto *remove =
            new DialogTextButton(QStringLiteral("Remover logo"), DialogButtonStyle::plainLink, {});
        remove->setObjectName(QStringLiteral("removeLogo"));
        l->addWidget(centred(remove));
        l->addSpacing(18);
        Field name = addField(l, QStringLiteral("Nome do time"), QStringLiteral("teamName"));
        message = addPictureMessage(l);
        dialog->setContent(body);
        auto submit = [modal, name, logo] {
            const QString trimmed = name.edit->text().trimmed();
            if (trimmed.isEmpty()) {
                showFieldError(name, QStringLiteral("Informe o nome do time."));
                return;
            }
            modal.close(CreateTeamResult{*logo, trimmed});
        };
        QObject::connect(name.edit, &QLineEdit::returnPressed, name.edit, submit);
        remove->setOnTap([logo, avatar, message] {
            *logo = std::nullopt;
            avatar->setPicture(QImage());
            if (message) setMessage(message, std::nullopt);
        });
        QPointer<QWidget> dialogGuard(dialog);
        avatar->setOnTap([self, dialogGuard, logo, avatar, message] {
            if (!self) return;
            auto run = [](QPointer<HomeScreen> home, QPointer<QWidget> dialog,
                          std::shared_ptr<std::optional<QByteArray>> logo,
                          QPointer<PhotoAvatar> avatar,
                          QPointer<AppText> message) -> QCoro::Task<> {
                QCoro::Task<PictureChoice> choosing =
                    runPictureChoice(home, dialog, QStringLiteral("Logo do time"), false);
                const PictureChoice choice = co_await choosing;
                if (!dialog || !avatar || !message) co_return;
                if (choice.outcome == PictureOutcome::cropped) {
                    *logo = choice.bytes;
                    avatar->setPicture(decodePictureBytes(choice.bytes));
                    setMessage(message, std::nullopt);
                } else if (choice.outcome == PictureOutcome::emptyClipboard) {
                    setMessage(message, kEmptyClipboard);
                }
            };
            fireAndForget(run(self, dialogGuard, logo, avatar, message),
                          QStringLiteral("escolher o logo do time"));
        });
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto *create = new PrimaryButton(QStringLiteral("Criar time"), submit);
        create->setObjectName(QStringLiteral("submit"));
        dialog->addAction(create);
        name.edit->setFocus();
        QTimer::singleShot(0, name.edit, [edit = name.edit] { edit->setFocus(); });
        return dialog;
    };
    std::optional<CreateTeamResult> result =
        co_await showAppModal<CreateTeamResult>(this, builder, false);
    if (!self || !result || result->name.isEmpty()) co_return;

    BusyOverlay busy;
    busy.open(this);
    bool logoFailed = false;
    std::optional<QString> failure;
    try {
        QCoro::Task<qint64> creating = m_context.state().createTeam(result->name);
        // The logo goes to the team just created, whatever is selected by the time it exists.
        const qint64 teamId = co_await creating;
        if (!self) co_return;
        if (result->logo) {
            const std::optional<QString> path =
                saveImageBytes(*result->logo, teamLogoFileName(teamId, nowMillis()));
            if (!path) {
                logoFailed = true;
            } else {
                QCoro::Task<> setting = m_context.state().setTeamLogo(teamId, *path);
                co_await setting;
            }
        }
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self) co_return;
    busy.close();
    if (failure)
        showAppToast(this, *failure,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
    else if (logoFailed)
        showAppToast(this, QStringLiteral("Time criado, mas não foi possível salvar a logo."),
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::warn});
    else
        showAppToast(this, QStringLiteral("Time criado."));
}

// ---- Editing a team ----

QCoro::Task<> HomeScreen::handleTeamEdit(Team team) {
    QPointer<HomeScreen> self(this);
    const AppState shown = state();
    const std::optional<QString> storedLogo = storedEntry(shown.teamLogos, team.id);
    const qsizetype gamesCount = teamGamesCount(shown, team.id);
    const int bodyWidth = int(modalBodyWidth(this, 440));
    auto builder = [self, team, storedLogo, gamesCount,
                    bodyWidth](const AppModal<TeamEditResult> &modal) {
        struct Work {
            std::optional<QString> storedPath;
            std::optional<QByteArray> newBytes;
        };
        auto work = std::make_shared<Work>(Work{storedLogo, std::nullopt});
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("editTeamDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Editar time"),
                                           QStringLiteral("Toque no escudo para trocar a logo.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, bodyWidth);
        auto *avatar =
            new PhotoAvatar(112, crestLetter(team.name), false,
                            storedPicture(dialog, storedLogo.value_or(QString()), 112), {});
        avatar->setObjectName(QStringLiteral("logoAvatar"));
        l->addWidget(centred(avatar));
        l->addSpacing(10);
        auto *remove =
            new DialogTextButton(QStringLiteral("Remover logo"), DialogButtonStyle::plainLink, {});
        remove->setObjectName(QStringLiteral("removeLogo"));
        l->addWidget(centred(remove));
        l->addSpacing(18);
        Field name =
            addField(l, QStringLiteral("Nome do time"), QStringLiteral("teamName"), team.name);
        QPointer<AppText> message = addPictureMessage(l);
        dialog->setContent(body);
        remove->setOnTap([work, avatar, message] {
            work->newBytes.reset();
            work->storedPath.reset();
            avatar->setPicture(QImage());
            if (message) setMessage(message, std::nullopt);
        });
        QPointer<QWidget> dialogGuard(dialog);
        avatar->setOnTap([self, dialogGuard, work, avatar, message] {
            if (!self) return;
            auto run = [](QPointer<HomeScreen> home, QPointer<QWidget> dialog,
                          std::shared_ptr<Work> work, QPointer<PhotoAvatar> avatar,
                          QPointer<AppText> message) -> QCoro::Task<> {
                QCoro::Task<PictureChoice> choosing =
                    runPictureChoice(home, dialog, QStringLiteral("Logo do time"), false);
                const PictureChoice choice = co_await choosing;
                if (!dialog || !avatar || !message) co_return;
                if (choice.outcome == PictureOutcome::cropped) {
                    work->newBytes = choice.bytes;
                    work->storedPath.reset();
                    avatar->setPicture(decodePictureBytes(choice.bytes));
                    setMessage(message, std::nullopt);
                } else if (choice.outcome == PictureOutcome::emptyClipboard) {
                    setMessage(message, kEmptyClipboard);
                }
            };
            fireAndForget(run(self, dialogGuard, work, avatar, message),
                          QStringLiteral("escolher a imagem"));
        });
        auto *deleteButton = new DialogTextButton(QStringLiteral("Excluir time"),
                                                  DialogButtonStyle::dangerGhost, {});
        deleteButton->setObjectName(QStringLiteral("deleteTeam"));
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
        auto *save =
            new PrimaryButton(QStringLiteral("Salvar"), [self, modal, name, work, message, team] {
                const QString trimmed = name.edit->text().trimmed();
                if (trimmed.isEmpty()) {
                    showFieldError(name, QStringLiteral("Informe o nome do time."));
                    return;
                }
                std::optional<QString> logoPath = work->storedPath;
                if (work->newBytes) {
                    if (!self) return;
                    logoPath = self->saveImageBytes(*work->newBytes,
                                                    teamLogoFileName(team.id, nowMillis()));
                    if (!logoPath) {
                        if (message)
                            setMessage(
                                message,
                                QStringLiteral("Não foi possível salvar a logo. Tente novamente."));
                        return;
                    }
                    // The file now exists; a second save keeps it rather than writing another.
                    work->newBytes.reset();
                    work->storedPath = logoPath;
                }
                modal.close(TeamEditResult{trimmed, logoPath, false});
            });
        save->setObjectName(QStringLiteral("submit"));
        dialog->addAction(save);
        return dialog;
    };
    std::optional<TeamEditResult> result = co_await showAppModal<TeamEditResult>(this, builder);
    if (!self || !result) co_return;

    BusyOverlay busy;
    busy.open(this);
    std::optional<QString> failure;
    try {
        if (result->deleteTeam) {
            QCoro::Task<> deleting = m_context.state().deleteTeam(team.id);
            co_await deleting;
        } else {
            const QString trimmed = result->name.value_or(QString()).trimmed();
            if (!trimmed.isEmpty() && trimmed != team.name) {
                QCoro::Task<> renaming = m_context.state().updateTeam(team.id, trimmed);
                co_await renaming;
                if (!self) co_return;
            }
            if (result->logoPath != storedLogo) {
                QCoro::Task<> setting = m_context.state().setTeamLogo(team.id, result->logoPath);
                co_await setting;
            }
        }
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self) co_return;
    busy.close();
    if (failure)
        showAppToast(this, *failure,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
    else
        showAppToast(this, doneSentence(result->deleteTeam, "Time excluído."));
}

// ---- Adding a player ----

QCoro::Task<> HomeScreen::addPlayerToTeam(qint64 teamId) {
    QPointer<HomeScreen> self(this);
    const QList<qint64> used = usedJerseyNumbers(state(), teamId);
    const int bodyWidth = int(modalBodyWidth(this, 440));
    using Entries = QMap<QString, QString>;
    auto builder = [used, bodyWidth](const AppModal<Entries> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("addPlayerDialog"));
        dialog->setTitle(new AppModalTitle(
            QStringLiteral("Novo atleta"),
            QStringLiteral(
                "O número da camisa é obrigatório — sem ele o atleta não aparece no scout.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, bodyWidth);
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
            if (const auto error = jerseyNumberError(number.edit->text(), used)) {
                showFieldError(number, *error);
                number.edit->setFocus();
                return;
            }
            modal.close(Entries{{QStringLiteral("nickname"), nickname.edit->text().trimmed()},
                                {QStringLiteral("number"), number.edit->text().trimmed()},
                                {QStringLiteral("position"), position.edit->text().trimmed()}});
        };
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
    std::optional<Entries> result = co_await showAppModal<Entries>(this, builder);
    if (!self || !result || result->value(QStringLiteral("number")).isEmpty()) co_return;

    const NewPlayerValues values = newPlayerValues(*result);

    BusyOverlay busy;
    busy.open(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<> creating =
            m_context.state().createPlayer(values.number, values.nickname, values.position, teamId);
        co_await creating;
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self) co_return;
    busy.close();
    if (failure)
        showAppToast(this, *failure,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
    else
        showAppToast(this, QStringLiteral("Atleta adicionado."));
}

// ---- Editing a player ----

QCoro::Task<> HomeScreen::openPlayer(Player player) {
    QPointer<HomeScreen> self(this);
    const AppState shown = state();
    const std::optional<QString> storedAvatar = storedEntry(shown.playerAvatars, player.id);
    const QList<qint64> used = usedJerseyNumbers(shown, player.teamId, player.id);
    const int bodyWidth = int(modalBodyWidth(this, 460));
    auto builder = [self, player, storedAvatar, used,
                    bodyWidth](const AppModal<PlayerEditResult> &modal) {
        struct Work {
            std::optional<QString> storedPath;
            std::optional<QByteArray> newBytes;
        };
        auto work = std::make_shared<Work>(Work{storedAvatar, std::nullopt});
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("editPlayerDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Editar atleta"),
                                           QStringLiteral("Toque na foto para trocar.")));
        auto *body = new QWidget();
        QVBoxLayout *l = dialogBody(body, bodyWidth);
        const QString placeholder =
            player.jerseyNumber ? QStringLiteral("#") + QString::number(*player.jerseyNumber)
                                : QStringLiteral("?");
        auto *avatar =
            new PhotoAvatar(104, placeholder, true,
                            storedPicture(dialog, storedAvatar.value_or(QString()), 104), {});
        avatar->setObjectName(QStringLiteral("photoAvatar"));
        l->addWidget(centred(avatar));
        l->addSpacing(10);
        auto *remove =
            new DialogTextButton(QStringLiteral("Remover foto"), DialogButtonStyle::plainLink, {});
        remove->setObjectName(QStringLiteral("removePhoto"));
        l->addWidget(centred(remove));
        l->addSpacing(18);
        Field nickname =
            addField(l, QStringLiteral("Apelido"), QStringLiteral("nickname"), player.nickname,
                     QStringLiteral("Como o atleta aparece nos relatórios."), 2);
        l->addSpacing(14);
        Field number = addField(
            l, QStringLiteral("Número da camisa"), QStringLiteral("number"),
            player.jerseyNumber ? QString::number(*player.jerseyNumber) : QString(), {}, 3);
        makeNumberField(number.edit);
        l->addSpacing(14);
        Field position = addField(l, QStringLiteral("Posição"), QStringLiteral("position"),
                                  player.position.value_or(QString()));
        QPointer<AppText> message = addPictureMessage(l);
        dialog->setContent(body);
        remove->setOnTap([work, avatar, message] {
            work->newBytes.reset();
            work->storedPath.reset();
            avatar->setPicture(QImage());
            if (message) setMessage(message, std::nullopt);
        });
        QPointer<QWidget> dialogGuard(dialog);
        avatar->setOnTap([self, dialogGuard, work, avatar, message] {
            if (!self) return;
            auto run = [](QPointer<HomeScreen> home, QPointer<QWidget> dialog,
                          std::shared_ptr<Work> work, QPointer<PhotoAvatar> avatar,
                          QPointer<AppText> message) -> QCoro::Task<> {
                QCoro::Task<PictureChoice> choosing =
                    runPictureChoice(home, dialog, QStringLiteral("Foto do atleta"), true);
                const PictureChoice choice = co_await choosing;
                if (!dialog || !avatar || !message) co_return;
                if (choice.outcome == PictureOutcome::cropped) {
                    work->newBytes = choice.bytes;
                    work->storedPath.reset();
                    avatar->setPicture(decodePictureBytes(choice.bytes));
                    setMessage(message, std::nullopt);
                } else if (choice.outcome == PictureOutcome::emptyClipboard) {
                    setMessage(message, kEmptyClipboard);
                }
            };
            fireAndForget(run(self, dialogGuard, work, avatar, message),
                          QStringLiteral("escolher a imagem"));
        });
        auto *deleteButton = new DialogTextButton(QStringLiteral("Excluir atleta"),
                                                  DialogButtonStyle::dangerGhost, {});
        deleteButton->setObjectName(QStringLiteral("deletePlayer"));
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
        dialog->addAction(deleteButton);
        dialog->addAction(new DialogTextButton(QStringLiteral("Cancelar"), DialogButtonStyle::ghost,
                                               [modal] { modal.dismiss(); }));
        auto *save =
            new PrimaryButton(QStringLiteral("Salvar"), [self, modal, nickname, number, position,
                                                         work, message, used, player] {
                const QString nick = nickname.edit->text().trimmed();
                if (nick.isEmpty()) {
                    showFieldError(nickname, QStringLiteral("Informe o apelido do atleta."));
                    return;
                }
                if (const auto error = jerseyNumberError(number.edit->text(), used)) {
                    showFieldError(number, *error);
                    return;
                }
                std::optional<QString> avatarPath = work->storedPath;
                if (work->newBytes) {
                    if (!self) return;
                    avatarPath = self->saveImageBytes(*work->newBytes,
                                                      playerPhotoFileName(player.id, nowMillis()));
                    if (!avatarPath) {
                        if (message)
                            setMessage(
                                message,
                                QStringLiteral("Não foi possível salvar a foto. Tente novamente."));
                        return;
                    }
                    work->newBytes.reset();
                    work->storedPath = avatarPath;
                }
                const QString pos = position.edit->text().trimmed();
                PlayerEditResult r;
                r.nickname = nick;
                r.number = number.edit->text().trimmed().toLongLong();
                r.position = pos.isEmpty() ? std::nullopt : std::optional<QString>(pos);
                r.clearPosition = pos.isEmpty();
                r.avatarPath = avatarPath;
                modal.close(r);
            });
        save->setObjectName(QStringLiteral("submit"));
        dialog->addAction(save);
        return dialog;
    };
    std::optional<PlayerEditResult> result = co_await showAppModal<PlayerEditResult>(this, builder);
    if (!self || !result) co_return;

    BusyOverlay busy;
    busy.open(this);
    std::optional<QString> failure;
    try {
        if (result->deletePlayer) {
            QCoro::Task<> deleting = m_context.state().deletePlayer(player.id);
            co_await deleting;
        } else {
            const PlayerUpdate update = playerUpdate(player, *result);
            QCoro::Task<> updating = m_context.state().updatePlayer(
                player.id, update.number, update.nickname, update.position, player.teamId);
            co_await updating;
            if (!self) co_return;
            if (result->avatarPath != storedAvatar) {
                QCoro::Task<> setting =
                    m_context.state().setPlayerAvatar(player.id, result->avatarPath);
                co_await setting;
            }
        }
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self) co_return;
    busy.close();
    if (failure)
        showAppToast(this, *failure,
                     AppToastOptions{.action = std::nullopt, .kind = AppToastKind::bad});
    else
        showAppToast(this, doneSentence(result->deletePlayer, "Atleta excluído."));
}

} // namespace tessaly
