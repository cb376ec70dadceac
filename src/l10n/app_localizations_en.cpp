/*
 * English table: the settings label returned by AppLocalizationsEn.
 */
#include "l10n/app_localizations.h"

namespace tessaly {

QString AppLocalizationsEn::settings() const { return QStringLiteral("Settings"); }

} // namespace tessaly
