/*
 * Checks how training measures and sessions are read from and written to JSON. tryFromJson answers
 * with no value for any field of the wrong type, range or length, or for input that is not an
 * object, while fromJson throws. Writing omits optional fields that are empty or blank and trims
 * notes.
 */
#include "core/training/training_records.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaly {
namespace {

// A valid measure that each case changes in one field.
Json measure() {
    return Json{
        {"id", 17}, {"sessionId", 5}, {"playerId", 9}, {"exerciseId", "fis_peso"}, {"value", 72.5}};
}

// A fractional id is accepted but text is not. value may reach ±1000000 and must be finite. total
// must lie between 1 and 10000, and a null total fails rather than counting as absent. cut may
// hold 32 characters and note 500. An upper-case exercise id is refused.
TEST(TrainingRecords, TolerantMeasureReader) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        std::function<void(Json &)> change;
        bool valid;
    } cases[] = {
        {"plain", [](Json &) {}, true},
        {"float id", [](Json &j) { j["id"] = 17.9; }, true},
        {"text id", [](Json &j) { j["id"] = "17"; }, false},
        {"value at the bound", [](Json &j) { j["value"] = 1000000; }, true},
        {"negative bound", [](Json &j) { j["value"] = -1000000; }, true},
        {"value past the bound", [](Json &j) { j["value"] = 1000000.5; }, false},
        {"infinite value", [inf](Json &j) { j["value"] = inf; }, false},
        {"total 1", [](Json &j) { j["total"] = 1; }, true},
        {"total 10000", [](Json &j) { j["total"] = 10000; }, true},
        {"total 0.5", [](Json &j) { j["total"] = 0.5; }, false},
        {"total 10000.5", [](Json &j) { j["total"] = 10000.5; }, false},
        {"total null", [](Json &j) { j["total"] = nullptr; }, false},
        {"cut of 33", [](Json &j) { j["cut"] = std::string(33, 'c'); }, false},
        {"note of 500", [](Json &j) { j["note"] = std::string(500, 'n'); }, true},
        {"note of 501", [](Json &j) { j["note"] = std::string(501, 'n'); }, false},
        {"upper-case exercise", [](Json &j) { j["exerciseId"] = "Fis_peso"; }, false},
        {"value as text", [](Json &j) { j["value"] = "72"; }, false},
        {"no playerId", [](Json &j) { j.erase("playerId"); }, false},
    };
    for (const auto &c : cases) {
        Json j = measure();
        c.change(j);
        EXPECT_EQ(TrainingMeasure::tryFromJson(j).has_value(), c.valid) << c.what;
    }
    // A fractional id is cut toward zero, so 17.9 reads as 17, and the short id x passes.
    EXPECT_EQ(
        TrainingMeasure::tryFromJson(
            Json{
                {"id", 17.9}, {"sessionId", 5}, {"playerId", 9}, {"exerciseId", "x"}, {"value", 1}})
            ->id,
        17);
    EXPECT_FALSE(TrainingMeasure::tryFromJson(Json::array({measure()})));
    EXPECT_FALSE(TrainingMeasure::tryFromJson("texto"));
    // The throwing reader fails where the tolerant one gives no value.
    EXPECT_THROW(TrainingMeasure::fromJson(Json{{"id", "1"}}), std::exception);
}

// The date must be zero-padded YYYY-MM-DD and a real day; anything after the day, such as a time,
// is ignored. kind needs one to sixteen characters. A text teamId fails.
TEST(TrainingRecords, TolerantSessionReader) {
    const Json base{{"id", 5}, {"teamId", 3}, {"date", "2024-05-06"}, {"kind", "fisico"}};
    const struct {
        const char *what;
        std::function<void(Json &)> change;
        std::optional<QDate> date;
    } cases[] = {
        {"plain", [](Json &) {}, QDate(2024, 5, 6)},
        {"no date", [](Json &j) { j.erase("date"); }, std::nullopt},
        {"short date", [](Json &j) { j["date"] = "2024-5-6"; }, std::nullopt},
        {"date that does not parse", [](Json &j) { j["date"] = "2024-13-01"; }, std::nullopt},
        {"date with time", [](Json &j) { j["date"] = "2024-05-06T23:59:00Z"; }, QDate(2024, 5, 6)},
        {"empty kind", [](Json &j) { j["kind"] = ""; }, std::nullopt},
        {"kind of 17", [](Json &j) { j["kind"] = std::string(17, 'k'); }, std::nullopt},
        {"long title", [](Json &j) { j["title"] = std::string(3000, 't'); }, QDate(2024, 5, 6)},
        {"teamId as text", [](Json &j) { j["teamId"] = "3"; }, std::nullopt},
    };
    for (const auto &c : cases) {
        Json j = base;
        c.change(j);
        const auto s = TrainingSession::tryFromJson(j);
        ASSERT_EQ(s.has_value(), c.date.has_value()) << c.what;
        if (s) {
            EXPECT_EQ(s->date, *c.date) << c.what;
        }
    }
    Json titled = base;
    titled["title"] = std::string(3000, 't');
    // An overlong title is cut to 500 characters instead of failing the session.
    EXPECT_EQ(TrainingSession::tryFromJson(titled)->title->size(), 500);
    try {
        // Without a date the throwing reader fails with the Portuguese invalid-date message.
        TrainingSession::fromJson(Json{{"id", 1}, {"teamId", 1}, {"kind", "x"}});
        FAIL();
    } catch (const JsonFormatError &e) {
        EXPECT_STREQ(e.what(), "Data de treino inválida");
    }
}

TEST(TrainingRecords, WrittenForm) {
    // The empty total and cut and the blank note are left out, and value is written as a double,
    // 12.0.
    TrainingMeasure m{
        1, 2, 3, QStringLiteral("fis_peso"), 12, std::nullopt, QString(), QStringLiteral("   ")};
    EXPECT_EQ(m.toJson().dump(),
              R"({"id":1,"sessionId":2,"playerId":3,"exerciseId":"fis_peso","value":12.0})");
    m.total = 20;
    m.cut = QStringLiteral("frente");
    m.note = QStringLiteral(" ok ");
    // total is also written as a double, and the note is trimmed to ok.
    EXPECT_EQ(m.toJson().dump(), R"({"id":1,"sessionId":2,"playerId":3,"exerciseId":"fis_peso",)"
                                 R"("value":12.0,"total":20.0,"cut":"frente","note":"ok"})");
    const TrainingSession s{7,
                            8,
                            QDate(987, 1, 2),
                            QStringLiteral("quadra"),
                            QStringLiteral(" "),
                            QStringLiteral(" chuva ")};
    // The year is padded to four digits, the blank title is dropped and the note is trimmed.
    // Reading back yields the trimmed note.
    EXPECT_EQ(s.toJson().dump(),
              R"({"id":7,"teamId":8,"date":"0987-01-02","kind":"quadra","note":"chuva"})");
    EXPECT_EQ(TrainingSession::tryFromJson(s.toJson())->note, QStringLiteral("chuva"));
}

} // namespace
} // namespace tessaly
