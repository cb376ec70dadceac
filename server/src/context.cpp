/*
 * Implements the shared context's logging, the adapter that binds a route function to the context,
 * and the sliding-window Throttle. Each Throttle keeps, per key, a deque of timestamped events in
 * arrival order. Every public method takes m_mutex and then works through the helpers, which drop
 * expired events from the front before counting or appending. acquire does the count and the
 * record under one lock, and release removes one event by its ticket.
 */
#include "context.h"

#include <algorithm>
#include <iostream>
#include <iterator>

namespace tessaly::server {

void ServerContext::log(const std::string &line) {
    std::lock_guard lock(_logMutex);
    std::cout << line << std::endl;
}

httplib::Server::Handler route(ServerContext &ctx, RouteFunction fn) {
    // The lambda captures ctx by reference, so the context must outlive the server that holds the
    // handler; fn is a plain function pointer copied into it.
    return guarded(
        [&ctx, fn](const httplib::Request &req, httplib::Response &res) { fn(ctx, req, res); });
}

// An event at time t counts while now < t + window; with a window of 900, an event at 100 is
// dropped from now = 1000 on. Only the front is checked, so this relies on events being appended
// with nondecreasing now.
void Throttle::dropExpired(std::deque<Event> &events, std::int64_t now) const {
    while (!events.empty() && events.front().at + m_window <= now) events.pop_front();
}

std::int64_t Throttle::countLocked(const std::string &key, std::int64_t now) {
    // An unseen key is not inserted, so allows() on a new key leaves the map unchanged.
    const auto it = m_events.find(key);
    if (it == m_events.end()) return 0;
    dropExpired(it->second, now);
    return std::int64_t(it->second.size());
}

bool Throttle::allows(const std::string &key, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    return countLocked(key, now) < m_limit;
}

void Throttle::record(const std::string &key, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    recordLocked(key, now);
}

std::optional<Throttle::Ticket> Throttle::acquire(const std::string &key, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    if (countLocked(key, now) >= m_limit) return std::nullopt;
    return recordLocked(key, now);
}

void Throttle::release(const std::string &key, Ticket ticket) {
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    if (it == m_events.end()) return;
    auto &events = it->second;
    // Gone already when it expired or the key was forgotten; then nothing is taken back.
    const auto found = std::find_if(events.begin(), events.end(),
                                    [ticket](const Event &e) { return e.ticket == ticket; });
    if (found != events.end()) events.erase(found);
    // An emptied deque takes its key out of the map, so released keys leave no entry behind.
    if (events.empty()) m_events.erase(it);
}

Throttle::Ticket Throttle::recordLocked(const std::string &key, std::int64_t now) {
    // Keys whose events have all expired go, so the table stays as small as the traffic of
    // one window.
    if (m_events.size() > 10000) {
        // The sweep runs on each record while more than 10000 keys are held, leaving only keys
        // that still have an event inside the window.
        for (auto it = m_events.begin(); it != m_events.end();) {
            dropExpired(it->second, now);
            it = it->second.empty() ? m_events.erase(it) : std::next(it);
        }
    }
    auto &events = m_events[key];
    dropExpired(events, now);
    // One counter per Throttle, so tickets are distinct across all keys of this Throttle.
    const Ticket ticket = m_nextTicket++;
    events.push_back({now, ticket});
    // Only the newest `limit` events can decide anything.
    while (std::int64_t(events.size()) > std::max(m_limit, 1)) events.pop_front();
    return ticket;
}

void Throttle::forget(const std::string &key) {
    std::lock_guard lock(m_mutex);
    // Removes every event of the key, including those whose tickets are still held; a later
    // release of them finds nothing and returns.
    m_events.erase(key);
}

} // namespace tessaly::server
