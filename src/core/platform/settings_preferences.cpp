#include "core/platform/settings_preferences.h"

namespace tessaly {

SettingsPreferences::SettingsPreferences() : _settings(std::make_unique<QSettings>()) {}

SettingsPreferences::SettingsPreferences(const QString &iniFilePath)
    : _settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

bool SettingsPreferences::isOpen() const { return _settings->status() == QSettings::NoError; }

QVariant SettingsPreferences::value(const QString &key) const { return _settings->value(key); }

void SettingsPreferences::setValue(const QString &key, const QVariant &value) {
    _settings->setValue(key, value);
    _settings->sync();
}

void SettingsPreferences::remove(const QString &key) {
    _settings->remove(key);
    _settings->sync();
}

} // namespace tessaly
