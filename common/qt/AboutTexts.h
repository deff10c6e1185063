#pragma once

// The texts of the about box. The commentator shows the same box with a tag other than 0, so
// this depends on nothing of the chip reader.

#include <string>

namespace fAbout {

struct TAboutTexts {
    std::string productName;
    std::string version;
    std::string datumVerze;
    std::string autor; // the contact lines under "Autor :"
};

// The versions the box shows, which the programs' --version prints too.
inline constexpr const char* ReaderVersion = "3.0.2.0. (6.3.2018)";
inline constexpr const char* CommentatorVersion = "1.9.8.1. (19.3.2013)";

// Tag 0: the chip reader; any other tag: the commentator.
TAboutTexts AboutTexts(int tag);

} // namespace fAbout
