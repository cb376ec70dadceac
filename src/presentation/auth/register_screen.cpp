#include "presentation/auth/register_screen.h"

#include "core/app_context.h"
#include "core/auth/auth_service.h"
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
    AuthFieldOptions emailOptions;
    emailOptions.label = QStringLiteral("E-mail");
    emailOptions.hint = QStringLiteral("voce@exemplo.com");
    emailOptions.icon = 0xE159;
    emailOptions.emailKeyboard = true;
    m_email = new AuthField(emailOptions);
    body->addWidget(m_email);
    body->addSpacing(14);
    AuthFieldOptions passwordOptions;
    passwordOptions.label = QStringLiteral("Senha");
    passwordOptions.hint = QStringLiteral("mínimo 6 caracteres");
    passwordOptions.icon = 0xE899;
    passwordOptions.obscureText = true;
    passwordOptions.withEye = true;
    m_password = new AuthField(passwordOptions);
    body->addWidget(m_password);
    body->addSpacing(14);
    AuthFieldOptions confirmationOptions = passwordOptions;
    confirmationOptions.label = QStringLiteral("Confirmar senha");
    confirmationOptions.hint = QStringLiteral("repita a senha");
    confirmationOptions.icon = 0xF8F3;
    m_confirmation = new AuthField(confirmationOptions);
    body->addWidget(m_confirmation);

    m_error = new AuthErrorMessage();
    m_errorSlot = authPadded(m_error, QMargins(0, 14, 0, 0));
    body->addWidget(m_errorSlot);
    body->addSpacing(18);
    m_button = new AuthGradientButton(QStringLiteral("Criar conta"));
    m_button->setOnTap([this] { submit(); });
    body->addWidget(m_button);
    m_login = new AuthTextLink(QStringLiteral("Já tenho conta"), 14, 600, AppColor::textMuted,
                               QMargins(0, 12, 0, 12));
    m_login->setAction([this] {
        if (m_callbacks.onGoToLogin) m_callbacks.onGoToLogin();
    });
    body->addSpacing(4);
    body->addWidget(m_login, 0, Qt::AlignHCenter);
    column->addWidget(card);

    for (AuthField *field : {m_email, m_password, m_confirmation}) {
        connect(field, &AuthField::submitted, this, [this] { submit(); });
    }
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
    if (m_form.error()) m_error->setError(*m_form.error());
    m_errorSlot->setVisible(m_form.error().has_value());
    m_button->setBusy(m_form.busy());
}

void RegisterScreen::submit() {
    std::optional<Credentials> credentials =
        m_form.begin(m_email->text(), m_password->text(), m_confirmation->text());
    render();
    if (credentials) fireAndForget(send(*credentials), QStringLiteral("criar a conta"));
}

QCoro::Task<> RegisterScreen::send(Credentials credentials) {
    QPointer<RegisterScreen> self(this);
    AuthService &auth = m_context.auth();
    const AuthResult result =
        co_await auth.registerAccount(credentials.email, credentials.password);
    if (!self) co_return;
    const AuthOutcome outcome = m_form.finish(result, credentials.email);
    render();
    switch (outcome.kind) {
    case AuthOutcome::Kind::needsVerification:
        if (m_callbacks.onNeedsVerification) m_callbacks.onNeedsVerification(outcome.email);
        break;
    case AuthOutcome::Kind::signedIn:
        if (m_callbacks.onSuccess) m_callbacks.onSuccess(outcome.email);
        break;
    case AuthOutcome::Kind::failed:
        break;
    }
}

} // namespace tessaly
