// Preloaded into a program under test: counts its file steps under a folder and makes one of
// them fail, or kills the program just before or just after it.
//
//   IOFAULT_DIR    the folder (absolute; several joined with ':'); only steps on paths under it
//                  count: opening for writing, writing, syncing, renaming or linking,
//                  unlinking, truncating
//   IOFAULT_LOG    each counted step appends "N<TAB>kind<TAB>path" here before it is done, so a
//                  kill leaves its line; processes started with the same variables share the
//                  count (in IOFAULT_LOG.count, reset while the log does not exist)
//   IOFAULT_STEP   the step N affected, once; none when missing or 0
//   IOFAULT_MODE   fail | kill-before | kill-after
//   IOFAULT_ERRNO  ENOSPC (default) | EIO | EROFS: what the failed step reports
//
// Steps through a descriptor count when the descriptor was opened for writing under the folder
// (or duplicated from one); stdio streams count at fwrite, and at fflush and fclose while they
// hold unwritten bytes, since the library's own writes do not pass through here.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <stdio_ext.h>
#include <string>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

enum class Mode { Count, Fail, KillBefore, KillAfter };

template <typename Fn> Fn Real(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
#define REAL(name) static const auto real = Real<decltype(&::name)>(#name)

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

// A path made absolute and plain: no ".", "..", or doubled slashes.
std::string Normal(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t j = std::min(path.find('/', i), path.size());
        const std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += "/" + p;
    }
    return out.empty() ? "/" : out;
}

std::string FdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[4096];
    const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string Absolute(int dirfd, const char* path) {
    if (path == nullptr) {
        return {};
    }
    if (path[0] == '/') {
        return Normal(path);
    }
    std::string base;
    if (dirfd == AT_FDCWD) {
        char buf[4096];
        if (::getcwd(buf, sizeof buf) != nullptr) {
            base = buf;
        }
    } else {
        base = FdPath(dirfd);
    }
    return Normal(base + "/" + path);
}

struct Config {
    std::vector<std::string> dirs;
    std::string log;
    long step = 0;
    Mode mode = Mode::Count;
    int err = ENOSPC;
    long* shared = nullptr; // the count shared by the processes of one run
    std::atomic<long> own{0};

    Config() {
        const char* dir = std::getenv("IOFAULT_DIR");
        if (dir == nullptr || *dir == '\0') {
            return;
        }
        const std::string all = dir;
        size_t i = 0;
        while (i <= all.size()) {
            const size_t j = std::min(all.find(':', i), all.size());
            if (j > i) {
                const std::string d = Normal(all.substr(i, j - i));
                dirs.push_back(d);
                char real[PATH_MAX];
                if (::realpath(d.c_str(), real) != nullptr && d != real) {
                    dirs.push_back(real);
                }
            }
            i = j + 1;
        }
        if (const char* l = std::getenv("IOFAULT_LOG")) {
            log = l;
        }
        if (const char* s = std::getenv("IOFAULT_STEP")) {
            step = std::atol(s);
        }
        if (const char* m = std::getenv("IOFAULT_MODE")) {
            const std::string v = m;
            mode = v == "fail"          ? Mode::Fail
                   : v == "kill-before" ? Mode::KillBefore
                   : v == "kill-after"  ? Mode::KillAfter
                                        : Mode::Count;
        }
        if (const char* e = std::getenv("IOFAULT_ERRNO")) {
            const std::string v = e;
            err = v == "EIO" ? EIO : v == "EROFS" ? EROFS : ENOSPC;
        }
        if (!log.empty()) {
            ShareCount();
        }
    }

