#include "records.h"

#include "http_util.h"

#include <charconv>
#include <regex>

namespace tessaly::server {

std::optional<std::int64_t> ownerOf(Db &db, OwnedTable table, std::int64_t id) {
    const char *sql = nullptr;
    switch (table) {
    case OwnedTable::Teams:
        sql = "SELECT account_id FROM teams WHERE id = ?";
        break;
    case OwnedTable::Players:
        sql = "SELECT account_id FROM players WHERE id = ?";
        break;
    case OwnedTable::Games:
        sql = "SELECT account_id FROM games WHERE id = ?";
        break;
    case OwnedTable::TrainingSessions:
        sql = "SELECT account_id FROM training_sessions WHERE id = ?";
        break;
    case OwnedTable::TrainingMeasures:
        sql = "SELECT account_id FROM training_measures WHERE id = ?";
        break;
    }
    Statement st(db, sql);
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

void requireFreeOrOwn(Db &db, OwnedTable table, std::int64_t id, std::int64_t accountId,
                      const std::string &refusal) {
    const auto owner = ownerOf(db, table, id);
    if (owner && *owner != accountId) fail(409, refusal);
}

namespace {

bool validDay(int year, int month, int day) {
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

} // namespace

bool isCalendarDate(const std::string &text) {
    static const std::regex re(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, re)) return false;
    return validDay(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
}

bool isIsoDateTime(const std::string &text) {
    static const std::regex re(
        R"((\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?)");
    std::smatch m;
    if (text.size() > 64 || !std::regex_match(text, m, re) || !isCalendarDate(m[1])) return false;
    if (m[2].matched && (std::stoi(m[2]) > 23 || std::stoi(m[3]) > 59)) return false;
    return !(m[4].matched && std::stoi(m[4]) > 59);
}

std::int64_t pathId(const std::string &text, const std::string &notFound) {
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size()) fail(404, notFound);
    return id;
}

} // namespace tessaly::server
