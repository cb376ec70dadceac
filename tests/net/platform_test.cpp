#include "core/platform/keychain_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The desktop credential store answers (on a machine without a keyring: "unavailable")
// instead of hanging, and never claims a secret it does not have.
TEST(Platform, KeychainStoreAnswersForAMissingEntry) {
    KeychainCredentialStore store(QStringLiteral("Tessaly tests"));
    const QString key =
        QStringLiteral("missing-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const CredentialRead read = runTask(store.read(key));
    EXPECT_NE(read.status, CredentialStatus::Ok);
    EXPECT_TRUE(read.secret.isEmpty());
    runTask(store.remove(key)); // finishes, whatever the desktop offers
}

TEST(Platform, SettingsPreferencesPersistAcrossInstances) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    {
        SettingsPreferences prefs(path);
        ASSERT_TRUE(prefs.isOpen());
        prefs.setValue(QStringLiteral("a"), QStringLiteral("x"));
        prefs.setValue(QStringLiteral("b"), true);
        prefs.remove(QStringLiteral("a"));
    }
    SettingsPreferences again(path);
    EXPECT_FALSE(again.value(QStringLiteral("a")).isValid());
    EXPECT_EQ(again.value(QStringLiteral("b")).toString(), QStringLiteral("true"));
}

} // namespace
} // namespace tessaly::test
