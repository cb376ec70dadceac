#include "core/navigation/app_nav_dest.h"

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
    return {};
}

char32_t appNavIcon(AppNavDest dest) {
    switch (dest) {
    case AppNavDest::home:
        return 0xE9B2;
    case AppNavDest::teams:
        return 0xF233;
    case AppNavDest::scout:
        return 0xEA26;
    case AppNavDest::training:
        return 0xEB43;
    case AppNavDest::standings:
        return 0xF20C;
    case AppNavDest::reports:
        return 0xF092;
    case AppNavDest::settings:
        return 0xE8B8;
    }
    return 0;
}

} // namespace tessaly
