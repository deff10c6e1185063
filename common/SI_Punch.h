#pragma once

// Punch records of PC Auto mode: the 12-byte record of the punch files, the files a punch is
// appended to under the race's Data_Kom folder, and the race's punch queue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// One punch as the punch files hold it: 12 bytes, little-endian.
struct TPunchRec {
    static constexpr size_t Size = 12;

    uint16_t stationCode = 0;
    int32_t cardNumber = 0;
    uint8_t recordByte = 0; // copied from the station's record unchanged
    uint8_t timeHigh = 0;
    uint8_t timeLow = 0;
    uint8_t subSecond = 0;

    std::array<uint8_t, Size> ToBytes() const;
    static TPunchRec FromBytes(const uint8_t* bytes);
    bool operator==(const TPunchRec&) const = default;
};

namespace SI_Punch {

// The race's punch queue: punches waiting to be processed, and the punches of controls 1..30
// for the information board. The chip reader has no consumer; a host that has one puts it in.
class IPunchQueue {
public:
    virtual ~IPunchQueue() = default;
    virtual void AddNezprac(const TPunchRec& punch) = 0;
    virtual void AddTabule(int32_t cardNumber) = 0;
};

// nullptr (the default) queues nothing. The caller keeps ownership.
void SetPunchQueue(IPunchQueue* queue);
void AddNezprac(const TPunchRec& punch);

// Folder of the punch files, with a trailing '/': SI_Typ::RaceDataKomPath() unless a test has
// put in its own.
std::string PunchFolder();
extern std::function<std::string()> PunchFolderOverride;

// MezE<stage>.dat for 0, MezE<stage>_c<i>.dat for the copies.
std::string PunchFileName(int i);
// The names, in the folder, of every file the punch goes into.
std::vector<std::string> PunchFiles(const TPunchRec& punch);

// The punch files, resolved in the folder (an existing name in another letter case is the one
// the other programs use), and queues the punch for the information board. The caller has the
// records written, off the thread that polls the stations.
std::vector<std::filesystem::path> TakePunch(const TPunchRec& punch);

} // namespace SI_Punch
