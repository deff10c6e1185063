#include "PrintBackend.h"

#include "SI_Typ.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printing {

namespace fs = std::filesystem;

namespace {

std::string Sekce(int n) {
    return "Tiskarna" + std::to_string(n);
}

// The errno of a connection to the address; 0 when it is taken. A host that does not answer is
// given up after a few seconds.
int ConnectError(http_addr_t& addr) {
    const int fd = ::socket(httpAddrFamily(&addr), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    int err =
        ::connect(fd, &addr.addr, static_cast<socklen_t>(httpAddrLength(&addr))) == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        socklen_t len = sizeof err;
        if (::poll(&p, 1, 3000) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            err = ETIMEDOUT;
        }
    }
    ::close(fd);
    return err;
}

// Why the print server cannot be reached, from a connection of our own: libcups reports a
// failed connection with an errno overwritten on its way out ("Bad file descriptor"). Empty when
// the server answers.
std::string Unreachable() {
    const std::string server = cupsServer();
    const std::string port = std::to_string(ippPort());
    const std::string address = server.rfind('/', 0) == 0 ? server : server + ":" + port;
    http_addrlist_t* list = httpAddrGetList(server.c_str(), AF_UNSPEC, port.c_str());
    if (list == nullptr) {
        return address + SI_Typ::LangText(": adresa neznámá", ": unknown address");
    }
    int err = 0;
    for (http_addrlist_t* a = list; a != nullptr; a = a->next) {
        err = ConnectError(a->addr);
        if (err == 0) {
            break;
        }
    }
    httpAddrFreeList(list);
    return err == 0 ? std::string() : address + ": " + platform::ErrnoText(err);
}

// The print server's reason for the last failed request.
std::string ServerReason() {
    if (cupsLastError() >= IPP_STATUS_ERROR_INTERNAL) {
        if (std::string reason = Unreachable(); !reason.empty()) {
            return reason;
        }
    }
    return cupsLastErrorString();
}

// The state, uuid and name of job `id` as the print server tells them; the request's status.
// Asked on a connection of its own that gives up after a few seconds: the spooler asks at every
// run while a job waits, on the thread that also reads the stations, so a print server that hangs
// must not hold that thread for long.
ipp_status_t AskJob(int id, ipp_jstate_t& state, std::string& uuid, std::string& name) {
    constexpr int kWaitMs = 1500;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kWaitMs, nullptr);
    if (http == nullptr) {
        return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    }
    httpSetTimeout(http, kWaitMs / 1000.0, nullptr, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const wanted[] = {"job-state", "job-uuid", "job-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    httpClose(http);
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
    }
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-uuid", IPP_TAG_URI)) {
        uuid = ippGetString(a, 0, nullptr);
    }
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-name", IPP_TAG_ZERO)) {
        name = ippGetString(a, 0, nullptr);
    }
    ippDelete(response);
    return status;
}

// The mark that ties a job to its hand-on: the end of its name, " #" and 16 hex digits.
constexpr size_t kMarkLength = 16;

std::string NewMark() {
    return QUuid::createUuid().toString(QUuid::Id128).left(kMarkLength).toUpper().toStdString();
}

std::string MarkOf(const std::string& name) {
    const size_t hash = name.rfind(" #");
    return hash != std::string::npos && name.size() - hash - 2 == kMarkLength
               ? name.substr(hash + 2)
               : std::string();
}

// Whether PDF bytes hold the mark: the engine writes its document information as UTF-16 text.
bool CarriesMark(std::string_view pdf, const std::string& mark) {
    std::string wide;
    for (const char c : mark) {
        wide += '\0';
        wide += c;
    }
    return pdf.find(wide) != std::string_view::npos || pdf.find(mark) != std::string_view::npos;
}

// A PDF written to its end.
bool WholePdf(std::string_view pdf) {
    const size_t eof = pdf.rfind("%%EOF");
    return eof != std::string_view::npos &&
           pdf.find_first_not_of("\r\n ", eof + 5) == std::string_view::npos;
}

// Qt's PDF engine does not report a failed write, so a job is drawn into memory, and the bytes
// reach the disk or the print server only through writes that are checked: a job cut short by a
// full disk or a failing server is a failure, never a job done.
class QtPrintJob : public PrintJob {
public:
    QtPrintJob() : printer_(QPrinter::HighResolution) {}
    ~QtPrintJob() override { Abort(); }

