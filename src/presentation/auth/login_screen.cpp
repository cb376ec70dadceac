/*
 * Builds the sign-in screen and drives it from a LoginForm that holds the typed state, the error
 * and the busy flag. The constructor lays out the header, an optional pending-verification card,
 * the form card and the register row, then wires the fields' submit and eye signals. Every change
 * to the form is followed by render(), which copies the form into the widgets. submit() asks the
 * form for credentials and, when it gets them, runs send() detached; send() calls
 * AuthService::login and hands the outcome to the callbacks.
 */
#include "presentation/auth/login_screen.h"

#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace detail {

// "Lembrar de mim": the tick box and its caption, one tappable node.
class RememberBox final : public AppTappable {
public:
    // Starts checked before the toggled handler is connected, so the initial state paints at once
    // without a fade.
    explicit RememberBox(QWidget *parent) : AppTappable(parent) {
        setCheckable(true);
        setChecked(true);
        setText(QStringLiteral("Lembrar de mim"));
        setAccessibleName(text());
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // About 60 frames a second. Each tick repaints, and the timer stops itself once 150 ms
        // have passed since the last toggle, leaving paintEvent to draw the settled state.
        m_fade.setInterval(16);
        connect(&m_fade, &QTimer::timeout, this, [this] {
            if (m_clock.elapsed() >= 150) m_fade.stop();
            update();
        });
        // With animations off no fade starts, and the next paint jumps straight to the new state.
        connect(this, &QAbstractButton::toggled, this, [this] {
            if (appAnimationsEnabled()) {
                m_clock.start();
                m_fade.start();
            }
            update();
        });
    }
    // Width is the 5 px left margin, the 20 px box, the 9 px gap, the caption's advance at 13 pt
    // and 4 px spare; a 60 px caption gives 98 x 30.
    QSize sizeHint() const override {
        const QFontMetricsF fm(appSansFont(13));
        return QSize(int(5 + 20 + 9 + fm.horizontalAdvance(text())) + 4, 30);
    }
    QSize minimumSizeHint() const override { return QSize(40, 30); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTokens &t = AppTokensOf::tokens();
        // The 20 px box sits 5 px from the left and is centred vertically: at the 30 px hint
        // height its top is at 5.
        const QRectF box(5, (height() - 20) / 2.0, 20, 20);
        // on is the share of the checked look, from 0 to 1. Mid-fade it follows the elapsed time:
        // 75 ms after checking gives 0.5 and half the accent's alpha, and 75 ms after unchecking
        // also gives 0.5, but falling.
        double on = isChecked() ? 1.0 : 0.0;
        if (m_fade.isActive()) {
            const double k = std::min(1.0, m_clock.elapsed() / 150.0);
            on = isChecked() ? k : 1.0 - k;
        }
        fillRoundedRect(p, box, 6, withOpacity(t.accent, t.accent.alphaF() * on));
        strokeRoundedRect(p, box, 6, lerpColor(t.textMuted, t.accent, on), 1.5);
        // The tick glyph follows the checked state directly, not the fade.
        if (isChecked()) paintGlyph(p, box, glyph::check, 15, Qt::white);
        // Focus ring 5 px outside the box, with a larger radius so its corners follow the box's.
        if (showsFocus()) strokeRoundedRect(p, box.adjusted(-5, -5, 5, 5), 9, t.accentText, 2);
        p.setFont(appSansFont(13));
        p.setPen(t.text);
        // The caption takes the rest of the width after the box and its 9 px gap, starting at x =
        // 34, and is fitted into it.
        const QRectF caption(box.right() + 9, 0, width() - box.right() - 9, height());
        paintFittedText(p, this, caption, text(), appSansFont(13),
                        Qt::AlignVCenter | Qt::AlignLeft);
    }
    void keyPressEvent(QKeyEvent *event) override {
        // Enter and Space both flip the box.
        AppTappable::keyPressEvent(event);
    }

private:
    // m_fade drives the repaints; m_clock measures the fade's progress and is restarted at each
    // toggle.
    QTimer m_fade;
    QElapsedTimer m_clock;
};

} // namespace detail