    void ShareCount() {
        static const auto open = Real<OpenFn>("open");
        static const auto close = Real<int (*)(int)>("close");
        static const auto ftruncate = Real<int (*)(int, off_t)>("ftruncate");
        struct stat st {};
        const bool fresh = ::stat(log.c_str(), &st) != 0;
        const std::string name = log + ".count";
        const int fd =
            open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : 0), 0644);
        if (fd < 0) {
            return;
        }
        if (::fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(long))) {
            (void)ftruncate(fd, sizeof(long));
        }
        void* m = ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (m != MAP_FAILED) {
            shared = static_cast<long*>(m);
        }
    }

    long Next() {
        return shared != nullptr ? __atomic_add_fetch(shared, 1, __ATOMIC_SEQ_CST)
                                 : own.fetch_add(1) + 1;
    }

    bool Under(const std::string& path) const {
        for (const std::string& d : dirs) {
            if (path == d || (path.size() > d.size() && path.compare(0, d.size(), d) == 0 &&
                              (d == "/" || path[d.size()] == '/'))) {
                return true;
            }
        }
        return false;
    }
};

void TrackInherited(const Config& c);

Config& Conf() {
    static Config* config = [] {
        auto* c = new Config;
        if (!c->dirs.empty()) {
            TrackInherited(*c);
        }
        return c;
    }();
    return *config;
}

bool Active() {
    return !Conf().dirs.empty();
}

// Read at load, so the descriptors the process starts with count from its first step.
__attribute__((constructor)) void Load() {
    Conf();
}

// Descriptors and streams opened for writing under the folder, with their paths.
constexpr int kFlagged = 1 << 16;
std::atomic<bool> flagged[kFlagged];
std::mutex tableLock;
std::unordered_map<int, std::string>& Fds() {
    static auto* m = new std::unordered_map<int, std::string>;
    return *m;
}

void Track(int fd, const std::string& path) {
    if (fd < 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(tableLock);
    Fds()[fd] = path;
    if (fd < kFlagged) {
        flagged[fd] = true;
    }
}

void Forget(int fd) {
    if (fd < 0 || (fd < kFlagged && !flagged[fd])) {
        return;
    }
    std::lock_guard<std::mutex> lock(tableLock);
    Fds().erase(fd);
    if (fd < kFlagged) {
        flagged[fd] = false;
    }
}

// The path of a tracked descriptor; empty when it is not tracked.
std::string Tracked(int fd) {
    if (fd < 0 || !Active() || (fd < kFlagged && !flagged[fd])) {
        return {};
    }
    std::lock_guard<std::mutex> lock(tableLock);
    const auto it = Fds().find(fd);
    return it == Fds().end() ? std::string() : it->second;
}

// A stream counts by its descriptor, whoever opened it.
std::string TrackedStream(FILE* f) {
    return f == nullptr ? std::string() : Tracked(::fileno(f));
}

// Descriptors the process was started with (a shell's redirection) count as their own.
void TrackInherited(const Config& c) {
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) {
        return;
    }
    const int own = ::dirfd(d);
    std::vector<int> fds;
    while (const dirent* e = ::readdir(d)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] != '.' && fd != own) {
            fds.push_back(fd);
        }
    }
    ::closedir(d);
    for (const int fd : fds) {
        static const auto fcntl = Real<int (*)(int, int, ...)>("fcntl");
        const int flags = fcntl(fd, F_GETFL);
        const std::string path = FdPath(fd);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && !path.empty() && path[0] == '/' &&
            c.Under(path)) {
            Track(fd, path);
        }
    }
}

void Duplicated(int from, int to) {
    if (to < 0) {
        return;
    }
    Forget(to);
    const std::string path = Tracked(from);
    if (!path.empty()) {
        Track(to, path);
    }
}

void Log(long n, const char* kind, const std::string& path) {
    const Config& c = Conf();
    if (c.log.empty()) {
        return;
    }
    static const auto open = Real<OpenFn>("open");
    static const auto write = Real<ssize_t (*)(int, const void*, size_t)>("write");
    static const auto close = Real<int (*)(int)>("close");
    const std::string line = std::to_string(n) + "\t" + kind + "\t" + path + "\n";
    const int fd = open(c.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)write(fd, line.data(), line.size());
        close(fd);
    }
}

// One counted step. Before it is done: logged; killed when it is the step to kill before.
// Whether it is the step to fail (errno then set).
struct Step {
    long n = 0;
    bool counted = false;
    bool fail = false;
    bool killAfter = false;

