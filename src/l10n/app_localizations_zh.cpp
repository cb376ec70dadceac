/*
 * Chinese table: the settings label returned by AppLocalizationsZh.
 */
#include "l10n/app_localizations.h"

namespace tessaly {

QString AppLocalizationsZh::settings() const { return QStringLiteral("设置"); }

} // namespace tessaly
