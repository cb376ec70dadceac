#pragma once

#include "context.h"
#include "db.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly::server {

// The tables whose rows carry client-made ids and belong to one account.
enum class OwnedTable { Teams, Players, Games, TrainingSessions, TrainingMeasures };

// The account that owns the row with this id, or none when no account has it.
std::optional<std::int64_t> ownerOf(Db &db, OwnedTable table, std::int64_t id);

// Refuses (409) an id that another account already uses; a free id or one of this account passes.
void requireFreeOrOwn(Db &db, OwnedTable table, std::int64_t id, std::int64_t accountId,
                      const std::string &refusal);

// Answers the deletion of the row whose id ends the request's path: the row goes when the
// signed-in account owns it; a row of another account or none is a 404 refusal with that
// message, so an id never tells whether another account has it.
void deleteOwnedRow(ServerContext &ctx, const httplib::Request &req, httplib::Response &res,
                    OwnedTable table, const std::string &notFound);

// An ISO-8601 date ("2024-05-01") or date-time ("2024-05-01T19:30:00.000", optional zone).
bool isIsoDateTime(const std::string &text);
// A real calendar day written as four-digit year, two-digit month and day.
bool isCalendarDate(const std::string &text);

// The id at the end of a path such as /api/teams/42, or a 404 refusal with that message.
std::int64_t pathId(const std::string &text, const std::string &notFound);

} // namespace tessaly::server
