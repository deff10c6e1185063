#include "SlowWriter.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

SlowWriter::SlowWriter(std::filesystem::path file, std::string bytes, How how,
                       platform::Clock& clock)
    : file_(std::move(file)), bytes_(std::move(bytes)), how_(std::move(how)), clock_(clock) {
    if (how_.way == Way::RenamedOver) {
        ends_ = {bytes_.size()};
    } else if (!how_.cuts.empty()) {
        ends_ = how_.cuts;
        ends_.push_back(bytes_.size());
    } else {
        const size_t n = static_cast<size_t>(std::max(how_.pieces, 1));
        for (size_t i = 1; i <= n; ++i) {
            ends_.push_back(bytes_.size() * i / n);
        }
    }
    steps_ = ends_.size() + (how_.emptyFirst ? 1 : 0);
}

SlowWriter::~SlowWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SlowWriter::Step() {
    const int64_t now = clock_.MonotonicMs();
    if (start_ < 0) {
        start_ = now;
    }
    while (done_ < steps_ && start_ + static_cast<int64_t>(done_) * how_.pauseMs <= now) {
        Write(done_++);
    }
    return done_ < steps_;
}

void SlowWriter::Finish() {
    while (done_ < steps_) {
        Write(done_++);
    }
}

void SlowWriter::Run() {
    while (Step()) {
        const int64_t due = start_ + static_cast<int64_t>(done_) * how_.pauseMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(due - clock_.MonotonicMs()));
    }
}

void SlowWriter::Failed(const char* what) {
    if (error_.empty()) {
        error_ = file_.string() + ": " + what + ": " + platform::ErrnoText(errno);
    }
}

void SlowWriter::Write(size_t step) {
    const bool first = step == 0;
    const bool last = step + 1 == steps_;
    const int cut = first && how_.truncate ? O_TRUNC : 0;
    if (how_.emptyFirst && first) {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            Failed("open");
        } else if (how_.way == Way::InPlace) {
            fd_ = fd;
        } else {
            ::close(fd);
        }
        return;
    }
    const size_t piece = step - (how_.emptyFirst ? 1 : 0);
    const size_t from = piece == 0 ? 0 : ends_[piece - 1];
    const std::string_view bytes = std::string_view(bytes_).substr(from, ends_[piece] - from);
    if (how_.way == Way::RenamedOver) {
        std::string error;
        if (!platform::WriteFileAtomic(file_, bytes, &error) && error_.empty()) {
            error_ = error;
        }
        return;
    }
    if (how_.way == Way::ByName || fd_ < 0) {
        const int append = how_.way == Way::ByName ? O_APPEND : 0;
        fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | cut | append, 0644);
    }
    if (fd_ < 0) {
        Failed("open");
        return;
    }
    // By name the piece goes to the end; in place to its own offset, as one file being written.
    const ssize_t n = how_.way == Way::ByName
                          ? ::write(fd_, bytes.data(), bytes.size())
                          : ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(from));
    if (n != static_cast<ssize_t>(bytes.size())) {
        Failed("write");
    }
    if (how_.way == Way::ByName || last) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace testsupport
