// SPDX-License-Identifier: MIT
// The window's folders (QStandardPaths, held to the XDG rules) and the batch
// converter's (its own code) give the same answers.

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/app_paths.h"
#include "platform/files/folders.h"
#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Checks that two implementations of the XDG folder rules, one taking QString and one taking
// std::string with an XdgEnvironment, give equal answers. A row of the table describes an
// environment; Environment puts it in place for one pass of the loop, both implementations are
// asked while it lives, and its destructor restores the old values before the next row. The
// settings path is also held to a literal expectation, so two equal but wrong answers still fail.
// A separate test covers how missing folders are made.
struct Case {
    const char* name;
    // nullopt unsets the variable, while "" sets it to an empty value; the table has rows for
    // both.
    std::optional<std::string> home, configHome, dataHome, dataDirs;
    bool portable = false;
    // What the settings file is, under the scratch folder ("" for none at all).
    std::string settings;
};

// Sets and unsets the four variables for the scope, and puts them back.
class Environment {
public:
    explicit Environment(const Case& c) {
        Set("HOME", c.home);
        Set("XDG_CONFIG_HOME", c.configHome);
        Set("XDG_DATA_HOME", c.dataHome);
        Set("XDG_DATA_DIRS", c.dataDirs);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    // A copy would restore the variables a second time, perhaps in the middle of another scope.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    void Set(const char* name, const std::optional<std::string>& value) {
        // The old value is copied into saved_ before setenv or unsetenv runs, since the pointer
        // from getenv may not outlive a change to the environment.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Folders, TheWindowAndTheConverterAgree) {
    ScratchDir dir;
    const std::string root = dir.path().string();
    const std::string bin = root + "/bin";
    std::filesystem::create_directories(bin);
    // Relative values count as unset: with HOME at root/h and XDG_CONFIG_HOME "rel", the settings
    // file is expected at root/h/.config/zorvane/Zorvane.ini.
    const std::vector<Case> cases = {
        {"all absolute", root + "/h", root + "/c", root + "/d", root + "/s1:" + root + "/s2", false,
         "/c/zorvane/Zorvane.ini"},
        {"only HOME", root + "/h", {}, {}, {}, false, "/h/.config/zorvane/Zorvane.ini"},
        {"relative XDG_CONFIG_HOME and XDG_DATA_HOME",
         root + "/h",
         "rel",
         "rel/data",
         {},
         false,
         "/h/.config/zorvane/Zorvane.ini"},
        {"relative and repeated XDG_DATA_DIRS entries",
         root + "/h",
         {},
         {},
         "rel:" + root + "/s1/:" + root + "/s1::" + root + "/s2",
         false,
         "/h/.config/zorvane/Zorvane.ini"},
        {"XDG_DATA_DIRS empty", root + "/h", {}, {}, "", false, "/h/.config/zorvane/Zorvane.ini"},
        {"XDG_DATA_DIRS only relative",
         root + "/h",
         {},
         {},
         "a:b",
         false,
         "/h/.config/zorvane/Zorvane.ini"},
        {"HOME unset, XDG_CONFIG_HOME absolute",
         {},
         root + "/c",
         {},
         {},
         false,
         "/c/zorvane/Zorvane.ini"},
        {"HOME and XDG_CONFIG_HOME unset", {}, {}, {}, {}, false, ""},
        {"HOME relative", "home", {}, {}, {}, false, ""},
        {"HOME empty, XDG_CONFIG_HOME relative", "", "rel", {}, {}, false, ""},
        {"a portable copy without a home", {}, {}, {}, {}, true, "/bin/Zorvane.ini"},
        {"a portable copy", root + "/h", root + "/c", {}, {}, true, "/bin/Zorvane.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Environment env(c);
        // The rows share one bin folder, so a file left by a portable row would make the next row
        // portable too.
        std::filesystem::remove(bin + "/Zorvane.ini");
        if (c.portable) WriteBytes(bin + "/Zorvane.ini", "");
        const QString window = QFile::decodeName(bin.c_str());
        const XdgEnvironment xdg = XdgEnvironment::Current();

        const std::optional<std::string> converter = SettingsFile(bin, xdg);
        EXPECT_EQ(QFile::encodeName(SettingsFile(window)).toStdString(), converter.value_or(""));
        // Without the test for empty, a row that expects no settings file would compare against
        // the bare scratch folder.
        EXPECT_EQ(converter.value_or(""), c.settings.empty() ? "" : root + c.settings);
        // A problem is to be reported exactly when there is no settings file.
        EXPECT_EQ(SettingsProblem(window).isEmpty(), converter.has_value());
        EXPECT_EQ(TemplateFolders(window), TemplateFolders(bin, xdg));
        std::vector<std::string> data;
        for (const QString& folder : DataFolders(window))
            data.push_back(QFile::encodeName(folder).toStdString());
        EXPECT_EQ(data, DataFolders(bin, xdg));
        // A relative folder would depend on the current directory; the "a:b" row would show one
        // slipping through.
        for (const auto& folder : TemplateFolders(bin, xdg)) {
            EXPECT_TRUE(folder.is_absolute()) << folder;
        }
    }
}

TEST(Folders, MakeFoldersMakesEachMissingOnePrivate) {
    ScratchDir dir;
    const std::string deep = (dir / "a/b/c").string();
    ASSERT_EQ(MakeFolders(deep), 0);
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        // Equality with owner_all means 0700 exactly, so one extra group or other bit fails.
        EXPECT_EQ(std::filesystem::status(dir / folder).permissions(),
                  std::filesystem::perms::owner_all)
            << folder;
    }
    EXPECT_EQ(MakeFolders(deep), 0);  // already there
    WriteBytes(dir / "file", "");
    EXPECT_EQ(MakeFolders((dir / "file/sub").string()), ENOTDIR);
    // mkdir reports EEXIST for a path that is a regular file, but callers are to get ENOTDIR.
    EXPECT_EQ(MakeFolders((dir / "file").string()), ENOTDIR);
}

}  // namespace
}  // namespace zorvane::platform
