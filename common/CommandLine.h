#pragma once

// What a windowed program answers on its command line before it touches anything (no window,
// no settings file, no port, no single-instance lock): --help and -h print its usage, --version
// its version, and the program ends with status 0. Every other argument keeps its meaning.

#include <cstdio>
#include <optional>

struct TProgramUsage {
    const char* name; // the command, e.g. "cardvane"
    const char* version;
    const char* text; // what it is, where it keeps its settings, the environment it reads
};

// The exit status when an argument asked for the usage or the version (printed to out);
// nothing when the program is to start.
std::optional<int> AnswerUsage(int argc, const char* const* argv, const TProgramUsage& usage,
                               std::FILE* out = stdout);
