/*
 * Builds the code-confirmation screen around a VerifyForm that holds the address, the request
 * state, a notice, an error and the resend countdown. Confirmation comes from the button, from
 * Return in the cells or from a typed code the form judges complete, and each path goes through
 * confirm() to AuthService::verifyEmail. A one-second ticker advances the countdown. After every
 * change, render() rebuilds from the form the resend label, which actions are live, and the notice
 * and error slots. A successful resend restarts the countdown.
 */
#include "presentation/auth/verify_email_screen.h"

#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The reason box of a login that hit an unconfirmed account.
class ReasonBox final : public QWidget {
public:
    // The icon is pinned to the top so it stays beside the first line when the text wraps.
    ReasonBox() {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(7);
        row->addWidget(new AppIcon(glyph::info, 17, AppColor::accentText), 0, Qt::AlignTop);
        AppTextStyle style;
        style.size = 12;
        style.lineHeight = 1.5;
        row->addWidget(
            new AppText(QStringLiteral("Sua conta ainda não foi confirmada, por isso o login não "
                                       "completou. Enviamos um novo código agora."),
                        style, AppColor::text),
            1);
    }

protected:
    // Painted directly: a soft accent fill and a 1 px border with 12 px corners.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRoundedRect(p, QRectF(rect()), 12, AppTokensOf::tokens().accentSoft);
        strokeRoundedRect(p, QRectF(rect()), 12, AppTokensOf::tokens().border, 1);
    }
};

// Returns its argument so it can wrap a new label in place.
AppText *centred(AppText *text) {
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return text;
}

} // namespace

VerifyEmailScreen::VerifyEmailScreen(AppContext &context, QString email, Callbacks callbacks,
                                     bool fromLogin, QWidget *parent)
    : QWidget(parent), m_context(context), m_callbacks(std::move(callbacks)),
      m_form(std::move(email)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthScreenFrame(AppScreenBg::verify, this);
    outer->addWidget(frame);
    QVBoxLayout *column = frame->column();

    column->addWidget(new AuthSoftBadge(glyph::mailRead, 70, 22, 36));
    column->addSpacing(18);
    column->addWidget(centred(new AppText(QStringLiteral("Confirme seu e-mail"),
                                          AppTextRole::displaySmall, AppColor::text)));
    column->addSpacing(14);
    // The reason box exists only when fromLogin is set; otherwise m_reason stays null.
    if (fromLogin) {
        m_reason = new ReasonBox();
        column->addWidget(m_reason);
        column->addSpacing(14);
    }
    AppTextStyle lead;
    lead.size = 14;
    lead.lineHeight = 1.5;
    auto *sentTo = new AppText(QString(), lead, AppColor::textMuted);
    // The address is a bold span in the full text colour, on its own line after the break.
    sentTo->setSpans(
        {{QStringLiteral("Enviamos um código de 6 dígitos para\n"), std::nullopt, std::nullopt},
         {m_form.email(), 700, AppColor::text}});
    column->addWidget(centred(sentTo));
    column->addSpacing(22);
    m_cells = new AuthCodeCells();
    column->addWidget(m_cells);
    column->addSpacing(10);
    AppTextStyle hint;
    hint.size = 12;
    column->addWidget(centred(new AppText(QStringLiteral("Digite ou cole o código do e-mail"), hint,
                                          AppColor::textMuted)));
    column->addSpacing(20);
    m_button = new AuthGradientButton(QStringLiteral("Confirmar e ativar conta"));
    m_button->setOnTap([this] { confirm(); });
    column->addWidget(m_button);
    column->addSpacing(14);
    m_resend = new AuthTextLink(QString(), 13, 700, std::nullopt, QMargins());
    // Full width: its text changes every second and is drawn centred.
    column->addWidget(m_resend);
    column->addSpacing(8);
    AppTextStyle tip;
    tip.size = 11;
    tip.weight = 600;
    column->addWidget(centred(new AppText(QStringLiteral("Dica: confira também a caixa de spam."),
                                          tip, AppColor::textMuted)));
    // Created with empty text; render() sets the message and shows the slot only when the form has
    // a notice.
    m_notice = new AuthNoticeBox(QString(), AuthNoticeKind::good);
    m_noticeSlot = authPadded(m_notice, QMargins(0, 14, 0, 0));
    column->addWidget(m_noticeSlot);
    m_error = new AuthErrorMessage();
    m_errorSlot = authPadded(m_error, QMargins(0, 14, 0, 0));
    column->addWidget(m_errorSlot);
    column->addSpacing(8);
    m_back = new AuthTextLink(QStringLiteral("Voltar"), 14, 600, AppColor::textMuted,
                              QMargins(6, 8, 6, 6));
    column->addWidget(m_back, 0, Qt::AlignHCenter);

    // Each edit is offered to the form, which decides whether the code should be confirmed without
    // a tap.
    connect(m_cells, &AuthCodeCells::edited, this, [this](const QString &code) {
        if (m_form.shouldAutoSubmit(code)) confirm();
    });
    // Return confirms whatever is typed; beginConfirm() decides whether it can be sent.
    connect(m_cells, &AuthCodeCells::submitted, this, [this] { confirm(); });

    m_ticker.setInterval(1000);
    // The wait is counted in ticks; coarse ones may come up to 50 ms early each.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // When tick() returns false the countdown is over and the timer stops, but render() still
        // runs once more to show the final label.
        if (!m_form.countdown.tick()) m_ticker.stop();
        render();
    });
    startResendWait();
}

