#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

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

// The settings file, kept as a person edits it.  Section and key
// names match without regard to ASCII case; values are Windows-1251 bytes,
// read without surrounding blanks.  Each read sees the file as it is now.
// Each write re-reads the file, changes only its own key line (or adds the key
// at the end of its section, or the section at the end of the file), keeps
// every other byte, and replaces the file atomically before it returns.
class ProfileFile {
public:
    explicit ProfileFile(QString path);  // does not touch the file

    // def when the file, the section or the key is missing, or for readInteger
    // when the value is no integer.  A key with an empty value reads as "".
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // Throw ProfileWriteError, leaving the file as it was, when the file cannot
    // be replaced (read-only, even for root; directory not writable; disk full).
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Every write is already on disk when it returns; kept for the callers'
    // save sequence, which ends with a flush.
    void flush();

private:
    QString path_;
};

}  // namespace zorvane::platform