    // The printer's page and options; it draws the job into memory of ours.
    QPrinter& Printer() { return printer_; }
    // For a PDF job: the folder that gets the next numbered file when the job ends.
    void SetPdfFolder(fs::path folder) { folder_ = std::move(folder); }
    // For a job of the print server: the record of the server's failures.
    void SetServer(platform::ServiceState& server) { server_ = &server; }
    // The document's name; the job's name adds a mark of this hand-on, which the PDF carries
    // as its creator.
    void SetTitle(const std::string& title) {
        printer_.setDocName(QString::fromStdString(title));
        name_ = title + " #" + NewMark();
        printer_.setCreator(QString::fromStdString(name_));
    }

    // Qt draws into a file in memory (a name without ".pdf" keeps the printer's page).
    bool Begin(std::string& error) {
        fd_ = ::memfd_create("tisk", MFD_CLOEXEC);
        if (fd_ < 0) {
            error = "memfd: " + platform::ErrnoText(errno);
            return false;
        }
        printer_.setOutputFileName(QString::fromStdString("/proc/self/fd/" + std::to_string(fd_)));
        return painter_.begin(&printer_);
    }

    QPainter& Painter() override { return painter_; }
    bool NewPage() override { return printer_.newPage(); }
    ServerJob Sent() const override { return sent_; }
    ServerJob Pending() const override { return {ServerJob::Predavana, {}, name_}; }

    bool Finish(std::string& error) override {
        if (!painter_.isActive()) {
            error = SI_Typ::LangText("Tisková úloha už skončila", "The print job has ended");
            return false;
        }
        const bool ended = painter_.end() && printer_.printerState() != QPrinter::Error;
        std::string pdf;
        struct stat st {};
        if (ended && ::fstat(fd_, &st) == 0) {
            pdf.resize(static_cast<size_t>(st.st_size));
            pdf.resize(platform::ReadAllAt(fd_, pdf.data(), pdf.size(), 0));
        }
        Close();
        // Qt says nothing of a write it could not make: only a document to its end is whole.
        if (!ended || !WholePdf(pdf)) {
            error = SI_Typ::LangText("Tisk se nepodařil", "Printing failed");
            return false;
        }
        return server_ != nullptr ? Submit(pdf, error) : WritePdf(pdf, error);
    }

    void Abort() override {
        if (painter_.isActive()) {
            painter_.end();
        }
        Close();
    }

private:
    // The next numbered file of the folder, written whole and synced under a hidden name and
    // given its name only then, never over a file that took the name meanwhile.
    bool WritePdf(std::string_view pdf, std::string& error) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path final = folder_ / NextPdfName(folder_, error);
            if (!error.empty()) {
                return false;
            }
            const std::optional<fs::path> temp = platform::WriteTempFile(final, pdf, &error);
            if (!temp) {
                return false;
            }
            if (platform::RenameNoReplace(*temp, final)) {
                return true;
            }
            const int err = errno;
            fs::remove(*temp);
            if (err != EEXIST) {
                error = final.string() + ": " + platform::ErrnoText(err);
                return false;
            }
        }
        error = folder_.string() + ": " + platform::ErrnoText(EEXIST);
        return false;
    }

    // Hands the job to the print server from memory with the options Qt itself would give it,
    // checking every step; a job cut short is cancelled. It counts as handed on once the server
    // has taken all of it. Its uuid is asked before the document goes, while the server surely
    // still knows the job.
    bool Submit(std::string_view pdf, std::string& error) {
        const QPageLayout layout = printer_.pageLayout();
        const bool landscape = layout.orientation() == QPageLayout::Landscape;
        const QByteArray media = layout.pageSize().key().toLocal8Bit();
        const char* sides = "one-sided";
        switch (printer_.duplex()) {
        case QPrinter::DuplexAuto:
            sides = landscape ? "two-sided-short-edge" : "two-sided-long-edge";
            break;
        case QPrinter::DuplexLongSide:
            sides = "two-sided-long-edge";
            break;
        case QPrinter::DuplexShortSide:
            sides = "two-sided-short-edge";
            break;
        default:
            break;
        }
        cups_option_t* options = nullptr;
        int count = cupsAddOption("media", media.constData(), 0, &options);
        count = cupsAddOption("sides", sides, count, &options);
        if (landscape) {
            count = cupsAddOption("landscape", "", count, &options);
        }
        const QByteArray printer = printer_.printerName().toLocal8Bit();
        const QByteArray title = printer_.docName().toLocal8Bit();
        const int job =
            cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), name_.c_str(), count, options);
        cupsFreeOptions(count, options);
        if (job <= 0) {
            return Refused(error);
        }
        ipp_jstate_t state{};
        std::string name;
        AskJob(job, state, sent_.uuid, name); // without its uuid it is known by its number alone
        bool sent =
            cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(),
                              CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
        constexpr size_t kPiece = 64 * 1024;
        for (size_t at = 0; sent && at < pdf.size(); at += kPiece) {
            const size_t n = std::min(kPiece, pdf.size() - at);
            sent =
                cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, n) == HTTP_STATUS_CONTINUE;
        }
        const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
        if (!sent || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
            const bool failed = Refused(error);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
            sent_ = {};
            return failed;
        }
        server_->Succeeded();
        sent_.id = job;
        sent_.title = name_;
        return true;
    }

    bool Refused(std::string& error) {
        server_->Failed(ServerReason());
        error = server_->Text();
        return false;
    }

    static std::string NextPdfName(const fs::path& folder, std::string& error);

    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    QPrinter printer_;
    int fd_ = -1;
    QPainter painter_;
    fs::path folder_;
    platform::ServiceState* server_ = nullptr;
    std::string name_;
    ServerJob sent_;
};

