/*
 * Loads Qt's own qtbase Brazilian Portuguese catalogue from Qt's translations folder into a
 * translator parented to the application, then installs it.
 */
#include "presentation/kit/app_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tessaly {

bool installStandardTexts(QCoreApplication &app) {
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        // A failed load installs nothing; the caller learns of it from false.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tessaly
