#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "testsupport/TempDir.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sstream>
#include <unistd.h>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
namespace fs = std::filesystem;

TEST(Cp1250, RoundTripsEveryByteAndCzechText) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(platform::Utf8ToCp1250(platform::Cp1250ToUtf8(all)), all);

    // Every byte against glibc's table, both ways (the five bytes it leaves undefined only
    // round-trip, above).
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int compared = 0;
    for (int b = 1; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* inp = &in;
        char* outp = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
            continue;
        }
        const std::string utf8(out, outp);
        EXPECT_EQ(platform::Cp1250ToUtf8(std::string(1, in)), utf8) << "byte " << b;
        EXPECT_EQ(platform::Utf8ToCp1250(utf8), std::string(1, in)) << utf8;
        ++compared;
    }
    iconv_close(cd);
    EXPECT_EQ(compared, 250);

    const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy ŠČŘŽÝÁÍÉŮÚŤĎŇ";
    const std::string bytes = platform::Utf8ToCp1250(czech);
    EXPECT_EQ(bytes.size(), platform::Utf8Length(czech));
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8); // ř
    EXPECT_EQ(platform::Cp1250ToUtf8(bytes), czech);
}

TEST(Cp1250, UnmappableAndMalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(platform::Utf8ToCp1250("a€b"), "a\x80"
                                             "b");
    EXPECT_EQ(platform::Utf8ToCp1250("日本"), "??");
    EXPECT_EQ(platform::Utf8ToCp1250("x\xC3"), "x?");    // cut sequence
    EXPECT_EQ(platform::Utf8ToCp1250("\xFF\xFE"), "??"); // not UTF-8 at all
    EXPECT_EQ(platform::Utf8Left("žluť", 3), "žlu");
}

TEST(Cp1250, CaseInsensitiveComparisonKnowsCzechLetters) {
    EXPECT_TRUE(platform::Utf8EqualNoCase("Přihlášky.TXT", "PŘIHLÁŠKY.txt"));
    EXPECT_TRUE(platform::Utf8EqualNoCase("ďťň", "ĎŤŇ"));
    EXPECT_FALSE(platform::Utf8EqualNoCase("abc", "abd"));
    EXPECT_FALSE(platform::Utf8EqualNoCase("日", "本")); // both '?' in the code page
}

TEST(ShortString, StoresLengthCharactersAndZeroRest) {
    uint8_t field[9];
    std::memset(field, 0xAA, sizeof field);
    platform::PutShortString(field, 8, "Žák");
    const uint8_t expected[9] = {3, 0x8E, 0xE1, 'k', 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(field, expected, 9));
    EXPECT_EQ(platform::GetShortString(field, 8), "Žák");

    // Cut by characters: eight Czech letters fit, the ninth does not.
    platform::PutShortString(field, 8, "ěščřžýáíé");
    EXPECT_EQ(field[0], 8);
    EXPECT_EQ(platform::GetShortString(field, 8), "ěščřžýáí");

    // A damaged length byte never reads beyond the field.
    field[0] = 200;
    EXPECT_EQ(platform::GetShortString(field, 8).size(), std::string("ěščřžýáí").size());
}

TEST(Files, LooksUpNamesWithoutRegardToCase) {
    TempDir dir;
    fs::create_directories(dir / "Zav_2024" / "zz0012");
    WriteBytes(dir / "Zav_2024" / "zz0012" / "DISPLAY.TXT", "x");
    WriteBytes(dir / "exact.txt", "1");
    WriteBytes(dir / "EXACT.txt", "2");

    auto hit = platform::FindNoCase(dir.Path(), "display.txt");
    EXPECT_FALSE(hit);
    hit = platform::FindNoCase(dir / "Zav_2024" / "zz0012", "Display.txt");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->filename(), "DISPLAY.TXT");
    EXPECT_EQ(platform::FindNoCase(dir.Path(), "exact.txt")->filename(), "exact.txt");

    EXPECT_EQ(platform::ResolveNoCase(dir / "ZAV_2024" / "ZZ0012" / "display.txt"),
              dir / "Zav_2024" / "zz0012" / "DISPLAY.TXT");
    // The part that does not exist stays as given, so it can be created.
    EXPECT_EQ(platform::ResolveNoCase(dir / "zav_2024" / "New" / "f.si1"),
              dir / "Zav_2024" / "New" / "f.si1");
}

