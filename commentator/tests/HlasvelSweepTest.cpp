#include "RavlinKoment.h"
#include "testsupport/FaultSweep.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#if defined(IOFAULT_PATH) && defined(HLASVEL_PATH)
namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;

// The lines of a text file, each with its line end; a last line without one stays as it is.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        out.push_back(bytes.substr(at, next - at));
        at = next;
    }
    return out;
}

// The place at each point as the grid shows it once every punch counts: "chip/point" to text.
std::map<std::string, std::string> FinalPlaces(const ravlin::RavlinKoment& r) {
    std::map<std::pair<std::string, size_t>, std::vector<std::pair<int32_t, int>>> splits;
    for (const ravlin::Competitor& c : r.competitors) {
        for (const ravlin::Punch& p : r.punches) {
            if (p.chip != c.chip) {
                continue;
            }
            const size_t k = static_cast<size_t>(
                std::find(c.controls.begin(), c.controls.end(), p.code) - c.controls.begin());
            splits[{c.category, k + 1}].emplace_back(c.chip, p.secondsOfDay - 10 * 3600 -
                                                                 static_cast<int>(c.start) * 60);
        }
    }
    std::map<std::string, std::string> out;
    for (const auto& [at, list] : splits) {
        for (const auto& [chip, split] : list) {
            const long place = 1 + std::count_if(list.begin(), list.end(),
                                                 [&](const auto& o) { return o.second < split; });
            out[std::to_string(chip) + "/" + std::to_string(at.second)] =
                (place < 10 ? "  " : "") + std::to_string(place) + " / " +
                std::to_string(list.size());
        }
    }
    return out;
}

} // namespace

