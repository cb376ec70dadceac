/*
 * Builds the password-reset page as four stacked step panels (e-mail, code, new password, done)
 * under a step bar, title and subtitle, and drives them from a ResetForm that holds the flow
 * state. Each input handler or server answer first changes m_form and then calls render(), which
 * sets the shown texts, visibility, actions and busy state from the form. Requests run as QCoro
 * coroutines started through fireAndForget; they call ServerDataService and feed the answer back
 * through the form's finish methods. A one-second QTimer ticks the form's resend countdown down
 * until the wait ends.
 */
#include "presentation/auth/forgot_password_screen.h"

#include "core/app_context.h"
#include "core/server/server_data_service.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// Shared label typography and corner radius for the fields on this page; the e-mail field and both
// password fields start from it.
AuthFieldOptions resetFieldOptions() {
    AuthFieldOptions options;
    options.labelFontSize = 11;
    options.labelFontWeight = 800;
    options.labelLetterSpacing = 0.77;
    options.radius = 14;
    return options;
}

// Masked field with an eye toggle; the caller adds the label. connectInputs routes eyeToggled into
// the form's hidden flag, and render() applies that flag with setObscured.
AuthFieldOptions passwordFieldOptions(const QString &hint) {
    AuthFieldOptions options = resetFieldOptions();
    options.hint = hint;
    options.obscureText = true;
    options.withEye = true;
    return options;
}

// Wraps one step's widgets in a margin-free column; the box is reparented when the page column
// adds it, so hiding the box hides the whole step.
QWidget *stepBox(std::initializer_list<QWidget *> children, int spacing) {
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) layout->addWidget(child);
    return box;
}

} // namespace

ForgotPasswordScreen::ForgotPasswordScreen(AppContext &context, QString initialEmail,
                                           QWidget *parent)
    : QWidget(parent), m_context(context) {
    // The page holds the keyboard focus itself (Escape), without being a Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthScreenFrame(AppScreenBg::forgot, this);
    outer->addWidget(frame);
    QVBoxLayout *column = frame->column();
    // Build order is also the top-to-bottom order in the frame's column: heading, the four step
    // boxes, then the error line and the buttons.
    buildHeading(column);
    buildSteps(column, initialEmail);
    buildActions(column);
    // connectInputs needs every widget built; the final render() fills the empty texts and shows
    // the e-mail step before the page is first displayed.
    connectInputs();
    render();
}

void ForgotPasswordScreen::buildHeading(QVBoxLayout *column) {
    // Four segments, one per ResetStep; render() passes stepIndex(), the enum's ordinal from 0 to
    // 3.
    m_stepBar = new AuthStepBar(4);
    column->addWidget(m_stepBar);
    column->addSpacing(22);
    m_title = new AppText(
        QString(), AppTokensOf::theme().text(AppTextRole::headlineMedium).withLineHeight(1.1),
        AppColor::text);
    column->addWidget(m_title);
    column->addSpacing(8);
    AppTextStyle subtitle;
    subtitle.size = 13;
    subtitle.lineHeight = 1.55;
    m_subtitle = new AppText(QString(), subtitle, AppColor::textMuted);
    column->addWidget(m_subtitle);
    column->addSpacing(20);
}

void ForgotPasswordScreen::buildSteps(QVBoxLayout *column, const QString &initialEmail) {
    AuthFieldOptions emailOptions = resetFieldOptions();
    emailOptions.label = QStringLiteral("E-mail da conta");
    emailOptions.hint = QStringLiteral("voce@exemplo.com");
    emailOptions.emailKeyboard = true;
    m_email = new AuthField(emailOptions);
    // Prefilled from the caller; the field is read only when the code is requested.
    m_email->setText(initialEmail);
    m_emailStep = stepBox({m_email}, 0);

    m_cells = new AuthCodeCells();
    // Text and action start empty: render() sets the countdown label and attaches the tap only
    // while countdown.canResend holds.
    m_resend = new AuthTextLink(QString(), 13, 700, std::nullopt, QMargins());
    AppTextStyle small;
    small.size = 11;
    small.lineHeight = 1.5;
    m_serverMessage = new AppText(QString(), small, AppColor::textMuted);
    m_serverMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_otpStep = stepBox({m_cells, m_resend, m_serverMessage}, 10);

    AuthFieldOptions newOptions = passwordFieldOptions(QStringLiteral("mínimo 6 caracteres"));
    newOptions.label = QStringLiteral("Nova senha");
    m_newPassword = new AuthField(newOptions);
    AuthFieldOptions confirmOptions = passwordFieldOptions(QStringLiteral("repita a senha"));
    confirmOptions.semanticLabel = QStringLiteral("Confirmar nova senha");
    // Sets semanticLabel instead of a visible label.
    m_confirmation = new AuthField(confirmOptions);
    m_passwordStep = stepBox({m_newPassword, m_confirmation}, 12);

    AuthNoticeStyle doneStyle;
    doneStyle.padding = QMargins(14, 14, 14, 14);
    doneStyle.radius = 16;
    doneStyle.gap = 11;
    doneStyle.iconSize = 21;
    doneStyle.fontSize = 13;
    doneStyle.lineHeight = 1.55;
    doneStyle.mutedText = true;
    // render() replaces the empty text with doneMessage().
    m_done = new AuthNoticeBox(QString(), AuthNoticeKind::good, doneStyle);
    m_doneStep = stepBox({m_done}, 0);

    // All four steps sit in the column at once; render() makes exactly one visible.
    for (QWidget *step : {m_emailStep, m_otpStep, m_passwordStep, m_doneStep})
        column->addWidget(step);
}

