#include "domain/date_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>

namespace tessaly {
namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

constexpr qint64 kMsPerHour = 3600LL * 1000;
constexpr qint64 kMsPerDay = 24 * kMsPerHour;
constexpr qint64 kJulianDayOfEpoch = 2440588;

// The C library re-reads the zone database on every local-time conversion, which made
// writing and reading a long event history slow. Offsets change only at zone transitions,
// so each thread keeps the offset of the last hour it converted, trusted only when both
// ends of that hour agree; an hour holding a transition is converted instant by instant.
int localOffsetSecondsAt(qint64 utcMs) {
    struct Hour {
        qint64 index = std::numeric_limits<qint64>::min();
        int offset = 0;
    };
    thread_local Hour cached;
    const qint64 hour = floorDiv(utcMs, kMsPerHour);
    if (hour == cached.index) return cached.offset;
    const auto offsetAt = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
    };
    const int first = offsetAt(hour * kMsPerHour);
    if (offsetAt(hour * kMsPerHour + kMsPerHour - 1) != first) return offsetAt(utcMs);
    cached = {hour, first};
    return first;
}

// Milliseconds of a wall-clock reading counted as if it were UTC.
qint64 wallMs(const QDate &date, const QTime &time) {
    return (date.toJulianDay() - kJulianDayOfEpoch) * kMsPerDay + time.msecsSinceStartOfDay();
}

qint64 offsetMsAt(qint64 utcMs) { return localOffsetSecondsAt(utcMs) * 1000LL; }

// The instant of a local wall-clock reading (counted as if it were UTC). A reading that a
// change back repeats names its first occurrence; one that a change forward skips names the
// change itself, the first instant whose reading is later. Qt would read a skipped reading
// with the offset before the change, an hour past the change, so that 02:30 on a spring
// night would sort after 03:15. The instants are found from the zone's offsets alone, which
// are the same whatever was converted before: the C library's own conversion of a repeated
// reading depends on its previous call.
qint64 utcMsOfLocalWall(qint64 wall) {
    // No zone is a day away from UTC, so the instant lies within a day of the reading, and
    // the offsets a day either side are those before and after any change near it.
    const qint64 before = offsetMsAt(wall - kMsPerDay);
    const qint64 after = offsetMsAt(wall + kMsPerDay);
    qint64 candidates[] = {before, after, offsetMsAt(wall - before), offsetMsAt(wall - after)};
    // The larger offset gives the earlier instant.
    std::sort(std::begin(candidates), std::end(candidates), std::greater<>());
    for (const qint64 offset : candidates)
        if (offsetMsAt(wall - offset) == offset) return wall - offset;
    if (after <= before) return wall - before;
    // The change lies after the last instant read with the offset before it and no later than
    // the first read with the offset after it.
    qint64 lastBefore = wall - after;
    qint64 firstAfter = wall - before;
    while (firstAfter - lastBefore > 1) {
        const qint64 middle = lastBefore + (firstAfter - lastBefore) / 2;
        (offsetMsAt(middle) == before ? lastBefore : firstAfter) = middle;
    }
    return firstAfter;
}

// The instant of a local wall-clock time, with the same per-thread hour cache. An hour is
// trusted only when the offset is the same from three hours before it to three hours after
// it, so that it is neither skipped nor repeated by a transition; other hours are converted
// reading by reading.
qint64 utcMsOfLocal(const QDate &date, const QTime &time) {
    struct Hour {
        qint64 index = std::numeric_limits<qint64>::min();
        qint64 offsetMs = 0;
    };
    thread_local Hour cached;
    const qint64 wall = wallMs(date, time);
    const qint64 hour = floorDiv(wall, kMsPerHour);
    if (hour == cached.index) return wall - cached.offsetMs;
    const qint64 startWall = hour * kMsPerHour;
    const qint64 endWall = startWall + kMsPerHour - 1;
    const qint64 startUtc = utcMsOfLocalWall(startWall);
    const qint64 endUtc = utcMsOfLocalWall(endWall);
    const qint64 offsetMs = startWall - startUtc;
    const auto offsetIs = [offsetMs](qint64 utcMs) {
        return localOffsetSecondsAt(utcMs) * 1000LL == offsetMs;
    };
    const bool steady = endWall - endUtc == offsetMs && offsetIs(startUtc - 3 * kMsPerHour) &&
                        offsetIs(startUtc) && offsetIs(endUtc) && offsetIs(endUtc + 3 * kMsPerHour);
    if (!steady) return utcMsOfLocalWall(wall);
    cached = {hour, offsetMs};
    return wall - offsetMs;
}

// Appends the value in decimal, zero-padded to the width.
void appendPadded(QString &s, qint64 value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) s += u'0';
    while (n > 0) s += QLatin1Char(digits[--n]);
}

void appendYear(QString &s, int y) {
    if (y >= 0 && y <= 9999) {
        appendPadded(s, y, 4);
        return;
    }
    s += y < 0 ? u'-' : u'+';
    appendPadded(s, qAbs(qint64(y)), 6);
}

} // namespace

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool isUtc) {
    DateTime d;
    d.m_micros = micros;
    d.m_utc = isUtc;
    return d;
}