TEST(Files, MasksMatchAsOnWindowsAndListInNameOrder) {
    EXPECT_TRUE(platform::MaskMatches("*.txt", "A.TXT"));
    EXPECT_TRUE(platform::MaskMatches("Pikt*.dat", "pikt12.DAT"));
    EXPECT_TRUE(platform::MaskMatches("t?.txt", "tě.txt"));
    EXPECT_TRUE(platform::MaskMatches("*.*", "noext"));
    EXPECT_TRUE(platform::MaskMatches("*a*b", "xxaxxab"));
    EXPECT_FALSE(platform::MaskMatches("*.txt", "a.txt.part"));
    EXPECT_FALSE(platform::MaskMatches("Pikt*.dat", "xPikt1.dat"));
    EXPECT_FALSE(platform::MaskMatches("", "a"));

    TempDir dir;
    for (const char* name : {"b.CSV", "A.csv", "a.odp", ".hidden.csv", "c.csv.tmp"}) {
        WriteBytes(dir / name, "x");
    }
    fs::create_directories(dir / "dir.csv");
    std::vector<std::string> names;
    for (const fs::path& p : platform::ListByMask(dir.Path(), "*.csv")) {
        names.push_back(p.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.csv", "b.CSV"}));
    EXPECT_TRUE(platform::ListByMask(dir / "missing", "*").empty());
}

// Each row drives one dropped file through writes, waits and looks; a wrong guess must cost
// nothing: taken too early means taken again, never lost or deleted unread.
TEST(Files, DroppedFileIsTakenWhenQuietTakenAgainWhenChangedAndDeletedOnlyAsRead) {
    // Steps, split at spaces: w:TEXT written in place, a:TEXT appended, m:TEXT moved over it
    // from another name, o:TEXT appended by a writer that keeps the file open, c that writer
    // closing it, t:MS waited; L+/L- stable or not, N+/N- new or not, T taken,
    // R:TEXT read whole (R: refused), D+/D- deleted or kept, O+/O- given its done name or not,
    // K:TEXT what the file holds.
    using E = platform::StableFileCheck::Ends;
    const struct {
        const char* name;
        E ends;
        std::string steps;
    } rows[] = {
        {"a writer holding it open is never taken, however long it pauses mid-file", E::Any,
         "o:head L- t:5000 L- t:60000 L- c L+"},
        {"a writer holding it open pauses at a line end", E::LineEnd,
         "o:a\n L- t:3000 L- t:20000 L- o:b\n c L- t:2000 L+"},
        {"a writer holding it open pauses mid-line", E::LineEnd,
         "o:a\nb L- t:3000 L- t:20000 L- o:c\n c L- t:2000 L+"},
        {"one written again after it was read is neither renamed nor deleted", E::Any,
         "w:t\n L- t:2000 L+ R:t\n o: O- D- K:t\n"},
        {"missing", E::Any, "L- t:3000 L-"},
        {"quiet for the whole period, however often looked at", E::Any,
         "w:a\n L- t:1000 L- t:1000 L+"},
        {"half written with a pause longer than the poll interval", E::Any,
         "w:a\n L- t:1500 a:b\n L- t:1500 L- t:500 L+"},
        {"empty, and empty then filled", E::Any, "w: L- t:5000 L- w:a\n L- t:2000 L+"},
        {"last line cut waits longer, not for ever", E::LineEnd, "w:a\nb L- t:5000 L- t:5000 L+"},
        {"renamed over with the same size and time is another file", E::Any,
         "w:abc L- t:2000 L+ m:ABC L- t:2000 L+"},
        {"rewritten in place after it was taken is taken again", E::Any,
         "w:1-20\n L- t:2000 N+ T N- a:21-40\n N- t:2000 N+ T t:2000 N-"},
        {"deleted after use while still the file read", E::Any, "w:t\n L- t:2000 L+ R:t\n D+"},
        {"a new ticket renamed over the name while the old one printed stays, not renamed either",
         E::Any, "w:old\n L- t:2000 L+ R:old\n m:new\n O- D- K:new\n"},
        {"written in place while being read is not read", E::Any,
         "w:old\n L- t:2000 L+ a:more\n R: D- K:old\nmore\n"},
    };
    platform::FakeClock clock;
    platform::SetClock(&clock);
    TempDir probe;
    WriteBytes(probe / "f", "x");
    // Where the kernel gives no answer, the quiet period alone decides (a writer's rows stand).
    const bool leases = platform::WriterHasOpen(probe / "f").has_value();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!leases && std::string(row.steps).find("o:") != std::string::npos) {
            continue;
        }
        TempDir dir;
        const fs::path f = dir / "drop.txt";
        platform::StableFileCheck check(row.ends);
        int writer = -1;
        int64_t mtime = 0; // every write lands in the same second: size and identity must tell
        std::istringstream steps(row.steps);
        for (std::string step; std::getline(steps, step, ' ');) {
            SCOPED_TRACE(step);
            const std::string text = step.size() > 2 ? step.substr(2) : "";
            const bool yes = step.size() > 1 && step[1] == '+';
            switch (step[0]) {
            case 'w':
            case 'a': {
                const int fd = ::open(
                    f.c_str(), O_WRONLY | O_CREAT | (step[0] == 'w' ? O_TRUNC : O_APPEND), 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                ::close(fd);
                break;
            }
            case 'm':
                WriteBytes(dir / "new.tmp", text);
                fs::rename(dir / "new.tmp", f);
                break;
            case 'o':
                if (writer < 0) {
                    writer = ::open(f.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                }
                ASSERT_EQ(::write(writer, text.data(), text.size()),
                          static_cast<ssize_t>(text.size()));
                break;
            case 'c':
                ::close(writer);
                writer = -1;
                break;
            case 't':
                clock.Advance(std::stoll(text));
                break;
            case 'L':
                EXPECT_EQ(check.IsStable(f), yes);
                break;
            case 'N':
                EXPECT_EQ(check.IsNew(f), yes);
                break;
            case 'T':
                check.MarkTaken(f);
                break;
            case 'R': {
                std::string bytes;
                EXPECT_EQ(check.ReadStable(f, bytes, nullptr), !text.empty());
                EXPECT_EQ(bytes, text);
                break;
            }
            case 'D':
                EXPECT_EQ(check.RemoveTaken(f), yes);
                EXPECT_EQ(fs::exists(f), !yes);
                break;
            case 'O':
                EXPECT_EQ(platform::RenameIfUnchanged(f, dir / "drop.ok", *check.StableLook(f)),
                          yes);
                EXPECT_EQ(fs::exists(dir / "drop.ok"), yes);
                break;
            case 'K':
                EXPECT_EQ(ReadBytes(f), text);
                break;
            default:
                ADD_FAILURE() << "no such step";
            }
            if (fs::exists(f)) {
                const auto t = fs::last_write_time(f);
                if (mtime == 0) {
                    mtime = t.time_since_epoch().count();
                }
                fs::last_write_time(f, decltype(t)(decltype(t)::duration(mtime)));
            }
        }
        if (writer >= 0) {
            ::close(writer);
        }
    }
    platform::SetClock(nullptr);
}

// The kernel signals the lease's holder when a writer opens the file while it is held; by
// default with a signal that ends the process. The reader lives on, and says no writer had it.
TEST(Files, AWriterOpeningTheFileWhileItsLeaseIsHeldEndsNobody) {
    TempDir dir;
    WriteBytes(dir / "f", "x");
    int opened = 0;
    const auto open = platform::WriterHasOpen(dir / "f", [&] {
        opened = ::open((dir / "f").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    });
    if (!open) {
        GTEST_SKIP() << "no leases in " << dir.Path();
    }
    EXPECT_EQ(*open, false);
    EXPECT_EQ(opened, -1); // the lease was held: the writer was told to come back
    const int writer = ::open((dir / "f").c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(platform::WriterHasOpen(dir / "f"), true);
    ::close(writer);
    EXPECT_EQ(platform::WriterHasOpen(dir / "f"), false);
}

TEST(Files, SettingsFileLackingAKeptOrRequiredKeyIsIncomplete) {
    platform::KeptKeys kept;
    EXPECT_EQ(kept.Missing({"Rok"}, {"Zavod", "Etapa"}), " Zavod Etapa");
    EXPECT_EQ(kept.Missing({"rok", "ZAVOD", "Etapa"}, {"Zavod", "Etapa"}), "");
    kept.Remember({"Rok", "Zavod", "Etapa", "Start00"});
    EXPECT_EQ(kept.Missing({"Rok", "Zavod", "Etapa"}, {"Zavod"}), " Start00");
    EXPECT_EQ(kept.Missing({"start00", "Rok", "Zavod", "Etapa", "New"}), "");
}

TEST(Files, AtomicWriteReplacesWholeFileOrReportsWhy) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "a.txt", "one", &error));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "a.txt", "two", &error));
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "two");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(platform::WriteFileAtomic(dir / "no" / "a.txt", "x", &error));
    EXPECT_NE(error.find("a.txt"), std::string::npos);
}

