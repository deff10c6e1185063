#pragma once

#include "platform/FolderWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines the commentator appends to its text files (split copies, raw splits, info board) are
// gathered during one timer tick and handed to the file's folder writer as one append, so a
// slow disk never holds up the window. A file that cannot be written keeps its lines; they go
// first, in order, at the next write.
class TDavkovyZapis {
public:
    // The line as bytes, without its line end (CR LF is added). An empty line is not written.
    void Pridej(const std::string& file, std::string_view line);
    // Takes the writers' reports and hands over what is gathered; a file whose last append is
    // still on its way keeps its lines until that is done, so they stay in order. Returns one
    // text per file whose append failed (its name and why); mended gets one text per file
    // whose tail a crash had cut and that was mended first.
    std::vector<std::string> Zapis(std::vector<std::string>* mended = nullptr);
    // Hands over what is gathered and waits (real time) until it is written or failed, for a
    // file about to be read back; the texts as Zapis gives them, a failed file's lines kept.
    std::vector<std::string> Dokonci(int64_t timeoutMs, std::vector<std::string>* mended = nullptr);
    // Lines still waiting (gathered, on their way, or kept after a failure).
    size_t Cekajicich() const;
    // Forgets what waits for one file (it is about to be written anew).
    void Zahod(const std::string& file);

private:
    // Takes the reports of the appends that finished; a failed one's lines are kept.
    void Hlaseni(std::vector<std::string>& errors, std::vector<std::string>* mended);
    // Hands what is gathered to the writers, for files with no append on its way.
    void Predej();

    struct Soubor {
        std::string name;
        std::string bytes;
        size_t lines = 0;
        // The append on its way, and what it holds.
        platform::WriteTicketPtr ticket;
        std::string sent;
        size_t sentLines = 0;
    };
    std::vector<Soubor> files_; // in the order of their first line
};
