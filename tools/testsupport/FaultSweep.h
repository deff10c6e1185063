#pragma once

// Fault sweeps: a program's file steps under a folder counted in a clean run (through the
// preloaded injector, tools/iofault), then each step in turn failed once or made the point where
// the program is killed; after each run the test checks the program's promises.
//
// A test's CMake passes IOFAULT_PATH="$<TARGET_FILE:iofault>" and depends on iofault.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct IoStep {
    int n;
    std::string kind; // open, write, fsync, rename, unlink, truncate
    std::filesystem::path path;
};

enum class FaultMode { Count, Fail, KillBefore, KillAfter };

// The injector's library, as the test's build names it.
inline std::filesystem::path IoFaultLibrary() {
#ifdef IOFAULT_PATH
    return IOFAULT_PATH;
#else
    return {};
#endif
}

// The injector's settings for one run. Each run needs a log of its own (or the old one removed
// first): steps are numbered on from an existing log, across every process of the run.
struct IoFault {
    std::filesystem::path dir, log;
    int step = 0;
    FaultMode mode = FaultMode::Count;
    int err = ENOSPC;

    // LD_PRELOAD=<lib> plus the IOFAULT_ variables, for ProgramLaunch::env.
    std::vector<std::string> Env() const {
        const std::filesystem::path lib = IoFaultLibrary();
        if (lib.empty()) {
            throw std::logic_error("the test is built without IOFAULT_PATH");
        }
        const char* modes[] = {"count", "fail", "kill-before", "kill-after"};
        return {"LD_PRELOAD=" + lib.string(),
                "IOFAULT_DIR=" + dir.string(),
                "IOFAULT_LOG=" + log.string(),
                "IOFAULT_STEP=" + std::to_string(mode == FaultMode::Count ? 0 : step),
                std::string("IOFAULT_MODE=") + modes[static_cast<int>(mode)],
                "IOFAULT_ERRNO=" + ErrnoName(err)};
    }
    static std::string ErrnoName(int err) {
        return err == EIO ? "EIO" : err == EROFS ? "EROFS" : "ENOSPC";
    }
};

// The steps a run logged, in their order; none when there is no log.
std::vector<IoStep> ReadIoLog(const std::filesystem::path& log);

// Which steps to try: every one when SI_SWEEP=full, else a fixed, evenly spread sample of at
// most SI_SWEEP_SAMPLE (default 8) steps, always including the first and the last.
std::vector<int> SweepSteps(int count);

struct SweepCase {
    int step;
    FaultMode mode;
    std::string kind; // of the step in the clean run; empty when not known
    std::filesystem::path path;
    int err = ENOSPC; // what a failed step reports
};

// Runs `run` for each sampled step in Fail and in KillBefore/KillAfter (alternating, or both when
// full); `run` returns the broken promises ("" when none). Prints one line per case
// ("step 7/31 write Tisk.pdf fail ENOSPC: ok") and returns all broken ones for the test to fail
// with.
std::vector<std::string> Sweep(const std::string& program, int count,
                               const std::function<std::string(const SweepCase&)>& run);
// The same, the cases named after the clean run's steps.
std::vector<std::string> Sweep(const std::string& program, const std::vector<IoStep>& clean,
                               const std::function<std::string(const SweepCase&)>& run);

} // namespace testsupport
