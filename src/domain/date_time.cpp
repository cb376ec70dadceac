#include "domain/date_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

namespace tessaly {
namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString pad(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

QString yearText(int y) {
    if (y >= 0 && y <= 9999) return pad(y, 4);
    return (y < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(qAbs(y), 6);
}

} // namespace

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool isUtc) {
    DateTime d;
    d._micros = micros;
    d._utc = isUtc;
    return d;
}

DateTime DateTime::fromQDateTime(const QDateTime &dt) {
    return fromMicrosSinceEpoch(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::now() {
    return fromMicrosSinceEpoch(QDateTime::currentMSecsSinceEpoch() * 1000, false);
}

qint64 DateTime::millisSinceEpoch() const { return floorDiv(_micros, 1000); }

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIso8601String() const {
    const QDateTime dt = toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int micro = int(_micros - millisSinceEpoch() * 1000);
    QString s = yearText(d.year()) + u'-' + pad(d.month(), 2) + u'-' + pad(d.day(), 2) + u'T' +
                pad(t.hour(), 2) + u':' + pad(t.minute(), 2) + u':' + pad(t.second(), 2) + u'.' +
                pad(t.msec(), 3);
    if (micro != 0) s += pad(micro, 3);
    if (_utc) s += u'Z';
    return s;
}

std::optional<DateTime> DateTime::parse(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
    const QString frac = m.captured(7).left(6).leftJustified(6, u'0');
    const qint64 fracMicros = m.captured(7).isEmpty() ? 0 : frac.toLongLong();

    // Hour 24 is accepted as the end of the day, as ISO-8601 allows.
    const qint64 dayMicros =
        ((qint64(hour) * 60 + minute) * 60 + second) * 1000000LL + fracMicros;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
        const qint64 ms = midnight.toMSecsSinceEpoch();
        // Adding a duration to local midnight would be wrong across a DST change; build the
        // wall-clock time directly when it is an ordinary time of day.
        if (hour < 24) {
            const QDateTime wall(date, QTime(hour, minute, second), Qt::LocalTime);
            return fromMicrosSinceEpoch(wall.toMSecsSinceEpoch() * 1000 + fracMicros, false);
        }
        return fromMicrosSinceEpoch(ms * 1000 + dayMicros, false);
    }
    qint64 offsetMinutes = 0;
    if (zone != u"Z" && zone != u"z") {
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        const QString digits = QString(zone.mid(1)).remove(u':');
        offsetMinutes = sign * (digits.left(2).toInt() * 60 + (digits.size() > 2 ? digits.mid(2, 2).toInt() : 0));
    }
    const qint64 epochDayMicros = qint64(QDate(1970, 1, 1).daysTo(date)) * 86400LL * 1000000LL;
    return fromMicrosSinceEpoch(epochDayMicros + dayMicros - offsetMinutes * 60LL * 1000000LL, true);
}

} // namespace tessaly
