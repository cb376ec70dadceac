/*
 * Runs the sign-in flow. AuthFlowScreen keeps an AuthFlowModel and one current view widget, and
 * rebuilds that widget when the model's view, or the e-mail it shows, changes. Startup shows the
 * splash while tryAutoLogin checks remember-me, reads the token and waits for app state. Each
 * view's callbacks change the model and then call rebuild. A successful sign-in waits for state,
 * marks the user signed in and starts background sync. A sign-out seen in state changes returns to
 * login after the current frame, and coming back to the active state restarts sync.
 */
#include "presentation/auth/auth_flow_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/update/update_check.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/logic/auth_session.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/verify_email_screen.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// Used for the home view when no home factory has been set.
QWidget *homePlaceholder() {
    auto *text =
        new AppText(QStringLiteral("Tessaly"), AppTextRole::headlineMedium, AppColor::text);
    text->setAlignment(Qt::AlignCenter);
    auto *page = new ScreenBackground(AppScreenBg::home, text);
    page->setObjectName(QStringLiteral("homePlaceholder"));
    return page;
}

} // namespace

QWidget *makeSplashScreen() {
    auto *content = new AuthShadowHost();
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(30, 30, 30, 34);
    outer->setSpacing(0);
    outer->addStretch(1);

    outer->addWidget(new AuthLogoBadge(AuthLogoBadgeStyle::splash()));
    outer->addSpacing(22);
    const AppTextStyle name =
        AppTokensOf::theme().text(AppTextRole::headlineMedium).withSize(32).withLetterSpacing(0.32);
    auto *title = new AppText(QStringLiteral("Tessaly"), name, AppColor::text);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(title);
    outer->addSpacing(4);
    AppTextStyle small;
    small.size = 13;
    auto *tagline = new AppText(QStringLiteral("scout em tempo real"), small, AppColor::textMuted);
    tagline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(tagline);
    outer->addSpacing(22);
    auto *row = new QHBoxLayout();
    row->setSpacing(9);
    row->addStretch(1);
    auto *spinner = new AppProgressRing(19);
    spinner->setColorRole(AppColor::textMuted);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    auto *loading =
        new AppText(QStringLiteral("Carregando seus times e jogos…"), small, AppColor::textMuted);
    loading->setWordWrap(false);
    row->addWidget(loading, 0, Qt::AlignVCenter);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    AppTextStyle tiny;
    tiny.size = 11;
    QString version = loadAppVersion();
    // Falls back to a fixed version text when none could be loaded.
    if (version.isEmpty()) version = QStringLiteral("0.3.1");
    auto *versionLine = new AppText(QStringLiteral("versão ") + version, tiny, AppColor::textMuted);
    versionLine->setObjectName(QStringLiteral("splashVersion"));
    versionLine->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    outer->addWidget(versionLine);

    auto *page = new ScreenBackground(AppScreenBg::splash, content);
    page->setObjectName(QStringLiteral("splash"));
    return page;
}

