#include "FaultSweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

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
    // A by-hand run of chosen steps ("1,24"), to look again at what a full sweep found.
    if (const char* only = std::getenv("SI_SWEEP_STEPS"); only != nullptr && *only != '\0') {
        std::istringstream list(only);
        for (std::string n; std::getline(list, n, ',');) {
            const int step = std::atoi(n.c_str());
            if (step >= 1 && step <= count) {
                steps.push_back(step);
            }
        }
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
                               const std::function<std::string(const SweepCase&)>& run, int jobs) {
    const int count = static_cast<int>(clean.size());
    const bool full = Full();
    const auto started = std::chrono::steady_clock::now();
    std::vector<SweepCase> cases;
    std::vector<std::string> names;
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
            names.push_back(name + " " + ModeText(c));
            cases.push_back(c);
        }
    }
    // Cases of a program that mostly waits for its timers run side by side, each in folders of
    // its own; the lines come out in case order as the cases end.
    std::vector<std::string> results(cases.size());
    std::vector<bool> ended(cases.size(), false);
    std::mutex mutex;
    size_t next = 0;
    size_t printed = 0;
    const auto worker = [&] {
        for (;;) {
            size_t i = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (next == cases.size()) {
                    return;
                }
                i = next++;
            }
            std::string result = run(cases[i]);
            const std::lock_guard<std::mutex> lock(mutex);
            results[i] = std::move(result);
            ended[i] = true;
            for (; printed < cases.size() && ended[printed]; ++printed) {
                std::printf("%s: %s\n", names[printed].c_str(),
                            results[printed].empty() ? "ok" : results[printed].c_str());
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::max(1, jobs); ++t) {
        threads.emplace_back(worker);
    }
    worker();
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<std::string> broken;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!results[i].empty()) {
            broken.push_back(names[i] + ": " + results[i]);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d steps, %zu cases in %.1f s, %zu broken\n", program.c_str(), count,
                cases.size(), seconds, broken.size());
    std::fflush(stdout);
    return broken;
}

std::vector<std::string> Sweep(const std::string& program, int count,
                               const std::function<std::string(const SweepCase&)>& run, int jobs) {
    std::vector<IoStep> clean;
    for (int n = 1; n <= count; ++n) {
        clean.push_back({n, "", ""});
    }
    return Sweep(program, clean, run, jobs);
}

} // namespace testsupport
