// Printing through a real print server: a private print server with a queue as the default
// destination, and the real cardvane and hlasvel printing a ticket from their print folders on
// the system printer (no PDF folder set), as they would on race day. A ticket the server did not
// take stays for the next run, and the server's reason is shown on the status line and logged; a
// ticket is deleted only once the server reports it printed; a job known by its number alone (its
// uuid never learnt) is never taken for another client's job under that number.

#include "CardvaneProgram.h"
#include "PiktTestRecords.h"

#if defined(SISIM_PATH) && defined(CARDVANE_PATH) && defined(HLASVEL_PATH)

#include "fDefTisk.h"
#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "testsupport/FaultSweep.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>

using namespace cardvanetest;
using testsupport::WriteBytes;

namespace {

const std::string Queue = "Tiskarna_PDF";

// A server stopped before the ticket; frozen in the ticket's run and stopped; killed (as in a
// crash, nothing saved) right after it took the job; the program killed and started again while
// its job waits in a paused queue; the program killed after the server took the job, before its
// record of jobs names it by number.
enum class Fault {
    None,
    Rejecting,
    Stopped,
    StoppedMidJob,
    KilledAfterTaking,
    ProgramRestarted,
    ProgramKilledBeforeRecording
};

void WriteTicket(const fs::path& ticket) {
    if (ticket.extension() == ".dat") { // a control-description sheet file
        using namespace pikttest;
        WriteBytes(ticket, Runner(12, "Dvořák Jiří", "H21", "A", 1234567, "10:30", "", "") +
                               Course("A", Real5_2, 150) +
                               RowRec(fPikt::KindStart, 1, {0, 0x4B, 0, 0, 0, '!'}) +
                               RowRec(fPikt::KindControl, 31, {0x30, 0x53, 0, 0, 0, 0}) +
                               RowRec(fPikt::KindFinish, '&', {'&', '&', '&', '&', '&', '#'}));
        return;
    }
    WriteBytes(ticket, platform::Utf8ToCp1250("Mezičasy 1234567\r\nDvořák Jiří\r\n"));
}

// The program with its print folder (holding `ticket` when `now`); printing on, every second, no
// printer setting (so the default printer).
std::unique_ptr<testsupport::OffscreenProgram>
StartWithTicket(bool hlasvel, const fs::path& dir, const printtest::PrivateCups& cups,
                fs::path& ticket, bool now, bool sheet, const std::vector<std::string>& env = {}) {
    const fs::path printDir = dir / "print";
    fs::create_directories(printDir);
    ticket = printDir / (sheet ? "Pikt0001.dat" : "tisk.txt");
    if (now) {
        WriteTicket(ticket);
    }
    testsupport::ProgramLaunch launch;
    launch.dropEnv = {"CUPS_", "HOME=", "LPDEST=", "PRINTER="};
    launch.env = cups.ClientEnv();
    launch.env.insert(launch.env.end(), env.begin(), env.end());
    if (hlasvel) {
        WriteBytes(dir / "Hlasvel.ini", "[DefPrint]\r\nTisknout=1\r\nCyklus=1\r\n");
        return std::make_unique<testsupport::OffscreenProgram>(
            testsupport::OffscreenProgram::CopyProgram(HLASVEL_PATH, dir), dir, "hlasvel",
            "HLASVEL_", launch);
    }
    std::string ini = "[fQZ_SI]\r\nPodleRavlin=0\r\n[DefPrint]\r\nTisknout=1\r\nTisknoutPikt="
                      "1\r\nCyklus=1\r\nCesta=" +
                      printDir.string() + "\r\n[DisableCOM]\r\n";
    for (int n = 1; n <= 18; ++n) {
        ini += "COM" + std::to_string(n) + "=1\r\n";
    }
    WriteBytes(dir / "QZ_SI.ini", ini);
    return std::make_unique<Cardvane>(Cardvane::CopyProgram(dir), dir, "cardvane", launch);
}

struct Row {
    const char* name;
    bool hlasvel;
    Fault fault;
    const char* shown;  // in the message and on the status line while the server fails
    bool sheet = false; // a control-description sheet file in place of the ticket
    // The job's uuid never learnt, and the server, back without its spool, gave its number to
    // another client's job under this title, completed (or held) before the program starts again.
    const char* other = nullptr;
    bool otherHeld = false;
};

// A test per row, so that the rows (up to half a minute each) run side by side.
class CardvaneCups : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(CardvaneCups, TicketPrintsOnTheDefaultPrinterOfARealPrintServer) {
    ASSERT_TRUE(fs::exists(printtest::PrivateCups::Cupsd))
        << "scripts/setup.sh installs the package cups";
    const Row& c = GetParam();
    testsupport::TempDir dir;
    printtest::PrivateCups cups(dir.Path() / "cups");
    ASSERT_TRUE(cups.AddDefaultQueue(Queue)) << cups.Log();
    if (c.fault == Fault::Rejecting) {
        cups.Client("cupsreject " + Queue);
    } else if (c.fault == Fault::KilledAfterTaking) {
        // The job waits in the server; the queue is saved by a restart, the job is not.
        cups.Client("cupsdisable " + Queue);
        cups.Stop();
        ASSERT_TRUE(cups.Start()) << cups.Log();
    } else if (c.fault == Fault::Stopped) {
        cups.Stop();
    } else if (c.fault == Fault::ProgramRestarted ||
               c.fault == Fault::ProgramKilledBeforeRecording) {
        cups.Client("cupsdisable " + Queue);
    }
    fs::path ticket = dir.Path() / "print" / "tisk.txt";
    size_t others = 0; // documents of the other client
    std::string job;
    if (c.other != nullptr) {
        const fs::path doc = dir.Path() / "other.txt";
        WriteBytes(doc, "Another client\n");
        const std::string lp = cups.Client("lp -d " + Queue + " -t '" + c.other + "' " +
                                           (c.otherHeld ? "-H hold '" : "'") + doc.string() + "'");
        const size_t at = lp.find(Queue + "-");
        ASSERT_NE(at, std::string::npos) << lp;
        job = std::to_string(std::stoi(lp.substr(at + Queue.size() + 1)));
        if (!c.otherHeld) {
            ASSERT_TRUE(Eventually([&] { return cups.Completed(Queue); }, 30)) << cups.Log();
            others = 1;
        }
        fs::create_directories(ticket.parent_path());
        WriteTicket(ticket);
        const auto read = platform::LookAt(ticket);
        ASSERT_TRUE(read);
        WriteBytes(ticket.parent_path() / fDefTisk::ZaznamUloh,
                   "tisk.txt\t" + std::to_string(read->size) + "\t" +
                       std::to_string(read->mtimeNs) + "\t" + std::to_string(read->device) + "\t" +
                       std::to_string(read->inode) + "\t" + job + "\t\ttisk.txt\n");
    }
    testsupport::IoFault fault;
    if (c.fault == Fault::ProgramKilledBeforeRecording) {
        // The record is written (four steps) before the job is handed on, and again after.
        fault.dir = dir / "print";
        fault.log = dir / "io.log";
        fault.step = 5;
        fault.mode = testsupport::FaultMode::KillBefore;
    }
    auto program = StartWithTicket(
        c.hlasvel, dir.Path(), cups, ticket, c.fault != Fault::StoppedMidJob && c.other == nullptr,
        c.sheet,
        c.fault == Fault::ProgramKilledBeforeRecording ? fault.Env() : std::vector<std::string>{});
    if (c.fault == Fault::StoppedMidJob) {
        // The server stops while the program waits for its answer in the ticket's run.
        ASSERT_TRUE(program->StateWhen([](auto&) { return true; }));
        cups.Freeze();
        WriteTicket(ticket);
        ASSERT_TRUE(Eventually([&] { return cups.ClientWaiting(); })) << program->Errors();
        cups.Stop();
    }
    if (*c.shown != 0) {
        // The ticket stays and the server's own words are shown and logged.
        const char* status = c.hlasvel ? "InfoPrint" : "infoprint";
        EXPECT_TRUE(program->StateWhen([&](auto& s) {
            return s[status].find(c.shown) != std::string::npos;
        })) << program->Errors()
            << cups.Log();
        EXPECT_NE(program->Errors().find(c.shown), std::string::npos) << program->Errors();
        EXPECT_TRUE(fs::exists(ticket));
    }
    if (c.fault == Fault::ProgramKilledBeforeRecording) {
        EXPECT_EQ(program->WaitExit(20), 128 + SIGKILL) << program->Errors();
        EXPECT_TRUE(fs::exists(ticket));
        EXPECT_FALSE(cups.Client("lpstat -o").empty()) << cups.Log();
        program = StartWithTicket(c.hlasvel, dir.Path(), cups, ticket, false, c.sheet);
        ASSERT_TRUE(program->StateWhen([](auto&) { return true; }));
    }
    if (c.fault == Fault::KilledAfterTaking || c.fault == Fault::ProgramRestarted) {
        ASSERT_TRUE(Eventually([&] { return !cups.Client("lpstat -o").empty(); }, 20))
            << program->Errors() << cups.Log();
    }
    if (c.fault == Fault::KilledAfterTaking) {
        cups.Stop(SIGKILL);
    } else if (c.fault == Fault::ProgramRestarted) {
        // The restarted program asks the server about the job instead of printing again.
        program->Signal(SIGKILL);
        program->WaitExit();
        EXPECT_TRUE(fs::exists(ticket));
        program = StartWithTicket(c.hlasvel, dir.Path(), cups, ticket, false, c.sheet);
        ASSERT_TRUE(program->StateWhen([](auto&) { return true; }));
    }
    // Once the server takes jobs again, the next run prints the ticket.
    if (c.fault == Fault::Rejecting) {
        cups.Client("cupsaccept " + Queue);
    } else if (c.fault == Fault::ProgramRestarted ||
               c.fault == Fault::ProgramKilledBeforeRecording) {
        cups.Client("cupsenable " + Queue);
    } else if (c.fault != Fault::None) {
        ASSERT_TRUE(cups.Start()) << cups.Log();
        cups.Client("cupsenable " + Queue);
    }
    EXPECT_TRUE(Eventually([&] { return !fs::exists(ticket); }, 40))
        << program->Errors() << cups.Log();
    if (c.otherHeld) {
        cups.Client("cancel " + job);
    }
    // The server completed the job and the queue kept one document (after the other client's):
    // the one-page ticket under its file's name.
    EXPECT_TRUE(Eventually([&] { return cups.Completed(Queue); }, 30))
        << "pending: " << cups.Client("lpstat -o") << program->Errors() << cups.Log();
    const std::vector<fs::path> docs = cups.Documents();
    ASSERT_EQ(docs.size(), 1U + others);
    const std::string info = printtest::Run("pdfinfo '" + docs.back().string() + "'");
    EXPECT_NE(info.find(c.sheet ? "Title:           Piktogramy\n" : "Title:           tisk.txt\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(printtest::PdfText(docs.back()).find(c.sheet ? "1234567" : "Dvořák Jiří"),
              std::string::npos);

    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitExit(), 0) << program->Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CardvaneCups,
    testing::Values(
        Row{"cardvane", false, Fault::None, ""}, Row{"hlasvel", true, Fault::None, ""},
        Row{"cardvane_queue_rejecting_jobs", false, Fault::Rejecting, "not accepting jobs"},
        Row{"hlasvel_queue_rejecting_jobs", true, Fault::Rejecting, "not accepting jobs"},
        Row{"cardvane_server_stopped", false, Fault::Stopped,
            "cups.sock: No such file or directory"},
        Row{"cardvane_server_stopped_mid_job", false, Fault::StoppedMidJob, "Tiskový server: "},
        Row{"hlasvel_server_stopped_mid_job", true, Fault::StoppedMidJob, "Tiskový server: "},
        Row{"cardvane_server_killed_after_taking_the_job", false, Fault::KilledAfterTaking, ""},
        Row{"hlasvel_server_killed_after_taking_the_job", true, Fault::KilledAfterTaking, ""},
        Row{"cardvane_sheet_server_killed_after_taking_the_job", false, Fault::KilledAfterTaking,
            "", true},
        Row{"cardvane_restarted_while_the_job_waits", false, Fault::ProgramRestarted, ""},
        Row{"hlasvel_restarted_while_the_job_waits", true, Fault::ProgramRestarted, ""},
        Row{"cardvane_sheet_restarted_while_the_job_waits", false, Fault::ProgramRestarted, "",
            true},
        Row{"cardvane_job_number_alone_names_another_clients_held_job", false, Fault::None, "",
            false, "Jiny klient", true},
        Row{"hlasvel_job_number_alone_names_another_clients_completed_job_of_our_title", true,
            Fault::None, "", false, "tisk.txt"}
#if defined(IOFAULT_PATH) // the injector is left out of the sanitized build
        ,
        Row{"cardvane_killed_before_recording_the_job", false, Fault::ProgramKilledBeforeRecording,
            ""},
        Row{"hlasvel_killed_before_recording_the_job", true, Fault::ProgramKilledBeforeRecording,
            ""}
#endif
        ),
    [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

#endif
