/*
 * Hindi table: the settings label returned by AppLocalizationsHi.
 */
#include "l10n/app_localizations.h"

namespace tessaly {

QString AppLocalizationsHi::settings() const { return QStringLiteral("सेटिंग्स"); }

} // namespace tessaly
