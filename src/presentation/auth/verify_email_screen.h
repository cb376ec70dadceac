/*
 * Declares the e-mail confirmation screen, which holds the VerifyForm state, a one-second ticker
 * for the resend wait and its child widgets, and reports only through onVerified and onBack.
 */
#pragma once

#include "presentation/auth/logic/auth_forms.h"

#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tessaly {

class AppContext;
class AuthCodeCells;
class AuthErrorMessage;
class AuthGradientButton;
class AuthNoticeBox;
class AuthTextLink;

// Confirms an account's e-mail with the 6-digit code the server mailed.
class VerifyEmailScreen final : public QWidget {
    Q_OBJECT
public:
    // Either member may be empty; both are checked before they are called.
    struct Callbacks {
        std::function<void(QString)> onVerified;
        std::function<void()> onBack;
    };
    // fromLogin adds the reason box above the instructions.
    VerifyEmailScreen(AppContext &context, QString email, Callbacks callbacks, bool fromLogin,
                      QWidget *parent = nullptr);

    AuthCodeCells *codeCells() const { return m_cells; }
    AuthGradientButton *confirmButton() const { return m_button; }
    AuthTextLink *resendLink() const { return m_resend; }
    AuthTextLink *backLink() const { return m_back; }
    AuthErrorMessage *errorLine() const { return m_error; }
    AuthNoticeBox *noticeLine() const { return m_notice; }
    // Null unless the screen was built with fromLogin.
    QWidget *reasonBox() const { return m_reason; }
    const VerifyForm &form() const { return m_form; }

private:
    void render();
    void confirm();
    void resend();
    void startResendWait();
    QCoro::Task<> sendCode(QString code);
    QCoro::Task<> sendResend();

    // Only a reference is kept; the context must outlive the screen.
    AppContext &m_context;
    Callbacks m_callbacks;
    VerifyForm m_form;
    // Fires each second while the resend wait runs. It is owned by value, so it goes away with the
    // screen.
    QTimer m_ticker;
    QWidget *m_reason = nullptr;
    AuthCodeCells *m_cells = nullptr;
    AuthGradientButton *m_button = nullptr;
    AuthTextLink *m_resend = nullptr;
    AuthNoticeBox *m_notice = nullptr;
    QWidget *m_noticeSlot = nullptr;
    AuthErrorMessage *m_error = nullptr;
    QWidget *m_errorSlot = nullptr;
    AuthTextLink *m_back = nullptr;
};

} // namespace tessaly
