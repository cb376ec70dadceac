/*
 * Keeps preferences in a QSettings store, the platform's default one or an INI file, and writes
 * each change through to disk at once.
 */
#include "core/platform/settings_preferences.h"

namespace tessaly {

SettingsPreferences::SettingsPreferences() : m_settings(std::make_unique<QSettings>()) {}

SettingsPreferences::SettingsPreferences(const QString &iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

// Any QSettings error, such as an unreadable file, counts as not open.
bool SettingsPreferences::isOpen() const { return m_settings->status() == QSettings::NoError; }

QVariant SettingsPreferences::value(const QString &key) const { return m_settings->value(key); }

void SettingsPreferences::setValue(const QString &key, const QVariant &value) {
    m_settings->setValue(key, value);
    // Synced on every change, so a crash loses nothing already set.
    m_settings->sync();
}

void SettingsPreferences::remove(const QString &key) {
    m_settings->remove(key);
    m_settings->sync();
}

} // namespace tessaly
