// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/chartable.h"

namespace zorvane {
namespace {

TEST(CharTable, IndexOfEveryByte) {
    // Letters C0..FF are entries 0..63 in order; the rest of the table by hand.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // Bytes without an entry give -1.
        int expected = -1;
        if (c >= 0xC0) expected = c - 0xC0;
        if (c == 0xA8) expected = 64;
        if (c == 0xB8) expected = 65;
        if (c == '"') expected = 66;
        if (c == '&') expected = 67;
        if (c == '<') expected = 68;
        if (c == '>') expected = 69;
        EXPECT_EQ(CharIndex(static_cast<unsigned char>(c)), expected);
    }
}

TEST(CharTable, HexCode) {
    // No padding and upper-case digits: 1040 = 4*256 + 1*16 + 0 gives "410", while 15 gives just
    // "F".
    const std::pair<unsigned, const char*> cases[] = {
        {1040, "410"}, {1103, "44F"}, {1025, "401"}, {1105, "451"},
        {16, "10"},    {171, "AB"},   {15, "F"},     {1, "1"},
    };
    for (const auto& [n, hex] : cases) EXPECT_EQ(HexCode(n), hex) << n;
}

TEST(CharTable, ReferenceForms) {
    // Entry 6 is the byte C6, whose code point is 1040 + 6 = 1046, or 416 in hex.
    EXPECT_EQ(OpenForm(6, false), "&#1046");
    EXPECT_EQ(OpenForm(6, true), "&#x416");
    EXPECT_EQ(TerminatedForm(6, false), "&#1046;");
    EXPECT_EQ(TerminatedForm(6, true), "&#x416;");
    EXPECT_EQ(OpenForm(64, false), "&#1025");
    EXPECT_EQ(OpenForm(65, true), "&#x451");
    // Markup characters have named references that carry their own ';', so neither the hex flag
    // nor the open form changes them.
    for (const bool hex : {false, true}) {
        EXPECT_EQ(OpenForm(67, hex), "&amp;");
        EXPECT_EQ(TerminatedForm(67, hex), "&amp;");
        EXPECT_EQ(OpenForm(66, hex), "&quot;");
        EXPECT_EQ(OpenForm(68, hex), "&lt;");
        EXPECT_EQ(OpenForm(69, hex), "&gt;");
    }
    // Every letter reference is six characters open, seven terminated.
    for (int k = 0; k < 66; ++k) {
        // Decimal is "&#" and four digits, hex "&#x" and three, as the codes run from 1025 (401)
        // to 1105 (451). The loop stops before entry 66, where the named references of varying
        // length begin.
        EXPECT_EQ(OpenForm(k, false).size(), 6u) << k;
        EXPECT_EQ(OpenForm(k, true).size(), 6u) << k;
        EXPECT_EQ(TerminatedForm(k, true).size(), 7u) << k;
    }
}

}  // namespace
}  // namespace zorvane
