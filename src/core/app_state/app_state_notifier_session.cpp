#include "core/app_state/app_state_notifier.h"

#include "core/auth/auth_service.h"

#include <QPointer>

namespace tessaly {

// ---- The account that work is done for ----

QCoro::Task<AppStateNotifier::SessionTicket> AppStateNotifier::currentSession() {
    SessionTicket ticket{m_sessionGeneration, m_state.accountEmail, std::nullopt};
    if (m_services.auth != nullptr) {
        QPointer<AppStateNotifier> self(this);
        QCoro::Task<std::optional<QString>> reading = m_services.auth->getToken();
        std::optional<QString> token = co_await reading;
        if (!self) co_return ticket;
        ticket.token = std::move(token);
        // The token read may have waited: what it read belongs to the state only if nothing
        // changed meanwhile.
        if (ticket.generation != m_sessionGeneration || ticket.email != m_state.accountEmail)
            ticket.generation = ~quint64(0);
    }
    co_return ticket;
}

bool AppStateNotifier::sameAccount(const SessionTicket &ticket) const {
    return ticket.generation == m_sessionGeneration && ticket.email == m_state.accountEmail;
}

QCoro::Task<bool> AppStateNotifier::stillSession(SessionTicket ticket) {
    if (!sameAccount(ticket)) co_return false;
    if (m_services.auth == nullptr) co_return true;
    QPointer<AppStateNotifier> self(this);
    // A login of another account replaces the token before the state hears of it.
    QCoro::Task<std::optional<QString>> reading = m_services.auth->getToken();
    const std::optional<QString> token = co_await reading;
    if (!self) co_return false;
    co_return token == ticket.token &&sameAccount(ticket);
}

void AppStateNotifier::accountChanged() {
    ++m_sessionGeneration;
    // A synchronisation still waiting on the previous account's request must not keep the
    // new account's one from starting; it gives up when it wakes.
    m_runningSync.reset();
}

// ---- Signing in and out ----

void AppStateNotifier::onLoggedIn(const QString &email) {
    const QString normalized = email.trimmed().toLower();
    accountChanged();
    if (m_state.accountEmail && *m_state.accountEmail == normalized) {
        AppState s = m_state;
        s.loggedIn = true;
        publish(std::move(s));
        return;
    }
    publish(stateForNewAccount(m_state, normalized));
}

QCoro::Task<> AppStateNotifier::logout() {
    QPointer<AppStateNotifier> self(this);
    accountChanged();
    if (!m_state.pendingSaves.isEmpty()) {
        try {
            QCoro::Task<int> pass = syncPendingSaves();
            co_await pass;
        } catch (const std::exception &) {
            // The entries stay queued under this account's e-mail.
        }
        if (!self) co_return;
    }
    if (m_services.auth != nullptr) {
        QCoro::Task<> clearing = m_services.auth->clearSession();
        co_await clearing;
        if (!self) co_return;
    }
    // The queues as they are now: a finish that ended while the session was being cleared
    // is kept too.
    accountChanged();
    publish(stateAfterLogout(m_state));
}

} // namespace tessaly
