// The windowed programs' --help, -h and --version: an answer on standard output and status 0,
// before anything is touched (no window, settings file, folder, lock or port).

#if defined(CARDVANE_PATH) && defined(PULTRA_PATH) && defined(HLASVEL_PATH)

#include "testsupport/ProgramRun.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using testsupport::OffscreenProgram;
using testsupport::ProgramLaunch;

namespace {

// Every file and folder under dir, as paths relative to it.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        names.insert(fs::relative(e.path(), dir).string());
    }
    return names;
}

} // namespace

TEST(ProgramUsage, HelpAndVersionAnswerAndTouchNothing) {
    struct Row {
        const char* built;
        const char* argument;
        const char* firstLine;
        const char* mentions;
    };
    const Row rows[] = {
        {CARDVANE_PATH, "--help", "Usage: cardvane", "QZ_SI.ini in the current folder"},
        {CARDVANE_PATH, "-h", "Usage: cardvane", "CARDVANE_STATE_FILE"},
        {CARDVANE_PATH, "--version", "cardvane 3.0.2.0", ""},
        {PULTRA_PATH, "--help", "Usage: pultra", "Pultra.ini in the current folder"},
        {PULTRA_PATH, "-h", "Usage: pultra", "PULTRA_STATE_FILE"},
        {PULTRA_PATH, "--version", "pultra ", ""},
        {HLASVEL_PATH, "--help", "Usage: hlasvel", "Hlasvel.ini in the current folder"},
        {HLASVEL_PATH, "-h", "Usage: hlasvel", "HLASVEL_STATE_FILE"},
        {HLASVEL_PATH, "--version", "hlasvel 1.9.8.1", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.built) + " " + r.argument);
        testsupport::TempDir dir;
        const fs::path program = OffscreenProgram::CopyProgram(r.built, dir.Path());
        const fs::path home = dir / "home";
        const fs::path work = dir / "work";
        fs::create_directories(home);
        fs::create_directories(work);
        ProgramLaunch launch;
        launch.args = {r.argument};
        launch.dropEnv = {"HOME=", "XDG_", "TMPDIR="};
        launch.env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                      "XDG_DATA_HOME=" + home.string(), "XDG_RUNTIME_DIR=" + home.string(),
                      "TMPDIR=" + home.string()};
        launch.ownOutput = true;
        const std::set<std::string> before = Listing(dir.Path());
        OffscreenProgram run(program, work, "run", "", launch);
        ASSERT_EQ(run.WaitExit(), 0) << run.Errors();
        const std::string out = run.Output();
        EXPECT_EQ(out.rfind(r.firstLine, 0), 0u) << out;
        EXPECT_NE(out.find(r.mentions), std::string::npos) << out;
        EXPECT_EQ(run.Errors(), "");
        std::set<std::string> expected = before;
        expected.insert({"work/run.err", "work/run.out"});
        EXPECT_EQ(Listing(dir.Path()), expected);
    }
}

#endif
