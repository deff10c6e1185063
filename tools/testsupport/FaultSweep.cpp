#include "FaultSweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

std::vector<IoStep> ReadIoLog(const std::filesystem::path& log) {
    std::vector<IoStep> steps;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) {
            continue;
        }
        steps.push_back({std::atoi(line.substr(0, a).c_str()), line.substr(a + 1, b - a - 1),
                         line.substr(b + 1)});
    }
    // Threads and processes of one run append in the order they get to the log.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const IoStep& x, const IoStep& y) { return x.n < y.n; });
    return steps;
}

namespace {

bool Full() {
    const char* v = std::getenv("SI_SWEEP");
    return v != nullptr && std::string(v) == "full";
}

std::string ModeText(const SweepCase& c) {
    switch (c.mode) {
    case FaultMode::Fail:
        return "fail " + IoFault::ErrnoName(c.err);
    case FaultMode::KillBefore:
        return "kill before";
    case FaultMode::KillAfter:
        return "kill after";
    case FaultMode::Count:
        break;
    }
    return "count";
}

} // namespace

std::vector<int> SweepSteps(int count) {
    std::vector<int> steps;
    if (count <= 0) {
        return steps;
    }
    int sample = count;
    if (!Full()) {
        const char* v = std::getenv("SI_SWEEP_SAMPLE");
        sample = std::clamp(v != nullptr ? std::atoi(v) : 8, 1, count);
    }
    if (sample >= count) {
        for (int n = 1; n <= count; ++n) {
            steps.push_back(n);
        }
        return steps;
    }
    if (sample == 1) {
        return {count};
    }
    for (int i = 0; i < sample; ++i) {
        const int n = 1 + static_cast<int>((static_cast<long>(i) * (count - 1) + (sample - 1) / 2) /
                                           (sample - 1));
        if (steps.empty() || steps.back() != n) {
            steps.push_back(n);
        }
    }
    return steps;
}

std::vector<std::string> Sweep(const std::string& program, const std::vector<IoStep>& clean,
                               const std::function<std::string(const SweepCase&)>& run) {
    const int count = static_cast<int>(clean.size());
    const bool full = Full();
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> broken;
    int cases = 0;
    const std::vector<int> steps = SweepSteps(count);
    for (size_t i = 0; i < steps.size(); ++i) {
        const int n = steps[i];
        SweepCase base{n, FaultMode::Fail, "", ""};
        for (const IoStep& s : clean) {
            if (s.n == n) {
                base.kind = s.kind;
                base.path = s.path;
            }
        }
        std::vector<FaultMode> modes = {FaultMode::Fail};
        if (full) {
            modes.push_back(FaultMode::KillBefore);
            modes.push_back(FaultMode::KillAfter);
        } else {
            modes.push_back(i % 2 == 0 ? FaultMode::KillBefore : FaultMode::KillAfter);
        }
        for (const FaultMode mode : modes) {
            SweepCase c = base;
            c.mode = mode;
            std::string name = program + " step " + std::to_string(n) + "/" + std::to_string(count);
            if (!c.kind.empty()) {
                name += " " + c.kind + " " + c.path.filename().string();
            }
            name += " " + ModeText(c);
            const std::string result = run(c);
            ++cases;
            std::printf("%s: %s\n", name.c_str(), result.empty() ? "ok" : result.c_str());
            std::fflush(stdout);
            if (!result.empty()) {
                broken.push_back(name + ": " + result);
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d steps, %d cases in %.1f s, %zu broken\n", program.c_str(), count, cases,
                seconds, broken.size());
    std::fflush(stdout);
    return broken;
}

std::vector<std::string> Sweep(const std::string& program, int count,
                               const std::function<std::string(const SweepCase&)>& run) {
    std::vector<IoStep> clean;
    for (int n = 1; n <= count; ++n) {
        clean.push_back({n, "", ""});
    }
    return Sweep(program, clean, run);
}

} // namespace testsupport
