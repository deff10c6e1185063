// Pultra's fault sweep: the real pultra, the station simulator and the results program's double
// (ravlinsam) as processes; a runner logs in with a chip, withdraws a club mate at the desk, the
// double answers; every file step in the SAM folder, Data_Sam and the logs fails once and is a
// crash point in turn.

#if defined(PULTRA_PATH) && defined(SISIM_PATH) && defined(RAVLINSAM_PATH) && defined(IOFAULT_PATH)

#include "RavlinSam.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "testsupport/FaultSweep.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/SimProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::Has;
using testsupport::OffscreenProgram;
using testsupport::ReadBytes;
using State = std::map<std::string, std::string>;

namespace {

struct Scene {
    testsupport::TempDir dir;
    fs::path ravlin = dir / "ravlin";
    fs::path sam = ravlin / "Z0007" / "SAM";
    testsupport::SimProcess sim{SISIM_PATH};
    std::unique_ptr<OffscreenProgram> double_;
    fs::path program;
    int32_t card = 0;

    Scene() {
        // The double's sample race: runner 2 is entered with a card.
        platform::SystemClock clock;
        ravlin::RavlinSam sample(dir / "sample", clock);
        sample.SampleRace();
        for (const ravlin::Runner& r : sample.runners) {
            card = r.id == 2 ? r.si : card;
        }
        fs::create_directories(dir / "double");
        double_ = std::make_unique<OffscreenProgram>(
            RAVLINSAM_PATH, dir / "double", "ravlinsam", "",
            testsupport::ProgramLaunch{{"--dir", ravlin.string()}, {}, {}});
        program = OffscreenProgram::CopyProgram(PULTRA_PATH, dir.Path());
        testsupport::WriteBytes(dir / "Pultra.ini",
                                "[Pultra_Main]\r\nRavlinPath=" + ravlin.string() +
                                    "\r\nCOM=1\r\n[COM1]\r\nZarizeni=" + sim.Slave() +
                                    "\r\n[Param]\r\nTimeout=4\r\n");
    }
    testsupport::IoFault Fault() const {
        return {sam.string() + ":" + (dir / "Data_Sam").string() + ":" +
                    (dir / "Protokol.txt").string() + ":" + (dir / "Ladeni.txt").string(),
                dir / "io.log"};
    }
    std::unique_ptr<OffscreenProgram> Start(const std::vector<std::string>& env) const {
        std::vector<std::string> all = {"PULTRA_CLICK_FILE=" + (dir / "click").string()};
        all.insert(all.end(), env.begin(), env.end());
        return std::make_unique<OffscreenProgram>(program, dir.Path(), "pultra", "PULTRA_", all);
    }
    // Pressed once the program took the name (it removes the file).
    bool Click(OffscreenProgram& p, const std::string& button) const {
        testsupport::WriteBytes(dir / "click", button);
        p.Signal(SIGUSR2);
        return testsupport::Eventually([&] { return !fs::exists(dir / "click") || !p.Running(); },
                                       5);
    }
    std::string DoubleSaw() const { return ReadBytes(dir / "double" / "ravlinsam.err"); }
    std::string Log(const char* name) const {
        return platform::Cp1250ToUtf8(ReadBytes(dir / name));
    }
};

// Ready, logged in by the chip, at the desk, the withdrawal asked and confirmed; until the
// program ends (a kill) or the change is logged. False when a stage is not reached.
bool Withdraw(Scene& s, OffscreenProgram& p) {
    if (!p.StateWhen(
            [](State& st) { return st["zavodniku"] != "0" && st["COM1.state"] == "Waiting"; },
            20)) {
        return false;
    }
    s.Click(p, "btn1");
    if (!p.StateWhen([](State& st) { return st["vybrany"] == "1"; }, 5)) {
        return false;
    }
    s.sim.Send("insert si10 " + std::to_string(s.card));
    const bool in = p.StateWhen([](State& st) { return st["uroven"] == "20"; }, 10);
    s.sim.Send("remove");
    if (!in) {
        return false;
    }
    s.Click(p, "btn2");
    if (!p.StateWhen([](State& st) { return Has("," + st["tlacitka"] + ",", ",23,"); }, 5)) {
        return false;
    }
    s.Click(p, "btn23");
    // The chooser's first tile, the question's Yes, the closing message's OK: each as it comes.
    return testsupport::Eventually(
        [&] {
            if (!p.Running() || Has(s.Log("Protokol.txt"), "Odhlášení;ID=")) {
                return true;
            }
            s.Click(p, "Tile1");
            s.Click(p, "BtnOK");
            return false;
        },
        15);
}

// Every line of a kiosk log whole: time, card, runner, name, text, ended by CR LF.
std::string WholeLines(const std::string& name, const std::string& text) {
    static const std::regex line(R"(\d\d:\d\d:\d\d\.\d\d\d;\d+;\d+;[^;\r\n]*;[^\r\n]*)");
    std::string broken;
    size_t pos = 0;
    for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        if (!std::regex_match(text.substr(pos, end - pos), line)) {
            broken += " " + name + " holds a torn line: " + text.substr(pos, end - pos) + ";";
        }
    }
    if (pos != text.size()) {
        broken += " " + name + " ends in a torn line: " + text.substr(pos) + ";";
    }
    return broken;
}

} // namespace

