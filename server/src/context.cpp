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
    return guarded(
        [&ctx, fn](const httplib::Request &req, httplib::Response &res) { fn(ctx, req, res); });
}

void Throttle::dropExpired(std::deque<std::int64_t> &events, std::int64_t now) const {
    while (!events.empty() && events.front() + m_window <= now) events.pop_front();
}

std::int64_t Throttle::countLocked(const std::string &key, std::int64_t now) {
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

bool Throttle::acquire(const std::string &key, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    if (countLocked(key, now) >= m_limit) return false;
    recordLocked(key, now);
    return true;
}

void Throttle::release(const std::string &key, std::int64_t at) {
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    if (it == m_events.end()) return;
    auto &events = it->second;
    const auto found = std::find(events.rbegin(), events.rend(), at);
    if (found != events.rend()) events.erase(std::next(found).base());
    if (events.empty()) m_events.erase(it);
}

void Throttle::recordLocked(const std::string &key, std::int64_t now) {
    // Keys come from outside (addresses, e-mails): keys whose events have all expired go, so
    // the table stays as small as the traffic of one window.
    if (m_events.size() > 10000) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            dropExpired(it->second, now);
            it = it->second.empty() ? m_events.erase(it) : std::next(it);
        }
    }
    auto &events = m_events[key];
    dropExpired(events, now);
    events.push_back(now);
    // Only the newest `limit` events can decide anything.
    while (std::int64_t(events.size()) > std::max(m_limit, 1)) events.pop_front();
}

void Throttle::forget(const std::string &key) {
    std::lock_guard lock(m_mutex);
    m_events.erase(key);
}

} // namespace tessaly::server
