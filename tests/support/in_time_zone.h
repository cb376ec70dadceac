#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace tessaly::test {

// Runs the scope with the process in another time zone, restoring the previous one.
class InTimeZone {
public:
    explicit InTimeZone(const char *zone)
        : m_previous(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~InTimeZone() {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    InTimeZone(const InTimeZone &) = delete;
    InTimeZone &operator=(const InTimeZone &) = delete;

private:
    QByteArray m_previous;
    bool m_had;
};

} // namespace tessaly::test
