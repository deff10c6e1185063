// Four stations read at once, and a fifth sends punches, while a folder syncs slowly: the disk
// costs no other station any time, a card's acknowledgement waits for the disk only up to its
// bound, every card and punch goes to its file once and whole, and no card is acknowledged once
// it has left.

#include "RaceTestSupport.h"
#include "SI_Port.h"
#include "SI_Punch.h"
#include "SiPortTestSupport.h"
#include "platform/FolderWriter.h"
#include "testsupport/SimProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace sitest;
namespace fs = std::filesystem;

namespace {

// A sync that takes syncMs on the fake clock for files under the slow folder. On the thread
// that polls the stations (and moves the clock) that time passes while it blocks; on a writer
// thread it waits until the polls have moved the clock on that far.
class SlowSync {
public:
    SlowSync(platform::FakeClock& clock, fs::path slow, int64_t syncMs)
        : clock_(clock), slow_(std::move(slow)), syncMs_(syncMs),
          owner_(std::this_thread::get_id()) {
        now_ = clock.MonotonicMs();
        platform::FolderWriter::SetSync([this](const fs::path& file) { Sync(file); });
    }
    ~SlowSync() {
        Release();
        platform::FolderWriter::SetSync({});
    }
    void Advance(int64_t ms) {
        clock_.Advance(ms);
        std::lock_guard lock(mutex_);
        now_ = clock_.MonotonicMs();
        moved_.notify_all();
    }
    // Waits (real time) until every writer has done what it can before the clock moves on: the
    // slow folder's may be held in a sync that is not yet due.
    bool Settle(const std::vector<fs::path>& folders) {
        return testsupport::Eventually([&] {
            for (const fs::path& folder : folders) {
                if (platform::WriterFor(folder / "x").Pending() == 0) {
                    continue;
                }
                std::lock_guard lock(mutex_);
                if (folder != slow_ || !blocked_ || now_ >= blockedUntil_) {
                    return false;
                }
            }
            return true;
        });
    }
    // Syncs end at once from now on.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        moved_.notify_all();
    }

private:
    void Sync(const fs::path& file) {
        if (syncMs_ == 0 || file.parent_path() != slow_) {
            return;
        }
        if (std::this_thread::get_id() == owner_) {
            Advance(syncMs_);
            return;
        }
        std::unique_lock lock(mutex_);
        const int64_t until = now_ + syncMs_;
        blocked_ = true;
        blockedUntil_ = until;
        moved_.wait_for(lock, std::chrono::seconds(60), [&] { return released_ || now_ >= until; });
        blocked_ = false;
    }

    platform::FakeClock& clock_;
    fs::path slow_;
    int64_t syncMs_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable moved_;
    int64_t now_ = 0;
    bool released_ = false;
    bool blocked_ = false;
    int64_t blockedUntil_ = 0;
};

struct Station {
    std::unique_ptr<TSIPort> port;
    FakeLine* line = nullptr;
    RecordingView view;
    std::unique_ptr<StationOnLine> sim;
    std::vector<sisim::Card> cards;
    int64_t insertedAt = 0;
    bool read = false;              // the port has asked for the card in the station now
    std::vector<int64_t> readoutMs; // by card; -1: never acknowledged
    int wrongAcks = 0;
    std::string disk; // the longest the panel said about the disk
};

struct RaceResult {
    std::vector<std::vector<int64_t>> readoutMs; // by station, by card; -1: never acknowledged
    int wrongAcks = 0;
    std::vector<std::string> disk;
};

class SiPortSlowDiskTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        platform::SetClock(&clock);
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        RaceTest::TearDown();
    }

    // Runners at four stations: each inserts a card every two seconds; an SI10 runner waits for
    // the beep and pulls the card 1.9 s after inserting it, an SI5 runner pulls it after 800 ms,
    // acknowledged or not. A control at COM5 sends a punch every 300 ms. COM1 and the punches
    // write into the slow folder; with allSlow every port does.
    RaceResult Race(int64_t syncMs, bool allSlow) {
        const fs::path race = dir / ("race" + std::to_string(++races_));
        const fs::path slow = race / "slow";
        fs::create_directories(slow);
        SI_Punch::PunchFolderOverride = [slow] { return slow.string(); };
        SlowSync sync(clock, slow, syncMs);
        std::vector<fs::path> folders = {slow};
        std::vector<Station> stations(4);
        for (size_t k = 0; k < stations.size(); ++k) {
            Station& s = stations[k];
            s.port = std::make_unique<TSIPort>(static_cast<int>(k) + 1);
            auto l = std::make_unique<FakeLine>();
            s.line = l.get();
            s.port->port = std::move(l);
            s.port->view = &s.view;
            s.port->Rezim = 1;
            s.port->MaxTime = 4;
            const fs::path folder = k == 0 || allSlow ? slow : race / ("fast" + std::to_string(k));
            fs::create_directories(folder);
            folders.push_back(folder);
            s.port->Path = folder.string();
            s.sim = std::make_unique<StationOnLine>(*s.line, clock);
            s.line->onWrite = [&s](const Bytes& b) {
                if (b == Bytes{SiProtocol::ACK}) {
                    // An acknowledgement beeps for whatever card is in the station now.
                    if (!s.sim->station.HasCard() || !s.read) {
                        ++s.wrongAcks;
                    } else if (!s.sim->station.Acknowledged()) {
                        s.readoutMs.back() =
                            s.sim->Now().time_since_epoch() / std::chrono::milliseconds(1) -
                            s.insertedAt;
                    }
                } else {
                    s.read = s.sim->station.HasCard();
                }
                s.sim->station.Receive(b.data(), b.size(), s.sim->Now());
                s.sim->Pump();
            };
        }
        Station control;
        control.port = std::make_unique<TSIPort>(5);
        {
            auto l = std::make_unique<FakeLine>();
            control.line = l.get();
            control.port->port = std::move(l);
        }
        control.port->view = &control.view;
        control.port->Rezim = 9;
        control.sim = std::make_unique<StationOnLine>(*control.line, clock);
        std::vector<int> punches;

        // What the runners do is due by the clock: a poll held up by the disk finds whatever
        // came meanwhile, all at once.
        const int cardsEach = 6;
        const int64_t start = clock.MonotonicMs();
        const auto eventAt = [&](int j) {
            return start + 200 + 2000 * (j / 2) + (j % 2 == 0 ? 0 : (j / 2) % 2 == 0 ? 1900 : 800);
        };
        std::vector<int> next(stations.size(), 0);
        while (clock.MonotonicMs() < start + cardsEach * 2000 + 600) {
            sync.Advance(200);
            EXPECT_TRUE(sync.Settle(folders));
            for (size_t k = 0; k < stations.size(); ++k) {
                Station& s = stations[k];
                for (int& j = next[k]; j < 2 * cardsEach && eventAt(j) <= clock.MonotonicMs();
                     ++j) {
                    if (j % 2 == 0) {
                        const int card = j / 2;
                        const sisim::CardKind kind =
                            card % 2 == 0 ? sisim::CardKind::Si10 : sisim::CardKind::Si5;
                        s.cards.push_back(
                            sisim::MakeCard(kind, 1000000 + static_cast<int>(k) * 1000 + card));
                        s.readoutMs.push_back(-1);
                        s.insertedAt = eventAt(j);
                        s.read = false;
                        s.sim->Insert(s.cards.back());
                    } else if (s.sim->station.HasCard()) {
                        s.sim->station.Remove(s.sim->Now());
                    }
                }
                s.sim->Pump();
                s.port->Poll();
                if (s.view.disk.size() > s.disk.size()) {
                    s.disk = s.view.disk;
                }
            }
            if ((clock.MonotonicMs() - start) % 600 == 0) {
                punches.push_back(7000 + static_cast<int>(punches.size()));
                control.sim->station.AutoSend(punches.back(), 36000, 31, control.sim->Now());
            }
            control.sim->Pump();
            control.port->Poll();
            if (control.view.disk.size() > control.disk.size()) {
                control.disk = control.view.disk;
            }
            EXPECT_TRUE(sync.Settle(folders));
        }
        sync.Release();
        RaceResult run;
        for (Station& s : stations) {
            EXPECT_TRUE(WaitWritten(*s.port));
            run.readoutMs.push_back(s.readoutMs);
            run.wrongAcks += s.wrongAcks;
            run.disk.push_back(s.disk);
        }
        EXPECT_TRUE(WaitWritten(*control.port));
        run.disk.push_back(control.disk);
        // Every card once, whole and in the order read, in its port's file.
        for (size_t k = 0; k < stations.size(); ++k) {
            SCOPED_TRACE("COM" + std::to_string(k + 1));
            const std::string file = testsupport::ReadBytes(stations[k].port->OutputFileName(1));
            size_t at = 0;
            for (const sisim::Card& card : stations[k].cards) {
                const int type = card.kind == sisim::CardKind::Si10 ? 110 : 105;
                ExpectCardRecords(file, at, card, type);
                at += ExpectedBlocks(type).size() * TCardBlockRec::Size;
            }
            EXPECT_EQ(file.size(), at);
        }
        // Every punch once, in the order sent.
        const std::string mez = testsupport::ReadBytes(slow / "MezE1.dat");
        std::vector<int> punched;
        for (size_t at = 0; at + TPunchRec::Size <= mez.size(); at += TPunchRec::Size) {
            punched.push_back(
                TPunchRec::FromBytes(reinterpret_cast<const uint8_t*>(mez.data()) + at).cardNumber);
        }
        EXPECT_EQ(punched, punches);
        EXPECT_EQ(mez.size() % TPunchRec::Size, 0u);
        for (Station& s : stations) {
            s.port->view = nullptr;
        }
        control.port->view = nullptr;
        SI_Punch::PunchFolderOverride = nullptr;
        return run;
    }

    platform::FakeClock clock;
    testsupport::TempDir dir;
    int races_ = 0;
};

