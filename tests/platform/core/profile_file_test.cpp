// SPDX-License-Identifier: MIT
#include "platform/core/profile_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using testing::CountEntries;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// The magnitude of kMin is one more than kMax, so a parser that reads the digits into 32 signed
// bits and negates afterwards would overflow on "-2147483648".
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ParseProfileInteger, ReadingRules) {
    struct Case {
        const char* value;
        std::optional<std::int32_t> parsed;
    };
    // Leading blanks and tabs are skipped, but after the number nothing may follow, not even a
    // blank. A sign goes with decimal digits only. Hex takes the prefixes $, x and 0x in either
    // case and fills 32 bits, so $FFFFFFFF is -1 while the decimal 2147483648 is refused. Overflow
    // is judged by value, not by digit count: 0x0000000001 has ten digits and is 1, 0x100000000
    // has nine and is refused.
    const Case cases[] = {
        {"0", 0},
        {"-1", -1},
        {"+5", 5},
        {"  7", 7},
        {"\t8", 8},
        {"007", 7},
        {"-0", 0},
        {"2147483647", kMax},
        {"-2147483648", kMin},
        {"00000000002147483647", kMax},
        {"$10", 16},
        {"x1F", 31},
        {"X1f", 31},
        {"0x10", 16},
        {"0XaB", 171},
        {"$FFFFFFFF", -1},  // the bit pattern, not the value
        {"0x80000000", kMin},
        {"0x0000000001", 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"x", std::nullopt},
        {"-$1", std::nullopt},
        {"+0x1", std::nullopt},
        {"$-1", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1 ", std::nullopt},
        {"- 1", std::nullopt},
        {"1a", std::nullopt},
        {"0x1g", std::nullopt},
        {"1.5", std::nullopt},
        {"on", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The optional keeps a parsed 0, as from "-0", apart from text that is no integer, which
        // is what lets readInteger fall back to its default.
        EXPECT_EQ(ParseProfileInteger(c.value), c.parsed);
    }
}

// The keys and value kinds a save writes, in its order.
const char kCyrillicFont[] = "\xCA\xF3\xF0\xFC\xE5\xF0 New";  // "Курьер New"

// The writes are held from beginUpdate to flush. In a new file sections and keys appear in the
// order of these calls, so the expected bytes in the round trip test depend on this order.
void WriteLikeASave(ProfileFile& ini) {
    ini.beginUpdate();
    ini.writeInteger("CheckBoxes", "InHtmlBox", -1);
    ini.writeInteger("CheckBoxes", "PhpBox", 0);
    ini.writeInteger("ComboBoxes", "PAlignBox", 3);
    ini.writeInteger("ComboBoxes", "SizeBox", 15);
    ini.writeInteger("ComboBoxes", "LTypeBox", -1);
    ini.writeString("ComboBoxes", "FontBox", kCyrillicFont);
    ini.writeString("ComboBoxes", "Empty", "");
    ini.flush();
}

TEST(ProfileFile, NewFileRoundTripsEveryValueKind) {
    ScratchDir dir;
    ProfileFile ini(dir.q("Zorvane.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Zorvane.ini"));  // creating it touches nothing
    WriteLikeASave(ini);

    // A new file gets CR LF breaks and no blanks around '='. The font name goes out as the very
    // bytes passed in, with no conversion.
    EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"),
              "[CheckBoxes]\r\nInHtmlBox=-1\r\nPhpBox=0\r\n"
              "[ComboBoxes]\r\nPAlignBox=3\r\nSizeBox=15\r\nLTypeBox=-1\r\nFontBox=" +
                  std::string(kCyrillicFont) + "\r\nEmpty=\r\n");

    // A second object has to take the values from the disk. The default 7 is none of the saved
    // numbers, so a lost key cannot pass for a saved one.
    const ProfileFile again(dir.q("Zorvane.ini"));
    EXPECT_EQ(again.readInteger("CheckBoxes", "InHtmlBox", 7), -1);
    EXPECT_EQ(again.readInteger("CheckBoxes", "PhpBox", 7), 0);
    EXPECT_EQ(again.readInteger("ComboBoxes", "PAlignBox", 7), 3);
    EXPECT_EQ(again.readInteger("ComboBoxes", "SizeBox", 7), 15);
    EXPECT_EQ(again.readInteger("ComboBoxes", "LTypeBox", 7), -1);
    EXPECT_EQ(again.readString("ComboBoxes", "FontBox", "MS Sans Serif"), kCyrillicFont);
    // A key with an empty value is present: a string read gives "" and not the default. An integer
    // read of an empty value does give the default, as the ListBox case in the next test shows.
    EXPECT_EQ(again.readString("ComboBoxes", "Empty", "MS Sans Serif"), "");

    // Saving the same values again changes no byte.
    const std::string first = ReadBytes(dir / "Zorvane.ini");
    // The same object starts a second update after its flush. Each key is now found and replaced
    // where it stands; appending would double the lines.
    WriteLikeASave(ini);
    EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"), first);
}

TEST(ProfileFile, ReadsByProfileRules) {
    ScratchDir dir;
    // Blanks inside the section brackets and text after them are ignored, and CR LF and LF may be
    // mixed. A line without '=' is passed over and does not end the section.
    WriteBytes(dir / "Zorvane.ini",
               "Orphan=1\r\n"
               "[ checkboxes ]  ; odd case and blanks\r\n"
               "  phpbox =  -1  \r\n"
               "SEMIBOX=0x10\n"
               "HexBox=on\r\n"
               "ListBox=\r\n"
               "no equals sign here\r\n"
               "[ComboBoxes]\r\n"
               "FontBox=\t Courier New \t\r\n"
               "Blank=   \r\n"
               "[Other]\r\n"
               "ParBox=1\r\n");
    const ProfileFile ini(dir.q("Zorvane.ini"));
    struct IntCase {
        const char* section;
        const char* key;
        std::int32_t expected;
    };
    // 42 stands nowhere in the file, so it can only be the default. For PhpBox the blanks on both
    // sides of "-1" are trimmed before parsing; ParseProfileInteger would refuse the trailing
    // ones.
    const IntCase ints[] = {
        {"CheckBoxes", "PhpBox", -1},  {"CHECKBOXES", "semibox", 16},
        {"CheckBoxes", "HexBox", 42},   // not an integer: the default
        {"CheckBoxes", "ListBox", 42},  // empty: the default
        {"CheckBoxes", "ParBox", 42},   // only in another section
        {"CheckBoxes", "Orphan", 42},   // before any section
        {"CheckBoxes", "Missing", 42}, {"NoSection", "PhpBox", 42},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readInteger(c.section, c.key, 42), c.expected);
    }
    EXPECT_EQ(ini.readString("comboboxes", "fontbox", "MS Sans Serif"), "Courier New");
    EXPECT_EQ(ini.readString("ComboBoxes", "Blank", "MS Sans Serif"), "");
    EXPECT_EQ(ini.readString("ComboBoxes", "Missing", "MS Sans Serif"), "MS Sans Serif");
    // The same "on" that readInteger turned down above is returned as it stands: a value has no
    // type until it is read.
    EXPECT_EQ(ini.readString("CheckBoxes", "HexBox", ""), "on");

    // No file at all, and a folder in its place, give the defaults.
    std::filesystem::create_directory(dir / "folder.ini");
    for (const char* name : {"missing.ini", "folder.ini"}) {
        const ProfileFile none(dir.q(name));
        EXPECT_EQ(none.readInteger("CheckBoxes", "PhpBox", 42), 42);
        EXPECT_EQ(none.readString("ComboBoxes", "FontBox", "MS Sans Serif"), "MS Sans Serif");
    }
    // Reading a missing file does not create it; only a write does.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));

    // Every read sees the file as it is now.
    WriteBytes(dir / "Zorvane.ini", "[CheckBoxes]\nPhpBox=0\n");
    // This object was made before the file was rewritten, so it must not keep the contents from
    // its earlier reads.
    EXPECT_EQ(ini.readInteger("CheckBoxes", "PhpBox", 42), 0);
}

