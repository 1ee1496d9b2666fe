// SPDX-License-Identifier: MIT
#include "platform/core/profile_file.h"

#include <QFileInfo>
#include <limits>
#include <utility>

#include "platform/core/atomic_file.h"

namespace zorvane::platform {
namespace {

// Reads and writes single keys of an INI-style text and leaves the rest of the text as it was.
// Each lookup goes through Find, whose byte positions let ValueIn cut a value out and WithKey edit
// in place. A write loads the file into pending_ through text(), edits it there, and flush()
// writes it out and clears it, at once unless gathering_ is set. While pending_ holds text, reads
// are answered from it and so see changes not yet on disk; otherwise each read opens the file
// again.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z are folded, so "Size" equals "SIZE" but letters outside ASCII must match byte for
// byte.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line of the file: [begin, end) is its text without the line break,
// next is where the following line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// For "a=1\r\nb" from 0 this gives begin 0, end 3, next 5. A last line without a break has next at
// the text's size, which ends the loop in Find.
Line LineAt(std::string_view text, std::size_t begin) {
    const std::size_t lf = text.find('\n', begin);
    std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    // The test against begin keeps an empty line from looking at the byte before it, which belongs
    // to the previous line or lies before the text.
    if (end > begin && text[end - 1] == '\r') --end;
    return {begin, end, next};
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    // What follows the bracket is ignored, and blanks inside are trimmed: "[ A ] x" names the
    // section "A".
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// Where a key stands in the file, or where it would go.
struct Place {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::size_t valueBegin = 0;  // in keyLine: after "=" and the blanks that follow
    std::size_t sectionEnd = 0;  // after the last non-blank line of the section
};

// The first section of that name is the section; its first line with that key is the key.
Place Find(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        const std::string_view content = text.substr(line.begin, line.end - line.begin);
        if (const auto name = SectionName(content)) {
            // The next header ends the search even if it repeats the name, so keys in a second
            // section of that name are not found.
            if (inSection) break;
            inSection = !place.sectionFound && EqualsIgnoringAsciiCase(*name, section);
            if (inSection) {
                place.sectionFound = true;
                place.sectionEnd = line.next;
            }
            continue;
        }
        if (!inSection) continue;
        // Blank lines at the section's end do not count. In "[A]\nx=1\n\n[B]\n" the end is 8, so a
        // new key lands right after x=1 and the empty line still separates the sections.
        if (!Trim(content).empty()) place.sectionEnd = line.next;
        const std::size_t eq = content.find('=');
        if (eq == std::string_view::npos) continue;
        // The whole text before "=" is the name, so ";x=1" does not match the key "x".
        if (!EqualsIgnoringAsciiCase(Trim(content.substr(0, eq)), key)) continue;
        std::size_t value = eq + 1;
        while (value < content.size() && IsBlank(content[value])) ++value;
        place.keyLine = line;
        // An offset in the whole text, not in the line: for "x = 5" starting at 8, the value
        // begins at 12.
        place.valueBegin = line.begin + value;
        return place;
    }
    return place;
}

// A file's own line break, so that added lines match the lines around them.
std::string_view LineBreakOf(std::string_view text) {
    // The first break decides for the whole text; a text without one, such as a new file, gets CR
    // LF.
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

std::string WithKey(std::string text, std::string_view section, std::string_view key,
                    std::string_view value) {
    const Place place = Find(text, section, key);
    if (place.keyLine) {
        // Replaces up to the end of the line, trailing blanks included, and leaves the line break
        // and the spacing around "=" alone.
        text.replace(place.valueBegin, place.keyLine->end - place.valueBegin, value);
        return text;
    }
    const std::string_view lineBreak = LineBreakOf(text);
    std::string added;
    // A new key goes to the end of its section, and a new section to the end of the text. An empty
    // text with section S, key K and value V becomes "[S]\r\nK=V\r\n".
    std::size_t at = place.sectionFound ? place.sectionEnd : text.size();
    if (at > 0 && text[at - 1] == '\r') {
        added += '\n';  // the file ends in half a CR LF: complete it
    } else if (at > 0 && text[at - 1] != '\n') {
        added += lineBreak;  // the last line had no break
    }
    if (!place.sectionFound) {
        added.append("[").append(section).append("]").append(lineBreak);
    }
    added.append(key).append("=").append(value).append(lineBreak);
    text.insert(at, added);
    return text;
}

bool HasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

}  // namespace

// Accepts decimal with an optional sign, or hexadecimal after "$", "x" or "0x": "$FF" is 255. The
// whole rest must be digits, so "12 " or "12a" gives nothing rather than 12.
std::optional<std::int32_t> ParseProfileInteger(std::string_view value) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;