TEST_F(SiPortSlowDiskTest, ReadoutNeverWaitsForTheDiskAndEveryCardIsWrittenOnce) {
    struct Case {
        int64_t syncMs;
        bool allSlow;
        bool behind; // the slow folder's panels say they wait for the disk
    };
    const RaceResult plain = Race(0, false);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(plain.wrongAcks, 0);
    for (const auto& readouts : plain.readoutMs) {
        EXPECT_THAT(readouts, ::testing::Each(::testing::Gt(0)))
            << "every card acknowledged while in the station";
    }
    for (const Case& c : {Case{100, false, false}, Case{2000, false, true}, Case{100, true, false},
                          Case{2000, true, true}}) {
        SCOPED_TRACE("sync " + std::to_string(c.syncMs) + " ms" +
                     (c.allSlow ? ", every port" : ", COM1 only"));
        const RaceResult run = Race(c.syncMs, c.allSlow);
        for (size_t k = 0; k < run.readoutMs.size(); ++k) {
            SCOPED_TRACE("COM" + std::to_string(k + 1));
            if (k != 0 && !c.allSlow) {
                EXPECT_EQ(run.readoutMs[k], plain.readoutMs[k])
                    << "every other port reads as fast as without it";
                continue;
            }
            // A slow port's acknowledgement waits for the disk, up to its bound; a runner who
            // left before that gets none.
            for (size_t i = 0; i < run.readoutMs[k].size(); ++i) {
                const int64_t ms = run.readoutMs[k][i];
                const int64_t bound = plain.readoutMs[k][i] + TSIPort::AckHoldMs;
                if (ms >= 0 || bound < (i % 2 == 0 ? 1900 : 800)) {
                    EXPECT_GE(ms, plain.readoutMs[k][i]) << "card " << i;
                    EXPECT_LE(ms, bound) << "card " << i;
                }
            }
        }
        EXPECT_EQ(run.wrongAcks, 0) << "no acknowledgement after a removal";
        for (size_t k = 0; k < run.disk.size(); ++k) {
            if (c.behind && (k == 0 || k == 4 || c.allSlow)) {
                EXPECT_THAT(run.disk[k], ::testing::StartsWith("čeká na disk: ")) << "COM" << k + 1;
            }
        }
    }
}

} // namespace
