#pragma once

#include "crypto.h"
#include "db.h"
#include "http_util.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tessaly::server {

// The update offered by /app/version, read once from the update folder at start.
struct UpdatePackage {
    std::string version;
    Json notes;
    std::string filePath;
    std::uint64_t size = 0;
    std::string sha256;
};

// What keeps codes from being walked through and the slow password hash from being run at
// will. The defaults are the ones to serve with; the command line can change each (tests
// loosen them, or tighten one to reach it in a few requests).
struct AccountLimits {
    // Between two codes sent to one account: below the 45 s the code screens make the user
    // wait before "send again", so an honest resend is never refused.
    std::int64_t codeIntervalSeconds = 30;
    int codesPerHour = 6; // codes sent to one account within an hour
    std::int64_t loginWindowSeconds = 15 * 60;
    int loginFailuresPerAccount = 10; // failed logins of one e-mail within the window
    // Failed logins and registrations from one address: both run the slow password hash.
    int passwordTriesPerAddress = 30;
    // Password resets from one address, kept apart from the logins: a reset is refused for a
    // wrong code or an unknown e-mail before any hash, and a coach who mistyped a code behind a
    // club's shared address must still be able to sign in. The count bounds codes guessed
    // across many accounts.
    int resetTriesPerAddress = 30;
    // PBKDF2 rounds of new password hashes. Stored hashes name their own count, so lowering it
    // (the tests do, under the sanitizers) never breaks an existing password.
    int hashIterations = kDefaultHashIterations;
};

// Counts events per key over a sliding window. Kept in memory: a restart forgets the counts,
// which only gives back what the limits allow anyway. Keys come from outside (addresses,
// e-mails), so callers bound their length before they count.
class Throttle {
public:
    // One counted event, for taking back exactly that one.
    using Ticket = std::uint64_t;

    Throttle(int limit, std::int64_t windowSeconds) : m_limit(limit), m_window(windowSeconds) {}

    // Whether another event may happen now (fewer than the limit within the window).
    bool allows(const std::string &key, std::int64_t now);
    void record(const std::string &key, std::int64_t now);
    // Records an event when another one is allowed, in one step: parallel requests that each
    // checked and then recorded would all pass the check before any of them counted.
    std::optional<Ticket> acquire(const std::string &key, std::int64_t now);
    // Takes back the event of that ticket, for an attempt that turned out not to count. Events
    // of other attempts stay, even those of the same second.
    void release(const std::string &key, Ticket ticket);
    void forget(const std::string &key);

private:
    struct Event {
        std::int64_t at;
        Ticket ticket;
    };
    void dropExpired(std::deque<Event> &events, std::int64_t now) const;
    // Call with m_mutex held.
    Ticket recordLocked(const std::string &key, std::int64_t now);
    std::int64_t countLocked(const std::string &key, std::int64_t now);

    std::mutex m_mutex;
    const int m_limit;
    const std::int64_t m_window;
    Ticket m_nextTicket = 1;
    std::unordered_map<std::string, std::deque<Event>> m_events;
};

// Everything the routes share. The SQLite connection is used by one request at a time.
class ServerContext {
public:
    ServerContext(const std::string &dbPath, std::optional<UpdatePackage> update,
                  const AccountLimits &limits = {})
        : db(dbPath), update(std::move(update)), codeSpacing(1, limits.codeIntervalSeconds),
          codesPerHour(limits.codesPerHour, 3600),
          loginFailuresByAccount(limits.loginFailuresPerAccount, limits.loginWindowSeconds),
          passwordTriesByAddress(limits.passwordTriesPerAddress, limits.loginWindowSeconds),
          resetTriesByAddress(limits.resetTriesPerAddress, limits.loginWindowSeconds),
          hashIterations(limits.hashIterations),
          decoyHash(hashPassword("decoy password", limits.hashIterations)) {}

    std::mutex dbMutex;
    Db db;
    const std::optional<UpdatePackage> update;
    Throttle codeSpacing;
    Throttle codesPerHour;
    Throttle loginFailuresByAccount;
    Throttle passwordTriesByAddress;
    Throttle resetTriesByAddress;
    const int hashIterations;
    // Checked for an unknown e-mail, so that it costs the same time as a known one.
    const std::string decoyHash;

    // One line on stdout, flushed at once so a watching process sees it immediately.
    void log(const std::string &line);

private:
    std::mutex _logMutex;
};

// The account that the request's bearer token belongs to, or a 401 refusal.
// Call with dbMutex held.
std::int64_t requireAccount(ServerContext &ctx, const httplib::Request &req);

std::int64_t nowSeconds();

using RouteFunction = void (*)(ServerContext &, const httplib::Request &, httplib::Response &);
// The handler that runs fn with the shared context, failures answered as guarded() does.
httplib::Server::Handler route(ServerContext &ctx, RouteFunction fn);

void registerAccountRoutes(httplib::Server &server, ServerContext &ctx);
void registerDataRoutes(httplib::Server &server, ServerContext &ctx);
void registerTrainingRoutes(httplib::Server &server, ServerContext &ctx);
void registerAppRoutes(httplib::Server &server, ServerContext &ctx);

} // namespace tessaly::server
