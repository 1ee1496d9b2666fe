// SPDX-License-Identifier: MIT
#include "engine/charset_declaration.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvane {
namespace {

// Each case gives a piece of HTML and the label expected from it, spelled as in the source:
// 'UTF-8' stays upper case. A found label is checked twice, as text and by its place in the input.
TEST(CharsetDeclaration, FindsWhatABrowsersPrescanFinds) {
    struct Case {
        const char* name;
        std::string html;
        const char* label;  // nullptr: none declared
    };
    // Longer than 1024 bytes, so the tag appended to it starts at offset 1100, past the part that
    // is searched.
    const std::string filler(1100, ' ');
    const Case cases[] = {
        {"meta charset", "<head>\n<meta charset=\"windows-1251\">", "windows-1251"},
        {"upper case, single quotes, slash", "<META CHARSET='UTF-8'/>", "UTF-8"},
        {"unquoted", "<meta charset=koi8-r>", "koi8-r"},
        {"http-equiv form",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">", "koi8-r"},
        {"content first", "<meta content='text/html;charset=\"utf-8\"' http-equiv=content-type>",
         "utf-8"},
        {"content without http-equiv declares nothing", "<meta name=x content=\"charset=koi8-r\">",
         nullptr},
        {"the first declaration counts",
         "<meta name=viewport content=x><meta charset=utf-8><meta charset=koi8-r>", "utf-8"},
        {"a comment hides it", "<!-- <meta charset=koi8-r> --><meta charset=utf-8>", "utf-8"},
        {"<metadata> is no meta", "<metadata charset=koi8-r>", nullptr},
        {"beyond the first 1024 bytes", filler + "<meta charset=utf-8>", nullptr},
        {"none", "<html><body>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = FindCharsetDeclaration(c.html);
        if (!c.label) {
            // The message is evaluated only when the expectation fails, that is when found holds a
            // value, so reading its label is valid there.
            EXPECT_FALSE(found) << found->label;
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->label, c.label);
        // The offset must point at the label itself, past any quote. In <meta charset=koi8-r> that
        // is offset 14, and the six bytes from there are koi8-r.
        EXPECT_EQ(c.html.substr(found->offset, found->label.size()), c.label);
    }
}

TEST(CharsetDeclaration, KnowsTheLabelsOfEachOutput) {
    // Case and surrounding spaces do not matter, and older aliases count as well.
    for (const char* label : {"utf-8", "UTF8", " unicode-1-1-utf-8 ", "x-unicode20utf8"}) {
        EXPECT_TRUE(LabelNames(label, Encoding::Utf8)) << label;
        EXPECT_FALSE(LabelNames(label, Encoding::Windows1251)) << label;
    }
    for (const char* label : {"windows-1251", "CP1251", "x-cp1251"}) {
        EXPECT_TRUE(LabelNames(label, Encoding::Windows1251)) << label;
        EXPECT_FALSE(LabelNames(label, Encoding::Utf8)) << label;
    }
    // Labels of other charsets, a bare number and an empty label must match neither output.
    for (const char* label : {"koi8-r", "utf-16", "1251", ""}) {
        EXPECT_FALSE(LabelNames(label, Encoding::Windows1251) || LabelNames(label, Encoding::Utf8))
            << label;
    }
}

}  // namespace
}  // namespace zorvane
