#include "CommandLine.h"

#include <string_view>

std::optional<int> AnswerUsage(int argc, const char* const* argv, const TProgramUsage& usage,
                               std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fprintf(out, "Usage: %s [Qt options]\n\n%s", usage.name, usage.text);
            return 0;
        }
        if (a == "--version") {
            std::fprintf(out, "%s %s\n", usage.name, usage.version);
            return 0;
        }
    }
    return std::nullopt;
}
