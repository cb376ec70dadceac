// Preloaded (LD_PRELOAD) into a test program run again as a process of its own: its files then
// behave as on a file system with neither the kernel's rename that never replaces nor hard links
// (a FUSE or network file system). renameat2 with RENAME_NOREPLACE fails with EINVAL, and link
// fails with the error TESSALY_TEST_LINK_ERRNO names ("ENOSYS", "EACCES", ...; none: link works);
// with TESSALY_TEST_LINK_MADE=1 the link is made before the error comes back, as on a network
// file system whose reply was lost. Both are read at every call, so a test may change them
// between its cases.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

int linkError() {
    const char *name = std::getenv("TESSALY_TEST_LINK_ERRNO");
    if (name == nullptr) return 0;
    const struct {
        const char *name;
        int value;
    } errors[] = {{"ENOSYS", ENOSYS},         {"EACCES", EACCES}, {"EPERM", EPERM},
                  {"EOPNOTSUPP", EOPNOTSUPP}, {"EIO", EIO},       {"EEXIST", EEXIST}};
    for (const auto &error : errors)
        if (std::strcmp(name, error.name) == 0) return error.value;
    return 0;
}

bool linkMadeFirst() {
    const char *made = std::getenv("TESSALY_TEST_LINK_MADE");
    return made != nullptr && std::strcmp(made, "1") == 0;
}

} // namespace

extern "C" {

int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
              unsigned int flags) noexcept {
    if ((flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

int link(const char *from, const char *to) noexcept {
    const int error = linkError();
    if (error == 0 || linkMadeFirst()) {
        const long made = ::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0);
        if (made != 0 || error == 0) return int(made);
    }
    errno = error;
    return -1;
}
}
