// SPDX-License-Identifier: MIT
// SplitTemplateLines on any bytes, and TemplateDirectory reading them from a
// file.  The file's lines are what LF ends; a Ctrl-Z as the first byte of one
// ends the file.  Cut there and with every CR removed the input is T; then:
// - no line holds LF or CR;
// - a line starts with Ctrl-Z only when its line in the file started with a
//   CR (dropped, so the Ctrl-Z was not at the line's start);
// - the lines joined with LF are T, less T's final LF when the cut input
//   ends with LF; and there is one line per LF in the cut input, plus one for
//   a last line without it;
// - TemplateDirectory::ReadLines gives the same lines from a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/core/template_reader.h"

namespace {

using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::WorkDirectory;

// Where the first file line that starts with Ctrl-Z begins, or the size.
std::size_t CutAt(std::string_view bytes) {
    for (std::size_t begin = 0; begin < bytes.size();) {
        if (bytes[begin] == '\x1A') return begin;
        const std::size_t lf = bytes.find('\n', begin);
        if (lf == std::string_view::npos) break;
        begin = lf + 1;
    }
    return bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = zorvane::platform::SplitTemplateLines(bytes);
    auto details = [&] { return Details{{"input", Escaped(bytes)}, {"lines", Escaped(lines)}}; };

    const std::string_view cut = bytes.substr(0, CutAt(bytes));
    std::string withoutCr;
    for (const char c : cut) {
        if (c != '\r') withoutCr += c;
    }

    std::vector<std::string_view> fileLines;  // the cut input's lines, CRs kept
    for (std::size_t begin = 0; begin < cut.size();) {
        const std::size_t lf = cut.find('\n', begin);
        const std::size_t end = lf == std::string_view::npos ? cut.size() : lf;
        fileLines.push_back(cut.substr(begin, end - begin));
        begin = lf == std::string_view::npos ? cut.size() : lf + 1;
    }
    Expect(lines.size() == fileLines.size(), "one line per line of the file up to the cut",
           details);

    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Expect(line.find_first_of("\r\n") == std::string::npos, "a line holds CR or LF", details);
        Expect(!line.starts_with('\x1A') || fileLines[i].starts_with('\r'),
               "a line starts with Ctrl-Z", details);
        if (i > 0) joined += '\n';
        joined += line;
    }
    if (cut.ends_with('\n')) joined += '\n';
    Expect(joined == withoutCr,
           "the lines joined with LF are not the input without CRs up to the cut", details);

    const std::filesystem::path file = WorkDirectory() / "beg_ptrn.htm";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) zorvane::fuzz::Fail("cannot write the template file");
    }
    const auto read =
        zorvane::platform::TemplateDirectory(WorkDirectory()).ReadLines("beg_ptrn.htm");
    Expect(read && *read == lines, "TemplateDirectory reads other lines than SplitTemplateLines",
           [&] {
               Details d = details();
               d.emplace_back("read", read ? Escaped(*read) : "nothing");
               return d;
           });
    return 0;
}
