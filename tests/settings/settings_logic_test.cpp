/*
 * Tests the settings page's window-free helpers and the account cleanup: password and deletion
 * wording, dialog body width, preset lookup and preview colours, the legal texts, and the removal
 * of one account's queued work and picture files. Each test builds its own AppState or temporary
 * folder, so no test depends on another.
 */
#include "presentation/settings/logic/account_cleanup.h"
#include "presentation/settings/logic/settings_logic.h"

#include "core/theme/app_theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::settings;

// The checks run in a fixed order and the first failing one gives the message: current and new
// both filled, new at least six characters, new equal to repeat, new different from current. Texts
// are compared as typed, without trimming.
TEST(SettingsLogic, PasswordChecksRunInOrderOnTheTextsAsTyped) {
    struct Case {
        QString current, next, repeat;
        std::optional<QString> error;
    };
    const QString empty = QStringLiteral("Preencha a senha atual e a nova.");
    const QString shortPw = QStringLiteral("A nova senha precisa de 6 caracteres ou mais.");
    const QString mismatch = QStringLiteral("As duas senhas novas não batem.");
    const QString same = QStringLiteral("A senha nova é igual à atual.");
    // Row three trips every check yet gets only the empty message. Row five fails both length and
    // match but gets the length one. Row eight passes because its trailing blank makes the new
    // text differ from the current.
    const Case cases[] = {
        {"", "segredo1", "segredo1", empty},
        {"velha123", "", "", empty},
        {"", "abc", "x", empty}, // the first failing check wins
        {"velha123", "abcde", "abcde", shortPw},
        {"velha123", "abcde", "outra", shortPw},
        {"velha123", "abcdef", "abcdeg", mismatch},
        {"velha123", "velha123", "velha123", same},
        {"velha123", "velha123 ", "velha123 ", std::nullopt}, // a trailing blank counts
        {"velha123", "nova1234", "nova1234", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(passwordChangeError(c.current, c.next, c.repeat), c.error)
            << c.current.toStdString() << " / " << c.next.toStdString();
    }
}

// The confirmation ignores surrounding blanks and letter case but must be the whole word. A
// failure message is kept only when it carries the "Exception:" prefix with something after it,
// and it comes back trimmed.
TEST(SettingsLogic, DeleteConfirmationAndFailureWording) {
    EXPECT_TRUE(deleteConfirmationMatches(QStringLiteral("excluir ")));
    EXPECT_TRUE(deleteConfirmationMatches(QStringLiteral("  EXCLUIR")));
    EXPECT_FALSE(deleteConfirmationMatches(QStringLiteral("EXCLUI")));
    EXPECT_FALSE(deleteConfirmationMatches(QString()));

    const QString fallback = QStringLiteral(
        "Não foi possível excluir a conta agora. Verifique sua conexão e tente novamente.");
    EXPECT_EQ(deleteFailureMessage(QStringLiteral("Exception:  Conta bloqueada. ")),
              QStringLiteral("Conta bloqueada."));
    // A prefix with nothing after it, and texts without the prefix at all, all give the generic
    // fallback.
    EXPECT_EQ(deleteFailureMessage(QStringLiteral("Exception: ")), fallback);
    EXPECT_EQ(deleteFailureMessage(QStringLiteral("Não autenticado. Faça login.")), fallback);
    EXPECT_EQ(deleteFailureMessage(QStringLiteral("Connection refused")), fallback);
}

// The four cases agree with the window width less 124, capped at the given maximum less 44 and
// floored at zero. So 300 gives 176, 1000 with 520 gives 476, 1000 with 440 gives 396, and 100
// gives 0 instead of −24.
TEST(SettingsLogic, DialogBodyWidthFollowsTheWindow) {
    EXPECT_DOUBLE_EQ(settingsModalBodyWidth(300, 520), 176);
    EXPECT_DOUBLE_EQ(settingsModalBodyWidth(1000, 520), 476);
    EXPECT_DOUBLE_EQ(settingsModalBodyWidth(1000, 440), 396);
    EXPECT_DOUBLE_EQ(settingsModalBodyWidth(100, 520), 0);
}

// A fresh state and an unknown preset name both fall back to darkBlue, while a known name maps to
// its own preset.
TEST(SettingsLogic, CurrentPresetAndPreviewColours) {
    AppState s;
    EXPECT_EQ(currentPresetOf(s), AppThemePreset::darkBlue);
    s.themePreset = QStringLiteral("neon");
    EXPECT_EQ(currentPresetOf(s), AppThemePreset::darkBlue);
    s.themePreset = QStringLiteral("lightWarm");
    EXPECT_EQ(currentPresetOf(s), AppThemePreset::lightWarm);

    // For every preset, the preview moves the accent 30% toward white when the second argument is
    // true and 34% toward black when it is false. Its background alpha is 0.14 or 0.10 in the same
    // two cases.
    for (AppThemePreset preset : kAllAppThemePresets) {
        const QColor accent = tokensForPreset(preset).accent;
        EXPECT_EQ(themePreviewColor(preset, true), mixToward(accent, Qt::white, 0.30));
        EXPECT_EQ(themePreviewColor(preset, false), mixToward(accent, Qt::black, 0.34));
        EXPECT_NE(themePreviewColor(preset, true), themePreviewColor(preset, false));
        EXPECT_NEAR(themePreviewBackground(preset, true).alphaF(), 0.14, 1e-4);
        EXPECT_NEAR(themePreviewBackground(preset, false).alphaF(), 0.10, 1e-4);
    }
}

TEST(SettingsLogic, LegalTextsHaveTheirNumberedSections) {
    const QString privacy = privacyPolicyText();
    const QString terms = termsOfUseText();
    // Only presence is checked: "1. " up to "8. " (or "9. ") must each occur somewhere, with no
    // check of order or of their being headings.
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(privacy.contains(QStringLiteral("%1. ").arg(i)));
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(terms.contains(QStringLiteral("%1. ").arg(i)));
    EXPECT_TRUE(privacy.startsWith(QStringLiteral("1. Informações coletadas\n")));
    // Sections in the terms are split by a blank line, and bulleted items use "• ".
    EXPECT_TRUE(terms.contains(QStringLiteral("\n\n9. Contato\n")));
    EXPECT_TRUE(terms.contains(QStringLiteral("• ")));
}

namespace {
// An empty owner leaves out the accountEmail key, while an empty string stores the key with an
// empty value, which is a different case.
Json entry(int id, std::optional<std::string> owner) {
    Json e = {{"game", {{"id", id}}}};
    if (owner) e["accountEmail"] = *owner;
    return e;
}
} // namespace

TEST(AccountCleanup, OnlyTheDeletedAccountsQueuedWorkGoes) {
    AppState s;
    // Entry 1 has no owner, 3 belongs to the deleted account and 4 has an empty owner. Only 2,
    // owned by another account, survives, so unowned work is dropped along with the account's own.
    s.pendingSaves = {entry(1, std::nullopt), entry(2, "outra@x.com"), entry(3, "eu@x.com"),
                      entry(4, "")};
    // Pushes follow the same rule: id 5, with no owner, goes, and id 6, of the other account,
    // stays.
    s.pendingGamePushes = {Json{{"id", 5}}, Json{{"id", 6}, {"accountEmail", "outra@x.com"}}};
    const AppState after = withoutAccountQueues(s, QStringLiteral("eu@x.com"));
    ASSERT_EQ(after.pendingSaves.size(), 1);
    EXPECT_EQ(after.pendingSaves[0], entry(2, "outra@x.com"));
    ASSERT_EQ(after.pendingGamePushes.size(), 1);
    EXPECT_EQ(after.pendingGamePushes[0]["id"], 6);
}

TEST(AccountCleanup, PicturesAreRemovedOnlyInsideTheImagesFolder) {
    QTemporaryDir dir;
    const QString images = dir.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(images));
    const auto touch = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    };
    // Two files inside images and one beside it, each given a few bytes so that it exists on disk.
    const QString logo = images + QStringLiteral("/team_1_100.png");
    const QString photo = images + QStringLiteral("/player_2_200.png");
    const QString outside = dir.filePath(QStringLiteral("notes.txt"));
    touch(logo);
    touch(photo);
    touch(outside);

    AppState s;
    s.teamLogos.insert(1, logo);
    s.teamLogos.insert(7, logo);
    s.playerAvatars.insert(2, photo);
    // Through "..", this resolves to notes.txt beside the images folder.
    s.playerAvatars.insert(3, images + QStringLiteral("/../notes.txt"));
    s.playerAvatars.insert(4, images); // the folder itself
    const QStringList paths = accountPicturePaths(s);
    // Five map values give four paths, because the logo shared by teams 1 and 7 appears once.
    EXPECT_EQ(paths.size(), 4);

    // Only the logo and the photo are deleted. The ".." path escapes the images folder and the
    // folder path is not a file inside it, so both stay, as the exists checks confirm.
    EXPECT_EQ(removePictureFiles(paths, images, {}), 2);
    EXPECT_FALSE(QFile::exists(logo));
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QDir(images).exists());
    // Against a folder that does not exist, nothing is removed and the count is 0.
    EXPECT_EQ(removePictureFiles(paths, dir.filePath(QStringLiteral("missing")), {}), 0);
}
