// SPDX-License-Identifier: MIT
// ProfileFile on any initial file, then a few writes of integers and strings
// under section and key names from a small set, in varying letter case.
// Invariants, after every write:
// - every key of the set reads as last written (integers exactly, strings
//   without surrounding blanks), or as it read before the first write when it
//   was never written, whatever the case of the names used;
// - the file keeps every byte but for the written key's line, or it adds the
//   key's line at a line's start (after a new section line at the file's end
//   when the section was missing);
// - readInteger agrees with a reference reading of the integer rules, for
//   every key of the initial file too.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "fuzz_support.h"
#include "platform/core/profile_file.h"

namespace {

using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;
using zorvane::platform::ProfileFile;

// Each name with its class: names of one class differ in letter case only.
struct Name {
    std::string_view text;
    int kind;
};
constexpr Name kSections[] = {{"CheckBoxes", 0}, {"checkboxes", 0}, {"CHECKBOXES", 0},
                              {"ComboBoxes", 1}, {"comboBOXES", 1}, {"Extra", 2}};
constexpr Name kKeys[] = {{"InHtmlBox", 0}, {"inhtmlbox", 0}, {"PhpBox", 1}, {"PHPBOX", 1},
                          {"SizeBox", 2},   {"sizeBox", 2},   {"FontBox", 3}};
constexpr int kSectionKinds = 3;
constexpr int kKeyKinds = 4;
constexpr std::string_view kCanonicalSections[kSectionKinds] = {"CheckBoxes", "ComboBoxes",
                                                                "Extra"};
constexpr std::string_view kCanonicalKeys[kKeyKinds] = {"InHtmlBox", "PhpBox", "SizeBox",
                                                        "FontBox"};
constexpr std::string_view kMissing = "\x01(missing)";
constexpr std::int32_t kDefault = 0x5EED;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The integer rules read the plain way: strip the prefix and the leading zeros,
// then the digits left must be few enough for 32 bits.
std::optional<std::int32_t> ReferenceInteger(std::string_view value) {
    value = Trimmed(value);
    if (value.empty()) return std::nullopt;
    const bool hex = value.starts_with("0x") || value.starts_with("0X") || value[0] == '$' ||
                     value[0] == 'x' || value[0] == 'X';
    if (hex) {
        std::string_view digits = value.substr(value[0] == '0' ? 2 : 1);
        if (digits.empty() ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            return std::nullopt;
        }
        while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
        if (digits.size() > 8) return std::nullopt;
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16)));
    }
    const bool negative = value[0] == '-';
    std::string_view digits = value.substr(value[0] == '-' || value[0] == '+' ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    if (digits.size() > 10) return std::nullopt;
    const long long n = std::stoll(std::string(digits)) * (negative ? -1 : 1);
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

bool IsKeyLine(std::string_view text, std::string_view key) {
    const std::size_t eq = text.find('=');
    return eq != std::string_view::npos && SameName(Trimmed(text.substr(0, eq)), key);
}

// The line around position at, without its LF.
std::string_view LineAround(std::string_view file, std::size_t at) {
    const std::size_t lf = at == 0 ? std::string_view::npos : file.rfind('\n', at - 1);
    const std::size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
    return file.substr(begin, file.find('\n', at) - begin);
}

std::string_view LineBreakAt(std::string_view s) {
    if (s.starts_with("\r\n")) return s.substr(0, 2);
    if (s.starts_with("\n")) return s.substr(0, 1);
    return {};
}

// What a write may add at position at of the file: a break to end a last line
// that had none, then at the end of the file a section line, then the key line.
bool IsAddition(std::string_view file, std::size_t at, std::string_view added,
                std::string_view section, std::string_view key) {
    const bool atEnd = at == file.size();
    if (at > 0 && !atEnd && file[at - 1] != '\n') return false;  // not at a line's start
    if (atEnd && !file.empty() && !file.ends_with('\n')) {
        const std::string_view lineBreak = LineBreakAt(added);
        if (lineBreak.empty()) return false;
        added.remove_prefix(lineBreak.size());
    }
    std::vector<std::string_view> lines;
    while (!added.empty()) {
        const std::size_t lf = added.find('\n');
        if (lf == std::string_view::npos) return false;
        std::string_view line = added.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        added.remove_prefix(lf + 1);
    }
    if (lines.size() == 2) {
        const std::string_view name = Trimmed(lines[0]);
        if (!atEnd || name.size() < 2 || name.front() != '[' || name.back() != ']' ||
            !SameName(Trimmed(name.substr(1, name.size() - 2)), section)) {
            return false;
        }
    }
    return (lines.size() == 1 || lines.size() == 2) && IsKeyLine(lines.back(), key);
}

// Every byte of the file is kept but for the written key's line; or the key's
// line, and its section's at the file's end, came in at a line's start.
void CheckOtherLinesKept(std::string_view before, std::string_view after, std::string_view section,
                         std::string_view key, const Details& context) {
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view oldPart = before.substr(prefix, before.size() - prefix - suffix);
    const std::string_view newPart = after.substr(prefix, after.size() - prefix - suffix);
    if (oldPart.empty() && newPart.empty()) return;  // the same value again

    auto fail = [&](std::string_view what) {
        Details d = context;
        d.emplace_back("file before", Escaped(before));
        d.emplace_back("file after", Escaped(after));
        Fail(what, d);
    };
    if (oldPart.find('\n') == std::string_view::npos &&
        newPart.find('\n') == std::string_view::npos) {
        if (!IsKeyLine(LineAround(before, prefix), key) ||
            !IsKeyLine(LineAround(after, prefix), key)) {
            fail("a line other than the key's own changed");
        }
        return;
    }
    if (!oldPart.empty()) fail("the write changed more than the key's line");
    // The bytes that came in may lie anywhere in a run of equal bytes: try each place.
    const std::size_t length = newPart.size();
    for (std::size_t at = prefix >= length ? prefix - length : 0; at <= prefix; ++at) {
        if (after.substr(0, at) == before.substr(0, at) &&
            after.substr(at + length) == before.substr(at) &&
            IsAddition(before, at, after.substr(at, length), section, key)) {
            return;
        }
    }
    fail("lines other than the key's (and its new section's) came in");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Show(const std::optional<std::int32_t>& n) {
    return n ? std::to_string(*n) : "no integer";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool fileExists = in.ConsumeBool();
    const std::string initial =
        in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, in.remaining_bytes()));

    const std::string path = (zorvane::fuzz::WorkDirectory() / "Zorvane.ini").string();
    std::remove(path.c_str());
    if (fileExists) {
        std::ofstream out(path, std::ios::binary);
        out.write(initial.data(), static_cast<std::streamsize>(initial.size()));
        if (!out) Fail("cannot write the initial file");
    }
    ProfileFile profile(QString::fromStdString(path));

    // What every key reads as; written keys take what was written.
    std::array<std::array<std::string, kKeyKinds>, kSectionKinds> model;
    for (int s = 0; s < kSectionKinds; ++s) {
        for (int k = 0; k < kKeyKinds; ++k) {
            const std::string value =
                profile.readString(kCanonicalSections[s], kCanonicalKeys[k], kMissing);
            model[s][k] = value;
            const std::int32_t read =
                profile.readInteger(kCanonicalSections[s], kCanonicalKeys[k], kDefault);
            const std::int32_t expected =
                value == kMissing ? kDefault : ReferenceInteger(value).value_or(kDefault);
            Expect(read == expected, "readInteger differs from the integer rules", [&] {
                return Details{{"value", Escaped(value)},
                               {"readInteger", std::to_string(read)},
                               {"expected", Show(ReferenceInteger(value))}};
            });
        }
    }

    const int writes = in.ConsumeIntegralInRange(1, 4);
    for (int w = 0; w < writes && in.remaining_bytes() > 0; ++w) {
        const Name& section =
            kSections[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSections) - 1)];
        const Name& key = kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
        const bool integer = in.ConsumeBool();
        std::string value;
        std::int32_t number = 0;
        if (integer) {
            number = in.ConsumeIntegral<std::int32_t>();
            value = std::to_string(number);
        } else {
            for (const char c : in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 24))) {
                if (c != '\r' && c != '\n') value += c;
            }
        }
        const Details context = {
            {"initial file", fileExists ? Escaped(initial) : "none"},
            {"write", std::to_string(w + 1) + " of " + std::to_string(writes) + ": [" +
                          std::string(section.text) + "] " + std::string(key.text) + " = " +
                          (integer ? value + " (integer)" : Escaped(value))}};

        const std::string before = ReadBytes(path);
        try {
            if (integer) {
                profile.writeInteger(section.text, key.text, number);
            } else {
                profile.writeString(section.text, key.text, value);
            }
        } catch (const zorvane::platform::ProfileWriteError& e) {
            Details d = context;
            d.emplace_back("error", e.what());
            Fail("a write into a writable file failed", d);
        }
        model[section.kind][key.kind] = std::string(Trimmed(value));
        CheckOtherLinesKept(before, ReadBytes(path), section.text, key.text, context);

        if (integer) {
            const std::int32_t read = profile.readInteger(section.text, key.text, kDefault);
            Expect(read == number, "the integer written does not read back", [&] {
                Details d = context;
                d.emplace_back("read", std::to_string(read));
                return d;
            });
        }
        for (int s = 0; s < kSectionKinds; ++s) {
            for (int k = 0; k < kKeyKinds; ++k) {
                const std::string read =
                    profile.readString(kCanonicalSections[s], kCanonicalKeys[k], kMissing);
                Expect(read == model[s][k], "a key reads other than last written", [&] {
                    Details d = context;
                    d.emplace_back("key", std::string(kCanonicalSections[s]) + "/" +
                                              std::string(kCanonicalKeys[k]));
                    d.emplace_back("reads", Escaped(read));
                    d.emplace_back("expected", Escaped(model[s][k]));
                    d.emplace_back("file", Escaped(ReadBytes(path)));
                    return d;
                });
            }
        }
    }
    return 0;
}
