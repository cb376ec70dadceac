/*
 * Builds the account-creation screen around a RegisterForm that holds the error, the busy flag and
 * the two eye flags. The constructor lays out the badge, the title and a card with three fields,
 * an error slot, the button and the login link. It then wires Return in any field and the two eye
 * toggles; render() copies the form into the widgets after each change. submit() asks the form for
 * credentials from all three fields and, when it gets them, runs send() detached, which calls
 * AuthService::registerAccount and passes the outcome to the callbacks.
 */
#include "presentation/auth/register_screen.h"

#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

RegisterScreen::RegisterScreen(AppContext &context, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_context(context), m_callbacks(std::move(callbacks)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthScreenFrame(AppScreenBg::register_, this);
    outer->addWidget(frame);
    QVBoxLayout *column = frame->column();

    column->addWidget(new AuthLogoBadge(AuthLogoBadgeStyle::registration()));
    column->addSpacing(20);
    auto *title =
        new AppText(QStringLiteral("Criar conta"), AppTextRole::displayMedium, AppColor::text);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(title);
    column->addSpacing(24);

    auto *card = new AuthCard();
    QVBoxLayout *body = card->body();
    m_email = makeAuthEmailField(QStringLiteral("voce@exemplo.com"));
    body->addWidget(m_email);
    body->addSpacing(14);
    m_password = makeAuthPasswordField(QStringLiteral("Senha"),
                                       QStringLiteral("mínimo 6 caracteres"), glyph::lock);
    body->addWidget(m_password);
    body->addSpacing(14);
    m_confirmation = makeAuthPasswordField(QStringLiteral("Confirmar senha"),
                                           QStringLiteral("repita a senha"), glyph::lockPerson);
    body->addWidget(m_confirmation);

    m_error = new AuthErrorMessage();
    // A 14 px gap above the error, kept with it inside the padded slot.
    m_errorSlot = authPadded(m_error, QMargins(0, 14, 0, 0));
    body->addWidget(m_errorSlot);
    body->addSpacing(18);
    m_button = new AuthGradientButton(QStringLiteral("Criar conta"));
    m_button->setOnTap([this] { submit(); });
    body->addWidget(m_button);
    // The way back to sign-in sits inside the card, under the button.
    m_login = new AuthTextLink(QStringLiteral("Já tenho conta"), 14, 600, AppColor::textMuted,
                               QMargins(0, 12, 0, 12));
    m_login->setAction([this] {
        if (m_callbacks.onGoToLogin) m_callbacks.onGoToLogin();
    });
    body->addSpacing(4);
    body->addWidget(m_login, 0, Qt::AlignHCenter);
    column->addWidget(card);

    // Return in any of the three fields submits.
    for (AuthField *field : {m_email, m_password, m_confirmation}) {
        connect(field, &AuthField::submitted, this, [this] { submit(); });
    }
    // The two eyes are independent: each flips only its own flag before rendering.
    connect(m_password, &AuthField::eyeToggled, this, [this] {
        m_form.passwordHidden = !m_form.passwordHidden;
        render();
    });
    connect(m_confirmation, &AuthField::eyeToggled, this, [this] {
        m_form.confirmationHidden = !m_form.confirmationHidden;
        render();
    });
    render();
}

void RegisterScreen::render() {
    m_password->setObscured(m_form.passwordHidden);
    m_confirmation->setObscured(m_form.confirmationHidden);
    showAuthFormState(m_error, m_errorSlot, m_button, m_form.error(), m_form.busy());
}

void RegisterScreen::submit() {
    // The confirmation goes to begin() alongside the password, while only the e-mail and password
    // reach registerAccount.
    std::optional<Credentials> credentials =
        m_form.begin(m_email->text(), m_password->text(), m_confirmation->text());
    render();
    if (credentials) fireAndForget(send(*credentials), QStringLiteral("criar a conta"));
}

QCoro::Task<> RegisterScreen::send(Credentials credentials) {
    // If the screen goes away during the request, the coroutine stops here without touching any
    // member.
    QPointer<RegisterScreen> self(this);
    AuthService &auth = m_context.auth();
    QCoro::Task<AuthResult> registering =
        auth.registerAccount(credentials.email, credentials.password);
    const AuthResult result = co_await registering;
    if (!self) co_return;
    // The result is recorded and shown before any callback replaces the screen.
    const AuthOutcome outcome = m_form.finish(result, credentials.email);
    render();
    // Copied first: the callbacks replace this screen.
    const Callbacks callbacks = m_callbacks;
    followAuthOutcome(outcome, callbacks.onNeedsVerification, callbacks.onSuccess);
}

} // namespace tessaly