    Step(const char* kind, const std::string& path) {
        if (path.empty() || !Active() || !Conf().Under(path)) {
            return;
        }
        Config& c = Conf();
        counted = true;
        n = c.Next();
        Log(n, kind, path);
        if (n != c.step) {
            return;
        }
        switch (c.mode) {
        case Mode::KillBefore:
            ::kill(::getpid(), SIGKILL);
            break;
        case Mode::KillAfter:
            killAfter = true;
            break;
        case Mode::Fail:
            fail = true;
            break;
        case Mode::Count:
            break;
        }
    }
    // Failed: sets errno and gives the failure value.
    template <typename T> T Failed(T value) const {
        errno = Conf().err;
        return value;
    }
    // Done: the result passes through, unless this is the step to kill after.
    template <typename T> T Done(T result) const {
        if (killAfter) {
            const int saved = errno;
            ::kill(::getpid(), SIGKILL);
            errno = saved;
        }
        return result;
    }
};

bool WriteIntent(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

bool WriteMode(const char* mode) {
    return mode != nullptr &&
           (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
            std::strchr(mode, '+') != nullptr);
}

bool TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
    static const auto openat = Real<OpenAtFn>("openat");
    static const auto open = Real<OpenFn>("open");
    auto call = [&] {
        return dirfd == AT_FDCWD ? open(path, flags, mode) : openat(dirfd, path, flags, mode);
    };
    if (!Active() || !WriteIntent(flags)) {
        return call();
    }
    const std::string abs = Absolute(dirfd, path);
    const Step s("open", abs);
    if (s.fail) {
        return s.Failed(-1);
    }
    const int fd = call();
    if (s.counted) {
        Track(fd, abs);
    }
    return s.Done(fd);
}

template <typename Call> FILE* OpenStream(const char* path, const char* mode, Call call) {
    if (!Active() || !WriteMode(mode) || path == nullptr) {
        return call();
    }
    const std::string abs = Absolute(AT_FDCWD, path);
    const Step s("open", abs);
    if (s.fail) {
        return s.Failed<FILE*>(nullptr);
    }
    FILE* f = call();
    if (s.counted && f != nullptr) {
        Track(::fileno(f), abs);
    }
    return s.Done(f);
}

template <typename Call> int MakeTemp(char* tmpl, Call call) {
    if (!Active() || tmpl == nullptr) {
        return call();
    }
    const std::string abs = Absolute(AT_FDCWD, tmpl);
    const Step s("open", abs);
    if (s.fail) {
        return s.Failed(-1);
    }
    const int fd = call();
    if (s.counted) {
        Track(fd, Absolute(AT_FDCWD, tmpl));
    }
    return s.Done(fd);
}

template <typename T, typename Call> T OnFd(const char* kind, int fd, T failure, Call call) {
    const std::string path = Tracked(fd);
    if (path.empty()) {
        return call();
    }
    const Step s(kind, path);
    if (s.fail) {
        return s.Failed(failure);
    }
    return s.Done(call());
}

template <typename Call> int OnPath(const char* kind, int dirfd, const char* path, Call call) {
    if (!Active()) {
        return call();
    }
    const Step s(kind, Absolute(dirfd, path));
    if (s.fail) {
        return s.Failed(-1);
    }
    return s.Done(call());
}

// A rename or link counts when either end lies under the folder; the log names where it goes.
template <typename Call>
int Move(const char* kind, int fromDir, const char* from, int toDir, const char* to, Call call) {
    if (!Active()) {
        return call();
    }
    const std::string target = Absolute(toDir, to);
    const bool under = Conf().Under(target) || Conf().Under(Absolute(fromDir, from));
    const Step s(kind, under ? target : std::string());
    if (s.fail) {
        return s.Failed(-1);
    }
    return s.Done(call());
}

void StreamError(FILE* f) {
    f->_flags |= _IO_ERR_SEEN;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return OpenAt(dirfd, path, flags, mode);
}

