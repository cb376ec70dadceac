#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

namespace tessaly {

// A point in time with microsecond precision that remembers whether it is UTC or local
// time, because the stored text form depends on both ("...000123" only when the
// microseconds are not zero, "Z" only for UTC).
class DateTime {
public:
    DateTime() = default;
    static DateTime fromMicrosSinceEpoch(qint64 micros, bool isUtc);
    static DateTime fromQDateTime(const QDateTime &dt);
    static DateTime now();

    // Accepts the ISO-8601 forms: date only, or date, 'T' or blank, time with optional
    // fraction, then optional 'Z' or a +hh[:mm] offset (which yields UTC).
    static std::optional<DateTime> parse(const QString &text);
    // The same for UTF-8 text.
    static std::optional<DateTime> parseUtf8(std::string_view text);

    QString toIso8601String() const;
    QDateTime toQDateTime() const;
    DateTime toUtc() const { return fromMicrosSinceEpoch(_micros, true); }
    DateTime toLocal() const { return fromMicrosSinceEpoch(_micros, false); }

    qint64 microsSinceEpoch() const { return _micros; }
    qint64 millisSinceEpoch() const;
    bool isUtc() const { return _utc; }

    friend bool operator==(const DateTime &a, const DateTime &b) {
        return a._micros == b._micros && a._utc == b._utc;
    }
    bool isBefore(const DateTime &o) const { return _micros < o._micros; }
    bool isAfter(const DateTime &o) const { return _micros > o._micros; }

private:
    qint64 _micros = 0;
    bool _utc = false;
};

} // namespace tessaly
