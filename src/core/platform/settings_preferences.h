#pragma once

#include "core/platform/preferences.h"

#include <QSettings>

#include <memory>

namespace tessaly {

class SettingsPreferences final : public Preferences {
public:
    // The platform's usual place for the application's settings.
    SettingsPreferences();
    // An INI file at the given path (tests use one in a temporary folder).
    explicit SettingsPreferences(const QString &iniFilePath);

    bool isOpen() const override;
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tessaly