// A power cut can leave a text file with a cut last line or a tail of NUL bytes, and a record
// file with a torn last record: the next append mends that first, and leaves a whole file be.
TEST(Files, AppendMendsACutTailAndLeavesAWholeFileAlone) {
    const auto lines = platform::AppendTail::Lines("\r\n");
    const auto records = platform::AppendTail::Records(4);
    const std::string nuls(5000, '\0'); // more than one block read back
    struct Row {
        const char* what;
        std::string before;
        platform::AppendTail tail;
        std::string after; // with "new\r\n" or "wxyz" appended
        bool mended;
    };
    const std::vector<Row> rows = {
        {"missing file", "", lines, "new\r\n", false},
        {"LF alone", "a\n", lines, "a\nnew\r\n", false},
        {"CR alone", "a\r", lines, "a\rnew\r\n", false},
        {"cut line", "a\r\n    700005 ; 10:10:0", lines, "a\r\n    700005 ; 10:10:0\r\nnew\r\n",
         true},
        {"NUL tail", "a\r\n" + std::string(64, '\0'), lines, "a\r\nnew\r\n", true},
        {"cut line, NUL tail", "a\r\nxy" + nuls, lines, "a\r\nxy\r\nnew\r\n", true},
        {"only NULs", nuls, lines, "new\r\n", true},
        {"whole records", "abcd", records, "abcdwxyz", false},
        {"torn record", "abcdEF", records, "abcdwxyz", true},
        {"no tail given", "a", {}, "anew\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        if (!row.before.empty()) {
            WriteBytes(dir / "f", row.before);
        }
        std::string error;
        std::string mended = "stale";
        const std::string bytes = row.tail.recordSize > 0 ? "wxyz" : "new\r\n";
        ASSERT_TRUE(platform::AppendWhole(dir / "f", bytes, &error, row.tail, &mended)) << error;
        EXPECT_EQ(ReadBytes(dir / "f"), row.after);
        EXPECT_EQ(!mended.empty(), row.mended) << mended;
    }
}

