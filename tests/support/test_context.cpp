#include "support/test_context.h"

#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"

namespace tessaly::test {
namespace {

const QString kTokenKey = QStringLiteral("quorvel_auth_token");

std::unique_ptr<AppContext> makeContext(const QTemporaryDir &dir, const QString &serverUrl,
                                        TimeLimits limits, FolderWriteGate *writeGate,
                                        const AppContext *previous = nullptr) {
    auto credentials = std::make_unique<tessaly::MemoryCredentialStore>();
    if (previous != nullptr) {
        auto *old = dynamic_cast<tessaly::MemoryCredentialStore *>(&previous->credentials());
        if (old != nullptr && old->contains(kTokenKey))
            credentials->put(kTokenKey, old->secret(kTokenKey));
    }
    AppContext::Options options = offlineOptions(dir.filePath(QStringLiteral("data")),
                                                 dir.filePath(QStringLiteral("settings.ini")));
    options.serverUrl = serverUrl;
    options.limits = limits;
    options.credentials = std::move(credentials);
    options.writeGate = writeGate;
    return std::make_unique<AppContext>(std::move(options));
}

} // namespace

AppContext::Options offlineOptions(const QString &dataFolder, const QString &settingsFile) {
    AppContext::Options options;
    options.serverUrl = QStringLiteral("http://127.0.0.1:9");
    options.dataFolder = dataFolder;
    options.credentials = std::make_unique<MemoryCredentialStore>();
    options.preferences = std::make_unique<SettingsPreferences>(settingsFile);
    return options;
}

TestContext::TestContext(const QString &url, TimeLimits timeLimits, FolderWriteGate *gate)
    : serverUrl(url), limits(timeLimits), writeGate(gate),
      context(makeContext(dir, url, timeLimits, gate)) {}

std::unique_ptr<AppContext> TestContext::reopen() const {
    return makeContext(dir, serverUrl, limits, writeGate, context.get());
}

} // namespace tessaly::test