// A short race through the real program and the results-program double: punches appended in
// three bursts, then one competitor reload; every file step under the race's data folder (its
// copies, raw splits and info board) fails once, and is a point where the program is killed and
// started again. Then every punch is in the copy exactly once, the grid shows the places all
// punches give, the info board and raw splits hold whole lines, and a failure was told.
TEST(HlasvelSweep, EveryFileStepFailsOnceAndIsACrashPoint) {
    testsupport::TempDir dir;
    const fs::path data = dir.Path() / "bin" / "Data_Kom" / "Z0007";
    testsupport::IoFault fault{data.string(), dir.Path() / "io.log"};
    const fs::path program =
        testsupport::OffscreenProgram::CopyProgram(HLASVEL_PATH, dir.Path(), {"pip.wav"});
    const fs::path ravlinDir = dir.Path() / "ravlin";
    const fs::path click = dir.Path() / "click.txt";

    // One scenario; the broken promises ("" none), and whether a failure was told.
    const auto scenario = [&](const std::vector<std::string>& env, int err, int failStep) {
        fs::remove_all(ravlinDir);
        fs::remove_all(dir.Path() / "bin" / "Data_Kom");
        fs::create_directories(data);
        ravlin::RavlinKoment ravlin(ravlinDir);
        ravlin.SampleRace();
        EXPECT_TRUE(ravlin.WriteInf() && ravlin.ExportCompetitors());
        // The copy of an earlier start: the race is there at once, not after the export's
        // quiet period.
        fs::copy_file(ravlin.ExportFile(), data / "ZavE1.dat");
        std::ofstream(dir.Path() / "Hlasvel.ini", std::ios::binary)
            << "[Ravlin]\r\nPodleRavlin=1\r\nPathRavlin=" << ravlinDir.string()
            << "\r\n[fQZ_Mez]\r\nIntervalNacitani=0\r\nMaxRadkuHlOkna=60\r\n"
            << "[InfoTabule]\r\nVytvaretInfoTab=1\r\nCestaInfoTab=" << data.string() << "\r\n";
        const size_t third = ravlin.punches.size() / 3;
        for (size_t i = 0; i < third; ++i) {
            ravlin.AppendNext();
        }
        std::string told;
        auto run = std::make_unique<testsupport::OffscreenProgram>(
            program, dir.Path(), "hlasvel", "HLASVEL_",
            testsupport::ProgramLaunch{{}, {}, [&] {
                                           auto e = env;
                                           e.push_back("HLASVEL_CLICK_FILE=" + click.string());
                                           return e;
                                       }()});
        // Waits for the state; a program killed at its step is started again (without the
        // fault) and waited for once more.
        const auto when = [&](const std::function<bool(std::map<std::string, std::string>&)>& fn) {
            for (int start = 0; start < 2; ++start) {
                bool ok = false;
                testsupport::Eventually(
                    [&] {
                        auto s = run->State();
                        for (const char* k : {"MyInfo", "ErrorInfo"}) {
                            if (s[k].find(std::strerror(err)) != std::string::npos) {
                                told = s[k];
                            }
                        }
                        ok = !s.empty() && fn(s);
                        return ok || !run->Running();
                    },
                    15);
                if (ok || run->Running()) {
                    return ok;
                }
                run = std::make_unique<testsupport::OffscreenProgram>(
                    program, dir.Path(), "hlasvel", "HLASVEL_",
                    testsupport::ProgramLaunch{{}, {}, {"HLASVEL_CLICK_FILE=" + click.string()}});
            }
            return false;
        };
        std::string broken;
        for (int burst = 1; burst <= 3; ++burst) {
            const size_t upto = burst == 3 ? ravlin.punches.size() : burst * third;
            while (ravlin.Appended() < upto) {
                ravlin.AppendNext();
            }
            // The events and the empty row below them.
            if (!when([&](auto& s) { return s["Rows"] == std::to_string(upto + 1); })) {
                broken += " burst " + std::to_string(burst) + " not shown (" +
                          run->State()["Rows"] + " rows);";
            }
        }
        // The one reload: the grid is built anew from the copy, every place final.
        // A press takes the file: each run's reload names its button anew.
        std::ofstream(click) << "mnuNactidata";
        run->Signal(SIGUSR2);
        const auto places = FinalPlaces(ravlin);
        std::string wrong;
        if (!when([&](auto& s) {
                wrong.clear();
                for (int r = 1; r <= static_cast<int>(ravlin.punches.size()); ++r) {
                    std::vector<std::string> cells;
                    std::istringstream row(s["Row" + std::to_string(r)]);
                    for (std::string cell; std::getline(row, cell, '|');) {
                        cells.push_back(cell);
                    }
                    const std::string key = cells.size() > 12 ? cells[11] + "/" + cells[12] : "";
                    if (!places.contains(key) || places.at(key) != cells[8]) {
                        wrong +=
                            " " + key + " shows \"" + (cells.size() > 8 ? cells[8] : "") + "\"";
                    }
                }
                return wrong.empty();
            })) {
            broken += " places after the reload:" + wrong + ";";
        }
        // Every punch once in the copy, in whole lines.
        std::multiset<std::string> copied;
        for (const std::string& line : Lines(ReadBytes(data / "MezE1.dat"))) {
            if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") {
                broken += " copy line not whole: " + line + ";";
                continue;
            }
            std::istringstream f(line);
            std::string chip, time, code;
            std::getline(f, chip, ';');
            std::getline(f, time, ';');
            std::getline(f, code, ';');
            copied.insert(std::to_string(std::stol(chip)) + "/" + std::to_string(std::stoi(code)));
        }
        for (const ravlin::Punch& p : ravlin.punches) {
            const std::string key = std::to_string(p.chip) + "/" + std::to_string(p.code);
            if (copied.count(key) != 1) {
                broken += " punch " + key + " " + std::to_string(copied.count(key)) +
                          " times in the copy;";
            }
        }
        for (const char* file : {"InfoTab.txt", "rawsplits0007.txt"}) {
            const std::vector<std::string> lines = Lines(ReadBytes(data / file));
            for (const std::string& line : lines) {
                const bool whole =
                    line.size() > 2 && line.substr(line.size() - 2) == "\r\n" &&
                    line.find('\0') == std::string::npos &&
                    (file[0] != 'I' || std::count(line.begin(), line.end(), ';') == 8);
                if (!whole) {
                    broken += std::string(" ") + file + " line not whole: " + line + ";";
                }
            }
            if (lines.empty()) {
                broken += std::string(" ") + file + " empty;";
            }
        }
        // Steps up to here count for "told"; those of the closing have nobody left to tell.
        const int before = static_cast<int>(testsupport::ReadIoLog(fault.log).size());
        // A failed write is told at the program's next tick, which may come after the last
        // look above.
        if (failStep > 0 && failStep <= before && told.empty()) {
            when([&](auto&) { return !told.empty(); });
        }
        run->Signal(SIGTERM);
        run->WaitExit();
        return std::tuple{broken, told, before};
    };

    // Each run takes some seconds: the CI sample is four steps unless asked for more.
    if (std::getenv("SI_SWEEP") == nullptr && std::getenv("SI_SWEEP_SAMPLE") == nullptr) {
        ::setenv("SI_SWEEP_SAMPLE", "4", 1);
    }
    fs::remove(fault.log);
    const auto [cleanBroken, cleanTold, cleanBefore] = scenario(fault.Env(), ENOSPC, 0);
    ASSERT_EQ(cleanBroken, "");
    const std::vector<testsupport::IoStep> clean = testsupport::ReadIoLog(fault.log);
    ASSERT_FALSE(clean.empty());

    const auto broken = testsupport::Sweep("Hlasvel", clean, [&](const testsupport::SweepCase& c) {
        testsupport::IoFault f = fault;
        f.step = c.step;
        f.mode = c.mode;
        f.err = c.err;
        fs::remove(f.log);
        fs::remove(f.log.string() + ".count");
        auto [result, told, before] =
            scenario(f.Env(), c.err, c.mode == testsupport::FaultMode::Fail ? c.step : 0);
        // A failed step that happened is told (its step in this run may fall on another file
        // than in the clean run, so the log says what failed).
        if (c.mode == testsupport::FaultMode::Fail) {
            const auto steps = testsupport::ReadIoLog(f.log);
            const bool happened =
                c.step <= before && std::any_of(steps.begin(), steps.end(),
                                                [&](const auto& s) { return s.n == c.step; });
            if (happened && told.empty()) {
                result += " the failure was not told;";
            }
        }
        return result;
    });
    EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
}
#endif
