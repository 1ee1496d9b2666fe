// SPDX-License-Identifier: MIT
// zorvane-convert.exe as a Windows user meets it, under wine: Cyrillic names
// on the command line and on disk, the replaced output file, a pipe, the
// folders it takes its templates from, and the .zip it ships in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// With the scratch files it runs the program in.
#include "support/run_program.h"

namespace zorvane::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing::CountEntries;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

const std::string kHello = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n";  // Привет, Windows-1251
const std::string kHelloHtml = "&#1055&#1088&#1080&#1074&#1077&#1090\r\n";

// Runs an .exe other than the one built, such as a copy elsewhere.
Result RunExe(const fs::path& exe, std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), exe.string());
    return RunProgram(args, input, ZORVANE_WINE_SH);
}

TEST(WindowsConvert, TakesCyrillicNamesAndReplacesTheOutputWhole) {
    ScratchDir root;
    const fs::path dir = root / "Письма";
    fs::create_directory(dir);
    const std::string in = (dir / "Привет.txt").string(), out = (dir / "вывод.htm").string();
    WriteBytes(in, kHello);

    const Result read = RunProgram({in});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, kHelloHtml);

    // An existing file is replaced, and nothing is left beside it.
    WriteBytes(out, "old, and longer than the new bytes to come: " + std::string(100, 'x'));
    const Result replaced = RunProgram({"-o", out, in});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(ReadBytes(out), kHelloHtml);
    EXPECT_EQ(CountEntries(dir), 2u);

    // A file marked read-only stays as it is.
    WriteBytes(out, "old");
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Result readOnly = RunProgram({"-o", out, in});
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_EQ(readOnly.err, "zorvane-convert: Cannot write " + out + ": the file is read-only\n");
    EXPECT_EQ(ReadBytes(out), "old");
    EXPECT_EQ(CountEntries(dir), 2u);
    fs::permissions(out, fs::perms::owner_write, fs::perm_options::add);

    const fs::path many = root / "Готово";
    fs::create_directory(many);
    const Result each = RunProgram({"--output-dir", many.string(), in});
    EXPECT_EQ(each.status, 0) << each.err;
    EXPECT_EQ(ReadBytes(many / "Привет.htm"), kHelloHtml);

    // The message names the file as the user typed it, in UTF-8, and the
    // status is the one of Linux.
    const std::string missing = (dir / "нет такого.txt").string();
    const Result none = RunProgram({missing});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err,
              "zorvane-convert: cannot open " + missing + ": No such file or directory\n");
}

