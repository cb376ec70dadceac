/*
 * Builds the settings page's two account dialogs and the red text button they use. Both dialogs
 * size their frame, title and body to the window's width while open. The change-password dialog
 * checks its fields with passwordChangeError and sends the change through the server data service.
 * It closes its modal with an outcome, and m_busy blocks a second save and every close while the
 * request runs. The delete dialog only closes its modal with true or false, and its delete button
 * unlocks once the typed text matches the confirmation word.
 */
#include "presentation/settings/account_dialogs.h"

#include "presentation/kit/text_field.h"

#include "core/app_context.h"
#include "core/server/server_data_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/settings/logic/settings_logic.h"
#include "presentation/settings/notice_line.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly::settings {

// ---- Change password ----

int settingsDialogBodyWidth(double windowWidth, double max) {
    // Takes the larger of the window's rule and the least modal body width. For example, a
    // 400-wide window with max 440 gives min(276, 396) = 276, which is raised to the least width
    // if that is wider.
    return std::max(int(settingsModalBodyWidth(windowWidth, max)), leastModalBodyWidth());
}

void followAccountDialogWidth(QWidget *widget, const QWidget *screen) {
    // Uses the same 440 as followAccountDialogFrame, so the title and body fill the frame exactly.
    followWindowWidth(widget, screen,
                      [](double windowWidth) { return settingsDialogBodyWidth(windowWidth, 440); });
}

void followAccountDialogFrame(AppAlertDialog *dialog, const QWidget *screen) {
    followWindowWidth(dialog, screen, [](double windowWidth) {
        return modalWidthForBody(settingsDialogBodyWidth(windowWidth, 440));
    });
}

ChangePasswordDialog::ChangePasswordDialog(AppContext &context,
                                           AppModal<PasswordDialogOutcome> modal,
                                           const QWidget *screen)
    : m_context(context), m_modal(modal) {
    followAccountDialogFrame(this, screen);
    // The title's close button goes through closeUnlessBusy, so it does nothing while a save runs.
    m_heading = new AppModalTitle(QStringLiteral("Trocar senha"),
                                  QStringLiteral("Você sai das outras sessões ao salvar."),
                                  [this] { closeUnlessBusy(); });
    followAccountDialogWidth(m_heading, screen);
    setTitle(m_heading);

    auto *body = new QWidget();
    followAccountDialogWidth(body, screen);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_current = makeAuthPasswordField(QStringLiteral("Senha atual"), {}, glyph::lock);
    m_current->lineEdit()->setObjectName(QStringLiteral("currentPassword"));
    m_new = makeAuthPasswordField(QStringLiteral("Nova senha"),
                                  QStringLiteral("mínimo 6 caracteres"), glyph::lockReset);
    m_new->lineEdit()->setObjectName(QStringLiteral("newPassword"));
    m_repeat = makeAuthPasswordField(QStringLiteral("Repetir a nova senha"), {}, glyph::lockReset);
    m_repeat->lineEdit()->setObjectName(QStringLiteral("repeatPassword"));
    // The eye shows or hides what its own field holds.
    for (AuthField *field : {m_current, m_new, m_repeat}) {
        // Each toggle flips only its own field's echo: a field shown as plain text is obscured
        // again, and a hidden one is shown.
        connect(field, &AuthField::eyeToggled, field, [field] {
            field->setObscured(field->lineEdit()->echoMode() == QLineEdit::Normal);
        });
    }
    column->addWidget(m_current);
    column->addWidget(m_new);
    column->addWidget(m_repeat);
    // The notice starts hidden; showError shows it only for a non-empty message, which
    // errorMessage relies on.
    m_notice = new NoticeLine();
    m_notice->hide();
    column->addWidget(m_notice);
    setContent(body);

    // Enter in the last field saves just as the button does; save() returns at once while busy, so
    // a double submit sends one request.
    connect(m_repeat, &AuthField::submitted, this,
            [this] { fireAndForget(save(), QStringLiteral("salvar a senha")); });

    m_cancel = new AppTextButton(QStringLiteral("Cancelar"));
    m_cancel->setOnTap([this] { closeUnlessBusy(); });
    addAction(m_cancel);
    m_save = new AppFilledButton(QStringLiteral("Salvar senha"));
    m_save->setOnTap([this] { fireAndForget(save(), QStringLiteral("salvar a senha")); });
    addAction(m_save);
    m_current->lineEdit()->setFocus();
}

QString ChangePasswordDialog::errorMessage() const {
    return m_notice->isHidden() ? QString() : m_notice->message();
}

void ChangePasswordDialog::closeUnlessBusy() {
    // Used by the title's close and by cancel; a close asked for while a request is pending is
    // dropped, not queued.
    if (!m_busy) m_modal.close(PasswordDialogOutcome::cancelled);
}

void ChangePasswordDialog::setBusy(bool busy) {
    // Disables every way out together with the save's busy label, matching the guard in
    // closeUnlessBusy.
    m_busy = busy;
    m_save->setBusy(busy, QStringLiteral("Salvando…"));
    m_cancel->setEnabled(!busy);
    m_heading->closeButton()->setEnabled(!busy);
}

void ChangePasswordDialog::showError(const QString &message) {
    m_notice->setMessage(message);
    m_notice->setVisible(!message.isEmpty());
}

