#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sitest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    // Closed on exec ("e"): a program another case starts meanwhile must not hold the file
    // open for writing, or the file looks unfinished to its reader for as long as that runs.
    std::FILE* out = std::fopen(file.c_str(), "wbe");
    if (out != nullptr) {
        (void)std::fwrite(bytes.data(), 1, bytes.size(), out);
        (void)std::fclose(out);
    }
}

} // namespace testsupport
