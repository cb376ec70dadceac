#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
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
    // The first instant whose local wall-clock reading is the given one or later, the same
    // whatever was converted before: the first occurrence of a reading that the clock's change
    // back repeats, the change itself for one that its change forward skips (so a day's
    // midnight gives the start of that day).
    static DateTime firstAtOrAfterLocal(const QDate &date, const QTime &time);

    // Accepts the ISO-8601 forms: date only, or date, 'T' or blank, time with optional
    // fraction, then optional 'Z' or a +hh[:mm] offset (which yields UTC). A local reading
    // names the instant firstAtOrAfterLocal gives, so one that a change forward skips (a
    // hand-edited or imported time) reads as the change and sorts before the later readings.
    static std::optional<DateTime> parse(const QString &text);
    // The same for UTF-8 text.
    static std::optional<DateTime> parseUtf8(std::string_view text);

    QString toIso8601String() const;
    QDateTime toQDateTime() const;
    DateTime toUtc() const { return fromMicrosSinceEpoch(m_micros, true); }
    DateTime toLocal() const { return fromMicrosSinceEpoch(m_micros, false); }

    qint64 microsSinceEpoch() const { return m_micros; }
    qint64 millisSinceEpoch() const;
    bool isUtc() const { return m_utc; }

    friend bool operator==(const DateTime &a, const DateTime &b) {
        return a.m_micros == b.m_micros && a.m_utc == b.m_utc;
    }
    bool isBefore(const DateTime &o) const { return m_micros < o.m_micros; }
    bool isAfter(const DateTime &o) const { return m_micros > o.m_micros; }

private:
    qint64 m_micros = 0;
    bool m_utc = false;
};

} // namespace tessaly