TEST(ProfileFile, WritesKeepEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // In the first case "  phpBox = 1 " becomes "  phpBox = 0": name, case and blanks before the
    // value stay, the blank after it goes. HexBox is new and goes after the section's last filled
    // line, before the empty one. InHtmlBox in [Other] is left alone, and the missing section is
    // added at the end. New lines take the break style the file already has, and a last line
    // without a break gets one first, or the new key would run on into it.
    const Case cases[] = {
        {"hand-edited, CR LF",
         "; Zorvane defaults, edited by hand\r\n"
         "[checkboxes]\r\n"
         "  phpBox = 1 \r\n"
         "Unknown=keep me\r\n"
         "\r\n"
         "[Other]\r\n"
         "InHtmlBox=5\r\n",
         "; Zorvane defaults, edited by hand\r\n"
         "[checkboxes]\r\n"
         "  phpBox = 0\r\n"
         "Unknown=keep me\r\n"
         "HexBox=-1\r\n"
         "\r\n"
         "[Other]\r\n"
         "InHtmlBox=5\r\n"
         "[ComboBoxes]\r\n"
         "FontBox=Arial\r\n"},
        {"LF, no break at the end",
         "[CheckBoxes]\n"
         "PhpBox=1",
         "[CheckBoxes]\n"
         "PhpBox=0\n"
         "HexBox=-1\n"
         "[ComboBoxes]\n"
         "FontBox=Arial\n"},
        {"section last, no break", "x\r\n[CheckBoxes]",
         "x\r\n[CheckBoxes]\r\nPhpBox=0\r\nHexBox=-1\r\n[ComboBoxes]\r\nFontBox=Arial\r\n"},
        // A file cut after the CR of its last CR LF: the break is completed, not doubled.
        {"ends in a lone CR", "[CheckBoxes]\r\nSizeBox=1\r",
         "[CheckBoxes]\r\nSizeBox=1\r\nPhpBox=0\r\nHexBox=-1\r\n[ComboBoxes]\r\nFontBox=Arial\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteBytes(dir / "Zorvane.ini", c.before);
        ProfileFile ini(dir.q("Zorvane.ini"));
        ini.beginUpdate();
        ini.writeInteger("CheckBoxes", "PhpBox", 0);
        ini.writeInteger("CheckBoxes", "HexBox", -1);
        ini.writeString("ComboBoxes", "FontBox", "Arial");
        EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"), c.before);  // nothing before the flush
        // A read during an update sees the held values, although the file on disk does not have
        // them yet.
        EXPECT_EQ(ini.readString("ComboBoxes", "FontBox", ""), "Arial");
        ini.flush();
        EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"), c.after);
    }
}

TEST(ProfileFile, FailedWriteThrowsAndLeavesTheFile) {
    ScratchDir dir;
    const std::string before = "[CheckBoxes]\r\nPhpBox=0\r\n";
    WriteBytes(dir / "readonly.ini", before);
    ::chmod((dir / "readonly.ini").c_str(), 0444);
    std::filesystem::create_directory(dir / "folder.ini");

    // Replacing a file by renaming needs only a writable folder, so the read-only mode of the file
    // itself has to be respected as well. The other two names cannot be written at all: one is a
    // folder, the other lies in a folder that does not exist.
    for (const char* name : {"readonly.ini", "folder.ini", "no-such-dir/Zorvane.ini"}) {
        SCOPED_TRACE(name);
        ProfileFile ini(dir.q(name));
        // Outside an update each write goes to the disk at once and reports its own failure.
        // Inside one, writeInteger only holds the value and the failure comes from flush, so a
        // caller that groups writes must be ready for the exception there.
        EXPECT_THROW(ini.writeInteger("CheckBoxes", "PhpBox", -1), ProfileWriteError);
        ini.beginUpdate();
        ini.writeInteger("CheckBoxes", "PhpBox", -1);
        EXPECT_THROW(ini.flush(), ProfileWriteError);
    }
    EXPECT_EQ(ReadBytes(dir / "readonly.ini"), before);

    // What cannot stand in a settings line is refused, not written half.
    WriteBytes(dir / "Zorvane.ini", before);
    ProfileFile ini(dir.q("Zorvane.ini"));
    // Written as they are, these would read back as something else. The break would start a second
    // line "b", "Font=Box=a" would be the key Font with the value "Box=a", and "[Combo]Boxes]"
    // would open the section Combo.
    EXPECT_THROW(ini.writeString("ComboBoxes", "FontBox", "a\r\nb"), ProfileWriteError);
    EXPECT_THROW(ini.writeString("ComboBoxes", "Font=Box", "a"), ProfileWriteError);
    EXPECT_THROW(ini.writeString("Combo]Boxes", "FontBox", "a"), ProfileWriteError);
    EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"), before);
}

// A writable file in a folder the user may not write to is written in place;
// a file that cannot be written, or a full disk, is an error that keeps it.
TEST(ProfileFile, LockedFolderIsWrittenInPlaceFullDiskThrows) {
    ScratchDir dir;
    const std::string before = "[CheckBoxes]\r\nPhpBox=0\r\n";
    std::filesystem::create_directory(dir / "locked");
    WriteBytes(dir / "locked/Zorvane.ini", before);
    WriteBytes(dir / "locked/ReadOnly.ini", before);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked/Zorvane.ini").c_str(), 0666);
    ::chmod((dir / "locked/ReadOnly.ini").c_str(), 0444);
    ::chmod((dir / "locked").c_str(), 0555);
    // Mode bits do not hold root back, so the save runs in a child as another user. Result 0 is a
    // finished save, 1 a ProfileWriteError and 2 a failed change of user, which must not look like
    // either.
    const auto writeAs = [&](const char* name) {
        return testing::RunInChild([&] {
            if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
            try {
                ProfileFile ini(dir.q(std::string("locked/") + name));
                ini.writeInteger("CheckBoxes", "PhpBox", -1);
                ini.flush();
            } catch (const ProfileWriteError&) {
                return 1;
            }
            return 0;
        });
    };
    EXPECT_EQ(writeAs("Zorvane.ini"), 0);
    // No new file can be made in a folder of mode 0555, so the old one is overwritten, and it has
    // to grow by one byte for "-1".
    EXPECT_EQ(ReadBytes(dir / "locked/Zorvane.ini"), "[CheckBoxes]\r\nPhpBox=-1\r\n");
    EXPECT_EQ(writeAs("ReadOnly.ini"), 1);
    EXPECT_EQ(ReadBytes(dir / "locked/ReadOnly.ini"), before);
    // Neither the save that worked nor the one that was refused left a further file behind.
    EXPECT_EQ(CountEntries(dir / "locked"), 2u);

    WriteBytes(dir / "Zorvane.ini", before);
    const int full = testing::RunInChild([&] {
        // The old 24 bytes fit the limit; the new section line of 14 and the FontBox line of 15
        // bring the file to 53, so the write fails partway. The limit is set in the child to leave
        // the test runner's own files alone.
        testing::LimitFileSize(40);  // the new file of 53 bytes cannot be written
        try {
            ProfileFile ini(dir.q("Zorvane.ini"));
            ini.writeString("ComboBoxes", "FontBox", "Arial");
            ini.flush();
        } catch (const ProfileWriteError&) {
            // Here 0 means that the exception came, the reverse of writeAs above; a save that
            // seems to succeed returns 1.
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(ReadBytes(dir / "Zorvane.ini"), before);
}

// A save of several keys killed at random moments leaves the old set or the
// new one, whole, never some keys of each.
TEST(ProfileFile, CrashDuringASaveLeavesTheOldOrTheNewSet) {
    ScratchDir dir;
    const auto path = dir / "Zorvane.ini";
    std::string padding;
    // 8192 lines of 57 bytes make 466944 bytes, enough for a kill to land in the middle of a
    // write. They stand before the keys, so a file cut short would lack keys at its end.
    for (int i = 0; i < 8192; ++i)
        padding += "; a long comment line keeps each write busy for a while\r\n";
    const char* const keys[] = {"InHtmlBox", "PhpBox", "HTMLBox", "SemiBox", "HexBox"};
    // This builds the exact bytes of a complete save. Replacing a value keeps its line in place,
    // so the two sets can be compared byte for byte.
    const auto setOf = [&](std::int32_t value) {
        std::string text = "[CheckBoxes]\r\n" + padding;
        for (const char* key : keys)
            text += std::string(key) + "=" + std::to_string(value) + "\r\n";
        return text;
    };
    const std::string on = setOf(-1), off = setOf(0);
    WriteBytes(path, on);

    // The fixed seed repeats the same delays, from 1000 to 20999 microseconds, but where in a save
    // each kill lands still depends on the machine.
    std::mt19937 random(12345);
    int leftovers = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                // The values alternate without end, so the child is always in some save and leaves
                // this loop only by the kill or by an exception. The first value is 0 because the
                // file starts with the -1 set.
                for (std::int32_t value = 0;; value = value == 0 ? -1 : 0) {
                    ProfileFile ini(dir.q("Zorvane.ini"));
                    ini.beginUpdate();
                    for (const char* key : keys) ini.writeInteger("CheckBoxes", key, value);
                    ini.flush();
                }
            } catch (...) {
                ::_exit(1);  // never back into the test runner
            }
        }
        ::usleep(1000 + random() % 20000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The child has been waited for by now, so nothing is still writing while the file is
        // read.
        const std::string now = ReadBytes(path);
        ASSERT_TRUE(now == on || now == off) << "round " << round << ": " << now.size() << " bytes";
        // A kill between naming the new file and renaming it may leave the
        // name; the next save takes it away.
        if (CountEntries(dir.path()) != 1u) ++leftovers;
    }
    // This save runs undisturbed to its end, and must also clear what the killed ones left, so
    // that the settings file is alone in the folder again.
    ProfileFile ini(dir.q("Zorvane.ini"));
    ini.writeInteger("CheckBoxes", "PhpBox", -1);
    ini.flush();
    EXPECT_EQ(CountEntries(dir.path()), 1u);
    // The number is printed and not checked, since it depends on timing.
    std::printf("%d of 25 kills left a new file's name beside the settings\n", leftovers);
}

// Only a regular file is read, and no more of it than the window takes.
TEST(ProfileFile, ReadsOnlyARegularFileOfBoundedSize) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.ini");
    for (const char* name : {"fifo.ini", "zero.ini"}) {
        SCOPED_TRACE(name);
        ProfileFile ini(dir.q(name));
        EXPECT_EQ(ini.readInteger("CheckBoxes", "PhpBox", 42), 42);  // returns: no hang
        // A read treats such a name like a missing file and gives the default, but a write must
        // fail: the caller would otherwise believe the value was saved.
        EXPECT_THROW(ini.writeInteger("CheckBoxes", "PhpBox", -1), ProfileWriteError);
    }
    // The limit itself is read; one byte more is refused, naming the file.
    const std::string key = "[CheckBoxes]\r\nPhpBox=-1\r\n";
    for (const std::uintmax_t size : {kMostReadBytes, kMostReadBytes + 1}) {
        SCOPED_TRACE(size);
        {
            // The inner block closes the stream before the size is checked; until then some bytes
            // could still be in its buffer.
            std::ofstream big(dir / "big.ini", std::ios::binary | std::ios::trunc);
            // The 3 are the ';' and the CR LF around the padding. With the 25 bytes of the key
            // text the file comes to exactly the wanted size.
            const auto padding = static_cast<std::size_t>(size) - key.size() - 3;
            big << ';' << std::string(padding, 'x') << "\r\n" << key;
        }
        ASSERT_EQ(std::filesystem::file_size(dir / "big.ini"), static_cast<std::uintmax_t>(size));
        ProfileFile big(dir.q("big.ini"));
        if (size <= kMostReadBytes) {
            // The key is at the very end, so -1 shows that the file was read to its last byte.
            EXPECT_EQ(big.readInteger("CheckBoxes", "PhpBox", 0), -1);
            continue;
        }
        try {
            // Too large a file throws instead of giving the default, so settings that exist are
            // not silently taken for absent.
            big.readInteger("CheckBoxes", "PhpBox", 0);
            ADD_FAILURE() << "a file over 16 MB was read";
        } catch (const ProfileReadError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / "big.ini").string()), std::string::npos);
        }
        // A write has to read the old contents to keep them, so it meets the same limit, but it
        // reports this as ProfileWriteError like its other failures.
        EXPECT_THROW(big.writeInteger("CheckBoxes", "PhpBox", 0), ProfileWriteError);
    }
}

}  // namespace
}  // namespace zorvane::platform
