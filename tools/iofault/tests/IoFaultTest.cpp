// The I/O fault injector run under coreutils and under Qt's writers.
#include "testsupport/FaultSweep.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace testsupport;

namespace {

struct ShellRun {
    int exit;
    std::string errors;
    std::vector<IoStep> steps;
};

// `sh -c script` in dir/work under the injector, its errors kept outside.
ShellRun Shell(const TempDir& dir, const std::string& script, const IoFault& fault) {
    OffscreenProgram sh("sh", dir.Path(), "sh", "",
                        ProgramLaunch{{"-c", "cd work && " + script}, {}, fault.Env()});
    const int exit = sh.WaitExit();
    return {exit, sh.Errors(), ReadIoLog(fault.log)};
}

// A shell test, run in dir/work without the injector.
bool Holds(const TempDir& dir, const std::string& check) {
    OffscreenProgram sh("sh", dir.Path(), "check", "",
                        ProgramLaunch{{"-c", "cd work && " + check}, {}, {}});
    return sh.WaitExit() == 0;
}

std::vector<std::string> Kinds(const std::vector<IoStep>& steps) {
    std::vector<std::string> kinds;
    for (const IoStep& s : steps) {
        kinds.push_back(s.kind);
    }
    return kinds;
}

} // namespace

// Each kind of step counted, failed once with its errno (the next steps succeed), and made the
// point where the process is killed, before it or after it.
TEST(IoFault, EachStepKindCountsFailsOnceAndKills) {
    struct Row {
        const char* setup;  // run without the injector
        const char* script; // run under it
        std::vector<std::string> kinds;
        int step;
        const char* afterFail;
        const char* afterKillBefore;
        const char* afterKillAfter;
    };
    const std::vector<Row> rows = {
        {"", "touch f", {"open"}, 1, "test ! -e f", "test ! -e f", "test -e f"},
        {"",
         "printf x | dd of=f status=none; s=$?; printf y | dd of=f oflag=append conv=notrunc "
         "status=none && exit $s",
         {"open", "write", "open", "write"},
         2,
         "test \"$(cat f)\" = y",
         "test \"$(cat f)\" = y",
         "test \"$(cat f)\" = xy"},
        {"printf abc > ../src",
         "dd if=../src of=f conv=fsync status=none",
         {"open", "write", "fsync"},
         3,
         "test \"$(cat f)\" = abc",
         "test \"$(cat f)\" = abc",
         "test \"$(cat f)\" = abc"},
        {"printf a > a",
         "mv a b",
         {"rename"},
         1,
         "test -e a",
         "test -e a",
         "test -e b && test ! -e a"},
        {"printf a > a", "ln a b", {"rename"}, 1, "test ! -e b", "test ! -e b", "test -e b"},
        {"printf a > a", "rm a", {"unlink"}, 1, "test -e a", "test -e a", "test ! -e a"},
        {"printf abc > a",
         "truncate -s 1 a",
         {"open", "truncate"},
         2,
         "test \"$(cat a)\" = abc",
         "test \"$(cat a)\" = abc",
         "test \"$(cat a)\" = a"},
    };
    const int errs[] = {ENOSPC, EIO, EROFS};
    int row = 0;
    for (const Row& r : rows) {
        const int err = errs[row++ % 3];
        for (const FaultMode mode :
             {FaultMode::Count, FaultMode::Fail, FaultMode::KillBefore, FaultMode::KillAfter}) {
            SCOPED_TRACE(std::string(r.script) + " mode " + std::to_string(static_cast<int>(mode)));
            TempDir dir;
            std::filesystem::create_directories(dir / "work");
            ASSERT_TRUE(Holds(dir, std::string(r.setup) + " :"));
            const IoFault fault{dir / "work", dir / "io.log", r.step, mode, err};
            const ShellRun run = Shell(dir, r.script, fault);
            for (const IoStep& s : run.steps) {
                EXPECT_EQ(s.path.parent_path(), dir / "work");
            }
            // One step affected: the others are done and counted as in a clean run.
            EXPECT_EQ(Kinds(run.steps), r.kinds);
            switch (mode) {
            case FaultMode::Count:
                EXPECT_EQ(run.exit, 0) << run.errors;
                break;
            case FaultMode::Fail:
                EXPECT_NE(run.exit, 0);
                EXPECT_TRUE(Has(run.errors, std::strerror(err))) << run.errors;
                EXPECT_TRUE(Holds(dir, r.afterFail)) << r.afterFail;
                break;
            case FaultMode::KillBefore:
            case FaultMode::KillAfter:
                EXPECT_EQ(run.exit, 128 + SIGKILL) << run.errors;
                EXPECT_TRUE(Holds(dir, mode == FaultMode::KillBefore ? r.afterKillBefore
                                                                     : r.afterKillAfter));
                break;
            }
        }
    }
}

// What Qt writes passes through the injector: its files, its safe and temporary files, the PDF
// engine's output and a print job's spool file.
TEST(IoFault, SeesWhatQtWrites) {
    struct Row {
        const char* how;
        std::vector<std::string> kinds; // each counted at least once
        bool failTold;                  // a failed write makes the probe fail
    };
    const std::vector<Row> rows = {
        {"qfile", {"open", "write"}, true},
        // Qt commits the file though its flush failed (left to the callers: ours use none).
        {"qsavefile", {"open", "write", "fsync", "rename"}, false},
        {"qtemporaryfile", {"open", "write"}, true},
        {"pdf", {"open", "write"}, false},
        {"print", {"open", "write", "unlink"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        TempDir dir;
        std::filesystem::create_directories(dir / "work");
        IoFault fault{dir / "work", dir / "io.log"};
        // The print job goes to a print server of the test's own.
        std::unique_ptr<printtest::PrivateCups> cups;
        if (std::string(r.how) == "print") {
            ASSERT_TRUE(std::filesystem::exists(printtest::PrivateCups::Cupsd));
            cups = std::make_unique<printtest::PrivateCups>(dir / "cups");
            ASSERT_TRUE(cups->AddDefaultQueue("iofault-probe")) << cups->Log();
        }
        const auto env = [&] {
            std::vector<std::string> e = fault.Env();
            if (cups) {
                const std::vector<std::string> c = cups->ClientEnv();
                e.insert(e.end(), c.begin(), c.end());
            }
            e.push_back("TMPDIR=" + (dir / "work").string());
            if (!cups) {
                e.push_back("HOME=" + dir.Path().string());
            }
            return e;
        };
        const std::vector<std::string> args = {r.how, (dir / "work").string()};
        OffscreenProgram clean(IOFAULT_PROBE_PATH, dir / "work", "probe", "",
                               ProgramLaunch{args, {}, env()});
        const int exit = clean.WaitExit();
        const std::vector<std::string> kinds = Kinds(ReadIoLog(fault.log));
        for (const std::string& kind : r.kinds) {
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind << "\n"
                                                                                << clean.Errors();
        }
        if (!r.failTold) {
            continue;
        }
        EXPECT_EQ(exit, 0) << clean.Errors();
        const auto write = std::find(kinds.begin(), kinds.end(), "write");
        ASSERT_NE(write, kinds.end());
        std::filesystem::remove(fault.log);
        fault.step = static_cast<int>(write - kinds.begin()) + 1;
        fault.mode = FaultMode::Fail;
        OffscreenProgram failed(IOFAULT_PROBE_PATH, dir / "work", "probe", "",
                                ProgramLaunch{args, {}, env()});
        EXPECT_EQ(failed.WaitExit(), 1) << failed.Errors();
    }
}
