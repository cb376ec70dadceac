#include "domain/date_time.h"
#include "domain/models.h"
#include "support/in_time_zone.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly;
using tessaly::test::InTimeZone;

namespace {

QString qtLocalText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// The day and the time of day of a "yyyy-MM-ddTHH:mm:ss" reading, taken apart without a
// conversion (a reading the clock skips is no valid local QDateTime).
QDate dayOfReading(const char *reading) {
    return QDate::fromString(QString::fromLatin1(reading).left(10), Qt::ISODate);
}
QTime timeOfReading(const char *reading) {
    return QTime::fromString(QString::fromLatin1(reading).mid(11), Qt::ISODate);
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
            // A wall time that the autumn change repeats names its first pass, which Qt names
            // only when the C library's previous conversion leads it there; one that the spring
            // change skips names the change, where Qt reads it an hour later; every other one
            // names exactly Qt's.
            const qint64 qtMs = expected.toMSecsSinceEpoch();
            const qint64 hourEarlier = qtMs - 3600000;
            const bool repeatedEarlier = qtLocalText(hourEarlier) == qtLocalText(qtMs);
            const bool skipped = qtLocalText(qtMs) != text + QStringLiteral(".000");
            const qint64 change =
                QDateTime(wall.date(), QTime(3, 0), Qt::LocalTime).toMSecsSinceEpoch();
            ASSERT_EQ(parsed->millisSinceEpoch(), skipped           ? change
                                                  : repeatedEarlier ? hourEarlier
                                                                    : qtMs)
                << text.toStdString();
        }
    }
}

// A reading of the hour that the clock's change back repeats always names its first pass,
// whatever was converted before it: the C library's own choice follows its previous call.
TEST(DateTimeZone, ARepeatedReadingIsItsFirstPassWhateverWasReadBefore) {
    struct Case {
        const char *zone;
        const char *reading;
        const char *firstPass;
        const char *readBefore[2]; // a summer and a winter day
    };
    const Case cases[] = {
        {"Europe/Berlin",
         "2024-10-27T02:30:00",
         "2024-10-27T00:30:00Z",
         {"2024-07-01", "2024-12-01"}},
        {"America/Sao_Paulo",
         "2018-02-17T23:30:00",
         "2018-02-18T01:30:00Z",
         {"2018-01-10", "2018-06-10"}},
    };
    for (const Case &c : cases) {
        InTimeZone zone(c.zone);
        const qint64 expected =
            DateTime::parse(QString::fromLatin1(c.firstPass))->millisSinceEpoch();
        for (const char *before : {static_cast<const char *>(nullptr), c.readBefore[0],
                                   c.readBefore[1], c.readBefore[0]}) {
            if (before != nullptr) {
                const QDate day = QDate::fromString(QString::fromLatin1(before), Qt::ISODate);
                QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
                DateTime::parse(QString::fromLatin1(before) + QStringLiteral("T12:00:00"));
            }
            const auto parsed = DateTime::parse(QString::fromLatin1(c.reading));
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->millisSinceEpoch(), expected)
                << c.zone << ' ' << (before ? before : "");
            EXPECT_EQ(parsed->toIso8601String(),
                      QString::fromLatin1(c.reading) + QStringLiteral(".000"));
            EXPECT_EQ(
                DateTime::firstAtOrAfterLocal(dayOfReading(c.reading), timeOfReading(c.reading))
                    .millisSinceEpoch(),
                expected)
                << c.zone;
        }
    }
}

// The first instant at or after a reading that the clock's change forward skips is the change
// itself (the start of a day whose midnight is skipped); other readings name their instant.
TEST(DateTimeZone, TheFirstInstantAtOrAfterASkippedReadingIsTheChange) {
    struct Case {
        const char *zone;
        const char *reading;
        const char *instant;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2021-03-28T02:30:00", "2021-03-28T01:00:00Z"},
        {"Europe/Berlin", "2021-03-28T02:00:00", "2021-03-28T01:00:00Z"},
        {"Europe/Berlin", "2021-03-28T01:59:00", "2021-03-28T00:59:00Z"},
        {"Europe/Berlin", "2021-03-28T03:00:00", "2021-03-28T01:00:00Z"},
        {"America/Sao_Paulo", "2018-11-04T00:00:00", "2018-11-04T03:00:00Z"},
        {"America/Sao_Paulo", "2018-11-04T00:59:00", "2018-11-04T03:00:00Z"},
        {"America/Sao_Paulo", "2018-11-04T01:00:00", "2018-11-04T03:00:00Z"},
    };
    for (const Case &c : cases) {
        InTimeZone zone(c.zone);
        EXPECT_EQ(DateTime::firstAtOrAfterLocal(dayOfReading(c.reading), timeOfReading(c.reading))
                      .toUtc()
                      .toIso8601String(),
                  QString::fromLatin1(c.instant).chopped(1) + QStringLiteral(".000Z"))
            << c.zone << ' ' << c.reading;
    }
}

// A game time inside the hour that the spring change skips (a hand-edited or imported file)
// reads as the change, however it reaches the application: it sorts between the last reading
// before the change and the first after it, and the report's day bounds agree with it.
TEST(DateTimeZone, ASkippedReadingIsTheChangeAndSortsBeforeLaterReadings) {
    struct Case {
        const char *zone;
        const char *skipped;
        const char *change; // in UTC
        const char *before; // a reading just before the change
        const char *later;  // a reading just after the change, later than the skipped one
    };
    const Case cases[] = {
        {"Europe/Berlin", "2025-03-30T02:30:00", "2025-03-30T01:00:00Z", "2025-03-30T01:59:00",
         "2025-03-30T03:15:00"},
        {"Europe/Berlin", "2025-03-30T02:59:59.750", "2025-03-30T01:00:00Z",
         "2025-03-30T01:59:59.999", "2025-03-30T03:00:00.001"},
        {"America/Sao_Paulo", "2018-11-04T00:30:00", "2018-11-04T03:00:00Z", "2018-11-03T23:59:00",
         "2018-11-04T01:15:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ' ' + c.skipped);
        InTimeZone zone(c.zone);
        const qint64 change = DateTime::parse(QString::fromLatin1(c.change))->millisSinceEpoch();
        const auto fromFile = [](const char *reading) {
            Game g;
            g.id = 1;
            g.teamId = 1;
            g.opponent = QStringLiteral("Tigres");
            Json j = g.toJson();
            j["date"] = reading;
            return Game::fromJson(j).date;
        };
        const DateTime parsed = *DateTime::parse(QString::fromLatin1(c.skipped));
        EXPECT_EQ(parsed.millisSinceEpoch(), change);
        EXPECT_EQ(parsed.microsSinceEpoch(), change * 1000) << "no fraction past the change";
        EXPECT_EQ(*DateTime::parseUtf8(c.skipped), parsed);
        EXPECT_EQ(fromFile(c.skipped), parsed);
        EXPECT_FALSE(parsed.isUtc());

        QList<DateTime> dates{fromFile(c.later), fromFile(c.skipped), fromFile(c.before)};
        std::sort(dates.begin(), dates.end(),
                  [](const DateTime &a, const DateTime &b) { return a.isBefore(b); });
        EXPECT_EQ(dates, (QList<DateTime>{fromFile(c.before), parsed, fromFile(c.later)}));
        // The day that holds it starts before it, as the report filter counts days.
        EXPECT_FALSE(
            parsed.isBefore(DateTime::firstAtOrAfterLocal(dayOfReading(c.skipped), QTime(0, 0))));
    }
}
