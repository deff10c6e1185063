#pragma once

#include "fDefTisk.h"
#include "testsupport/QtApp.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace printtest {

using testsupport::EnsureQtApp;

struct Messages : fDefTisk::PrintMessages {
    std::vector<std::string> shown;
    void ShowError(const std::string& text) override { shown.push_back(text); }
};

struct Status : fDefTisk::PrintStatus {
    std::vector<std::string> shown;
    void ShowPrintStatus(const std::string& text) override { shown.push_back(text); }
};

// The real files, but reading or removing the one named fails as the system would say.
struct FailingFiles : fDefTisk::PrintFiles {
    std::string failRead;
    std::string failRemove;
    std::function<void()> afterRead; // once: another writer meanwhile
    bool Read(const std::filesystem::path& file, std::string& bytes, std::string& error) override {
        if (file.filename() == failRead) {
            error = "Permission denied";
            return false;
        }
        const bool read = PrintFiles::Read(file, bytes, error);
        if (afterRead) {
            std::exchange(afterRead, nullptr)();
        }
        return read;
    }
    bool Remove(const std::filesystem::path& file, const platform::FileLook& read,
                std::string& error) override {
        if (file.filename() == failRemove) {
            error = "Operation not permitted";
            return false;
        }
        return PrintFiles::Remove(file, read, error);
    }
};

// A print server double on the PDF backend: each job is written as a PDF and handed on as the
// next job number, and the test says what became of it (a job waits until it does).
struct HeldJobs : printing::PrintBackend {
    explicit HeldJobs(printing::PdfPrintBackend& pdf) : pdf(pdf) {}
    printing::PdfPrintBackend& pdf;
    std::map<int, printing::JobState> states;
    printing::JobState otherwise = printing::JobState::Waiting;
    int last = 0;

    struct Job : printing::PrintJob {
        std::unique_ptr<printing::PrintJob> inner;
        int id = 0;
        QPainter& Painter() override { return inner->Painter(); }
        bool NewPage() override { return inner->NewPage(); }
        bool Finish(std::string& error) override { return inner->Finish(error); }
        printing::ServerJob Sent() const override {
            return {id, "urn:uuid:" + std::to_string(id), "job"};
        }
        void Abort() override { inner->Abort(); }
    };
    std::unique_ptr<printing::PrintJob> BeginJob(const printing::PrinterSetting& printer,
                                                 const std::string& title,
                                                 std::string& error) override {
        auto job = std::make_unique<Job>();
        job->inner = pdf.BeginJob(printer, title, error);
        if (!job->inner) {
            return nullptr;
        }
        job->id = ++last;
        return job;
    }
    printing::JobState StateOf(const printing::ServerJob& job) override {
        const auto it = states.find(job.id);
        return it == states.end() ? otherwise : it->second;
    }
};

// Standard output of a command (poppler's tools read the PDFs back).
inline std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        ::pclose(p);
    }
    return out;
}

inline std::string PdfText(const std::filesystem::path& pdf) {
    return Run("pdftotext -q '" + pdf.string() + "' -");
}

// pdftohtml's XML at zoom 1, so sizes and positions are in points.
inline std::string PdfXml(const std::filesystem::path& pdf) {
    return Run("pdftohtml -q -xml -i -stdout -zoom 1 '" + pdf.string() + "'");
}

} // namespace printtest
