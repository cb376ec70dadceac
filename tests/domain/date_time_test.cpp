/*
 * Checks DateTime's text forms: which inputs parse, and how each is written back in ISO 8601, with
 * milliseconds always and microseconds only when present. It also checks that local times keep
 * their wall clock, and that the short path for the application's own form agrees with the full
 * parser.
 */
#include "domain/date_time.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(DateTimeText, WritesMillisAlwaysMicrosOnlyWhenNotZeroAndZOnlyForUtc) {
    struct Case {
        const char *in;
        const char *out;
    };
    // Offsets are folded into UTC: +02:00 moves the clock back two hours and -0130 moves it
    // forward an hour and a half. A seventh fraction digit is cut, not rounded (.1234567 gives
    // .123456), and input without an offset stays local and is written without Z.
    const Case cases[] = {
        {"2024-03-05T14:07:09.123Z", "2024-03-05T14:07:09.123Z"},
        {"2024-03-05T14:07:09Z", "2024-03-05T14:07:09.000Z"},
        {"2024-03-05T14:07:09.123456Z", "2024-03-05T14:07:09.123456Z"},
        {"2024-03-05T14:07:09.120400Z", "2024-03-05T14:07:09.120400Z"},
        {"2024-03-05T14:07:09.1234567Z", "2024-03-05T14:07:09.123456Z"},
        {"2024-03-05T14:07:09.5+02:00", "2024-03-05T12:07:09.500Z"},
        {"2024-03-05 14:07:09.5-0130", "2024-03-05T15:37:09.500Z"},
        {"2024-03-05T14:07:09.123", "2024-03-05T14:07:09.123"},
        {"2024-03-05T14:07:09.000001", "2024-03-05T14:07:09.000001"},
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"20240305T140709", "2024-03-05T14:07:09.000"},
    };
    for (const Case &c : cases) {
        const auto parsed = DateTime::parse(QString::fromUtf8(c.in));
        ASSERT_TRUE(parsed.has_value()) << c.in;
        EXPECT_EQ(parsed->toIso8601String().toStdString(), c.out) << c.in;
    }
}

TEST(DateTimeText, LocalTimeKeepsItsWallClockAndIsNotUtc) {
    const auto local = DateTime::parse(QStringLiteral("2024-07-01T09:30:00.250"));
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isUtc());
    EXPECT_EQ(local->toQDateTime().time().hour(), 9);
    // Converting to UTC and back gives an equal value.
    EXPECT_EQ(local->toUtc().toLocal(), *local);
}

TEST(DateTimeText, RefusesWhatIsNotADate) {
    for (const char *text : {"", "ontem", "2024-13-01", "2024-02-30T10:00:00",
                             "2024-01-01T25:00:00", "12/03/2024", "2024-01-01T10:00:00X"})
        EXPECT_FALSE(DateTime::parse(QString::fromUtf8(text)).has_value()) << text;
}

// The form the application writes is read by a short path; a blank in front sends the same
// text through the full reading, which must agree with it.
TEST(DateTimeText, TheWrittenFormReadsAsTheFullReadingReadsIt) {
    // The list mixes accepted forms with ones such as minute 60, a dot with no digits or a
    // lowercase z. Where both readings refuse, two empty optionals compare equal.
    for (const char *text :
         {"2024-03-05T14:07:09.123Z", "2024-03-05T14:07:09.123", "2024-03-05T14:07:09.123456",
          "2024-03-05T14:07:09.1234567Z", "2024-03-05T14:07:09.1", "2024-03-05T14:07:09Z",
          "2024-03-05T14:07:09", "2024-03-05T24:00:00.000", "2024-03-31T02:30:00.000",
          "2024-10-27T02:30:00.000", "1969-12-31T23:59:59.999999Z", "2024-02-30T10:00:00.000",
          "2024-01-01T10:60:00.000", "2024-01-01T25:00:00.000Z", "2024-01-01T10:00:00.Z",
          "2024-01-01T10:00:00.000z"}) {
        SCOPED_TRACE(text);
        const auto shortPath = DateTime::parseUtf8(text);
        const auto fullPath = DateTime::parse(QStringLiteral(" ") + QString::fromUtf8(text));
        EXPECT_EQ(shortPath, fullPath);
        // Reading without the blank must also agree with the full reading.
        EXPECT_EQ(DateTime::parse(QString::fromUtf8(text)), fullPath);
    }
}
