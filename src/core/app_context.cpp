#include "core/app_context.h"

#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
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
      _config(options.serverUrl.isEmpty() ? ServerConfig::fromBuild()
                                          : ServerConfig(options.serverUrl, options.limits)) {
    _network = std::make_unique<QNetworkAccessManager>();
    _credentials =
        options.credentials ? std::move(options.credentials) : makeSystemCredentialStore();
    _preferences = options.preferences ? std::move(options.preferences)
                                       : std::make_unique<SettingsPreferences>();
    _auth = std::make_unique<AuthService>(_config, _network.get(), _credentials.get(),
                                          _preferences.get());
    _serverData = std::make_unique<ServerDataService>(_config, _network.get(), _auth.get());
    _realtime = std::make_unique<RealtimeSync>(_config, _network.get(), _auth.get());

    LocalStore store =
        options.dataFolder.isEmpty()
            ? AppStateNotifier::defaultStore()
            : LocalStore(options.dataFolder, QString::fromLatin1(AppStateNotifier::kDataFileName));
    _dataFolder = store.folder();
    _state = std::make_unique<AppStateNotifier>(std::move(store), std::move(options.saveTiming));
    _state->attachServices({_auth.get(), _serverData.get(), _realtime.get()});
    _training = std::make_unique<TrainingStore>(_dataFolder, _config, _network.get(), _auth.get());
    _training->setOwnerSource([state = _state.get()]() -> std::optional<QString> {
        const auto &email = state->state().accountEmail;
        if (!email || email->trimmed().isEmpty()) return std::nullopt;
        return email->trimmed().toLower();
    });

    _processLauncher = options.processLauncher ? std::move(options.processLauncher)
                                               : std::make_unique<SystemProcessLauncher>();
    UpdateService::Options updates = std::move(options.updates);
    // The installer starts the new version only after this process has ended; what the
    // user did last must be on disk by then.
    updates.beforeExit = [this, also = std::move(updates.beforeExit)] {
        if (also) also();
        _state->flushAndDrain();
    };
    _updates =
        std::make_unique<UpdateService>(_network.get(), _processLauncher.get(), std::move(updates));
}

// The notifier drains its writes before the services it may still call go away.
AppContext::~AppContext() {
    _training.reset();
    _updates.reset();
    _state.reset();
}

void AppContext::setShareOrPrint(std::unique_ptr<ShareOrPrint> layer) {
    _shareOrPrint = std::move(layer);
}

} // namespace tessaly
