#include "DavkovyZapis.h"

#include <algorithm>
#include <filesystem>

void TDavkovyZapis::Pridej(const std::string& file, std::string_view line) {
    if (line.empty()) {
        return;
    }
    Soubor* target = nullptr;
    for (Soubor& s : files_) {
        if (s.name == file) {
            target = &s;
            break;
        }
    }
    if (target == nullptr) {
        target = &files_.emplace_back(Soubor{file, {}, 0, {}, {}, 0});
    }
    target->bytes.append(line);
    target->bytes += "\r\n";
    ++target->lines;
}

void TDavkovyZapis::Hlaseni(std::vector<std::string>& errors, std::vector<std::string>* mended) {
    for (Soubor& s : files_) {
        if (!s.ticket || !s.ticket->Finished()) {
            continue;
        }
        if (mended != nullptr && !s.ticket->Mended().empty()) {
            mended->push_back(s.ticket->Mended());
        }
        if (!s.ticket->Written()) {
            errors.push_back(s.name + ": " + s.ticket->Error());
            // Kept in front of what came since, for the next write.
            s.bytes.insert(0, s.sent);
            s.lines += s.sentLines;
        }
        s.ticket.reset();
        s.sent.clear();
        s.sentLines = 0;
    }
    std::erase_if(files_, [](const Soubor& s) { return !s.ticket && s.bytes.empty(); });
}

void TDavkovyZapis::Predej() {
    for (Soubor& s : files_) {
        if (s.ticket || s.bytes.empty()) {
            continue;
        }
        // One append of the whole block: a failure cuts the file back, so no half line stays
        // to be doubled by the retry; a line cut by a crash is ended first, so nothing glues
        // to it. The folder as it is now: the writer gets to it later.
        const std::filesystem::path file = std::filesystem::absolute(s.name);
        s.sent = std::move(s.bytes);
        s.sentLines = s.lines;
        s.bytes.clear();
        s.lines = 0;
        s.ticket =
            platform::WriterFor(file).Append(file, s.sent, platform::AppendTail::Lines("\r\n"));
    }
}

std::vector<std::string> TDavkovyZapis::Zapis(std::vector<std::string>* mended) {
    std::vector<std::string> errors;
    Hlaseni(errors, mended);
    Predej();
    return errors;
}

std::vector<std::string> TDavkovyZapis::Dokonci(int64_t timeoutMs,
                                                std::vector<std::string>* mended) {
    std::vector<std::string> errors = Zapis(mended);
    for (const Soubor& s : files_) {
        if (s.ticket) {
            platform::WriterFor(std::filesystem::absolute(s.name)).WaitIdle(timeoutMs);
        }
    }
    // What failed stays gathered for the next write.
    Hlaseni(errors, mended);
    return errors;
}

size_t TDavkovyZapis::Cekajicich() const {
    size_t n = 0;
    for (const Soubor& s : files_) {
        n += s.lines + s.sentLines;
    }
    return n;
}

void TDavkovyZapis::Zahod(const std::string& file) {
    for (Soubor& s : files_) {
        if (s.name == file) {
            s.bytes.clear();
            s.lines = 0;
            // An append on its way must land before the file is written anew, not after.
            if (s.ticket) {
                platform::WriterFor(std::filesystem::absolute(s.name)).WaitIdle(20000);
                s.ticket.reset();
                s.sent.clear();
                s.sentLines = 0;
            }
        }
    }
    std::erase_if(files_, [](const Soubor& s) { return !s.ticket && s.bytes.empty(); });
}
