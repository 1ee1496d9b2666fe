// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

#include "platform/files/read_limit.h"

namespace zorvane::platform {

// A settings value as an integer: leading blanks, then an optional sign and decimal digits within
// int32, or "$", "x", "X", "0x", "0X" and hex digits within 32 bits (taken as
// the int32 bit pattern).  Anything else is no integer.
//   ParseProfileInteger("-1") == -1, ParseProfileInteger("$FFFFFFFF") == -1,
//   ParseProfileInteger("-$1") == std::nullopt
std::optional<std::int32_t> ParseProfileInteger(std::string_view value);

// A write to the settings file that could not be carried out; the file is as it was.
class ProfileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read of the settings file that cannot be carried out: it is larger than
// the window reads.
class ProfileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file, kept as a person edits it.  Section and key
// names match without regard to ASCII case; values are Windows-1251 bytes,
// read without surrounding blanks.  A file that is no regular file (after
// links are followed) counts as missing.  Each read sees the file as it is
// now, with the writes not yet flushed.  Each write changes only its own key
// line (or adds the key at the end of its section, or the section at the end
// of the file), keeps every other byte, and replaces the file atomically
// before it returns; after beginUpdate the writes are gathered instead, and
// flush puts them all in place with one atomic replacement, so a crash or a
// full disk leaves the old set of values or the new one, never a mix.
class ProfileFile {
public:
    explicit ProfileFile(QString path);  // does not touch the file

    // def when the file, the section or the key is missing, or for readInteger
    // when the value is no integer.  A key with an empty value reads as "".
    // ProfileReadError, naming the file, when it is over kMostReadBytes.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The writes that follow are gathered until flush.
    void beginUpdate() { gathering_ = true; }
    // ProfileWriteError, leaving the file as it was, for what cannot stand in
    // a settings line, when the current file cannot be read, or when it
    // cannot be replaced (read-only, even for root; no regular file; directory
    // not writable and the file neither; disk full).  A writable file in a
    // directory the user may not write to is written in place.
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Replaces the file with the gathered writes, durably, and ends the
    // gathering; ProfileWriteError as for a write.
    void flush();

private:
    const std::string& text();  // the file with the writes so far

    QString path_;
    std::optional<std::string> pending_;  // nothing until the first write
    bool gathering_ = false;
};

}  // namespace zorvane::platform
