// Four stations read at once while a folder syncs slowly: the disk costs no station any time,
// every card goes to its file once and whole, and no card is acknowledged once it has left.

#include "RaceTestSupport.h"
#include "SI_Port.h"
#include "SiPortTestSupport.h"
#include "platform/FolderWriter.h"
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
        moved_.wait_for(lock, std::chrono::seconds(60), [&] { return released_ || now_ >= until; });
    }

    platform::FakeClock& clock_;
    fs::path slow_;
    int64_t syncMs_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable moved_;
    int64_t now_ = 0;
    bool released_ = false;
};

struct Station {
    std::unique_ptr<TSIPort> port;
    FakeLine* line = nullptr;
    RecordingView view;
    std::unique_ptr<StationOnLine> sim;
    std::vector<sisim::Card> cards;
    int64_t insertedAt = 0;
    bool read = false; // the port has asked for the card in the station now
    std::vector<int64_t> readoutMs;
    int wrongAcks = 0;
    std::string disk; // the longest the panel said about the disk
};

struct RaceResult {
    std::vector<std::vector<int64_t>> readoutMs; // by station, by card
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

    // Runners at four stations: each inserts a card every second and pulls it 700 ms later,
    // acknowledged or not. COM1 writes into the slow folder; with allSlow every port does.
    RaceResult Race(int64_t syncMs, bool allSlow) {
        const fs::path race = dir / ("race" + std::to_string(++races_));
        const fs::path slow = race / "slow";
        fs::create_directories(slow);
        SlowSync sync(clock, slow, syncMs);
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
            s.port->Path = folder.string();
            s.sim = std::make_unique<StationOnLine>(*s.line, clock);
            s.line->onWrite = [&s](const Bytes& b) {
                if (b == Bytes{SiProtocol::ACK}) {
                    // An acknowledgement beeps for whatever card is in the station now.
                    if (!s.sim->station.HasCard() || !s.read) {
                        ++s.wrongAcks;
                    } else if (!s.sim->station.Acknowledged()) {
                        s.readoutMs.push_back(s.sim->Now().time_since_epoch() /
                                                  std::chrono::milliseconds(1) -
                                              s.insertedAt);
                    }
                } else {
                    s.read = s.sim->station.HasCard();
                }
                s.sim->station.Receive(b.data(), b.size(), s.sim->Now());
                s.sim->Pump();
            };
        }
        // What the runners do is due by the clock: a poll held up by the disk finds whatever
        // came meanwhile, all at once.
        const int cardsEach = 6;
        const int64_t start = clock.MonotonicMs();
        const auto eventAt = [&](int j) {
            return start + 200 + 1000 * (j / 2) + (j % 2 == 0 ? 0 : 800);
        };
        std::vector<int> next(stations.size(), 0);
        while (clock.MonotonicMs() < start + cardsEach * 1000 + 600) {
            sync.Advance(200);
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
        }
        sync.Release();
        RaceResult run;
        for (Station& s : stations) {
            EXPECT_TRUE(WaitWritten(*s.port));
            run.readoutMs.push_back(s.readoutMs);
            run.wrongAcks += s.wrongAcks;
            run.disk.push_back(s.disk);
        }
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
        for (Station& s : stations) {
            s.port->view = nullptr;
        }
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
        EXPECT_EQ(readouts.size(), 6u) << "every card acknowledged while in the station";
    }
    for (const Case& c : {Case{100, false, false}, Case{2000, false, true}, Case{100, true, false},
                          Case{2000, true, true}}) {
        SCOPED_TRACE("sync " + std::to_string(c.syncMs) + " ms" +
                     (c.allSlow ? ", every port" : ", COM1 only"));
        const RaceResult run = Race(c.syncMs, c.allSlow);
        EXPECT_EQ(run.readoutMs, plain.readoutMs) << "every port reads as fast as without it";
        EXPECT_EQ(run.wrongAcks, 0) << "no acknowledgement after a removal";
        for (size_t k = 0; k < run.disk.size(); ++k) {
            if (c.behind && (k == 0 || c.allSlow)) {
                EXPECT_THAT(run.disk[k], ::testing::StartsWith("čeká na disk: ")) << "COM" << k + 1;
            }
        }
    }
}

} // namespace