void SetOrientation(QPrinter& printer, bool landscape) {
    // A printer that refuses landscape prints portrait.
    if (!printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait)) {
        printer.setPageOrientation(QPageLayout::Portrait);
    }
}

// Number of a file named Tisk<digits>.pdf in any letter case; 0 for other names.
int PdfNumber(const std::string& name) {
    if (name.size() < 9 || name.size() > 17) {
        return 0;
    }
    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.rfind("tisk", 0) != 0 || lower.substr(lower.size() - 4) != ".pdf") {
        return 0;
    }
    int n = 0;
    for (size_t i = 4; i + 4 < lower.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(lower[i])) == 0) {
            return 0;
        }
        n = n * 10 + (lower[i] - '0');
    }
    return n;
}

std::string QtPrintJob::NextPdfName(const fs::path& folder, std::string& error) {
    error.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    int last = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        last = std::max(last, PdfNumber(it->path().filename().string()));
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return {};
    }
    char name[32];
    std::snprintf(name, sizeof name, "Tisk%04d.pdf", last + 1);
    return name;
}

// The print server's reason when it does not answer; empty when it does (with or without
// printers).
std::string ServerFailure() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cupsFreeDests(count, dests);
    return count == 0 && cupsLastError() >= IPP_STATUS_ERROR_INTERNAL ? ServerReason() : "";
}

} // namespace

PrinterSetting ReadPrinterSetting(platform::IniFile& ini, int n) {
    const std::string section = Sekce(n);
    PrinterSetting s;
    s.name = ini.ReadString(section, "PrinterName", "");
    s.index = static_cast<int>(ini.ReadInteger(section, "PrinterIndex", -1));
    s.landscape = ini.ReadInteger(section, "Orientation", 0) == 1;
    return s;
}

bool WritePrinterSetting(platform::IniFile& ini, int n, const PrinterSetting& setting) {
    const std::string section = Sekce(n);
    bool ok = ini.WriteInteger(section, "PrinterIndex", setting.index);
    ok = ini.WriteString(section, "PrinterName", setting.name) && ok;
    ok = ini.WriteInteger(section, "Orientation", setting.landscape ? 1 : 0) && ok;
    return ok;
}

int ChoosePrinter(const std::vector<std::string>& printers, const PrinterSetting& setting) {
    if (!setting.name.empty()) {
        for (size_t i = 0; i < printers.size(); ++i) {
            if (printers[i] == setting.name) {
                return static_cast<int>(i);
            }
        }
    }
    if (setting.index >= 0 && static_cast<size_t>(setting.index) < printers.size()) {
        return setting.index;
    }
    return -1;
}

std::vector<std::string> SystemPrinterList::Names() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::string SystemPrinterList::DefaultName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