// m_appState starts from the current application state, so the first change is compared against a
// real value.
AuthFlowScreen::AuthFlowScreen(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_layout(new QVBoxLayout(this)),
      m_appState(QGuiApplication::applicationState()) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    AppStateNotifier &state = m_context.state();
    // State is built before loggedIn is read; that value is the baseline onStateChanged compares
    // against.
    state.build();
    m_wasLoggedIn = state.state().loggedIn;
    connect(&state, &AppStateNotifier::stateChanged, this,
            [this](const AppState &next) { onStateChanged(next.loggedIn); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &AuthFlowScreen::onApplicationStateChanged);
    // The first view is built before the auto-login attempt starts.
    rebuild();
    fireAndForget(tryAutoLogin(), QStringLiteral("entrar com a sessão guardada"));
}

// Resetting m_builtFor forces a rebuild even though the view and e-mail are unchanged.
void AuthFlowScreen::setHomeFactory(std::function<QWidget *()> homeFactory) {
    m_homeFactory = std::move(homeFactory);
    if (m_model.view() == AuthFlowView::home) {
        m_builtFor.reset();
        rebuild();
    }
}

// Only the verify and login views show an e-mail; the others are the same whatever it is.
AuthFlowScreen::BuiltFor AuthFlowScreen::builtFor(const AuthFlowModel &m) {
    BuiltFor built;
    built.view = m.view();
    if (built.view == AuthFlowView::verify) {
        built.pendingFromLogin = m.pendingFromLogin;
        built.email = m.verifyingEmail;
    } else if (built.view == AuthFlowView::login) {
        built.email = m.pendingEmail;
    }
    return built;
}

void AuthFlowScreen::rebuild() {
    const BuiltFor built = builtFor(m_model);
    // Skips work when the same view and e-mail are already shown.
    if (m_builtFor == built && m_current) return;
    m_builtFor = built;
    // The new view is added before the old one is removed, so the layout never goes empty.
    QWidget *next = buildView();
    m_layout->addWidget(next);
    if (m_current) {
        // The old view may be the one whose answer led here: it goes once its call returns.
        m_current->hide();
        m_layout->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = next;
    next->show();
    emit viewChanged(m_model.view());
}

QWidget *AuthFlowScreen::buildView() {
    switch (m_model.view()) {
    case AuthFlowView::splash:
        return makeSplashScreen();
    case AuthFlowView::home:
        // The home factory is called on every rebuild of the home view, and each call produces a
        // fresh widget.
        return m_homeFactory ? m_homeFactory() : homePlaceholder();
    case AuthFlowView::verify: {
        VerifyEmailScreen::Callbacks callbacks;
        // The model is marked verified before the asynchronous sign-in begins.
        callbacks.onVerified = [this](QString email) {
            m_model.verified();
            fireAndForget(onAuthSuccess(email), QStringLiteral("abrir a conta"));
        };
        callbacks.onBack = [this] { goToLogin(); };
        return new VerifyEmailScreen(m_context, *m_model.verifyingEmail, callbacks,
                                     m_model.pendingFromLogin);
    }
    case AuthFlowView::register_: {
        RegisterScreen::Callbacks callbacks;
        callbacks.onSuccess = [this](QString email) {
            fireAndForget(onAuthSuccess(email), QStringLiteral("abrir a conta"));
        };
        callbacks.onGoToLogin = [this] { goToLogin(); };
        callbacks.onNeedsVerification = [this](QString email) {
            m_model.pedirVerificacao(email);
            rebuild();
        };
        return new RegisterScreen(m_context, callbacks);
    }
    case AuthFlowView::login: {
        LoginScreen::Callbacks callbacks;
        callbacks.onSuccess = [this](QString email) {
            fireAndForget(onAuthSuccess(email), QStringLiteral("abrir a conta"));
        };
        callbacks.onGoToRegister = [this] {
            m_model.goToRegister();
            rebuild();
        };
        callbacks.onNeedsVerification = [this](QString email) {
            m_model.pedirVerificacaoDoLogin(email);
            rebuild();
        };
        callbacks.onEnterCode = [this](QString email) {
            m_model.pedirVerificacao(email);
            rebuild();
        };
        return new LoginScreen(m_context, callbacks, m_model.pendingEmail);
    }
    }
    // Reached only for a view value none of the cases handle.
    return new QWidget();
}

void AuthFlowScreen::goToLogin() {
    m_model.goToLogin();
    rebuild();
}

// Each exit path clears checking and rebuilds, so the splash always gives way to another view.
QCoro::Task<> AuthFlowScreen::tryAutoLogin() {
    QPointer<AuthFlowScreen> self(this);
    AuthService &auth = m_context.auth();
    AppStateNotifier &state = m_context.state();
    try {
        if (!auth.loadRememberMe().rememberMe) {
            m_model.checking = false;
            rebuild();
            co_return;
        }
        QCoro::Task<std::optional<QString>> reading = auth.getToken();
        const std::optional<QString> token = co_await reading;
        // The screen may be gone after each await; nothing is touched once it is.
        if (!self) co_return;
        if (!token || token->isEmpty()) {
            m_model.checking = false;
            rebuild();
            co_return;
        }
        QCoro::Task<> loading = state.whenLoaded();
        co_await loading;
        if (!self) co_return;
        // Not logged in after loading leaves authenticated false, so the flow shows sign-in.
        if (state.state().loggedIn) {
            startBackgroundSync(state, false);
            m_model.checking = false;
            m_model.authenticated = true;
        } else {
            m_model.checking = false;
        }
        rebuild();
    } catch (...) {
        if (!self) co_return;
        m_model.checking = false;
        rebuild();
    }
}

// Waits for state to load before marking the user signed in, then switches the model to
// authenticated.
QCoro::Task<> AuthFlowScreen::onAuthSuccess(QString email) {
    QPointer<AuthFlowScreen> self(this);
    AppStateNotifier &state = m_context.state();
    QCoro::Task<> loading = state.whenLoaded();
    co_await loading;
    if (!self) co_return;
    markSignedIn(state, email);
    startBackgroundSync(state, true);
    if (!self) co_return;
    m_model.authenticated = true;
    rebuild();
}

void AuthFlowScreen::onStateChanged(bool loggedIn) {
    const bool was = m_wasLoggedIn;
    m_wasLoggedIn = loggedIn;
    // The model decides whether this loggedIn transition counts as a sign-out; other changes are
    // ignored.
    if (!m_model.signOutSeen(was, loggedIn)) return;
    // Never change pages in the middle of a rebuild: after the current frame.
    QTimer::singleShot(0, this, [this] {
        if (AppWindow *window = AppWindow::of(this)) {
            // Pages or modals opened above the first page are closed before returning to login.
            if (window->pageCount() > 1 || window->hasOpenModal()) window->popToFirst();
        }
        m_model.returnToLogin();
        rebuild();
    });
}

void AuthFlowScreen::onApplicationStateChanged(Qt::ApplicationState appState) {
    // This is true only on a transition into the active state, not on repeated active notices.
    // Sync restarts only when authenticated and no longer checking.
    const bool resumed = appState == Qt::ApplicationActive && m_appState != Qt::ApplicationActive;
    m_appState = appState;
    if (resumed && m_model.authenticated && !m_model.checking) {
        startBackgroundSync(m_context.state(), false);
    }
}

} // namespace tessaly
