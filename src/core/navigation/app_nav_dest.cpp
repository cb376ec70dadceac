/*
 * Maps each navigation destination to its Portuguese label and to its glyph code point, using one
 * switch per mapping. A new destination needs a case in both switches as well as an entry in
 * kAllAppNavDests.
 */
#include "core/navigation/app_nav_dest.h"
#include "core/theme/app_icons.h"

namespace tessaly {

QString appNavLabel(AppNavDest dest) {
    switch (dest) {
    case AppNavDest::home:
        return QStringLiteral("Início");
    case AppNavDest::teams:
        return QStringLiteral("Times e elenco");
    case AppNavDest::scout:
        return QStringLiteral("Scout ao vivo");
    case AppNavDest::training:
        return QStringLiteral("Treinos");
    case AppNavDest::standings:
        return QStringLiteral("Classificação");
    case AppNavDest::reports:
        return QStringLiteral("Relatórios");
    case AppNavDest::settings:
        return QStringLiteral("Configurações");
    }
    // Reached only for a value that is none of the enumerators, which yields an empty label.
    return {};
}

char32_t appNavIcon(AppNavDest dest) {
    switch (dest) {
    case AppNavDest::home:
        return glyph::home;
    case AppNavDest::teams:
        return glyph::groups;
    case AppNavDest::scout:
        return glyph::basketball;
    case AppNavDest::training:
        return glyph::fitnessCenter;
    case AppNavDest::standings:
        return glyph::leaderboard;
    case AppNavDest::reports:
        return glyph::insights;
    case AppNavDest::settings:
        return glyph::settings;
    }
    // Likewise reached only for a value outside the enumerators, giving code point 0.
    return 0;
}

} // namespace tessaly