SystemPrintBackend::SystemPrintBackend(PrinterList& printers)
    : printers_(printers), server_(SI_Typ::LangText("Tiskový server", "Print server"), 10'000) {}

std::unique_ptr<PrintJob> SystemPrintBackend::BeginJob(const PrinterSetting& printer,
                                                       const std::string& title,
                                                       std::string& error) {
    auto job = std::make_unique<QtPrintJob>();
    QPrinter& p = job->Printer();
    const std::vector<std::string> names = printers_.Names();
    const int chosen = ChoosePrinter(names, printer);
    if (chosen >= 0) {
        p.setPrinterName(QString::fromStdString(names[chosen]));
    }
    if ((chosen < 0 && printers_.DefaultName().empty()) || !p.isValid()) {
        // No printer because the server did not answer: its own reason, as for a refused job.
        if (const std::string reason = ServerFailure(); !reason.empty()) {
            server_.Failed(reason);
            error = server_.Text();
            return nullptr;
        }
        error = SI_Typ::LangText("Není k dispozici žádná tiskárna", "No printer is available");
        return nullptr;
    }
    job->SetTitle(title);
    SetOrientation(p, printer.landscape);
    if (!server_.DueForTry()) {
        error = server_.Text();
        return nullptr;
    }
    job->SetServer(server_);
    if (!job->Begin(error)) {
        error = SI_Typ::LangText("Tiskárna ", "Printer ") + p.printerName().toStdString() +
                SI_Typ::LangText(" nepřijala úlohu", " refused the job");
        return nullptr;
    }
    return job;
}

JobState SystemPrintBackend::StateOf(const ServerJob& job) {
    if (job.id == 0) {
        return JobState::Printed;
    }
    if (!server_.DueForTry()) {
        return JobState::Waiting; // a server that failed is asked again after its interval
    }
    if (job.id == ServerJob::Predavana) {
        return StateByName(job.title);
    }
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string uuid;
    std::string name;
    const ipp_status_t status = AskJob(job.id, state, uuid, name);
    if (status >= IPP_STATUS_ERROR_INTERNAL) {
        server_.Failed(ServerReason());
        return JobState::Waiting;
    }
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        return JobState::Lost;
    }
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        return JobState::Waiting; // no answer: asked again at the next run
    }
    const bool ended = state == IPP_JSTATE_COMPLETED || state == IPP_JSTATE_CANCELED ||
                       state == IPP_JSTATE_ABORTED;
    if (job.uuid.empty()) {
        // Known by its number alone, which a server restarted after losing the job may give to
        // another: one that ended, or of another name, is never taken for it, so it prints
        // again. At worst twice, never not at all.
        return ended || name != job.title ? JobState::Lost : JobState::Waiting;
    }
    if (!uuid.empty() && uuid != job.uuid) {
        return JobState::Lost; // another job under the number
    }
    if (!ended) {
        return JobState::Waiting;
    }
    return state == IPP_JSTATE_COMPLETED ? JobState::Printed : JobState::Lost;
}

JobState SystemPrintBackend::StateByName(const std::string& name) {
    if (MarkOf(name).empty()) {
        return JobState::Lost;
    }
    constexpr int kWaitMs = 1500;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kWaitMs, nullptr);
    if (http == nullptr) {
        server_.Failed(ServerReason());
        return JobState::Waiting;
    }
    httpSetTimeout(http, kWaitMs / 1000.0, nullptr, nullptr);
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 1, CUPS_WHICHJOBS_ALL);
    const ipp_status_t status = cupsLastError();
    httpClose(http);
    std::optional<ipp_jstate_t> state;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].title != nullptr && name == jobs[i].title) {
            state = jobs[i].state;
        }
    }
    cupsFreeJobs(count, jobs);
    if (count < 0 || status >= IPP_STATUS_ERROR_INTERNAL) {
        server_.Failed(ServerReason());
        return JobState::Waiting;
    }
    if (!state || *state == IPP_JSTATE_CANCELED || *state == IPP_JSTATE_ABORTED) {
        return JobState::Lost; // never taken, or taken and given up: handed on again
    }
    return *state == IPP_JSTATE_COMPLETED ? JobState::Printed : JobState::Waiting;
}

JobState PdfPrintBackend::StateOf(const ServerJob& job) {
    if (job.id != ServerJob::Predavana) {
        return JobState::Printed;
    }
    const std::string mark = MarkOf(job.title);
    if (mark.empty()) {
        return JobState::Lost;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string pdf;
        if (PdfNumber(it->path().filename().string()) > 0 &&
            platform::ReadWholeFile(it->path(), pdf, nullptr, size_t{1} << 28) && WholePdf(pdf) &&
            CarriesMark(pdf, mark)) {
            return JobState::Printed;
        }
    }
    return ec ? JobState::Waiting : JobState::Lost;
}

std::unique_ptr<PrintJob> PdfPrintBackend::BeginJob(const PrinterSetting& printer,
                                                    const std::string& title, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) {
        error = folder_.string() + ": " + (ec ? ec.message() : platform::ErrnoText(ENOTDIR));
        return nullptr;
    }
    auto job = std::make_unique<QtPrintJob>();
    QPrinter& p = job->Printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    job->SetTitle(title);
    p.setPageSize(QPageSize(QPageSize::A4));
    SetOrientation(p, printer.landscape);
    job->SetPdfFolder(folder_);
    if (!job->Begin(error)) {
        error = folder_.string() + SI_Typ::LangText(": nelze zapsat", ": cannot be written");
        return nullptr;
    }
    return job;
}

std::unique_ptr<PrintBackend> MakePrintBackend(platform::IniFile& ini, PrinterList& printers) {
    const std::string folder = ini.ReadString(SekceTisku, KlicSlozkaPdf, "");
    if (!folder.empty()) {
        return std::make_unique<PdfPrintBackend>(platform::FromWindowsPath(folder));
    }
    return std::make_unique<SystemPrintBackend>(printers);
}

} // namespace printing