namespace {

const QString kEmailHint = QStringLiteral("voce@exemplo.com");

// Returned without a parent; adding it to a layout gives it one.
AppText *centredText(const QString &text, const AppTextStyle &style, AppColor color) {
    auto *label = new AppText(text, style, color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

// The build helpers run before the signal connections because m_email, m_password and
// m_rememberBox are only assigned inside buildFormCard.
LoginScreen::LoginScreen(AppContext &context, Callbacks callbacks,
                         std::optional<QString> pendingEmail, QWidget *parent)
    : QWidget(parent), m_context(context), m_callbacks(std::move(callbacks)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthScreenFrame(AppScreenBg::login, this);
    outer->addWidget(frame);
    QVBoxLayout *column = frame->column();
    addHeader(column);
    // The card appears whenever an e-mail is pending, even an empty one; only the field prefill
    // below requires it to be non-empty.
    if (pendingEmail) {
        column->addWidget(buildPendingCard(*pendingEmail));
        column->addSpacing(16);
    }
    column->addWidget(buildFormCard());
    column->addSpacing(14);
    column->addLayout(buildRegisterRow());

    // Return in either field submits the whole form.
    connect(m_email, &AuthField::submitted, this, [this] { submit(); });
    connect(m_password, &AuthField::submitted, this, [this] { submit(); });
    connect(m_password, &AuthField::eyeToggled, this, [this] {
        // The eye only flips the form's flag; render() then applies it to the password field.
        m_form.passwordHidden = !m_form.passwordHidden;
        render();
    });
    // Keeps the form's remember flag in step with taps on the box; login() later receives that
    // flag.
    connect(m_rememberBox, &QAbstractButton::toggled, this,
            [this](bool on) { m_form.remember = on; });

    if (pendingEmail && !pendingEmail->isEmpty()) m_email->setText(*pendingEmail);
    // The stored choice is a plain settings read; a pending e-mail wins over the last one.
    const RememberMeChoice stored = m_context.auth().loadRememberMe();
    // setChecked emits toggled only when the stored value differs from the box's checked start.
    setRemember(stored.rememberMe);
    if (m_email->text().isEmpty() && stored.lastEmail && !stored.lastEmail->isEmpty()) {
        m_email->setText(*stored.lastEmail);
    }
    // The first render syncs the password obscuring, the error line and the button with the fresh
    // form.
    render();
}

// The badge, the name and the line under it.
void LoginScreen::addHeader(QVBoxLayout *column) {
    const AppTheme &theme = AppTokensOf::theme();
    column->addWidget(new AuthLogoBadge(AuthLogoBadgeStyle::login()));
    column->addSpacing(20);
    column->addWidget(centredText(QStringLiteral("Tessaly"), theme.text(AppTextRole::displayLarge),
                                  AppColor::text));
    column->addSpacing(6);
    // A default style with only the size changed.
    AppTextStyle subtitle;
    subtitle.size = 14;
    column->addWidget(centredText(QStringLiteral("Scout de basquete em tempo real"), subtitle,
                                  AppColor::textMuted));
    column->addSpacing(24);
}

// The reminder that the e-mail still waits for its code, with the way to type it.
QWidget *LoginScreen::buildPendingCard(const QString &pendingEmail) {
    auto *card = new QWidget();
    card->setObjectName(QStringLiteral("pendingVerificationCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(4);
    auto *line = new QHBoxLayout();
    line->setSpacing(7);
    line->addWidget(new AppIcon(glyph::mailUnread, 17, AppColor::warn), 0, Qt::AlignTop);
    AppTextStyle small;
    small.size = 12;
    small.lineHeight = 1.5;
    auto *text = new AppText(QString(), small, AppColor::text);
    // Three spans: the pending address in weight 700, between two plain sentences.
    text->setSpans({{QStringLiteral("Falta confirmar o e-mail "), std::nullopt, std::nullopt},
                    {pendingEmail, 700, std::nullopt},
                    {QStringLiteral(". Sem isso a conta não entra."), std::nullopt, std::nullopt}});
    line->addWidget(text, 1);
    cardLayout->addLayout(line);
    // m_enterCode is only created here, so it stays null when no e-mail is pending.
    m_enterCode = new AuthTextLink(QStringLiteral("Digitar o código"), 13, 700, std::nullopt,
                                   QMargins(4, 6, 4, 6));
    // The address is copied into the action so the callback still has it after the reference
    // parameter is gone.
    const QString email = pendingEmail;
    m_enterCode->setAction([this, email] {
        if (m_callbacks.onEnterCode) m_callbacks.onEnterCode(email);
    });
    cardLayout->addWidget(m_enterCode, 0, Qt::AlignRight);
    // Painted by a filter so the card needs no class of its own.
    class CardPaint final : public QObject {
    public:
        using QObject::QObject;
        // Paints the warning fill and border, then returns false so the paint event still reaches
        // the card itself.
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Paint) {
                auto *w = static_cast<QWidget *>(o);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                fillRoundedRect(p, QRectF(w->rect()), 16, AppTokensOf::tokens().warnSoft);
                strokeRoundedRect(p, QRectF(w->rect()), 16, AppTokensOf::tokens().border, 1);
            }
            return false;
        }
    };
    // Parented to the card, so the filter is deleted with it.
    card->installEventFilter(new CardPaint(card));
    return card;
}

QWidget *LoginScreen::buildFormCard() {
    auto *card = new AuthCard();
    QVBoxLayout *body = card->body();
    m_email = makeAuthEmailField(kEmailHint);
    body->addWidget(m_email);
    body->addSpacing(14);
    m_password =
        makeAuthPasswordField(QStringLiteral("Senha"), QStringLiteral("senha"), glyph::lock);
    body->addWidget(m_password);
    body->addSpacing(10);

    // The box stretches over the row's spare width, which pushes the forgot link to the right
    // edge.
    auto *rememberRow = new QHBoxLayout();
    rememberRow->setContentsMargins(0, 0, 0, 0);
    m_rememberBox = new detail::RememberBox(card);
    rememberRow->addWidget(m_rememberBox, 1);
    m_forgot = new AuthTextLink(QStringLiteral("Esqueci a senha"), 13, 600, std::nullopt,
                                QMargins(4, 6, 4, 6));
    m_forgot->setAction([this] { openForgotPassword(); });
    rememberRow->addWidget(m_forgot);
    body->addLayout(rememberRow);

    m_error = new AuthErrorMessage();
    // The error sits inside a padded slot so its 12 px top gap goes with it; both are handed to
    // showAuthFormState in render().
    m_errorSlot = authPadded(m_error, QMargins(0, 12, 0, 0));
    body->addWidget(m_errorSlot);
    body->addSpacing(16);
    AuthButtonStyle buttonStyle;
    buttonStyle.letterSpacing = 0.28;
    m_button = new AuthGradientButton(QStringLiteral("Entrar"), buttonStyle);
    // The button, like Return in either field, goes through submit().
    m_button->setOnTap([this] { submit(); });
    body->addWidget(m_button);
    return card;
}

// Equal stretches on both sides centre the prompt and the link; with zero spacing, the link's own
// 4 px side margins separate them.
QHBoxLayout *LoginScreen::buildRegisterRow() {
    auto *registerRow = new QHBoxLayout();
    registerRow->setSpacing(0);
    registerRow->addStretch(1);
    AppTextStyle prompt;
    prompt.size = 14;
    auto *promptText = new AppText(QStringLiteral("Não tem conta?"), prompt, AppColor::textMuted);
    promptText->setWordWrap(false);
    registerRow->addWidget(promptText, 0, Qt::AlignVCenter);
    m_register = new AuthTextLink(QStringLiteral("Criar conta"), 14, 700, AppColor::accentText,
                                  QMargins(4, 8, 4, 8));
    m_register->setAction([this] {
        if (m_callbacks.onGoToRegister) m_callbacks.onGoToRegister();
    });
    registerRow->addWidget(m_register, 0, Qt::AlignVCenter);
    registerRow->addStretch(1);
    return registerRow;
}

// Sets both the form and the box so they cannot disagree; setChecked also fires the toggled
// handler when the value changes.
void LoginScreen::setRemember(bool remember) {
    m_form.remember = remember;
    m_rememberBox->setChecked(remember);
}

// Pushes the form into the widgets: the obscured flag into the password field, and the error and
// busy state into the error line and button.
void LoginScreen::render() {
    m_password->setObscured(m_form.passwordHidden);
    showAuthFormState(m_error, m_errorSlot, m_button, m_form.error(), m_form.busy());
}

// begin() reads both fields. render() runs before any request so whatever begin() set shows at
// once. Without credentials, nothing is sent.
void LoginScreen::submit() {
    std::optional<Credentials> credentials = m_form.begin(m_email->text(), m_password->text());
    render();
    // The task runs detached; the string names the action for fireAndForget.
    if (credentials) fireAndForget(send(*credentials), QStringLiteral("entrar"));
}

QCoro::Task<> LoginScreen::send(Credentials credentials) {
    // Guards the resume: if the screen is destroyed while login is pending, the coroutine returns
    // without touching any member.
    QPointer<LoginScreen> self(this);
    AuthService &auth = m_context.auth();
    QCoro::Task<AuthResult> signingIn =
        auth.login(credentials.email, credentials.password, m_form.remember);
    const AuthResult result = co_await signingIn;
    if (!self) co_return;
    // finish() records the result on the form, and render() shows it before any callback runs.
    const AuthOutcome outcome = m_form.finish(result, credentials.email);
    render();
    // The callbacks replace this screen: nothing of it is touched after them.
    // Copied first: the callbacks replace this screen.
    const Callbacks callbacks = m_callbacks;
    // followAuthOutcome gets the outcome together with the verification and success callbacks and
    // takes the next step from them.
    followAuthOutcome(outcome, callbacks.onNeedsVerification, callbacks.onSuccess);
}

// Does nothing outside an AppWindow; otherwise pushes the password-reset screen and hands it the
// trimmed typed address.
void LoginScreen::openForgotPassword() {
    AppWindow *window = AppWindow::of(this);
    if (window == nullptr) return;
    window->pushPage(new ForgotPasswordScreen(m_context, m_email->text().trimmed()));
}

} // namespace tessaly
