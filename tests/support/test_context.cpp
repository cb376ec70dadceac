#include "support/test_context.h"

#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"

namespace tessaly::test {
namespace {

const QString kTokenKey = QStringLiteral("quorvel_auth_token");

std::unique_ptr<AppContext> makeContext(const QTemporaryDir &dir, const QString &serverUrl,
                                        TimeLimits limits, const AppContext *previous = nullptr) {
    auto credentials = std::make_unique<tessaly::MemoryCredentialStore>();
    if (previous != nullptr) {
        auto *old = dynamic_cast<tessaly::MemoryCredentialStore *>(&previous->credentials());
        if (old != nullptr && old->contains(kTokenKey))
            credentials->put(kTokenKey, old->secret(kTokenKey));
    }
    AppContext::Options options;
    options.serverUrl = serverUrl;
    options.limits = limits;
    options.dataFolder = dir.filePath(QStringLiteral("data"));
    options.credentials = std::move(credentials);
    options.preferences =
        std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("settings.ini")));
    return std::make_unique<AppContext>(std::move(options));
}

} // namespace

TestContext::TestContext(const QString &url, TimeLimits timeLimits)
    : serverUrl(url), limits(timeLimits), context(makeContext(dir, url, timeLimits)) {}

std::unique_ptr<AppContext> TestContext::reopen() const {
    return makeContext(dir, serverUrl, limits, context.get());
}

} // namespace tessaly::test
