#include "SlowWriter.h"

#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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
    if (how_.emptyFirst) {
        ends_.insert(ends_.begin(), 0); // a piece of nothing that cuts the file
    }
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
    while (done_ < ends_.size() && start_ + static_cast<int64_t>(done_) * how_.pauseMs <= now) {
        Write(done_++);
    }
    return done_ < ends_.size();
}

void SlowWriter::Finish() {
    while (done_ < ends_.size()) {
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

void SlowWriter::Write(size_t piece) {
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
        const int cut = piece == 0 ? O_TRUNC : 0;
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
    if (how_.way == Way::ByName || piece + 1 == ends_.size()) {
        ::close(fd_);
        fd_ = -1;
    }
}

const char* const kSlowOptionsUsage =
    "  --slow                 write each file in 2 pieces 3 s apart, opening it by name again\n"
    "  --slow-pieces N        in N pieces             --slow-pause ms   with this pause\n"
    "  --slow-way inplace|byname|renamed              --slow-empty-first  made empty first\n";

int TakeSlowOption(int argc, char** argv, int i, std::optional<SlowWriter::How>& how) {
    const std::string a = argv[i];
    if (a.rfind("--slow", 0) != 0) {
        return 0;
    }
    if (!how) {
        how = SlowWriter::How{.way = SlowWriter::Way::ByName, .pauseMs = 3000};
    }
    if (a == "--slow" || a == "--slow-empty-first") {
        how->emptyFirst = how->emptyFirst || a == "--slow-empty-first";
        return 1;
    }
    const std::string v = i + 1 < argc ? argv[i + 1] : "";
    const long n = std::atol(v.c_str());
    if (a == "--slow-pieces" && n > 0) {
        how->pieces = static_cast<int>(n);
    } else if (a == "--slow-pause" && (n > 0 || v == "0")) {
        how->pauseMs = n;
    } else if (a == "--slow-way" && (v == "inplace" || v == "byname" || v == "renamed")) {
        how->way = v == "inplace"  ? SlowWriter::Way::InPlace
                   : v == "byname" ? SlowWriter::Way::ByName
                                   : SlowWriter::Way::RenamedOver;
    } else {
        return -1;
    }
    return 2;
}

} // namespace testsupport
