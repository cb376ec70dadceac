#pragma once

#include <QString>

namespace tessaly {

// The name under which the server lists what belongs to this operating system
// (for example the update package of the version answer).
inline QString osPlatformKey() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace tessaly
