#include "core/app_context.h"

#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/platform/folder_write_gate.h"
#include "core/platform/keychain_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "core/platform/share_or_print.h"
#include "core/server/realtime_sync.h"
#include "core/server/server_data_service.h"
#include "core/training/training_store.h"

#include <QNetworkAccessManager>

namespace tessaly {

AppContext::AppContext(Options options, QObject *parent)
    : QObject(parent),
      m_config(options.serverUrl.isEmpty() ? ServerConfig::fromBuild()
                                           : ServerConfig(options.serverUrl, options.limits)) {
    m_network = std::make_unique<QNetworkAccessManager>();
    m_credentials =
        options.credentials ? std::move(options.credentials) : makeSystemCredentialStore();
    m_preferences = options.preferences ? std::move(options.preferences)
                                        : std::make_unique<SettingsPreferences>();
    m_auth = std::make_unique<AuthService>(m_config, m_network.get(), m_credentials.get(),
                                           m_preferences.get());
    m_serverData = std::make_unique<ServerDataService>(m_config, m_network.get(), m_auth.get());
    m_realtime = std::make_unique<RealtimeSync>(m_config, m_network.get(), m_auth.get());

    LocalStore store =
        options.dataFolder.isEmpty()
            ? AppStateNotifier::defaultStore()
            : LocalStore(options.dataFolder, QString::fromLatin1(AppStateNotifier::kDataFileName));
    m_dataFolder = store.folder();
    m_folderGate = options.writeGate;
    if (FolderWriteGate *writeGate = options.writeGate) {
        m_writeGate = [writeGate] {
            if (writeGate->mayWrite()) return LocalStore::GateAnswer::open;
            // Told on the refusal that found it: the loss is set before mayWrite answers.
            return writeGate->lostForGood() ? LocalStore::GateAnswer::takenForGood
                                            : LocalStore::GateAnswer::notNow;
        };
        // Posted: the gate finds it on a writer's thread, with its own lock held. The listener
        // is removed before this object goes, and a posted call dies with its receiver.
        writeGate->setLostListener([this] {
            QMetaObject::invokeMethod(
                this, [this] { emit dataFolderLostFound(); }, Qt::QueuedConnection);
        });
    }
    store.setWriteGate(m_writeGate);
    m_state = std::make_unique<AppStateNotifier>(std::move(store), std::move(options.saveTiming));
    m_state->attachServices({m_auth.get(), m_serverData.get(), m_realtime.get()});
    m_training =
        std::make_unique<TrainingStore>(m_dataFolder, m_config, m_network.get(), m_auth.get());
    m_training->fileStore().setWriteGate(m_writeGate);
    m_training->draftStore().setWriteGate(m_writeGate);
    m_training->setOwnerSource([state = m_state.get()]() -> std::optional<QString> {
        const auto &email = state->state().accountEmail;
        if (!email || email->trimmed().isEmpty()) return std::nullopt;
        return email->trimmed().toLower();
    });

    m_processLauncher = options.processLauncher ? std::move(options.processLauncher)
                                                : std::make_unique<SystemProcessLauncher>();
    UpdateService::Options updates = std::move(options.updates);
    // The installer starts the new version only after this process has ended; what the
    // user did last must be on disk by then.
    updates.beforeExit = [this, also = std::move(updates.beforeExit)] {
        if (also) also();
        m_state->flushAndDrain();
    };
    m_updates = std::make_unique<UpdateService>(m_network.get(), m_processLauncher.get(),
                                                std::move(updates));
}

// The notifier drains its writes before the services it may still call go away.
AppContext::~AppContext() {
    if (m_folderGate) m_folderGate->setLostListener({});
    m_training.reset();
    m_updates.reset();
    m_state.reset();
}

bool AppContext::dataFolderLost() const { return m_folderGate && m_folderGate->lostForGood(); }

void AppContext::setShareOrPrint(std::unique_ptr<ShareOrPrint> layer) {
    m_shareOrPrint = std::move(layer);
}

} // namespace tessaly
