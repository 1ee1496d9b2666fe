// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: a broken invariant ends the run through Fail,
// which prints what broke and the values involved, then aborts so that
// libFuzzer keeps the input; WorkDirectory is a private folder for the
// targets that need files.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/options.h"
#include "support/escaped.h"

namespace zorvane::fuzz {

using test_support::Escaped;

inline std::string Escaped(const std::vector<std::string>& lines) {
    std::string out = "{";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += ", ";
        out += Escaped(lines[i]);
    }
    return out + "}";
}

using Details = std::vector<std::pair<std::string_view, std::string>>;

[[noreturn]] inline void Fail(std::string_view what, const Details& details = {}) {
    std::fprintf(stderr, "\n*** INVARIANT BROKEN: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    for (const auto& [name, value] : details) {
        std::fprintf(stderr, "    %.*s: %s\n", static_cast<int>(name.size()), name.data(),
                     value.c_str());
    }
    std::fflush(stderr);
    std::abort();
}

// describe() gives the Details; it runs only when the check fails.
template <typename DescribeFn>
void Expect(bool ok, std::string_view what, DescribeFn&& describe) {
    if (!ok) Fail(what, describe());
}

inline void Expect(bool ok, std::string_view what) {
    if (!ok) Fail(what);
}

// The details of a report, built only when a check fails.
using Context = std::function<Details()>;

// context()'s details and more()'s.
template <typename MoreFn>
auto With(const Context& context, MoreFn more) {
    return [&context, more] {
        Details d = context();
        const Details m = more();
        d.insert(d.end(), m.begin(), m.end());
        return d;
    };
}

// Options from 17 bits: the seven check boxes, then PAlignBox, LAlignBox and
// LTypeBox as 3 bits each, picking from the indexes of the items, no
// selection, and out-of-range values; then MPAscii.
inline ConversionOptions OptionsFromBits(std::uint32_t bits) {
    static constexpr int kIndexes[] = {-1, 0, 1, 2, 3, 4, -7, std::numeric_limits<int>::max()};
    ConversionOptions o;
    o.InHtmlBox = bits & 0x01;
    o.PhpBox = bits & 0x02;
    o.HTMLBox = bits & 0x04;
    o.SemiBox = bits & 0x08;
    o.HexBox = bits & 0x10;
    o.ParBox = bits & 0x20;
    o.ListBox = bits & 0x40;
    o.PAlignBox = kIndexes[(bits >> 7) & 7];
    o.LAlignBox = kIndexes[(bits >> 10) & 7];
    o.LTypeBox = kIndexes[(bits >> 13) & 7];
    o.MPAscii = (bits >> 16) & 1;
    return o;
}

// The options as the reports show them: the boxes that are on, then the indexes.
inline std::string Describe(const ConversionOptions& o) {
    std::string out;
    const std::pair<bool, const char*> boxes[] = {
        {o.InHtmlBox, "InHtmlBox"}, {o.PhpBox, "PhpBox"},  {o.HTMLBox, "HTMLBox"},
        {o.SemiBox, "SemiBox"},     {o.HexBox, "HexBox"},  {o.ParBox, "ParBox"},
        {o.ListBox, "ListBox"},     {o.MPAscii, "MPAscii"}};
    for (const auto& [on, name] : boxes) {
        if (on) out += std::string(name) + " ";
    }
    return out + "PAlignBox " + std::to_string(o.PAlignBox) + ", LAlignBox " +
           std::to_string(o.LAlignBox) + ", LTypeBox " + std::to_string(o.LTypeBox);
}

// A fresh folder under the temporary directory, removed when the process exits
// normally; a crashing run leaves it behind for a look.
inline const std::filesystem::path& WorkDirectory() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string name =
                (std::filesystem::temp_directory_path() / "zorvane-fuzz-XXXXXX").string();
            if (!mkdtemp(name.data())) Fail("cannot make a temporary folder");
            path = name;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace zorvane::fuzz