int __open_2(const char* path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
    return OpenAt(dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char* path, int flags) {
    return OpenAt(dirfd, path, flags, 0);
}

int creat(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}
int creat64(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

FILE* fopen(const char* path, const char* mode) {
    REAL(fopen);
    return OpenStream(path, mode, [&] { return real(path, mode); });
}
FILE* fopen64(const char* path, const char* mode) {
    REAL(fopen64);
    return OpenStream(path, mode, [&] { return real(path, mode); });
}

FILE* freopen(const char* path, const char* mode, FILE* f) {
    REAL(freopen);
    if (f != nullptr) {
        Forget(::fileno(f));
    }
    return OpenStream(path, mode, [&] { return real(path, mode, f); });
}

int mkstemp(char* tmpl) {
    REAL(mkstemp);
    return MakeTemp(tmpl, [&] { return real(tmpl); });
}
int mkstemp64(char* tmpl) {
    REAL(mkstemp64);
    return MakeTemp(tmpl, [&] { return real(tmpl); });
}
int mkostemp(char* tmpl, int flags) {
    REAL(mkostemp);
    return MakeTemp(tmpl, [&] { return real(tmpl, flags); });
}
int mkostemp64(char* tmpl, int flags) {
    REAL(mkostemp64);
    return MakeTemp(tmpl, [&] { return real(tmpl, flags); });
}
int mkstemps(char* tmpl, int suffix) {
    REAL(mkstemps);
    return MakeTemp(tmpl, [&] { return real(tmpl, suffix); });
}
int mkstemps64(char* tmpl, int suffix) {
    REAL(mkstemps64);
    return MakeTemp(tmpl, [&] { return real(tmpl, suffix); });
}
int mkostemps(char* tmpl, int suffix, int flags) {
    REAL(mkostemps);
    return MakeTemp(tmpl, [&] { return real(tmpl, suffix, flags); });
}
int mkostemps64(char* tmpl, int suffix, int flags) {
    REAL(mkostemps64);
    return MakeTemp(tmpl, [&] { return real(tmpl, suffix, flags); });
}

ssize_t write(int fd, const void* buf, size_t n) {
    REAL(write);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, buf, n); });
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    REAL(pwrite);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, buf, n, off); });
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
    REAL(pwrite64);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, buf, n, off); });
}
ssize_t writev(int fd, const iovec* iov, int count) {
    REAL(writev);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, iov, count); });
}
ssize_t pwritev(int fd, const iovec* iov, int count, off_t off) {
    REAL(pwritev);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, iov, count, off); });
}
ssize_t pwritev64(int fd, const iovec* iov, int count, off64_t off) {
    REAL(pwritev64);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, iov, count, off); });
}
ssize_t pwritev2(int fd, const iovec* iov, int count, off_t off, int flags) {
    REAL(pwritev2);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, iov, count, off, flags); });
}
ssize_t pwritev64v2(int fd, const iovec* iov, int count, off64_t off, int flags) {
    REAL(pwritev64v2);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, iov, count, off, flags); });
}

ssize_t copy_file_range(int from, off64_t* fromOff, int fd, off64_t* off, size_t n,
                        unsigned int flags) {
    REAL(copy_file_range);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(from, fromOff, fd, off, n, flags); });
}
ssize_t sendfile(int fd, int from, off_t* fromOff, size_t n) {
    REAL(sendfile);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, from, fromOff, n); });
}
ssize_t sendfile64(int fd, int from, off64_t* fromOff, size_t n) {
    REAL(sendfile64);
    return OnFd<ssize_t>("write", fd, -1, [&] { return real(fd, from, fromOff, n); });
}

size_t fwrite(const void* buf, size_t size, size_t count, FILE* f) {
    REAL(fwrite);
    const std::string path = TrackedStream(f);
    if (path.empty()) {
        return real(buf, size, count, f);
    }
    const Step s("write", path);
    if (s.fail) {
        StreamError(f);
        return s.Failed<size_t>(0);
    }
    return s.Done(real(buf, size, count, f));
}

