#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

namespace tessaly {

// The translation table. The interface is written in Portuguese in the screens; the table
// carries only the word for settings, in five languages.
class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // The canonical language code the table was made for.
    const QString &localeName() const { return m_localeName; }
    virtual QString settings() const = 0;

    // Language codes with a table: en, es, hi, pt, zh.
    static const QStringList &supportedLanguageCodes();

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"))
        : AppLocalizations(std::move(localeName)) {}
    QString settings() const override;
};

class AppLocalizationsEs final : public AppLocalizations {
public:
    explicit AppLocalizationsEs(QString localeName = QStringLiteral("es"))
        : AppLocalizations(std::move(localeName)) {}
    QString settings() const override;
};

class AppLocalizationsHi final : public AppLocalizations {
public:
    explicit AppLocalizationsHi(QString localeName = QStringLiteral("hi"))
        : AppLocalizations(std::move(localeName)) {}
    QString settings() const override;
};

class AppLocalizationsPt final : public AppLocalizations {
public:
    explicit AppLocalizationsPt(QString localeName = QStringLiteral("pt"))
        : AppLocalizations(std::move(localeName)) {}
    QString settings() const override;
};

class AppLocalizationsZh final : public AppLocalizations {
public:
    explicit AppLocalizationsZh(QString localeName = QStringLiteral("zh"))
        : AppLocalizations(std::move(localeName)) {}
    QString settings() const override;
};

// The language code of a locale in the canonical form ("pt" for pt_BR and pt_PT).
QString canonicalLanguageCode(const QLocale &locale);

// The table for the locale's language (country and script are not looked at). Throws
// std::invalid_argument for a language without a table.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// How the root window picks the table: it asks `isSupported` before `load`.
class AppLocalizationsDelegate {
public:
    bool isSupported(const QLocale &locale) const;
    // Synchronous, so the first frame already has the table.
    std::unique_ptr<AppLocalizations> load(const QLocale &locale) const;
    bool shouldReload(const AppLocalizationsDelegate &) const { return false; }
};

} // namespace tessaly
