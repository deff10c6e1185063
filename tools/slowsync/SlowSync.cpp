// Preloaded into a program to stand for a slow medium (a cheap USB stick, a network share):
// every fsync or fdatasync of a file under SLOWSYNC_DIR sleeps SLOWSYNC_MS first, then syncs.
// With SLOWSYNC_LOG set, each slowed sync appends "<ms since start> <thread> <path>" to it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using SyncFn = int (*)(int);

bool UnderSlowFolder(int fd, std::string& path) {
    const char* dir = std::getenv("SLOWSYNC_DIR");
    if (dir == nullptr || *dir == '\0') {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) {
        return false;
    }
    path.assign(target, static_cast<size_t>(n));
    const size_t len = std::strlen(dir);
    return path.compare(0, len, dir) == 0 && (path.size() == len || path[len] == '/');
}

void SlowDown(int fd) {
    std::string path;
    if (!UnderSlowFolder(fd, path)) {
        return;
    }
    const char* ms = std::getenv("SLOWSYNC_MS");
    const long delay = ms != nullptr ? std::strtol(ms, nullptr, 10) : 0;
    timespec t{delay / 1000, (delay % 1000) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    if (const char* log = std::getenv("SLOWSYNC_LOG")) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%lld %ld %s\n",
                         static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                         static_cast<long>(::syscall(SYS_gettid)), path.c_str());
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" int fdatasync(int fd) {
    static const auto real = reinterpret_cast<SyncFn>(::dlsym(RTLD_NEXT, "fdatasync"));
    SlowDown(fd);
    return real != nullptr ? real(fd) : -1;
}

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<SyncFn>(::dlsym(RTLD_NEXT, "fsync"));
    SlowDown(fd);
    return real != nullptr ? real(fd) : -1;
}
