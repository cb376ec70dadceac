#include "core/platform/local_peer.h"

#include <optional>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#endif

namespace tessaly {
namespace {

#if defined(Q_OS_LINUX)
// The kernel's state of a listening socket, as its socket diagnostics filter by it.
constexpr unsigned kListeningState = 10; // TCP_LISTEN

// The message of the dump `buffer` holds at `at`, when a whole one is there.
const nlmsghdr *messageAt(const char *buffer, size_t size, size_t at) {
    if (at + sizeof(nlmsghdr) > size) return nullptr;
    const auto *header = reinterpret_cast<const nlmsghdr *>(buffer + at);
    if (header->nlmsg_len < sizeof(nlmsghdr) || at + header->nlmsg_len > size) return nullptr;
    return header;
}

// What one socket of the dump tells: its name (an abstract one starts with a zero byte) and its
// owner's user.
void readListener(const nlmsghdr &header, QByteArray &name, std::optional<uid_t> &owner) {
    const size_t start = NLMSG_LENGTH(sizeof(unix_diag_msg));
    const char *const message = reinterpret_cast<const char *>(&header);
    for (size_t at = start; at + sizeof(rtattr) <= header.nlmsg_len;) {
        const auto *attribute = reinterpret_cast<const rtattr *>(message + at);
        if (attribute->rta_len < sizeof(rtattr) || at + attribute->rta_len > header.nlmsg_len)
            return;
        const char *data = message + at + RTA_LENGTH(0);
        const size_t length = attribute->rta_len - RTA_LENGTH(0);
        if (attribute->rta_type == UNIX_DIAG_NAME) {
            name = QByteArray(data, qsizetype(length));
        } else if (attribute->rta_type == UNIX_DIAG_UID && length >= sizeof(quint32)) {
            quint32 user = 0;
            std::memcpy(&user, data, sizeof user);
            owner = uid_t(user);
        }
        at += RTA_ALIGN(attribute->rta_len);
    }
}
#endif

#if defined(Q_OS_UNIX)
// Whether the socket listening at `address`, whose queue is full, is this user's.
bool fullListenerIsThisUsers(const LocalAddress &address) {
    if (address.abstract) {
#if defined(Q_OS_LINUX)
        const std::optional<uid_t> owner = abstractListenerOwner(address.name);
        return owner && *owner == ::geteuid();
#else
        return false;
#endif
    }
    // Only this user (or the system's administrator) makes a file this user owns.
    struct stat info;
    return ::lstat(address.name.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::geteuid();
}
#endif

} // namespace

#if defined(Q_OS_LINUX)
std::optional<uid_t> abstractListenerOwner(const QByteArray &name) {
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = 1u << kListeningState;
    ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<uid_t> owner;
    if (::sendto(diag, &ask, sizeof ask, 0, reinterpret_cast<const sockaddr *>(&kernel),
                 sizeof kernel) != ssize_t(sizeof ask)) {
        ::close(diag);
        return owner;
    }
    const QByteArray wanted = QByteArray(1, '\0') + name;
    alignas(nlmsghdr) char buffer[16384];
    for (bool done = false; !done;) {
        const ssize_t got = ::recv(diag, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        size_t at = 0;
        while (const nlmsghdr *header = messageAt(buffer, size_t(got), at)) {
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            QByteArray seenName;
            std::optional<uid_t> seenOwner;
            readListener(*header, seenName, seenOwner);
            if (seenName == wanted) owner = seenOwner;
            at += NLMSG_ALIGN(header->nlmsg_len);
        }
    }
    ::close(diag);
    return owner;
}
#endif

bool peerIsThisUser(qintptr descriptor) {
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    if (descriptor < 0 || ::getpeereid(int(descriptor), &user, &group) != 0) return false;
    return user == ::geteuid();
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}

bool thisUserListensAt(const LocalAddress &address) {
#if defined(Q_OS_UNIX)
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    // An abstract name is a zero byte and the name, its length exactly that (as Qt binds it); a
    // path ends with a zero byte of its own.
    const size_t skip = address.abstract ? 1 : 0;
    const auto length = size_t(address.name.size());
    if (length == 0 || skip + length >= sizeof socketAddress.sun_path) return false;
    std::memcpy(socketAddress.sun_path + skip, address.name.constData(), length);
    const auto size = socklen_t(address.abstract ? offsetof(sockaddr_un, sun_path) + skip + length
                                                 : sizeof socketAddress);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ours = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&socketAddress), size) == 0)
        ours = peerIsThisUser(fd);
    else if (errno == EAGAIN || errno == EINPROGRESS)
        ours = fullListenerIsThisUsers(address);
    ::close(fd);
    return ours;
#else
    Q_UNUSED(address);
    return false;
#endif
}

} // namespace tessaly
