/*
 * Spanish table: the settings label returned by AppLocalizationsEs.
 */
#include "l10n/app_localizations.h"

namespace tessaly {

QString AppLocalizationsEs::settings() const { return QStringLiteral("Configuración"); }

} // namespace tessaly