TEST(WindowsConvert, ReadsAPipeAndWritesBytesAsTheyAre) {
    ScratchDir io;
    // Through a real pipe, not a file; LF alone stays LF with --lf, so no
    // text mode adds a CR anywhere.
    const std::string command = std::string("printf '\\337\\n\\337' | '") + ZORVANE_CONVERT +
                                "' --lf > '" + (io / "out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(io / "out"), "&#1071\n&#1071\n");

    // A reader that stops early is named for what it did.
    WriteBytes(io / "big", std::string(std::size_t{8} << 20, '\xDF'));
    const std::string early = "'" + std::string(ZORVANE_CONVERT) + "' '" + (io / "big").string() +
                              "' 2> '" + (io / "err").string() + "' | head -c 1 > /dev/null";
    EXPECT_EQ(std::system(early.c_str()), 0);  // the status of head
    EXPECT_EQ(ReadBytes(io / "err"),
              "zorvane-convert: cannot write standard output: Broken pipe\n");
}

// Each SIMD step the processor has, as the engine chooses them at run time,
// gives the bytes the Linux build gives.
TEST(WindowsConvert, GivesTheLinuxBytesWithEverySimdStep) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Привет, мир! Ёлки & <палки> \"№" + std::to_string(i) + "\"\r\n";
    const std::vector<std::string> args{"--from=utf-8", "--to=utf-8", "--paragraph", "--semicolon"};
    const Result native = RunProgram(args, text, ZORVANE_CONVERT_NATIVE);
    ASSERT_EQ(native.status, 0) << native.err;
    for (const char* simd : {"none", "ssse3", "avx2", "avx512"}) {
        SCOPED_TRACE(simd);
        ::setenv("ZORVANE_SIMD", simd, 1);
        const Result r = RunProgram(args, text);
        ::unsetenv("ZORVANE_SIMD");
        EXPECT_EQ(r.status, 0);
        // A step the processor lacks is named, and the widest it has taken.
        if (!r.err.empty()) {
            EXPECT_NE(r.err.find("this processor lacks it"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(r.out == native.out);
    }
}

// The program's folder holds the samples; %APPDATA%\zorvane comes first, file
// by file, and Zorvane.ini beside the program makes the folder the only one.
TEST(WindowsConvert, FindsTemplatesInAppDataThenBesideTheProgram) {
    ScratchDir root;
    const fs::path exe = root / "Программа" / "zorvane-convert.exe";
    fs::create_directories(exe.parent_path());
    fs::copy_file(ZORVANE_CONVERT_EXE, exe);

    const Result nowhere = RunExe(exe, {"--html-header"}, "\xDF");
    ASSERT_EQ(nowhere.status, 1);
    // "... not found in C:\users\NAME\AppData\Roaming\zorvane, Z:\...\Программа"
    const std::string prefix = "zorvane-convert: template beg_ptrn.htm not found in C:\\";
    ASSERT_TRUE(nowhere.err.starts_with(prefix)) << nowhere.err;
    const std::string appData =
        nowhere.err.substr(prefix.size(), nowhere.err.find(',') - prefix.size());
    ASSERT_TRUE(appData.ends_with("\\AppData\\Roaming\\zorvane")) << appData;
    EXPECT_TRUE(nowhere.err.ends_with("\\Программа\n")) << nowhere.err;
    std::string unixAppData = appData;
    std::replace(unixAppData.begin(), unixAppData.end(), '\\', '/');
    const fs::path mine = fs::path(ZORVANE_WINE_PREFIX) / "drive_c" / unixAppData;

    fs::create_directories(mine);
    WriteBytes(mine / "beg_ptrn.htm", "<mine>");
    WriteBytes(exe.parent_path() / "beg_ptrn.htm", "<sample>");
    WriteBytes(exe.parent_path() / "end_ptrn.htm", "</sample>");
    const Result both = RunExe(exe, {"--html-header"}, "\xDF");
    WriteBytes(exe.parent_path() / "Zorvane.ini", "");
    const Result portable = RunExe(exe, {"--html-header"}, "\xDF");
    fs::remove_all(mine);

    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, "<mine>\r\n&#1071\r\n</sample>\r\n");
    EXPECT_EQ(portable.status, 0) << portable.err;
    EXPECT_EQ(portable.out, "<sample>\r\n&#1071\r\n</sample>\r\n");
}

// The .zip unpacked as a user would: its files, text that Notepad reads,
// and the program in it finding the samples beside it.
TEST(WindowsPackage, HoldsTheProgramTheSamplesTheLicenceAndAReadme) {
    ScratchDir dir;
    const std::string command = "cd '" + dir.path().string() +
                                "' && '" ZORVANE_CMAKE "' -E tar xf '" + ZORVANE_WINDOWS_ZIP + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path top = dir / ZORVANE_WINDOWS_FOLDER;
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), top).generic_string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"zorvane-convert.exe", "beg_ptrn.htm", "end_ptrn.htm",
                                            "utf-8/beg_ptrn.htm", "LICENSE.txt", "README.txt"}));

    for (const char* sample : {"beg_ptrn.htm", "end_ptrn.htm", "utf-8/beg_ptrn.htm"}) {
        SCOPED_TRACE(sample);
        EXPECT_EQ(ReadBytes(top / sample), ReadBytes(fs::path(ZORVANE_SOURCE "/data") / sample));
    }
    for (const char* text : {"README.txt", "LICENSE.txt"}) {
        SCOPED_TRACE(text);
        const std::string bytes = ReadBytes(top / text);
        std::size_t crlf = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++crlf;
        EXPECT_GT(crlf, 5u);
        EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')), crlf)
            << "a line without CR";
    }
    const std::string readme = ReadBytes(top / "README.txt");
    EXPECT_TRUE(readme.starts_with("\xEF\xBB\xBFzorvane-convert для Windows\r\n")) << readme;
    EXPECT_NE(readme.find("%APPDATA%\\zorvane"), std::string::npos);

    const Result r = RunExe(top / "zorvane-convert.exe", {"--html-header"}, kHello);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(ReadBytes(top / "beg_ptrn.htm").substr(0, 15))) << r.out;
    EXPECT_NE(r.out.find(kHelloHtml), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zorvane::cli
