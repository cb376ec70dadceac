// Preloaded (LD_PRELOAD) into a launch of the real application: its data folder then behaves as
// one on a file system without native locks (a network share without a lock manager), where
// every flock() fails with ENOLCK. With TESSALY_TEST_CLOCK_OFFSET=<seconds> the wall clock the
// launch reads lies that far from the system's, as after a step of its clock that nothing else
// saw. The program itself is the one that ships.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long clockOffset() {
    const char *text = std::getenv("TESSALY_TEST_CLOCK_OFFSET");
    return text == nullptr ? 0 : std::strtol(text, nullptr, 10);
}

} // namespace

extern "C" {

int flock(int, int) noexcept {
    errno = ENOLCK;
    return -1;
}

int clock_gettime(clockid_t clock, struct timespec *time) noexcept {
    const long done = ::syscall(SYS_clock_gettime, clock, time);
    if (done == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        time->tv_sec += clockOffset();
    return int(done);
}

time_t time(time_t *out) noexcept {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (out != nullptr) *out = now.tv_sec;
    return now.tv_sec;
}
}
