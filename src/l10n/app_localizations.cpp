/*
 * Maps a locale to its string catalogue by language alone: the delegate checks the language
 * against five codes, and load builds the matching AppLocalizations subclass or throws for any
 * other language.
 */
#include "l10n/app_localizations.h"

#include <stdexcept>

namespace tessaly {

const QStringList &AppLocalizations::supportedLanguageCodes() {
    static const QStringList codes = {QStringLiteral("en"), QStringLiteral("es"),
                                      QStringLiteral("hi"), QStringLiteral("pt"),
                                      QStringLiteral("zh")};
    return codes;
}

QString canonicalLanguageCode(const QLocale &locale) {
    // Region and script are ignored, so Brazilian Portuguese and Portuguese from Portugal both
    // give "pt".
    return QLocale::languageToCode(locale.language());
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
    const QString code = canonicalLanguageCode(locale);
    if (code == u"en") return std::make_unique<AppLocalizationsEn>(code);
    if (code == u"es") return std::make_unique<AppLocalizationsEs>(code);
    if (code == u"hi") return std::make_unique<AppLocalizationsHi>(code);
    if (code == u"pt") return std::make_unique<AppLocalizationsPt>(code);
    if (code == u"zh") return std::make_unique<AppLocalizationsZh>(code);
    // These branches must name the same codes as supportedLanguageCodes, or isSupported would
    // accept a locale that load then rejects.
    throw std::invalid_argument(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
            .arg(locale.name())
            .toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
    return AppLocalizations::supportedLanguageCodes().contains(canonicalLanguageCode(locale));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) const {
    return lookupAppLocalizations(locale);
}

} // namespace tessaly
