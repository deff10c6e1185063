#pragma once

// Running a program of the family from tests: offscreen, in a folder of its own, watched
// through the state file its program hooks write (<prefix>STATE_FILE, see ProgramHooks.h);
// also a command-line run with arguments, its own environment and its exit code.

#include "testsupport/SimProcess.h"
#include "testsupport/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

// Whether a program's output or a file holds the text.
inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How a program is started beyond its folder and hooks: its arguments, and an environment
// kept apart from the user's.
struct ProgramLaunch {
    std::vector<std::string> args;
    // Variables of the test's own environment left out, by their start ("HOME=", "XDG_").
    std::vector<std::string> dropEnv;
    std::vector<std::string> env; // added last
    bool offscreen = true;        // false: no QT_QPA_PLATFORM at all, as without a display
    bool ownOutput = false;       // standard output to <name>.out, apart from the errors
    // Killed when the test process ends, even by SIGKILL, so a killed test leaves it not running
    // (a program left over would take the next test's devices: it reopens a station that comes
    // back under its device's name).
    bool endsWithTest = true;
    // Started as this user and group instead of the test's (-1: the test's own); see
    // UnprivilegedUser.
    int uid = -1;
    int gid = -1;
};

// Root may open any device whatever its mode, so a test of what a user without access sees
// starts the program as nobody when it runs as root: that user's ids, none for other users.
inline std::optional<std::pair<int, int>> UnprivilegedUser() {
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<int>(nobody->pw_uid), static_cast<int>(nobody->pw_gid));
}

// Gives a folder and everything in it to the user (the folder a program started as another
// user works in).
inline void GiveTo(const std::filesystem::path& folder, int uid, int gid) {
    (void)::chown(folder.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        (void)::lchown(e.path().c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
    }
}

// A program started offscreen in a folder, its environment's variables of its prefix replaced
// by the state file and extraEnv; standard output and error go to <name>.err in the folder.
class OffscreenProgram {
public:
    // A copy of the built program in dir/bin, with those of the files named in `beside` that
    // the build put next to it. Tests start copies: one instance runs per program file, and
    // tests run side by side.
    static std::filesystem::path CopyProgram(const std::filesystem::path& built,
                                             const std::filesystem::path& dir,
                                             const std::vector<std::string>& beside = {}) {
        namespace fs = std::filesystem;
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        fs::path program = bin / built.filename();
        CopyCloseOnExec(built, program);
        fs::permissions(program, fs::perms::owner_all);
        for (const std::string& name : beside) {
            const fs::path file = built.parent_path() / name;
            if (fs::exists(file)) {
                CopyCloseOnExec(file, bin / name);
            }
        }
        return program;
    }

    // A copy whose descriptors no program started meanwhile by another thread inherits: one
    // that did would keep the copy open for writing, and starting the copy would fail (ETXTBSY).
    static void CopyCloseOnExec(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
        char buffer[1 << 16];
        ssize_t n = 0;
        while (in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0) {
            if (::write(out, buffer, static_cast<size_t>(n)) != n) {
                break;
            }
        }
        ::close(in);
        ::close(out);
    }

    OffscreenProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                     const std::string& name, const std::string& prefix,
                     const std::vector<std::string>& extraEnv = {})
        : OffscreenProgram(program, folder, name, prefix, ProgramLaunch{{}, {}, extraEnv}) {}

    // A program found on PATH when `program` names no folder; an empty prefix: no hooks.
    OffscreenProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                     const std::string& name, const std::string& prefix,
                     const ProgramLaunch& launch)
        : state_(folder / (name + ".state")), err_(folder / (name + ".err")),
          out_(launch.ownOutput ? folder / (name + ".out") : err_) {
        std::vector<std::string> drop = launch.dropEnv;
        drop.push_back("QT_QPA_PLATFORM=");
        // A variable the launch sets replaces the inherited one (LD_PRELOAD, say): the first of
        // a name is the one a program sees.
        for (const std::string& e : launch.env) {
            const size_t eq = e.find('=');
            if (eq != std::string::npos) {
                drop.push_back(e.substr(0, eq + 1));
            }
        }
        if (!prefix.empty()) {
            drop.push_back(prefix);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            bool keep = true;
            for (const std::string& d : drop) {
                keep = keep && v.rfind(d, 0) != 0;
            }
            if (keep) {
                env.push_back(v);
            }
        }
        if (launch.offscreen) {
            env.push_back("QT_QPA_PLATFORM=offscreen");
        }
        if (!prefix.empty()) {
            env.push_back(prefix + "STATE_FILE=" + state_.string());
        }
        env.insert(env.end(), launch.env.begin(), launch.env.end());
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> argText = {program.string()};
        argText.insert(argText.end(), launch.args.begin(), launch.args.end());
        std::vector<char*> argv;
        for (std::string& a : argText) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string dirText = folder.string();
        const std::string errText = err_.string();
        const std::string outText = out_.string();
        const bool ownOutput = launch.ownOutput;
        const bool endsWithTest = launch.endsWithTest;
        const int uid = launch.uid;
        const int gid = launch.gid;
        const pid_t test = ::getpid();

        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec: the system calls themselves,
            // not the C library's wrappers that tell every thread. Another user first, since
            // that clears the parent-death signal.
            if (uid >= 0 && (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                             ::syscall(SYS_setresgid, gid, gid, gid) != 0 ||
                             ::syscall(SYS_setresuid, uid, uid, uid) != 0)) {
                ::_exit(124);
            }
            if (endsWithTest && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)) {
                ::_exit(125);
            }
            if (::chdir(dirText.c_str()) != 0) {
                ::_exit(126);
            }
            const int fd = ::open(errText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            if (ownOutput) {
                const int out = ::open(outText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (out >= 0) {
                    ::dup2(out, 1);
                }
            }
            // Nothing else the test has open goes with it: tests run cases side by side, and a
            // file another case is writing, held open by this program, would look unfinished to
            // that case's program for as long as this one runs.
            if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
                for (int other = 3; other < 1024; ++other) {
                    ::close(other);
                }
            }
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~OffscreenProgram() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OffscreenProgram(const OffscreenProgram&) = delete;
    OffscreenProgram& operator=(const OffscreenProgram&) = delete;

    bool Running() {
        if (exited_ || pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    void Signal(int sig) {
        if (Running()) {
            ::kill(pid_, sig);
        }
    }
    // The exit code once it ended within the time; -1 when it still runs.
    int WaitExit(int seconds = 30) {
        Eventually([this] { return !Running(); }, seconds);
        return exited_ ? exitCode_ : -1;
    }

    const std::filesystem::path& StateFile() const { return state_; }
    std::string Errors() const { return ReadBytes(err_); }
    // Standard output; the errors as well unless the launch asked for its own output.
    std::string Output() const { return ReadBytes(out_); }
    // What the main form shows: its state file as key and value.
    std::map<std::string, std::string> State() const {
        std::map<std::string, std::string> m;
        std::istringstream in(ReadBytes(state_));
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) {
                m[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        return m;
    }
    // Waits until the state satisfies the condition.
    bool StateWhen(const std::function<bool(std::map<std::string, std::string>&)>& fn,
                   int seconds = 30) const {
        return Eventually(
            [&] {
                auto s = State();
                return !s.empty() && fn(s);
            },
            seconds);
    }

private:
    std::filesystem::path state_;
    std::filesystem::path err_;
    std::filesystem::path out_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

} // namespace testsupport
