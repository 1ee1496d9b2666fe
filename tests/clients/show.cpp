// SPDX-License-Identifier: MIT
#include "show.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/escaped.h"

namespace zorvane::clients {

namespace {

// Compares what was shown or printed with what was expected, and words the failures. Check and
// Compare pass each difference through Report, which counts it and lets only the first few be
// written out in full. The destructor adds the total when some were left out, so a Mismatches
// object should live for the whole loop whose differences it counts.
constexpr int kReportedInFull = 5;

using test_support::Escaped;

std::string CodePoints(const std::u32string& text, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < text.size() && i < from + 8; ++i) {
        // The longest code point, " U+10FFFF", takes 9 characters and the terminator, so 16 is
        // enough.
        char u[16];
        std::snprintf(u, sizeof u, " U+%04X", static_cast<unsigned>(text[i]));
        out += u;
    }
    // Nothing is left when one text is the beginning of the other and ended first.
    return out.empty() ? " (end)" : out;
}

}  // namespace

std::string DescribeOptions(const ConversionOptions& o, bool selections) {
    std::string s;
    auto flag = [&](bool on, const char* name) {
        if (on) s += std::string(s.empty() ? "" : " ") + name;
    };
    flag(o.InHtmlBox, "InHtmlBox");
    flag(o.PhpBox, "PhpBox");
    flag(o.HTMLBox, "HTMLBox");
    flag(o.SemiBox, "SemiBox");
    flag(o.HexBox, "HexBox");
    flag(o.ParBox, "ParBox");
    flag(o.ListBox, "ListBox");
    // A selection is named only while its box is on, as the box's own name is.
    if (selections && o.ParBox) s += " PAlignBox=" + std::to_string(o.PAlignBox);
    if (selections && o.ListBox) {
        s +=
            " LAlignBox=" + std::to_string(o.LAlignBox) + " LTypeBox=" + std::to_string(o.LTypeBox);
    }
    return s.empty() ? "no options" : s;
}

std::string Describe(const Text& text, const ConversionOptions& o) {
    std::string s = "input lines:";
    if (text.lines.empty()) s += " none";
    for (const std::string& line : text.lines) {
        s += "\n  " + Escaped(line) + "  " + Utf8(Decoded(line));
    }
    return s + "\noptions: " + DescribeOptions(o);
}

std::size_t FirstDifferenceAt(const std::u32string& expected, const std::u32string& actual) {
    // The bounds are tested before the elements, so a text that begins the other gives its own
    // length, and equal texts give their common length.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return at;
}

std::string FirstDifference(const std::u32string& expected, const std::u32string& actual) {
    const std::size_t at = FirstDifferenceAt(expected, actual);
    return "first difference at character " + std::to_string(at) + ": expected" +
           CodePoints(expected, at) + ", shown" + CodePoints(actual, at);
}

Mismatches::~Mismatches() {
    // With no more than kReportedInFull mismatches each has its own report, and a total would add
    // nothing.
    if (count_ > kReportedInFull) {
        ADD_FAILURE() << count_ << " mismatches in all, " << kReportedInFull << " shown above";
    }
}

// Counts even when it answers false, so call it exactly once for each mismatch: the fifth call
// still gives true, the sixth false.
bool Mismatches::Report() { return ++count_ <= kReportedInFull; }

void Mismatches::Check(const Shown& shown, const std::string& id, const std::u32string& expected,
                       const Text& text, const ConversionOptions& o, std::string_view output) {
    const auto it = shown.texts.find(id);
    if (it == shown.texts.end()) {
        // An item the page lacks counts as a mismatch, and there is no shown text to compare.
        if (Report()) ADD_FAILURE() << "item " << id << " was not shown\n" << Describe(text, o);
        return;
    }
    const std::u32string& actual = it->second;
    if (actual == expected) return;
    if (!Report()) return;
    ADD_FAILURE() << Describe(text, o) << "\noutput: " << Escaped(output)
                  << "\ntyped: " << Utf8(expected) << "\nshown: " << Utf8(actual) << "\n"
                  << FirstDifference(expected, actual);
}

void Mismatches::Compare(std::string_view actual, std::string_view expected, const Text& text,
                         const ConversionOptions& o) {
    // Equal outputs return before Report is reached, so they are not counted.
    if (actual == expected || !Report()) return;
    ADD_FAILURE() << Describe(text, o) << "\nprinted:  " << Escaped(actual)
                  << "\nexpected: " << Escaped(expected);
}

}  // namespace zorvane::clients
