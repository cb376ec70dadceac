#pragma once

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace tessaly {
class AppContext;
class AppModalTitle;
class AuthField;
} // namespace tessaly

namespace tessaly::settings {

class NoticeLine;

// How the change-password dialog ended (closing it without a value is a cancel too).
enum class PasswordDialogOutcome { cancelled, changed, sessionExpired };

// The body of a settings dialog in a window `windowWidth` wide (settingsModalBodyWidth), and
// never narrower than the dialog around it has room for: in a narrow window the dialog keeps
// its least width, and a body of the window's rule left a strip of it empty.
int settingsDialogBodyWidth(double windowWidth, double max);

// Makes `widget` as wide as the body of a settings dialog in the window of `screen`, now and
// while the window changes width.
void followAccountDialogWidth(QWidget *widget, const QWidget *screen);
// Makes `dialog` as wide as that body and its insets: its buttons never widen it past the
// body, they stack instead.
void followAccountDialogFrame(AppAlertDialog *dialog, const QWidget *screen);

// The change-password dialog: three password fields, the error line and the save. While the
// request runs nothing in it closes it.
class ChangePasswordDialog final : public AppAlertDialog {
    Q_OBJECT
public:
    // The dialog's body is as wide as the settings' dialogs in the window of `screen`, while
    // it is open.
    ChangePasswordDialog(AppContext &context, AppModal<PasswordDialogOutcome> modal,
                         const QWidget *screen);

    AuthField *currentField() const { return m_current; }
    AuthField *newField() const { return m_new; }
    AuthField *repeatField() const { return m_repeat; }
    AppButton *saveButton() const { return m_save; }
    AppButton *cancelButton() const { return m_cancel; }
    AppModalTitle *heading() const { return m_heading; }
    // The error shown, empty when none.
    QString errorMessage() const;
    bool isBusy() const { return m_busy; }

    QCoro::Task<> save();

private:
    void setBusy(bool busy);
    void showError(const QString &message);
    void closeUnlessBusy();

    AppContext &m_context;
    AppModal<PasswordDialogOutcome> m_modal;
    AppModalTitle *m_heading;
    AuthField *m_current;
    AuthField *m_new;
    AuthField *m_repeat;
    NoticeLine *m_notice;
    AppButton *m_cancel;
    AppButton *m_save;
    bool m_busy = false;
};

// A text button in the danger colour, faint while disabled.
class DangerTextButton final : public AppTappable {
    Q_OBJECT
public:
    explicit DangerTextButton(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The account deletion's confirmation: what is lost, and the typed word that unlocks it.
class DeleteAccountDialog final : public AppAlertDialog {
    Q_OBJECT
public:
    DeleteAccountDialog(AppModal<bool> modal, const QWidget *screen);
    QLineEdit *confirmationField() const { return m_field; }
    DangerTextButton *deleteButton() const { return m_delete; }
    AppButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field;
    DangerTextButton *m_delete;
    AppButton *m_cancel;
};

} // namespace tessaly::settings
