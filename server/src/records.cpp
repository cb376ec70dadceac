/*
 * Serves the tables whose rows carry an account_id: finding a row's owner, deleting a row only for
 * its owner, and refusing an id held by another account. The table name spliced into the SQL comes
 * only from the enum switch, while ids and accounts are bound. It also checks date texts and the
 * numeric id that ends a path.
 */
#include "records.h"

#include "http_util.h"

#include <charconv>
#include <regex>

namespace tessaly::server {

namespace {

const char *ownedTableName(OwnedTable table) {
    switch (table) {
    case OwnedTable::Teams:
        return "teams";
    case OwnedTable::Players:
        return "players";
    case OwnedTable::Games:
        return "games";
    case OwnedTable::TrainingSessions:
        return "training_sessions";
    case OwnedTable::TrainingMeasures:
        return "training_measures";
    }
    return "";
}

} // namespace

std::optional<std::int64_t> ownerOf(Db &db, OwnedTable table, std::int64_t id) {
    // No row with that id gives none.
    Statement st(db,
                 std::string("SELECT account_id FROM ") + ownedTableName(table) + " WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

void deleteOwnedRow(ServerContext &ctx, const httplib::Request &req, httplib::Response &res,
                    OwnedTable table, const std::string &notFound) {
    // The lock covers the session check, the owner lookup and the delete, so no other handler can
    // change the row between them.
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t account = requireAccount(ctx, req);
    const std::int64_t id = pathId(req.matches[1].str(), notFound);
    // A missing row gives none, which never equals the account, so it gets the same 404 as another
    // account's row.
    if (ownerOf(ctx.db, table, id) != account) fail(404, notFound);
    Statement st(ctx.db, std::string("DELETE FROM ") + ownedTableName(table) +
                             " WHERE id = ? AND account_id = ?");
    st.bind(1, id).bind(2, account);
    st.run();
    sendJson(res, 200, Json{{"ok", true}});
}

void requireFreeOrOwn(Db &db, OwnedTable table, std::int64_t id, std::int64_t accountId,
                      const std::string &refusal) {
    const auto owner = ownerOf(db, table, id);
    // A free id (no owner) passes.
    if (owner && *owner != accountId) fail(409, refusal);
}

namespace {

bool validDay(int year, int month, int day) {
    // February allows 29 here; the leap test below narrows it. 1900-02-29 fails because 1900 is
    // divisible by 100 but not by 400, while 2000-02-29 passes.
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
    // The pattern admits only digits, so stoi cannot throw.
    return validDay(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
}

bool isIsoDateTime(const std::string &text) {
    static const std::regex re(
        R"((\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?)");
    std::smatch m;
    // The size cap comes before the regex runs. The date part is checked as a real calendar day.
    if (text.size() > 64 || !std::regex_match(text, m, re) || !isCalendarDate(m[1])) return false;
    // When the hour matched, the pattern also matched the minutes. A seconds value of 60 is
    // refused below.
    if (m[2].matched && (std::stoi(m[2]) > 23 || std::stoi(m[3]) > 59)) return false;
    return !(m[4].matched && std::stoi(m[4]) > 59);
}

std::int64_t pathId(const std::string &text, const std::string &notFound) {
    std::int64_t id = 0;
    // The whole text must parse. "42abc", an empty text, "+42" or a value past the int64 range
    // gives a 404, while "-5" parses.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size()) fail(404, notFound);
    return id;
}

} // namespace tessaly::server