// A caller that must roll back a partly written block needs to know how much went out.
TEST(Files, WriteAllSaysHowMuchWentOutAndWhyItStopped) {
    int err = 0;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(platform::WriteAll(full, "abc", &err), 0u);
    EXPECT_EQ(err, ENOSPC);
    ::close(full);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    const std::string big(1 << 20, 'x'); // more than a pipe holds
    err = 0;
    const size_t done = platform::WriteAll(fds[1], big, &err);
    EXPECT_GT(done, 0u);
    EXPECT_LT(done, big.size());
    EXPECT_EQ(err, EAGAIN);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Files, WholeFileReadRefusesAFileLargerThanAsked) {
    TempDir dir;
    WriteBytes(dir / "f", std::string(100'000, 'x'));
    std::string bytes = "old";
    std::string error;
    EXPECT_FALSE(platform::ReadWholeFile(dir / "f", bytes, &error, 99'999));
    EXPECT_EQ(bytes, "");
    EXPECT_NE(error.find("larger than 99999 bytes"), std::string::npos) << error;
    ASSERT_TRUE(platform::ReadWholeFile(dir / "f", bytes, &error, 100'000));
    EXPECT_EQ(bytes.size(), 100'000u);
    ASSERT_TRUE(platform::ReadWholeFile(dir / "f", bytes, &error));
    EXPECT_EQ(bytes.size(), 100'000u);
}

TEST(Paths, WindowsPathsBecomeLinuxPaths) {
    TempDir dir;
    fs::create_directories(dir / "Ravlin" / "Zav_2024");
    platform::SetDriveRoot('d', dir.Path());
    EXPECT_EQ(platform::FromWindowsPath("D:\\RAVLIN\\zav_2024\\"),
              (dir / "Ravlin" / "Zav_2024").string() + "/");
    EXPECT_EQ(platform::FromWindowsPath("print\\"), "print/");
    EXPECT_EQ(platform::FromWindowsPath(""), "");
    platform::SetDriveRoot('d', {});
    EXPECT_EQ(platform::FromWindowsPath("D:\\nikde\\x"), "/nikde/x");
    EXPECT_EQ(platform::WithTrailingSlash("a"), "a/");
    EXPECT_EQ(platform::WithTrailingSlash("a/"), "a/");
}

TEST(Clock, FakeClockMovesBothClocksAndWrapsAtMidnight) {
    platform::FakeClock clock;
    clock.SetWall({2026, 12, 8, 23, 59, 59, 500});
    const int64_t t0 = clock.MonotonicMs();
    clock.Advance(1000);
    EXPECT_EQ(clock.MonotonicMs() - t0, 1000);
    const platform::WallTime w = clock.Now();
    EXPECT_EQ(platform::TimeText(w), "00:00:00");
    EXPECT_EQ(w.day, 9);
    EXPECT_EQ(w.millisecond, 500);
}

TEST(Clock, SystemClockTellsTheLocalCalendar) {
    struct Row {
        const char* field;
        int platform::WallTime::*ours;
        int std::tm::*system;
        int offset; // what the system's field lacks
    };
    const Row rows[] = {
        {"year", &platform::WallTime::year, &std::tm::tm_year, 1900},
        {"month", &platform::WallTime::month, &std::tm::tm_mon, 1},
        {"day", &platform::WallTime::day, &std::tm::tm_mday, 0},
        {"hour", &platform::WallTime::hour, &std::tm::tm_hour, 0},
        {"minute", &platform::WallTime::minute, &std::tm::tm_min, 0},
    };
    platform::SystemClock clock;
    platform::WallTime ours;
    std::tm before{};
    std::tm after{};
    // Read again when a minute began between the looks.
    for (int i = 0; i < 3 && (i == 0 || before.tm_min != after.tm_min); ++i) {
        const std::time_t t0 = std::time(nullptr);
        ours = clock.Now();
        const std::time_t t1 = std::time(nullptr);
        localtime_r(&t0, &before);
        localtime_r(&t1, &after);
    }
    for (const Row& r : rows) {
        EXPECT_EQ(ours.*r.ours, before.*r.system + r.offset) << r.field;
    }
}
