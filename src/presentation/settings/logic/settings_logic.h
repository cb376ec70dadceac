#pragma once

#include "core/app_state/app_state.h"
#include "core/theme/app_tokens.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tessaly::settings {

// The preset the state names; no name, or a name that is no preset, is darkBlue.
AppThemePreset currentPresetOf(const AppState &state);

// Body width of the settings dialogs: the window less 124, at most `max` less 44, never
// negative.
double settingsModalBodyWidth(double windowWidth, double max);

// What a theme row shows of its preset: the preset's accent pulled toward white (30 %) on
// a dark theme in use or toward black (34 %) on a light one, and its faint square behind.
QColor themePreviewColor(AppThemePreset preset, bool darkInUse);
QColor themePreviewBackground(AppThemePreset preset, bool darkInUse);

// The first complaint about a password change, checked in this order on the texts exactly
// as typed: none when the change may be sent.
std::optional<QString> passwordChangeError(const QString &current, const QString &next,
                                           const QString &repeat);

// The typed confirmation of the account deletion, trimmed and in upper case, is the word.
inline constexpr const char16_t *kDeleteConfirmationWord = u"EXCLUIR";
bool deleteConfirmationMatches(const QString &typed);

// The toast of a failed deletion, from the failure's text form: a general failure's own
// sentence, otherwise the fixed connection sentence.
QString deleteFailureMessage(const QString &failureText);

// Shown when the server no longer accepts the session during an account action.
QString sessionExpiredMessage();

// The version row's title.
QString versionTitle(const QString &version);

// ---- The page's sections and rows ----

// What a row does when tapped; `accountEmail` and `version` only show.
enum class SettingsAction {
    pickTheme,
    toggleHaptics,
    language,
    accountEmail,
    changePassword,
    disconnect,
    deleteAccount,
    version,
    privacy,
    terms
};

struct SettingsRowModel {
    SettingsAction action;
    char32_t icon;
    QString title;
    QString subtitle;
    bool danger = false;
    AppThemePreset preset = AppThemePreset::darkBlue; // the row's preset, for pickTheme
};

struct SettingsSectionModel {
    char32_t icon;
    QString title;
    QList<SettingsRowModel> rows;
};

// The page from top to bottom: appearance (one row per preset, in the enumeration's order),
// live scouting, language, account and about.
QList<SettingsSectionModel> settingsSections();

QString themeTitle(AppThemePreset preset);
char32_t themeIcon(AppThemePreset preset);
QString themeSubtitle(AppThemePreset preset);

// The two legal texts, as plain text with numbered sections.
QString privacyPolicyText();
QString termsOfUseText();

} // namespace tessaly::settings
