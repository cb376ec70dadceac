#include "domain/date_time.h"
#include "support/in_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tessaly;
using tessaly::test::InTimeZone;

namespace {

QString qtLocalText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

} // namespace

// Local times are converted with a per-hour offset cache; around daylight-saving changes
// it must agree with Qt's own conversion minute by minute, both ways.
TEST(DateTimeZone, LocalConversionsAgreeWithQtAcrossDaylightSavingChanges) {
    InTimeZone berlin("Europe/Berlin");
    for (const char *day :
         {"2021-03-28T00:00:00Z", "2021-10-31T00:00:00Z", "2021-07-01T00:00:00Z"}) {
        const qint64 start =
            QDateTime::fromString(QString::fromLatin1(day), Qt::ISODate).toMSecsSinceEpoch();
        for (qint64 ms = start - 6 * 3600000LL; ms < start + 30 * 3600000LL; ms += 7 * 60000 + 1) {
            const DateTime local = DateTime::fromMicrosSinceEpoch(ms * 1000, false);
            ASSERT_EQ(local.toIso8601String(), qtLocalText(ms)) << ms;

            const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            const QString text = wall.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
            const QDateTime expected(
                wall.date(), QTime(wall.time().hour(), wall.time().minute(), wall.time().second()),
                Qt::LocalTime);
            const auto parsed = DateTime::parse(text);
            ASSERT_TRUE(parsed) << text.toStdString();
            // A wall time that the autumn change repeats names either instant; every other
            // one names exactly Qt's.
            const bool repeated = QDateTime::fromMSecsSinceEpoch(
                                      expected.toMSecsSinceEpoch() - 3600000, Qt::LocalTime)
                                          .time() == expected.time() ||
                                  QDateTime::fromMSecsSinceEpoch(
                                      expected.toMSecsSinceEpoch() + 3600000, Qt::LocalTime)
                                          .time() == expected.time();
            if (repeated)
                ASSERT_EQ(parsed->toIso8601String(), text + QStringLiteral(".000"));
            else
                ASSERT_EQ(parsed->millisSinceEpoch(), expected.toMSecsSinceEpoch())
                    << text.toStdString();
        }
    }
}
