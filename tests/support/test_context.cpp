/*
 * Builds AppContexts for tests over a temporary folder, each with an in-memory credential store,
 * and carries the stored sign-in token from one context to the next. Reopening or restarting
 * therefore behaves like the application starting again over the same files. makeContext starts
 * from offlineOptions and replaces the server address, time limits, credentials and write gate;
 * storedToken reads the token back out of the current context's store.
 */
#include "support/test_context.h"

#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"

#include <optional>

namespace tessaly::test {
namespace {

// The only secret carried from one context to the next; anything else in the store is left behind.
const QString kTokenKey = QStringLiteral("quorvel_auth_token");

// The token the credential store of `context` keeps, as the system's store keeps it across runs.
std::optional<QString> storedToken(const AppContext *context) {
    if (context == nullptr) return std::nullopt;
    // A token can be read back only from an in-memory store; with any other store the new context
    // starts without one.
    auto *store = dynamic_cast<tessaly::MemoryCredentialStore *>(&context->credentials());
    if (store == nullptr || !store->contains(kTokenKey)) return std::nullopt;
    return store->secret(kTokenKey);
}

std::unique_ptr<AppContext> makeContext(const QTemporaryDir &dir, const QString &serverUrl,
                                        TimeLimits limits, FolderWriteGate *writeGate,
                                        const std::optional<QString> &token = std::nullopt) {
    auto credentials = std::make_unique<tessaly::MemoryCredentialStore>();
    if (token) credentials->put(kTokenKey, *token);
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

// The first context stays alive, so both run side by side over the same folder.
std::unique_ptr<AppContext> TestContext::reopen() const {
    return makeContext(dir, serverUrl, limits, writeGate, storedToken(context.get()));
}

void TestContext::restart(const std::function<void()> &whileStopped) {
    const std::optional<QString> token = storedToken(context.get());
    // The token is read before this reset destroys the store holding it; the old context is gone,
    // with its shutdown writes done, before whileStopped runs and the new one is built.
    context.reset();
    if (whileStopped) whileStopped();
    context = makeContext(dir, serverUrl, limits, writeGate, token);
}

} // namespace tessaly::test
