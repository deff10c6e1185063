// Cardvane's fault sweep: a short race-day morning through the real program (three cards read at
// one station, one ORIS request answered, one ticket printed to PDF) with every file step under
// Ravlin's folder and the PDF folder failing once (a full disk) or being the point where the
// program is killed and started again. After each run the promises are checked, not the
// internals. SI_SWEEP=full runs every step in every mode (scripts/sweep-io.sh).

#include "CardvaneProgram.h"

#if defined(SISIM_PATH) && defined(CARDVANE_PATH) && defined(IOFAULT_PATH) && defined(NETUP_PATH)

#include "SI_Port.h"
#include "platform/Files.h"
#include "testsupport/FaultSweep.h"
#include "testsupport/HttpServer.h"
#include "testsupport/PrintTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace cardvanetest;
using testsupport::FaultMode;
using testsupport::Has;
using testsupport::IoFault;
using testsupport::ReadBytes;
using testsupport::SweepCase;
using testsupport::WriteBytes;
using State = std::map<std::string, std::string>;

namespace {

struct Card {
    const char* type;
    int number;
    int records;
    int format;
};
const std::vector<Card> kCards = {
    {"si5", 412345, 1, 5}, {"si8", 2012345, 2, 8}, {"si10", 8123456, 4, 10}};

const std::string kClubs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ORIS><Method>"
                           "getCSOSClubList</Method><Status>OK</Status><Data>\n"
                           "<Club id=\"Club_1\"><ID>1</ID><Abbr>ZDR</Abbr><Name>KOB Žďár</Name>"
                           "<Region>JM</Region></Club>\n</Data></ORIS>\n";
// A run mostly waits for the program's timers (the print folder is looked at every 5 s): the
// cases run side by side.
constexpr int kJobs = 8;

const std::string kTicket = "Mezičasy 8123456 Novák Jan";

// What one run left behind and how long it took.
struct Outcome {
    std::vector<std::string> broken;
    std::vector<testsupport::IoStep> steps;
    double seconds = 0;
};

// The chip file's records by card number, each card's run of records in file order; a file that
// is not whole records is itself broken. A card the program wrote but did not live to
// acknowledge is put in again, so it may be there once per time it was put in (`inserted`).
std::string CheckChips(const fs::path& file, const std::set<int>& acknowledged, bool mustHoldAll,
                       const std::map<int, int>& inserted = {}) {
    const std::string bytes = ReadBytes(file);
    std::string broken;
    if (bytes.size() % TCardBlockRec::Size != 0) {
        broken += "chip file of " + std::to_string(bytes.size()) + " bytes; ";
    }
    std::map<int, std::vector<TCardBlockRec>> byCard;
    for (size_t at = 0; at + TCardBlockRec::Size <= bytes.size(); at += TCardBlockRec::Size) {
        const TCardBlockRec r =
            TCardBlockRec::FromBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
        byCard[std::atoi(r.cardNumber.c_str())].push_back(r);
    }
    for (const Card& card : kCards) {
        const std::vector<TCardBlockRec>& records = byCard[card.number];
        const bool acked = acknowledged.count(card.number) != 0;
        if (records.empty()) {
            if (acked && mustHoldAll) {
                broken +=
                    "card " + std::to_string(card.number) + " acknowledged, not in the file; ";
            }
            continue;
        }
        bool whole = records.size() % static_cast<size_t>(card.records) == 0;
        for (size_t i = 0; whole && i < records.size(); ++i) {
            whole = records[i].format == card.format &&
                    records[i].blockIndex == static_cast<int>(i % card.records) + 1;
        }
        if (!whole) {
            broken += "card " + std::to_string(card.number) + " torn (" +
                      std::to_string(records.size()) + " records); ";
        } else if (const auto in = inserted.find(card.number);
                   records.size() / card.records >
                   static_cast<size_t>(in == inserted.end() ? 1 : std::max(1, in->second))) {
            broken += "card " + std::to_string(card.number) + " " +
                      std::to_string(records.size() / card.records) + " times in the file; ";
        }
    }
    return broken;
}

// One morning. With a case, its step fails once or kills the program, which is then started
// again; without, the steps are counted.
Outcome Morning(const SweepCase* c) {
    const auto started = std::chrono::steady_clock::now();
    Outcome run;
    testsupport::TempDir dir;
    const fs::path program = Cardvane::CopyProgram(dir.Path());
    const fs::path ravlin = dir / "ravlin";
    const fs::path race = ravlin / "Zav_2024" / "ZZ0012";
    const fs::path import = ravlin / "Import";
    const fs::path print = race / "Print";
    const fs::path pdf = dir / "pdf";
    const fs::path chips = race / "C1_0012.si1";
    for (const fs::path& p : {import, print, pdf}) {
        fs::create_directories(p);
    }
    testsupport::HttpServer server;
    testsupport::HttpServer::Response clubs;
    clubs.body = kClubs;
    server.Set("/API/?format=xml&method=getCSOSClubList", clubs);
    Sisim sim(dir.Path(), "sim");
    WriteBytes(ravlin / "Ravlin.inf",
               Windows("[Ravlin]\nRok=2024\nZavod=12\nEtapa=1\nStart00=10.00\nImport=Import\\\n"));
    WriteBytes(dir / "QZ_SI.ini",
               Windows("[fQZ_SI]\nPodleRavlin=1\nCestaRavlin=" + ravlin.string() +
                       "\n[DefPrint]\nTisknout=1\nCyklus=1\nSlozkaPdf=" + pdf.string() +
                       "\n[ORIS]\nAdresa=" + server.BaseUrl() +
                       "\n[COM1]\nZarizeni=" + sim.Slave() + "\nRezim=1\n" + NoComPorts(2)));
    WriteBytes(import / "P0001.ori",
               Windows("#ORIS#01.06.2026#09:58:00#getCSOSClubList#\nFN=Kluby.txt\n"));
    WriteBytes(print / "Tisk.txt", Windows(kTicket + "\n"));

    IoFault fault;
    fault.dir = ravlin.string() + ":" + pdf.string();
    fault.log = dir / "io.log";
    if (c != nullptr) {
        fault.step = c->step;
        fault.mode = c->mode;
        fault.err = c->err;
    }
    testsupport::ProgramLaunch launch;
    // Cardvane asks for downloads only while a network interface is up: netup shows one.
    launch.dropEnv = {"LD_PRELOAD=", "ASAN_OPTIONS="};
    for (const std::string& e : fault.Env()) {
        launch.env.push_back(e.rfind("LD_PRELOAD=", 0) == 0 ? e + ":" + NETUP_PATH : e);
    }

    std::unique_ptr<Cardvane> cv;
    int starts = 0;
    std::set<std::string> told; // every text the status line and the panel showed
    std::set<int> acknowledged;
    std::map<int, int> inserted; // how often the runner put each card in
    const auto start = [&] {
        cv = std::make_unique<Cardvane>(program, dir.Path(), "cardvane" + std::to_string(++starts),
                                        launch);
    };
    // Between any two looks: a killed program is started again, and what it shows is noted;
    // a card shown read must be in the chip file by then.
    const auto watch = [&] {
        if (!cv->Running()) {
            const int code = cv->WaitExit(0);
            if (code != 128 + SIGKILL || starts > 1) {
                run.broken.push_back("ended with " + std::to_string(code) + ": " +
                                     cv->Errors().substr(0, 300));
                return false;
            }
            start();
        }
        State s = cv->State();
        for (const char* key : {"internet", "infoprint", "warning", "COM1.error", "COM1.disk"}) {
            if (!s[key].empty()) {
                told.insert(s[key]);
            }
        }
        for (const Card& card : kCards) {
            // Shown read with nothing waiting for the disk: it must be on disk.
            if (s["COM1.state"] == "Waiting" && s["COM1.error"].empty() &&
                !Has(s["COM1.disk"], "čeká na disk") &&
                Has(s["COM1.card"], "= " + std::to_string(card.number)) &&
                Has(CheckChips(chips, {card.number}, true, inserted),
                    std::to_string(card.number))) {
                run.broken.push_back("card " + std::to_string(card.number) +
                                     " shown read before it was in the file");
            }
        }
        return true;
    };
    const auto until = [&](const std::function<bool()>& done, int seconds) {
        return Eventually([&] { return !watch() || done(); }, seconds) && run.broken.empty();
    };
    const auto ackedLog = [&](int number) {
        return Has(sim.Log(), "ACK: card " + std::to_string(number) + " acknowledged");
    };

    start();
    bool ok = until([&] { return cv->State()["COM1.state"] == "Waiting"; }, 20);
    // The runners: a card whose readout the program did not live through is put in again.
    for (const Card& card : kCards) {
        for (int attempt = 0; ok && attempt < 3 && !ackedLog(card.number); ++attempt) {
            const int before = starts;
            sim.Send("insert " + std::string(card.type) + " " + std::to_string(card.number));
            ++inserted[card.number];
            ok = until([&] { return ackedLog(card.number) || starts != before; }, 15);
            sim.Send("remove");
            ok = ok && until([&] { return cv->State()["COM1.state"] == "Waiting"; }, 15);
        }
        if (ackedLog(card.number)) {
            acknowledged.insert(card.number);
        }
    }
    // Everything handed over is done once the ticket and the request are gone and every card
    // acknowledged is in the file.
    const bool done = ok && until(
                                [&] {
                                    return !fs::exists(print / "Tisk.txt") &&
                                           !fs::exists(import / "P0001.ori") &&
                                           CheckChips(chips, acknowledged, true, inserted).empty();
                                },
                                30);
    // A failed step is told, if not before, soon after the work is done (the last steps only
    // tidy up).
    const auto saidSo = [&] {
        const std::string reason = platform::ErrnoText(c->err);
        return std::any_of(told.begin(), told.end(),
                           [&](const std::string& t) { return Has(t, reason); });
    };
    if (done && c != nullptr && c->mode == FaultMode::Fail) {
        until(saidSo, 15);
    }
    // It ends by SIGTERM with 0 once it is up (a signal before its main() runs is the kernel's
    // to handle). Killed at its last step just as the work was seen done, it is started again.
    for (bool again = true; again;) {
        again = false;
        until([&] { return cv->State()["COM1.state"] == "Waiting"; }, 20);
        const bool running = cv->Running();
        if (running) {
            cv->Signal(SIGTERM);
        }
        const int code = cv->WaitExit(running ? 10 : 0);
        if (code == 128 + SIGKILL && starts == 1 && c != nullptr && c->mode != FaultMode::Fail) {
            start();
            again = true;
        } else if (running && code != 0) {
            const std::string errors = cv->Errors();
            run.broken.push_back("did not end by SIGTERM with 0 (" + std::to_string(code) + "): " +
                                 errors.substr(errors.size() > 400 ? errors.size() - 400 : 0));
        }
    }
    run.steps = testsupport::ReadIoLog(fault.log);

    // The promises.
    if (const std::string chipsBroken = CheckChips(chips, acknowledged, true, inserted);
        !chipsBroken.empty()) {
        run.broken.push_back(chipsBroken);
    }
    for (const Card& card : kCards) {
        if (acknowledged.count(card.number) == 0) {
            run.broken.push_back("card " + std::to_string(card.number) + " never acknowledged");
        }
    }
    int answers = 0;
    for (const testsupport::IoStep& s : run.steps) {
        const bool notDone = c != nullptr && s.n == c->step &&
                             (c->mode == FaultMode::Fail || c->mode == FaultMode::KillBefore);
        answers += s.kind == "rename" && s.path.filename() == "P0001.orr" && !notDone;
    }
    if (fs::exists(import / "P0001.ori") || answers != 1) {
        run.broken.push_back("ORIS request answered " + std::to_string(answers) + " times" +
                             (fs::exists(import / "P0001.ori") ? ", still waiting" : ""));
    } else if (ReadBytes(import / "Kluby.txt") != Windows("1;KOB Žďár;ZDR;JM;\n")) {
        run.broken.push_back("ORIS output not whole");
    }
    int printed = 0;
    int torn = 0;
    for (const fs::path& file : platform::ListByMask(pdf, "*.pdf")) {
        (Has(printtest::PdfText(file), "Novák Jan") ? printed : torn) += 1;
    }
    if (printed != 1 || torn != 0 || fs::exists(print / "Tisk.txt")) {
        run.broken.push_back("ticket printed " + std::to_string(printed) + " times, " +
                             std::to_string(torn) + " PDF cut short" +
                             (fs::exists(print / "Tisk.txt") ? ", ticket still waiting" : ""));
    }
    if (c != nullptr && c->mode == FaultMode::Fail && !saidSo()) {
        run.broken.push_back("the failure was never told");
    }
    if (!done && run.broken.empty()) {
        run.broken.push_back("not done within the time");
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

std::string Joined(const std::vector<std::string>& broken) {
    std::string text;
    for (const std::string& b : broken) {
        text += (text.empty() ? "" : "; ") + b;
    }
    return text;
}

} // namespace

TEST(CardvaneSweep, EveryFileStepFailsOnceAndIsACrashPoint) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the injector is preloaded, which the sanitizers' runtime does not allow";
#endif
    const Outcome clean = Morning(nullptr);
    ASSERT_TRUE(clean.broken.empty()) << Joined(clean.broken);
    std::printf("cardvane: clean run, %zu steps in %.1f s\n", clean.steps.size(), clean.seconds);
    const std::vector<std::string> broken = testsupport::Sweep(
        "cardvane", clean.steps, [](const SweepCase& c) { return Joined(Morning(&c).broken); },
        kJobs);
    EXPECT_TRUE(broken.empty()) << Joined(broken);
}

#endif
