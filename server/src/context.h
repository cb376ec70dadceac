#pragma once

#include "db.h"
#include "http_util.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tessaly::server {

// The update offered by /app/version, read once from the update folder at start.
struct UpdatePackage {
    std::string version;
    Json notes;
    std::string filePath;
    std::uint64_t size = 0;
    std::string sha256;
};

// Everything the routes share. The SQLite connection is used by one request at a time.
class ServerContext {
public:
    ServerContext(const std::string &dbPath, std::optional<UpdatePackage> update)
        : db(dbPath), update(std::move(update)) {}

    std::mutex dbMutex;
    Db db;
    const std::optional<UpdatePackage> update;

    // One line on stdout, flushed at once so a watching process sees it immediately.
    void log(const std::string &line);

private:
    std::mutex _logMutex;
};

// The account that the request's bearer token belongs to, or a 401 refusal.
// Call with dbMutex held.
std::int64_t requireAccount(ServerContext &ctx, const httplib::Request &req);

std::int64_t nowSeconds();

void registerAccountRoutes(httplib::Server &server, ServerContext &ctx);
void registerDataRoutes(httplib::Server &server, ServerContext &ctx);
void registerTrainingRoutes(httplib::Server &server, ServerContext &ctx);
void registerAppRoutes(httplib::Server &server, ServerContext &ctx);

} // namespace tessaly::server