QCoro::Task<> ChangePasswordDialog::save() {
    // Re-entry guard: a second tap or Enter while the request runs does nothing.
    if (m_busy) co_return;
    // Compared exactly as typed: a blank is part of a password.
    const QString current = m_current->text();
    const QString next = m_new->text();
    // Checked before anything is sent: an empty field, a new password under 6 characters, a
    // mismatched repeat or an unchanged password shows its sentence and leaves the dialog idle.
    if (const auto error = passwordChangeError(current, next, m_repeat->text())) {
        showError(*error);
        co_return;
    }
    setBusy(true);
    showError(QString());
    // The dialog may be destroyed while the call is awaited; the guarded pointer keeps the code
    // from touching members afterwards.
    QPointer<ChangePasswordDialog> self(this);
    ServerDataService &service = m_context.serverData();
    QCoro::Task<PasswordResult> call = service.changePassword(current, next);
    const PasswordResult result = co_await call;
    if (!self) co_return;
    // On success the modal closes with `changed` and busy stays set, so nothing else in the dialog
    // can run before it goes.
    if (result.ok) {
        m_modal.close(PasswordDialogOutcome::changed);
        co_return;
    }
    if (result.sessionExpired) {
        // Another try cannot work; the screen sends the user back to the login.
        m_busy = false;
        m_modal.close(PasswordDialogOutcome::sessionExpired);
        co_return;
    }
    // Any other failure re-enables the dialog and shows the server's message, so the user can
    // correct the fields and retry.
    setBusy(false);
    showError(result.message);
}

// ---- Danger text button ----

DangerTextButton::DangerTextButton(const QString &label, QWidget *parent) : AppTappable(parent) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
}

QSize DangerTextButton::sizeHint() const {
    const QFontMetricsF fm(appSansFont(14, 700));
    // The text width plus 36 of padding, at a fixed height of 42. For example, a 150-wide label
    // gives 186 x 42. minimumSizeHint returns the same, so a layout never squeezes it.
    return QSize(int(fm.horizontalAdvance(text())) + 36, 42);
}

void DangerTextButton::paintEvent(QPaintEvent *) {
    auto [t, p, box] = WidgetPainter(this);
    const QPainterPath shape = roundedPath(box, appMetrics::buttonRadius);
    // The danger ink is drawn only while enabled; a disabled button keeps just its faint text.
    if (isEnabled()) ink()->paint(p, shape, t.danger);
    if (showsFocus())
        strokeRoundedRect(p, box, appMetrics::buttonRadius, t.accent, appMetrics::focusBorderWidth);
    p.setFont(appSansFont(14, 700));
    p.setPen(isEnabled() ? t.danger : withOpacity(t.danger, 0.38));
    p.drawText(box, Qt::AlignCenter, text());
}

// ---- Delete account ----

DeleteAccountDialog::DeleteAccountDialog(AppModal<bool> modal, const QWidget *screen) {
    followAccountDialogFrame(this, screen);
    // Closing from the title counts as a cancel (false). The lambdas capture `modal` by value, so
    // they hold no pointer to the dialog.
    auto *heading = new AppModalTitle(
        QStringLiteral("Excluir a conta?"),
        QStringLiteral("Isso é irreversível. Tudo abaixo é apagado permanentemente:"),
        [modal] { modal.close(false); });
    followAccountDialogWidth(heading, screen);
    setTitle(heading);

    const AppTheme &theme = currentAppTheme();
    auto *body = new QWidget();
    followAccountDialogWidth(body, screen);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString &what :
         {QStringLiteral("Times e atletas"), QStringLiteral("Histórico de jogos"),
          QStringLiteral("Estatísticas e relatórios")}) {
        auto *box = new AppCard();
        box->setFillRole(AppColor::dangerSoft);
        box->setOutlineRole(AppColor::dangerSoft);
        box->setRadius(12);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(new AppIcon(glyph::doNotDisturbOn, 18, AppColor::danger), 0,
                       Qt::AlignVCenter);
        row->addWidget(new AppText(what,
                                   theme.text(AppTextRole::bodyMedium).withSize(13).withWeight(600),
                                   AppColor::text),
                       1, Qt::AlignVCenter);
        column->addWidget(box);
    }
    column->addSpacing(8);
    column->addWidget(new AppText(QStringLiteral("Para confirmar, digite EXCLUIR abaixo:"),
                                  theme.text(AppTextRole::bodySmall), AppColor::textMuted));
    m_field = new QLineEdit();
    m_field->setObjectName(QStringLiteral("deleteConfirmation"));
    // The placeholder shows the word to type, taken from the same constant
    // deleteConfirmationMatches compares with.
    m_field->setPlaceholderText(QString::fromUtf16(kDeleteConfirmationWord));
    m_field->setAccessibleName(QStringLiteral("Confirmação"));
    m_field->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    m_field->setMinimumHeight(42);
    column->addWidget(m_field);
    column->addSpacing(8);

    m_cancel = new AppFilledButton(QStringLiteral("Cancelar"));
    m_cancel->setOnTap([modal] { modal.close(false); });
    column->addWidget(m_cancel);
    m_delete = new DangerTextButton(QStringLiteral("Excluir permanentemente"));
    // Starts disabled; only the textChanged handler below enables it.
    m_delete->setEnabled(false);
    // True is the only result that confirms the deletion; the dialog itself deletes nothing.
    m_delete->setOnTap([modal] { modal.close(true); });
    column->addWidget(m_delete);
    // Checked again on each keystroke, so erasing a letter locks the button again; the match
    // ignores case and surrounding blanks.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &typed) {
        m_delete->setEnabled(deleteConfirmationMatches(typed));
    });
    setContent(body);
    m_field->setFocus();
}

} // namespace tessaly::settings
