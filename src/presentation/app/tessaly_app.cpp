#include "presentation/app/tessaly_app.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/training/training_store.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/app/quit_guard.h"
#include "presentation/app/update_aware_home.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/kit/app_dialog_kit.h"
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
    // and so is its recovery. A folder taken by another Tessaly is no passing refusal: its band
    // says so, and no toast promises a save this run will not make.
    connect(&notifier, &AppStateNotifier::saveFailureLasting, this, [this](SaveFailure cause) {
        if (cause == SaveFailure::folderTaken) {
            tellFolderTaken();
            return;
        }
        showAppToast(m_window.get(), saveFailureText(),
                     {.durationMs = 6000, .kind = AppToastKind::bad});
    });
    connect(&m_context, &AppContext::dataFolderLostFound, this, &TessalyApp::tellFolderTaken);
    if (m_context.dataFolderLost()) tellFolderTaken();
    connect(&notifier, &AppStateNotifier::saveRecovered, this, [this] {
        showAppToast(m_window.get(), saveRecoveredText(), {.kind = AppToastKind::good});
    });

    m_home = new detail::UpdateAwareHome(m_updateCheck.get(), m_options.makeAuthFlow,
                                         m_options.installer);
    m_window->setFirstPage(m_home);
    fireAndForget(tellUnreadableFiles(), QStringLiteral("avisar arquivos ilegíveis"));
}

QCoro::Task<> TessalyApp::tellUnreadableFiles() {
    QPointer<TessalyApp> self(this);
    QCoro::Task<> loading = m_context.state().whenLoaded();
    co_await loading;
    if (!self) co_return;
    QCoro::Task<bool> probing = m_context.training().filesReadable();
    const bool trainingReadable = co_await probing;
    if (!self) co_return;
    const bool dataReadable = !m_context.state().isDataFileUnreadable();
    m_filesChecked = true;
    if (dataReadable && trainingReadable) co_return;
    const QString text =
        unreadableFilesText(m_context.dataFolder(), !dataReadable, !trainingReadable);
    const QWidget *window = m_window.get();
    auto builder = [window, text](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("unreadableFilesDialog"));
        auto *title = new AppModalTitle(unreadableFilesTitle());
        followModalBodyWidth(title, window);
        dialog->setTitle(title);
        dialog->setContentText(text);
        auto *understood = new AppFilledButton(QStringLiteral("Entendi"));
        understood->setObjectName(QStringLiteral("unreadableFilesOk"));
        understood->setOnTap([modal] { modal.close(true); });
        dialog->addAction(understood);
        return dialog;
    };
    auto dialog = showAppModal<bool>(m_window.get(), builder);
    co_await dialog;
}

QString TessalyApp::unreadableFilesTitle() {
    return QStringLiteral("Não foi possível ler seus dados");
}

QString TessalyApp::unreadableFilesText(const QString &folder, bool data, bool training) {
    const QString what = data && training ? QStringLiteral("os dados e os treinos")
                         : data           ? QStringLiteral("os dados")
                                          : QStringLiteral("os treinos");
    const QString lost = data ? QStringLiteral("as alterações feitas agora não serão salvas")
                              : QStringLiteral("os treinos lançados agora não serão salvos");
    return QStringLiteral("Não foi possível ler ") + what +
           QStringLiteral(" guardados neste aparelho, na pasta ") + folder +
           QStringLiteral(". Nada será gravado por cima deles enquanto o Tessaly estiver "
                          "aberto, e ") +
           lost + QStringLiteral(". Corrija o acesso a essa pasta e abra o Tessaly de novo.");
}

TessalyApp::~TessalyApp() {
    // Screens still write as they go (the scouting screen stores its clock) while the window
    // deletes them; this root is being destroyed and must not follow the state they publish.
    disconnect(&m_context.state(), nullptr, this, nullptr);
    m_window.reset();
}

QString TessalyApp::saveFailureText() {
    return QStringLiteral("Não foi possível salvar os dados no disco. Eles continuam na memória "
                          "e serão salvos assim que possível.");
}

QString TessalyApp::saveRecoveredText() { return QStringLiteral("Dados salvos no disco."); }

QString TessalyApp::folderTakenText() { return tessaly::folderTakenText(); }

void TessalyApp::tellFolderTaken() {
    // A toast of the disk's refusal, shown a moment before, promises what will not happen.
    if (AppToast *toast = currentAppToast(m_window.get());
        toast && toast->message() == saveFailureText())
        toast->hideToast();
    m_window->showLastingNotice(folderTakenText(), AppToastKind::bad);
}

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
