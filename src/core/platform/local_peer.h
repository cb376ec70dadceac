#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

#if defined(Q_OS_LINUX)
#include <sys/types.h>
#endif

namespace tessaly {

// Where a local socket listens: the path of a socket file, or (Linux) a name in the abstract
// namespace, which every process of this machine's network namespace reaches whatever its
// temporary folder, and which no file permission guards: anyone may take a name there first.
struct LocalAddress {
    QByteArray name;
    bool abstract = false;
};

// Whether the process at the other end of the connected local socket `descriptor` runs as this
// process's effective user, as the kernel recorded it when that end listened or connected. Where
// the system tells no peer's user (no such sockets there), nothing but the user can reach them.
bool peerIsThisUser(qintptr descriptor);

// Whether a process of this user listens at `address`: one of this user accepts a connection
// there, or (a listener whose queue is full: a holder that hangs, asked again and again) the
// socket listening there is this user's. Nothing is asked of the listener.
bool thisUserListensAt(const LocalAddress &address);

#if defined(Q_OS_LINUX)
// The user owning the socket that listens at the abstract `name`, as the kernel's socket
// diagnostics tell it without a connection (Linux 5.3 and later); none where they do not.
std::optional<uid_t> abstractListenerOwner(const QByteArray &name);
#endif

} // namespace tessaly
