#include "platform/FolderWriter.h"

#include <chrono>
#include <map>

namespace platform {

namespace fs = std::filesystem;

namespace {

// None of these is ever destroyed: a writer may still be in a job (a sync that hangs) while
// static objects go at exit; the programs' close waits for the writers, bounded.
std::mutex& SyncMutex() {
    static auto* m = new std::mutex;
    return *m;
}

FolderWriter::Sync& SyncHook() {
    static auto* sync = new FolderWriter::Sync;
    return *sync;
}

std::mutex& WritersMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<fs::path, std::unique_ptr<FolderWriter>>& Writers() {
    static auto* writers = new std::map<fs::path, std::unique_ptr<FolderWriter>>;
    return *writers;
}

} // namespace

FolderWriter::FolderWriter(fs::path folder)
    : folder_(std::move(folder)), thread_([this] { Work(); }) {}

FolderWriter::~FolderWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FolderWriter::SetSync(Sync sync) {
    std::lock_guard lock(SyncMutex());
    SyncHook() = std::move(sync);
}

WriteTicketPtr FolderWriter::Append(const fs::path& file, std::string bytes,
                                    const AppendTail& tail) {
    // The tail's line end is kept here: the caller's view of it may be gone by the time the
    // job runs.
    return Queue(file, [file, bytes = std::move(bytes), lineEnd = std::string(tail.lineEnd),
                        recordSize = tail.recordSize](std::string& error, std::string& mended) {
        return AppendWhole(file, bytes, &error, AppendTail{lineEnd, recordSize}, &mended);
    });
}

WriteTicketPtr FolderWriter::WriteForOthers(const fs::path& file, std::string bytes) {
    return Queue(file, [file, bytes = std::move(bytes)](std::string& error, std::string&) {
        return WriteFileAtomic(file, bytes, &error);
    });
}

WriteTicketPtr FolderWriter::Run(const fs::path& file, Job job) {
    return Queue(file, std::move(job));
}

WriteTicketPtr FolderWriter::Queue(const fs::path& file, Job job) {
    auto ticket = std::make_shared<WriteTicket>();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Item{file, std::move(job), ticket});
    }
    changed_.notify_all();
    return ticket;
}

size_t FolderWriter::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (busy_ ? 1 : 0);
}

bool FolderWriter::WaitIdle(int64_t timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return queue_.empty() && !busy_; });
}

void FolderWriter::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) {
            return; // stopped with nothing left to write
        }
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();

        std::string error;
        std::string mended;
        const bool ok = item.job(error, mended);
        Sync sync;
        {
            std::lock_guard syncLock(SyncMutex());
            sync = SyncHook();
        }
        if (sync) {
            sync(item.file);
        }
        item.ticket->error_ = std::move(error);
        item.ticket->mended_ = std::move(mended);
        item.ticket->state_.store(ok ? WriteTicket::State::Written : WriteTicket::State::Failed,
                                  std::memory_order_release);

        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

FolderWriter& WriterFor(const fs::path& file) {
    fs::path folder = file.parent_path().lexically_normal();
    if (folder.empty()) {
        folder = ".";
    }
    std::lock_guard lock(WritersMutex());
    auto& writer = Writers()[folder];
    if (!writer) {
        writer = std::make_unique<FolderWriter>(folder);
    }
    return *writer;
}

size_t PendingWrites() {
    std::lock_guard lock(WritersMutex());
    size_t n = 0;
    for (const auto& [folder, writer] : Writers()) {
        n += writer->Pending();
    }
    return n;
}

bool WaitForWriters(int64_t timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::lock_guard lock(WritersMutex());
    for (const auto& [folder, writer] : Writers()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (!writer->WaitIdle(std::max<int64_t>(0, left.count()))) {
            return false;
        }
    }
    return true;
}

} // namespace platform
