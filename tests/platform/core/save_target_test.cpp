// SPDX-License-Identifier: MIT
#include "platform/core/save_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Checks how a chosen name and a filter entry number give the name to save under, and what writing
// bytes to a path then leaves on disk. A path that cannot be created is reported by a result
// value, a write that breaks off by an exception. The writing tests look at the scratch folder
// after the call, because the result alone does not tell whether an older file survived.
TEST(SaveTargetName, KnownExtensionOrFilterEntry) {
    struct Case {
        const char16_t* chosen;
        int entry;
        const char16_t* target;
    };
    // Entries 2, 3 and 4 add .htm, .txt and .php, while 1, 0, 5 and -1 add nothing.
    const Case cases[] = {
        {u"page", 1, u"page"},
        {u"page", 2, u"page.htm"},
        {u"page", 3, u"page.txt"},
        {u"page", 4, u"page.php"},
        {u"page", 0, u"page"},
        {u"page", 5, u"page"},
        {u"page", -1, u"page"},
        {u"page.html", 3, u"page.html"},
        {u"page.htm", 4, u"page.htm"},
        {u"page.txt", 2, u"page.txt"},  // a known extension wins over the entry
        {u"page.php", 3, u"page.php"},
        {u"page.HTM", 2, u"page.HTM.htm"},  // exact case only
        {u"page.HTM", 1, u"page.HTM"},
        {u"page.Html", 4, u"page.Html.php"},
        {u"page.doc", 3, u"page.doc.txt"},
        {u"page.ht", 2, u"page.ht.htm"},
        {u"page.xhtml", 2, u"page.xhtml.htm"},
        {u".htm", 3, u".htm"},  // as long as the extension
        {u"htm", 2, u"htm.htm"},
        {u"/home/user/\u0434\u043E\u043C", 4, u"/home/user/\u0434\u043E\u043C.php"},
    };
    for (const Case& c : cases) {
        const QString chosen = QString::fromUtf16(c.chosen);
        SCOPED_TRACE(chosen.toStdString() + " entry " + std::to_string(c.entry));
        EXPECT_EQ(SaveTargetName(chosen, c.entry), QString::fromUtf16(c.target));
    }
}

TEST(WriteOutputFile, CreatesOrReplaces) {
    ScratchDir dir;
    EXPECT_EQ(WriteOutputFile(dir.q("new.htm"), "&#1046\r\n"), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(dir / "new.htm"), "&#1046\r\n");

    WriteBytes(dir / "old.htm", "previous content");
    EXPECT_EQ(WriteOutputFile(dir.q("old.htm"), "new"), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(dir / "old.htm"), "new");
    // Empty content is still a save: the old file must be cut to zero bytes, not skipped or
    // removed.
    EXPECT_EQ(WriteOutputFile(dir.q("old.htm"), ""), SaveResult::Saved);
    EXPECT_TRUE(std::filesystem::exists(dir / "old.htm"));
    EXPECT_EQ(ReadBytes(dir / "old.htm"), "");
}

TEST(WriteOutputFile, CannotCreateChangesNothing) {
    ScratchDir dir;
    WriteBytes(dir / "readonly.htm", "keep");
    ::chmod((dir / "readonly.htm").c_str(), 0444);
    std::filesystem::create_directory(dir / "folder.htm");
    // Each path fails for its own reason. Renaming a new file over readonly.htm would work in
    // spite of mode 0444, since a rename asks only for a writable folder, yet the refusal is
    // demanded here too.
    const QString cases[] = {
        dir.q("readonly.htm"),
        dir.q("folder.htm"),
        dir.q("no-such-dir/page.htm"),
        QStringLiteral("/proc/page.htm"),
        QString(),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(WriteOutputFile(path, "text"), SaveResult::CannotCreate);
    }
    EXPECT_EQ(ReadBytes(dir / "readonly.htm"), "keep");
    // The two entries are the ones made above; a third would be a leftover temporary file.
    EXPECT_EQ(testing::CountEntries(dir.path()), 2u);
}

TEST(WriteOutputFile, WriteFailureThrowsAndKeepsTheOldFile) {
    ScratchDir dir;
    WriteBytes(dir / "page.htm", "old");
    // The size limit is set in a child so that it does not stay in force for the tests that
    // follow.
    const int status = testing::RunInChild([&] {
        testing::LimitFileSize(1000);
        try {
            // 100000 bytes against a limit of 1000: the write fails after the file could be
            // opened.
            WriteOutputFile(dir.q("page.htm"), std::string(100000, 'x'));
        } catch (const std::runtime_error&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "page.htm"), "old");
}

}  // namespace
}  // namespace zorvane::platform