DateTime DateTime::fromQDateTime(const QDateTime &dt) {
    return fromMicrosSinceEpoch(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::now() {
    return fromMicrosSinceEpoch(QDateTime::currentMSecsSinceEpoch() * 1000, false);
}

DateTime DateTime::firstAtOrAfterLocal(const QDate &date, const QTime &time) {
    return fromMicrosSinceEpoch(utcMsOfLocal(date, time) * 1000, false);
}

qint64 DateTime::millisSinceEpoch() const { return floorDiv(m_micros, 1000); }

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIso8601String() const {
    const qint64 ms = millisSinceEpoch();
    const qint64 wall = m_utc ? ms : ms + localOffsetSecondsAt(ms) * 1000LL;
    const qint64 day = floorDiv(wall, kMsPerDay);
    const qint64 msOfDay = wall - day * kMsPerDay;
    const QDate d = QDate::fromJulianDay(kJulianDayOfEpoch + day);
    const int micro = int(m_micros - ms * 1000);
    QString s;
    s.reserve(32);
    appendYear(s, d.year());
    s += u'-';
    appendPadded(s, d.month(), 2);
    s += u'-';
    appendPadded(s, d.day(), 2);
    s += u'T';
    appendPadded(s, msOfDay / kMsPerHour, 2);
    s += u':';
    appendPadded(s, msOfDay / 60000 % 60, 2);
    s += u':';
    appendPadded(s, msOfDay / 1000 % 60, 2);
    s += u'.';
    appendPadded(s, msOfDay % 1000, 3);
    if (micro != 0) appendPadded(s, micro, 3);
    if (m_utc) s += u'Z';
    return s;
}

namespace {

// The fields of an ISO-8601 text, as the parse reads them.
struct IsoParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 fracMicros = 0;
    bool hasZone = false;
    qint64 offsetMinutes = 0;
};

std::optional<DateTime> fromParts(const IsoParts &p) {
    const QDate date(p.year, p.month, p.day);
    if (!date.isValid()) return std::nullopt;
    if (p.hour > 24 || p.minute > 59 || p.second > 59) return std::nullopt;

    // Hour 24 is accepted as the end of the day, as ISO-8601 allows.
    const qint64 dayMicros =
        ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000000LL + p.fracMicros;
    if (!p.hasZone) {
        // Adding a duration to local midnight would be wrong across a DST change; build the
        // wall-clock time directly when it is an ordinary time of day.
        if (p.hour < 24) {
            const QTime time(p.hour, p.minute, p.second);
            const qint64 utcMs = utcMsOfLocal(date, time);
            // Every fraction of a skipped second is the change as well.
            const bool skipped = utcMs + offsetMsAt(utcMs) != wallMs(date, time);
            return DateTime::fromMicrosSinceEpoch(utcMs * 1000 + (skipped ? 0 : p.fracMicros),
                                                  false);
        }
        const qint64 ms = utcMsOfLocal(date, QTime(0, 0));
        return DateTime::fromMicrosSinceEpoch(ms * 1000 + dayMicros, false);
    }
    const qint64 epochDayMicros = qint64(QDate(1970, 1, 1).daysTo(date)) * 86400LL * 1000000LL;
    return DateTime::fromMicrosSinceEpoch(
        epochDayMicros + dayMicros - p.offsetMinutes * 60LL * 1000000LL, true);
}

// The form this application writes, "YYYY-MM-DDTHH:MM:SS[.fraction][Z]", read without the
// regular expression: the data file holds one per event. Any other text gives none and is
// left to the full reading, which reads this form to the same fields.
std::optional<IsoParts> writtenForm(std::string_view t) {
    const auto digits = [&t](size_t at, size_t n, int &out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    IsoParts p;
    if (!digits(0, 4, p.year) || !digits(5, 2, p.month) || !digits(8, 2, p.day) ||
        !digits(11, 2, p.hour) || !digits(14, 2, p.minute) || !digits(17, 2, p.second))
        return std::nullopt;
    size_t i = 19;
    if (i < t.size() && t[i] == '.') {
        ++i;
        const size_t first = i;
        qint64 micros = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            if (i - first < 6) micros = micros * 10 + (t[i] - '0');
            ++i;
        }
        if (i == first) return std::nullopt;
        for (size_t n = std::min<size_t>(i - first, 6); n < 6; ++n) micros *= 10;
        p.fracMicros = micros;
    }
    if (i < t.size() && t[i] == 'Z') {
        p.hasZone = true;
        ++i;
    }
    if (i != t.size()) return std::nullopt;
    return p;
}

} // namespace

std::optional<DateTime> DateTime::parse(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    if (text.size() >= 19 && text.size() <= 40) {
        char ascii[40];
        bool plain = true;
        for (qsizetype i = 0; i < text.size() && plain; ++i) {
            const char16_t c = text[i].unicode();
            plain = c < 0x80;
            ascii[i] = char(c);
        }
        if (plain)
            if (const auto parts = writtenForm(std::string_view(ascii, size_t(text.size()))))
                return fromParts(*parts);
    }
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    IsoParts p;
    p.year = m.captured(1).toInt();
    p.month = m.captured(2).toInt();
    p.day = m.captured(3).toInt();
    p.hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    p.minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    p.second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QString frac = m.captured(7).left(6).leftJustified(6, u'0');
    p.fracMicros = m.captured(7).isEmpty() ? 0 : frac.toLongLong();
    const QString zone = m.captured(8);
    p.hasZone = !zone.isEmpty();
    if (p.hasZone && zone != u"Z" && zone != u"z") {
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        const QString digits = QString(zone.mid(1)).remove(u':');
        p.offsetMinutes = sign * (digits.left(2).toInt() * 60 +
                                  (digits.size() > 2 ? digits.mid(2, 2).toInt() : 0));
    }
    return fromParts(p);
}

std::optional<DateTime> DateTime::parseUtf8(std::string_view text) {
    if (const auto parts = writtenForm(text)) return fromParts(*parts);
    return parse(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace tessaly