// Stopping first restarts the one-second phase from now, so a wait begun mid-interval still gets
// full seconds.
void VerifyEmailScreen::startResendWait() {
    m_ticker.stop();
    m_form.countdown.start();
    m_ticker.start();
    render();
}

void VerifyEmailScreen::render() {
    const bool busy = m_form.busy();
    m_button->setBusy(busy);
    m_resend->setText(m_form.countdown.label());
    // Bold once the countdown reaches zero, regular while it counts.
    m_resend->setFontWeight(m_form.countdown.secondsLeft() < 1 ? 700 : 400);
    // The text length changes each second, so the layout must be asked for a new size.
    m_resend->updateGeometry();
    // An empty action leaves the link inert. It is live only when the countdown and the busy state
    // allow a resend.
    if (m_form.countdown.canResend(busy)) {
        m_resend->setAction([this] { resend(); });
    } else {
        m_resend->setAction({});
    }
    // Back is disabled while a request runs.
    if (busy) {
        m_back->setAction({});
    } else {
        m_back->setAction([this] {
            if (m_callbacks.onBack) m_callbacks.onBack();
        });
    }
    // The message is only replaced when one is present, and the slot's visibility follows
    // presence, so a cleared notice hides the old text rather than erasing it.
    if (m_form.notice()) m_notice->setMessage(*m_form.notice());
    m_noticeSlot->setVisible(m_form.notice().has_value());
    if (m_form.error()) m_error->setError(*m_form.error());
    m_errorSlot->setVisible(m_form.error().has_value());
}

void VerifyEmailScreen::confirm() {
    // render() runs before sending so the busy state shows at once; when no code comes back,
    // nothing is sent.
    std::optional<QString> code = m_form.beginConfirm(m_cells->text());
    render();
    if (code) fireAndForget(sendCode(*code), QStringLiteral("confirmar o e-mail"));
}

void VerifyEmailScreen::resend() {
    // If beginResend() refuses, nothing is rendered or sent.
    if (!m_form.beginResend()) return;
    render();
    fireAndForget(sendResend(), QStringLiteral("reenviar o código"));
}

QCoro::Task<> VerifyEmailScreen::sendCode(QString code) {
    QPointer<VerifyEmailScreen> self(this);
    AuthService &auth = m_context.auth();
    // The address is copied before the await, so the request does not read the form afterwards.
    const QString email = m_form.email();
    QCoro::Task<AuthResult> confirming = auth.verifyEmail(email, code);
    const AuthResult result = co_await confirming;
    if (!self) co_return;
    // Only a value returned here reaches onVerified; otherwise the screen stays with whatever the
    // form recorded.
    const std::optional<QString> verified = m_form.finishConfirm(result);
    render();
    if (verified && m_callbacks.onVerified) m_callbacks.onVerified(*verified);
}

QCoro::Task<> VerifyEmailScreen::sendResend() {
    QPointer<VerifyEmailScreen> self(this);
    AuthService &auth = m_context.auth();
    const QString email = m_form.email();
    QCoro::Task<AuthResult> resending = auth.resendVerification(email);
    const AuthResult result = co_await resending;
    if (!self) co_return;
    m_form.finishResend(result);
    // Success starts a fresh wait, which renders itself; failure only renders what finishResend
    // recorded.
    if (result.success) {
        startResendWait();
    } else {
        render();
    }
}

} // namespace tessaly