int fflush(FILE* f) {
    REAL(fflush);
    const std::string path = TrackedStream(f);
    if (path.empty() || __fpending(f) == 0) {
        return real(f);
    }
    const Step s("write", path);
    if (s.fail) {
        StreamError(f);
        return s.Failed(EOF);
    }
    return s.Done(real(f));
}

int fclose(FILE* f) {
    REAL(fclose);
    if (f == nullptr) {
        return real(f);
    }
    const std::string path = TrackedStream(f);
    Forget(::fileno(f));
    if (path.empty() || __fpending(f) == 0) {
        return real(f);
    }
    const Step s("write", path);
    if (s.fail) {
        __fpurge(f);
        real(f);
        return s.Failed(EOF);
    }
    return s.Done(real(f));
}

int fsync(int fd) {
    REAL(fsync);
    return OnFd("fsync", fd, -1, [&] { return real(fd); });
}
int fdatasync(int fd) {
    REAL(fdatasync);
    return OnFd("fsync", fd, -1, [&] { return real(fd); });
}
int sync_file_range(int fd, off64_t off, off64_t n, unsigned int flags) {
    REAL(sync_file_range);
    return OnFd("fsync", fd, -1, [&] { return real(fd, off, n, flags); });
}

int ftruncate(int fd, off_t length) {
    REAL(ftruncate);
    return OnFd("truncate", fd, -1, [&] { return real(fd, length); });
}
int ftruncate64(int fd, off64_t length) {
    REAL(ftruncate64);
    return OnFd("truncate", fd, -1, [&] { return real(fd, length); });
}
int truncate(const char* path, off_t length) {
    REAL(truncate);
    return OnPath("truncate", AT_FDCWD, path, [&] { return real(path, length); });
}
int truncate64(const char* path, off64_t length) {
    REAL(truncate64);
    return OnPath("truncate", AT_FDCWD, path, [&] { return real(path, length); });
}

int rename(const char* from, const char* to) {
    REAL(rename);
    return Move("rename", AT_FDCWD, from, AT_FDCWD, to, [&] { return real(from, to); });
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    REAL(renameat);
    return Move("rename", fromDir, from, toDir, to, [&] { return real(fromDir, from, toDir, to); });
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    REAL(renameat2);
    return Move("rename", fromDir, from, toDir, to,
                [&] { return real(fromDir, from, toDir, to, flags); });
}
int link(const char* from, const char* to) {
    REAL(link);
    return OnPath("rename", AT_FDCWD, to, [&] { return real(from, to); });
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    REAL(linkat);
    return OnPath("rename", toDir, to, [&] { return real(fromDir, from, toDir, to, flags); });
}

int unlink(const char* path) {
    REAL(unlink);
    return OnPath("unlink", AT_FDCWD, path, [&] { return real(path); });
}
int unlinkat(int dirfd, const char* path, int flags) {
    REAL(unlinkat);
    return OnPath("unlink", dirfd, path, [&] { return real(dirfd, path, flags); });
}
int remove(const char* path) {
    REAL(remove);
    return OnPath("unlink", AT_FDCWD, path, [&] { return real(path); });
}

int close(int fd) {
    REAL(close);
    Forget(fd);
    return real(fd);
}

int dup(int fd) {
    REAL(dup);
    const int to = real(fd);
    Duplicated(fd, to);
    return to;
}
int dup2(int fd, int to) {
    REAL(dup2);
    const int r = real(fd, to);
    if (r >= 0 && fd != to) {
        Duplicated(fd, r);
    }
    return r;
}
int dup3(int fd, int to, int flags) {
    REAL(dup3);
    const int r = real(fd, to, flags);
    Duplicated(fd, r);
    return r;
}

int fcntl(int fd, int cmd, ...) {
    REAL(fcntl);
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const int r = real(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC) {
        Duplicated(fd, r);
    }
    return r;
}
int fcntl64(int fd, int cmd, ...) {
    static const auto real = Real<int (*)(int, int, ...)>("fcntl64");
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const int r = real(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC) {
        Duplicated(fd, r);
    }
    return r;
}

} // extern "C"
