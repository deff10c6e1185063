#pragma once

// A sync on a USB stick or a network share takes from 100 ms to seconds, so no program writes
// or syncs on the thread that polls the stations or draws its windows: each output folder has a
// writer of its own, a thread that works through a queue of jobs in the order they came, each
// once. The owner of a job keeps what it hands over until the job's ticket says it is on disk.

#include "platform/Files.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// What became of one job; the writer fills it in, the owner polls it (from any thread).
class WriteTicket {
public:
    enum class State { Queued, Written, Failed };

    State Get() const { return state_.load(std::memory_order_acquire); }
    bool Finished() const { return Get() != State::Queued; }
    bool Written() const { return Get() == State::Written; }
    // Once finished: the system's reason of a failure; what an append mended in the file's tail
    // first (for the program's log), empty when nothing.
    const std::string& Error() const { return error_; }
    const std::string& Mended() const { return mended_; }

private:
    friend class FolderWriter;
    std::atomic<State> state_{State::Queued};
    std::string error_;
    std::string mended_;
};
using WriteTicketPtr = std::shared_ptr<const WriteTicket>;

class FolderWriter {
public:
    // A job run on the writer thread: true when done, else the reason in error.
    using Job = std::function<bool(std::string& error, std::string& mended)>;
    // Stands for the medium's own time to sync a file: tests put in one that takes a while.
    using Sync = std::function<void(const std::filesystem::path& file)>;

    explicit FolderWriter(std::filesystem::path folder);
    // Writes what is still queued, then ends the thread.
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // AppendWhole's rules, on the writer's side.
    WriteTicketPtr Append(const std::filesystem::path& file, std::string bytes,
                          const AppendTail& tail = {});
    // A file for another program: under a temporary name, renamed into place.
    WriteTicketPtr WriteForOthers(const std::filesystem::path& file, std::string bytes);
    // Any other write, for a caller whose file needs more than those two.
    WriteTicketPtr Run(const std::filesystem::path& file, Job job);

    const std::filesystem::path& Folder() const { return folder_; }
    // Jobs not yet finished.
    size_t Pending() const;
    // Waits (real time) until every job given so far is finished; false when the time ran out.
    bool WaitIdle(int64_t timeoutMs) const;

    // For tests: runs after each job, on the writer thread; nothing by default.
    static void SetSync(Sync sync);

private:
    struct Item {
        std::filesystem::path file;
        Job job;
        std::shared_ptr<WriteTicket> ticket;
    };
    WriteTicketPtr Queue(const std::filesystem::path& file, Job job);
    void Work();

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Item> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// The writer of the folder the file lies in, started with its first job; one per folder for the
// whole program, so writes to one file keep their order whoever gives them.
FolderWriter& WriterFor(const std::filesystem::path& file);
// Jobs not yet finished, in every writer.
size_t PendingWrites();
// Waits (real time) until every writer has finished what it was given; false when the time
// ran out. For a program's close.
bool WaitForWriters(int64_t timeoutMs);

} // namespace platform