// Every change request is answered and logged, or the runner is told it failed; the double
// never sees a half request; the logs hold whole lines; a killed kiosk starts again.
TEST(PultraSweep, EveryFileStepFailsOnceAndIsACrashPoint) {
    // A run takes seconds (the kiosk takes the race files once they stood still): the CI pass
    // tries a few steps unless told otherwise.
    ::setenv("SI_SWEEP_SAMPLE", "3", 0);
    std::vector<testsupport::IoStep> clean;
    {
        Scene s;
        ASSERT_FALSE(s.sim.Slave().empty()) << s.sim.Output();
        auto p = s.Start(s.Fault().Env());
        ASSERT_TRUE(Withdraw(s, *p)) << ReadBytes(p->StateFile()) << p->Errors() << s.DoubleSaw();
        ASSERT_TRUE(Has(s.DoubleSaw(), "applied Vakant")) << s.DoubleSaw();
        p->Signal(SIGTERM);
        EXPECT_EQ(p->WaitExit(), 0);
        clean = testsupport::ReadIoLog(s.Fault().log);
        ASSERT_FALSE(clean.empty());
    }
    const auto broken = testsupport::Sweep(
        "Pultra", clean,
        [&](const testsupport::SweepCase& c) {
            Scene s;
            testsupport::IoFault f = s.Fault();
            f.step = c.step;
            f.mode = c.mode;
            f.err = c.err;
            auto p = s.Start(f.Env());
            const bool reached = Withdraw(s, *p);
            p->Signal(SIGTERM);
            const int exit = p->WaitExit();
            // A kill just after the last step may come after the change is logged.
            const bool killed = exit == 128 + SIGKILL;
            std::string broken;
            const std::string saw = s.DoubleSaw();
            if (Has(saw, "bad request") || Has(saw, "refused")) {
                broken += " the double saw a half request: " + saw + ";";
            }
            const std::string errors = p->Errors();
            const bool told = Has(errors, "Error: ");
            if (!killed) {
                if (exit != 0) {
                    broken += " ended with " + std::to_string(exit) + ";";
                }
                const bool logged = Has(s.Log("Protokol.txt"), "Odhlášení;ID=");
                if (Has(saw, "applied Vakant") && !logged && !told) {
                    broken += " the change was made but neither logged nor told;";
                }
                if (!reached && !told) {
                    broken += " the withdrawal did not finish and nothing was told;";
                }
            } else {
                // Started again, the kiosk gets ready.
                auto again = s.Start({});
                if (!again->StateWhen([](State& st) { return st["zavodniku"] != "0"; }, 20)) {
                    broken += " started again after the kill, it does not get ready;";
                }
                again->Signal(SIGTERM);
                again->WaitExit();
            }
            broken += WholeLines("Protokol.txt", ReadBytes(s.dir / "Protokol.txt"));
            broken += WholeLines("Ladeni.txt", ReadBytes(s.dir / "Ladeni.txt"));
            return broken;
        },
        6); // each case has folders, a station and a double of its own
    EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
}

#endif