    std::size_t prefix = 0;
    if (value[0] == '$' || value[0] == 'x' || value[0] == 'X') {
        prefix = 1;
    } else if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        prefix = 2;
    }
    if (prefix > 0) {
        const std::string_view digits = value.substr(prefix);
        if (digits.empty()) return std::nullopt;
        std::uint64_t n = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            n = n * 16 + static_cast<std::uint64_t>(d);
            // Checked after each digit, so n is below 2^32 before it is multiplied and cannot
            // overflow 64 bits.
            if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        }
        // Hexadecimal is read as a 32-bit pattern: "0xFFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    }

    const bool negative = value[0] == '-';
    if (value[0] == '+' || value[0] == '-') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > limit) return std::nullopt;
    }
    // Negated while still 64 bits wide, since 2147483648 does not fit the 32-bit type.
    return static_cast<std::int32_t>(negative ? -n : n);
}

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

namespace {

// The file's bytes; nothing when it is missing, no regular file, or cannot be
// read at all.
std::optional<std::string> ReadAll(const QString& path) {
    CappedRead read = ReadCapped(NativePath(path));
    // Thrown rather than returned as nothing, which readers would take for a missing file and
    // answer with their default.
    if (read.status == CappedRead::Status::TooLarge)
        throw ProfileReadError(TooLargeMessage(path.toStdString()));
    if (read.status != CappedRead::Status::Read) return std::nullopt;
    return std::move(read.bytes);
}

std::optional<std::string> ValueIn(std::string_view text, std::string_view section,
                                   std::string_view key) {
    const Place place = Find(text, section, key);
    if (!place.keyLine) return std::nullopt;
    // A key with nothing after "=" yields an empty string, not nothing: readString then returns
    // the empty string, and readInteger its default.
    return std::string(Trim(text.substr(place.valueBegin, place.keyLine->end - place.valueBegin)));
}

std::optional<std::string> ReadValue(const QString& path, const std::optional<std::string>& pending,
                                     std::string_view section, std::string_view key) {
    if (pending) return ValueIn(*pending, section, key);
    const auto text = ReadAll(path);
    if (!text) return std::nullopt;
    return ValueIn(*text, section, key);
}

}  // namespace

std::int32_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t def) const {
    const auto value = ReadValue(path_, pending_, section, key);
    if (!value) return def;
    // A value that is no integer or is out of range counts as missing.
    return ParseProfileInteger(*value).value_or(def);
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    return ReadValue(path_, pending_, section, key).value_or(std::string(def));
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    // Names or values that would make or break lines would corrupt the file.
    if (Trim(section).empty() || HasAny(section, "[]\r\n") || Trim(key).empty() ||
        Trim(key).front() == '[' || HasAny(key, "=\r\n") || HasAny(value, "\r\n")) {
        throw ProfileWriteError(
            QStringLiteral("Cannot write to %1: the section, key or value cannot stand in it")
                .arg(path_)
                .toStdString());
    }
    // WithKey works on its own copy of the text, and pending_ is replaced only once the edit is
    // done.
    pending_ = WithKey(text(), section, key, value);
    if (!gathering_) flush();
}

const std::string& ProfileFile::text() {
    if (pending_) return *pending_;
    try {
        const QFileInfo info(path_);
        // A path with no regular file starts as empty text, so the first write can create the
        // file; flush() refuses whatever else stands there.
        std::optional<std::string> current = std::string();
        if (info.exists() && info.isFile()) current = ReadAll(path_);
        // A file that exists but cannot be read stops the write; going on with empty text would
        // replace all its settings with the one new key.
        if (!current) {
            throw ProfileWriteError(QStringLiteral("Cannot write to %1: the file cannot be read")
                                        .arg(path_)
                                        .toStdString());
        }
        pending_ = std::move(*current);
    } catch (const ProfileReadError& e) {
        // Callers that write thus get a write error even when the reading failed.
        throw ProfileWriteError(e.what());
    }
    return *pending_;
}

void ProfileFile::flush() {
    // Cleared first, so gathering ends even when nothing is pending or the write fails.
    gathering_ = false;
    if (!pending_) return;
    const std::string bytes = std::move(*pending_);
    // Emptied before anything below can throw: after a failed write the gathered changes are
    // dropped, and the next read shows what is on disk.
    pending_.reset();
    const QFileInfo info(path_);
    // A device or FIFO in the file's place is no settings file to replace.
    if (info.exists() && !info.isFile()) {
        throw ProfileWriteError(
            QStringLiteral("Cannot write to %1: it is no regular file").arg(path_).toStdString());
    }
    std::string error;
    if (!WriteFileAtomically(path_, bytes, &error)) throw ProfileWriteError(error);
}

}  // namespace zorvane::platform
