/*
 * Portuguese table: the settings label returned by AppLocalizationsPt.
 */
#include "l10n/app_localizations.h"

namespace tessaly {

QString AppLocalizationsPt::settings() const { return QStringLiteral("Configurações"); }

} // namespace tessaly
