#include "presentation/app/tessaly_app.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/app/quit_guard.h"
#include "presentation/app/update_aware_home.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/kit/user_feedback.h"

#include <QDebug>
#include <QLocale>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The account screens, leading to the home screen once a session exists.
QWidget *makeAuthFlow(AppContext &context) {
    auto *flow = new AuthFlowScreen(context);
    flow->setHomeFactory([&context] { return new HomeScreen(context); });
    return flow;
}

} // namespace

TessalyApp::TessalyApp(AppContext &context, Options options)
    : m_context(context), m_options(std::move(options)) {
    if (!m_options.makeAuthFlow)
        m_options.makeAuthFlow = [&context] { return makeAuthFlow(context); };
    if (!m_options.updateCheck) {
        m_options.updateCheck = [&context] {
            return checkAppUpdate(context.serverConfig(), &context.network());
        };
    }
    if (!m_options.installer) {
        m_options.installer = [&context](UpdateInfo info,
                                         UpdateService::ProgressCallback onProgress) {
            return context.updates().downloadAndInstall(std::move(info), std::move(onProgress));
        };
    }
    if (!m_options.debugLog)
        m_options.debugLog = [](const QString &line) { qDebug().noquote() << line; };

    m_updateCheck = std::make_unique<UpdateCheckProvider>(m_options.updateCheck);
    m_window = std::make_unique<AppWindow>();
    m_window->setWindowTitle(QStringLiteral("Tessaly"));
    // Installed before any screen watches the window: the filter installed last runs first,
    // so a screen's own exit confirmation comes before this guard.
    m_quitGuard = new QuitGuard(m_context, m_window.get());

    // The state is loaded on first use; until then it is the empty state.
    AppStateNotifier &notifier = m_context.state();
    render(notifier.build());
    connect(&notifier, &AppStateNotifier::stateChanged, this, &TessalyApp::render);
    // A disk that keeps refusing the data is told once, without blocking the work at hand,
    // and so is its recovery.
    connect(&notifier, &AppStateNotifier::saveFailureLasting, this, [this] {
        showAppToast(m_window.get(), saveFailureText(),
                     {.durationMs = 6000, .kind = AppToastKind::bad});
    });
    connect(&notifier, &AppStateNotifier::saveRecovered, this, [this] {
        showAppToast(m_window.get(), saveRecoveredText(), {.kind = AppToastKind::good});
    });

    m_home = new detail::UpdateAwareHome(m_updateCheck.get(), m_options.makeAuthFlow,
                                         m_options.installer);
    m_window->setFirstPage(m_home);
}

TessalyApp::~TessalyApp() {
    // Screens still write as they go (the scouting screen stores its clock); the window they
    // sit in is half destroyed by then and must not follow the state they publish.
    disconnect(&m_context.state(), nullptr, this, nullptr);
    m_window.reset();
}

QString TessalyApp::saveFailureText() {
    return QStringLiteral("Não foi possível salvar os dados no disco. Eles continuam na memória "
                          "e serão salvos assim que possível.");
}

QString TessalyApp::saveRecoveredText() { return QStringLiteral("Dados salvos no disco."); }

void TessalyApp::render(const AppState &state) {
    const AppThemePreset preset =
        themePresetForState(state.themePreset, [this](const QString &stored) {
            // Once per stored value, not on every change of the state.
            if (m_reportedPreset == stored) return;
            m_reportedPreset = stored;
            m_options.debugLog(invalidThemePresetLine(stored));
        });
    m_window->setThemePreset(preset);
    const QString code = localeCodeForState(state.localeCode);
    m_window->setLocaleCode(code);
    m_window->setLocale(QLocale(code));
}

} // namespace tessaly
