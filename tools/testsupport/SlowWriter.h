#pragma once

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Writes a file the way another program might while ours looks at it: in pieces with pauses,
// through one open file or by its name again, or renamed over whole, empty at first if asked.
// The clock decides what is due, so tests drive it with the fake clock and the results-program
// doubles run it in real time.
class SlowWriter {
public:
    enum class Way {
        InPlace,     // one open descriptor written through, kept open between the pieces
        ByName,      // each piece appended by opening the file by its name again
        RenamedOver, // the whole written under a temporary name and renamed over the name at once
    };
    struct How {
        Way way = Way::InPlace;
        int pieces = 2;                // equal pieces, unless cuts are given
        std::vector<size_t> cuts = {}; // offsets at which one piece ends and the next begins
        int64_t pauseMs = 0;           // after each piece but the last
        bool emptyFirst = false;       // the file is made empty; the first piece follows a pause
    };

    SlowWriter(std::filesystem::path file, std::string bytes, How how,
               platform::Clock& clock = platform::GetClock());
    ~SlowWriter();
    SlowWriter(const SlowWriter&) = delete;
    SlowWriter& operator=(const SlowWriter&) = delete;

    // Writes whatever is due by the clock (the first call starts the writer and writes the first
    // piece); whether more is to come.
    bool Step();
    // Writes the rest now.
    void Finish();
    // Runs to the end, sleeping the pauses (real time).
    void Run();
    // What failed, empty while every write succeeded.
    const std::string& Error() const { return error_; }

private:
    void Write(size_t piece);
    void Failed(const char* what);

    std::filesystem::path file_;
    std::string bytes_;
    How how_;
    platform::Clock& clock_;
    std::vector<size_t> ends_; // where each piece ends
    size_t done_ = 0;          // pieces written
    int64_t start_ = -1;
    int fd_ = -1;
    std::string error_;
};

// The slow writer's command-line options of the results-program doubles.
extern const char* const kSlowOptionsUsage;
// Takes the option at argv[i] (and its value) into `how`, set to 2 pieces 3 s apart by name by the
// first of them: how many arguments it used, 0 when it is none of them, -1 when it is wrong.
int TakeSlowOption(int argc, char** argv, int i, std::optional<SlowWriter::How>& how);

} // namespace testsupport