void ForgotPasswordScreen::buildActions(QVBoxLayout *column) {
    m_error = new AuthErrorMessage();
    // The error sits in a padded slot so hiding the slot also removes its 14 px top gap.
    m_errorSlot = authPadded(m_error, QMargins(0, 14, 0, 0));
    column->addWidget(m_errorSlot);
    // Spacer whose height render() switches: 6 on the code step, 16 on the others.
    m_buttonGap = new QWidget();
    column->addWidget(m_buttonGap);
    m_button = new AuthGradientButton(QString());
    // One button serves every step; onAction dispatches on the current step.
    m_button->setOnTap([this] { onAction(); });
    column->addWidget(m_button);
    m_backToCode = new AuthTextLink(QStringLiteral("Voltar para o código"), 14, 600,
                                    AppColor::textMuted, QMargins(6, 10, 6, 0));
    column->addWidget(m_backToCode, 0, Qt::AlignHCenter);
    m_backToLogin = new AuthTextLink(QStringLiteral("Voltar para o login"), 14, 600,
                                     AppColor::textMuted, QMargins(6, 10, 6, 2));
    column->addWidget(m_backToLogin, 0, Qt::AlignHCenter);
}

void ForgotPasswordScreen::connectInputs() {
    // Enter in each field does what the button does on its step.
    connect(m_email, &AuthField::submitted, this, [this] { sendOtp(); });
    // Submitting the cells only checks the code locally; nothing is sent to the server until the
    // password is saved.
    connect(m_cells, &AuthCodeCells::submitted, this, [this] {
        m_form.checkCode(m_cells->text());
        render();
    });
    connect(m_newPassword, &AuthField::submitted, this, [this] { resetPassword(); });
    connect(m_confirmation, &AuthField::submitted, this, [this] { resetPassword(); });
    connect(m_newPassword, &AuthField::eyeToggled, this, [this] {
        m_form.newPasswordHidden = !m_form.newPasswordHidden;
        render();
    });
    connect(m_confirmation, &AuthField::eyeToggled, this, [this] {
        m_form.confirmationHidden = !m_form.confirmationHidden;
        render();
    });
    m_ticker.setInterval(1000);
    // The wait is counted in ticks; coarse ones may come up to 50 ms early each.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // tick() returns false once the count reaches 0, so the timer stops itself; the last
        // render shows the immediate-resend label and attaches the tap.
        if (!m_form.countdown.tick()) m_ticker.stop();
        render();
    });
}

void ForgotPasswordScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Takes focus on show when no child has it, so Escape reaches keyPressEvent even though the
    // page is no Tab stop.
    if (focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

void ForgotPasswordScreen::keyPressEvent(QKeyEvent *event) {
    // Escape is accepted even while busy, so it never propagates to a parent; the page closes only
    // when no request is pending.
    if (event->key() == Qt::Key_Escape) {
        if (!m_form.busy()) close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ForgotPasswordScreen::close() {
    // Leaves by popping this page from the enclosing AppWindow; without one nothing happens.
    if (AppWindow *window = AppWindow::of(this)) window->popPage();
}

void ForgotPasswordScreen::render() {
    const ResetStep step = m_form.step();
    const bool busy = m_form.busy();
    m_stepBar->setCurrent(m_form.stepIndex());
    m_title->setText(m_form.title());
    m_subtitle->setText(m_form.subtitle());
    // Read before visibility changes, so focus moves to the cells only when entering the otp step
    // (after a send, after backToCode, or after a save refused over the code), not on every render
    // there.
    const bool wasOtp = m_otpStep->isVisibleTo(this);
    m_emailStep->setVisible(step == ResetStep::email);
    m_otpStep->setVisible(step == ResetStep::otp);
    m_passwordStep->setVisible(step == ResetStep::newPassword);
    m_doneStep->setVisible(step == ResetStep::done);
    if (step == ResetStep::otp && !wasOtp) m_cells->setFocus(Qt::OtherFocusReason);

    m_resend->setText(m_form.countdown.label());
    // The label width changes with the seconds shown, so the layout remeasures it.
    m_resend->updateGeometry();
    // Detaching the action during the wait or a request keeps a tap from starting a second
    // request.
    if (m_form.countdown.canResend(busy)) {
        m_resend->setAction([this] { reenviarCodigo(); });
    } else {
        m_resend->setAction({});
    }
    m_serverMessage->setText(m_form.serverMessage().value_or(QString()));
    m_serverMessage->setVisible(m_form.serverMessage().has_value());
    m_newPassword->setObscured(m_form.newPasswordHidden);
    m_confirmation->setObscured(m_form.confirmationHidden);
    m_done->setMessage(m_form.doneMessage());

    // setError runs only with a value; with none the slot is hidden and the old text stays inside
    // it.
    if (m_form.error()) m_error->setError(*m_form.error());
    m_errorSlot->setVisible(m_form.error().has_value());
    m_buttonGap->setFixedHeight(step == ResetStep::otp ? 6 : 16);
    m_button->setLabel(m_form.buttonLabel());
    m_button->setBusy(busy);

    m_backToCode->setVisible(step == ResetStep::newPassword);
    // Both back links go inert while a request runs, like Escape, so the page cannot be left or
    // stepped back mid-request.
    if (busy) {
        m_backToCode->setAction({});
        m_backToLogin->setAction({});
    } else {
        m_backToCode->setAction([this] {
            m_form.backToCode();
            render();
        });
        m_backToLogin->setAction([this] { close(); });
    }
}

void ForgotPasswordScreen::onAction() {
    switch (m_form.step()) {
    case ResetStep::email:
        sendOtp();
        break;
    case ResetStep::otp:
        m_form.checkCode(m_cells->text());
        render();
        break;
    case ResetStep::newPassword:
        resetPassword();
        break;
    case ResetStep::done:
        close();
        break;
    }
}

// render() runs before the request so the busy state or the validation error shows at once;
// beginSend yields none when busy, off the e-mail step or empty, and nothing is sent then.
void ForgotPasswordScreen::sendOtp() {
    std::optional<QString> email = m_form.beginSend(m_email->text());
    render();
    if (email) fireAndForget(requestCode(*email, false), QStringLiteral("pedir o código"));
}

// Resends to the e-mail stored by the first successful send, not to the field's current text.
void ForgotPasswordScreen::reenviarCodigo() {
    if (!m_form.beginResend()) return;
    render();
    fireAndForget(requestCode(m_form.sentEmail(), true), QStringLiteral("reenviar o código"));
}

void ForgotPasswordScreen::resetPassword() {
    // Captured once so the same text that passed validation is the one sent.
    const QString password = m_newPassword->text();
    if (!m_form.beginSave(password, m_confirmation->text())) {
        render();
        return;
    }
    render();
    // The code is read from the cells again at save time; checkCode only checked its length.
    fireAndForget(confirmReset(m_form.sentEmail(), m_cells->text().trimmed(), password),
                  QStringLiteral("trocar a senha"));
}

// Restarts the 45-second count and the timer together, so the label counts down from 45 on a fresh
// one-second phase.
void ForgotPasswordScreen::startResendWait() {
    m_ticker.stop();
    m_form.countdown.start();
    m_ticker.start();
}

QCoro::Task<> ForgotPasswordScreen::requestCode(QString email, bool resend) {
    // The page can be destroyed while the request is awaited; the QPointer is null then and the
    // coroutine returns without touching members.
    QPointer<ForgotPasswordScreen> self(this);
    ServerDataService &service = m_context.serverData();
    QCoro::Task<PasswordResult> requesting = service.requestPasswordReset(email);
    const PasswordResult result = co_await requesting;
    if (!self) co_return;
    if (resend) {
        m_form.finishResend(result.ok, result.message);
    } else {
        m_form.finishSend(result.ok, result.message, email);
    }
    // Only a successful send or resend starts the ticker; a failure leaves the wait as it was.
    if (result.ok) startResendWait();
    render();
}

QCoro::Task<> ForgotPasswordScreen::confirmReset(QString email, QString code, QString password) {
    QPointer<ForgotPasswordScreen> self(this);
    ServerDataService &service = m_context.serverData();
    QCoro::Task<PasswordResult> confirming = service.confirmPasswordReset(email, code, password);
    const PasswordResult result = co_await confirming;
    if (!self) co_return;
    // A refusal that mentions the code puts the form back on the otp step, and render() then
    // refocuses the cells.
    m_form.finishSave(result.ok, result.message);
    render();
}

} // namespace tessaly
