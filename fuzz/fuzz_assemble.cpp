// SPDX-License-Identifier: MIT
// AssembleFrame and CheckBoxes under any options and any template files,
// each present or missing, held in memory and split by SplitTemplateLines.
// The first five bytes give the options, which templates are missing and
// the header's size; the header's bytes and the footer's follow.  The frame
// is built in both modes and both encodings.  Invariants:
// - a missing template is reported exactly once, with its message, and leaves
//   the frame incomplete; nothing is read without HTMLBox, and the footer is
//   not read when the header is missing;
// - the UTF-8 frame is the Windows-1251 frame in UTF-8;
// - in HTML mode every template line stands at the outer ends, up to its
//   first NUL (which ends that line only): as it is, or under MPAscii in
//   ASCII, reading as the line with every character above ASCII as its
//   numeric reference, closed by ';' where the rules close one; the closings
//   match the openings in reverse order;
// - in PHP mode every line is <?php, ?> or echo "..."; with every " $ \ of
//   its text escaped, and <?php and ?> stand at the ends of a complete frame;
//   unwrapped and unescaped, the PHP frame is the HTML frame, but that a line
//   ending in an open numeric reference gets its ';': no echo line ends in
//   one, so the script prints the document that HTML mode shows;
// - CheckBoxes puts the frame around the lines in a LineBuffer and leaves them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembler.h"
#include "engine/encoding.h"
#include "engine/line_buffer.h"
#include "fuzz_support.h"
#include "html_reading.h"
#include "platform/core/template_reader.h"

namespace {

using zorvane::ConversionOptions;
using zorvane::Encoding;
using zorvane::Frame;
using zorvane::fuzz::Context;
using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;

class MemoryTemplates final : public zorvane::TemplateSource {
public:
    std::map<std::string, std::optional<std::string>, std::less<>> files;
    mutable std::map<std::string, int, std::less<>> reads;

    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override {
        ++reads[std::string(fileName)];
        const auto it = files.find(fileName);
        if (it == files.end() || !it->second) return std::nullopt;
        return zorvane::platform::SplitTemplateLines(*it->second);
    }
};

struct Assembled {
    Frame frame;
    std::vector<std::string> errors;
    std::map<std::string, int, std::less<>> reads;
};

Assembled Assemble(const ConversionOptions& o, MemoryTemplates& templates, Encoding encoding) {
    Assembled a;
    templates.reads.clear();
    a.frame = zorvane::AssembleFrame(
        o, templates, [&](const std::string& m) { a.errors.push_back(m); }, encoding);
    a.reads = templates.reads;
    return a;
}

std::string Show(const Frame& f) {
    return "head " + Escaped(f.head) + ", tail " + Escaped(f.tail) +
           (f.complete ? "" : ", incomplete");
}

std::vector<std::string> InUtf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(zorvane::Cp1251ToUtf8(line));
    return out;
}

// The text an echo line prints, checking its escapes; nothing for a line that
// is not an echo statement.
std::optional<std::string> Echoed(std::string_view line) {
    constexpr std::string_view kOpen = "echo \"";
    constexpr std::string_view kClose = "\";";
    if (line.size() < kOpen.size() + kClose.size() || !line.starts_with(kOpen) ||
        !line.ends_with(kClose)) {
        return std::nullopt;
    }
    const std::string_view inner =
        line.substr(kOpen.size(), line.size() - kOpen.size() - kClose.size());
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '\\') {
            if (i + 1 == inner.size() ||
                (inner[i + 1] != '"' && inner[i + 1] != '$' && inner[i + 1] != '\\')) {
                return std::nullopt;
            }
            text += inner[++i];
        } else if (c == '"' || c == '$') {
            return std::nullopt;
        } else {
            text += c;
        }
    }
    return text;
}

// "<tag align="X">" with X one of the four alignments: the tag, or nothing.
std::optional<std::string> OpeningTag(std::string_view line) {
    for (const std::string_view tag : {"ul", "ol", "p"}) {
        for (const std::string_view align : {"left", "center", "right", "justify"}) {
            if (tag == "ol" && align == "justify") continue;  // an ordered list has no justify
            if (line == "<" + std::string(tag) + " align=\"" + std::string(align) + "\">") {
                return std::string(tag);
            }
        }
    }
    return std::nullopt;
}

// A template line (Windows-1251, cut at its NUL) as the Windows-1251 HTML
// frame holds it; empty when it does.
std::string TemplateLineFault(std::string_view written, std::string_view line,
                              const ConversionOptions& o) {
    if (!o.MPAscii) return written == line ? "" : "the template line is not kept as it is";
    if (!std::all_of(written.begin(), written.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return "MPAscii on, yet a template line holds bytes above ASCII";
    }
    zorvane::fuzz::Rules rules;
    rules.markup = true;
    rules.semi = o.SemiBox;
    rules.hex = o.HexBox;
    rules.referenced = [](char32_t cp) { return cp > 0x7F; };
    const auto expected =
        zorvane::fuzz::Expected(zorvane::fuzz::Units(line, Encoding::Windows1251), rules);
    if (zorvane::fuzz::Read(written, Encoding::Windows1251) != expected) {
        return "under MPAscii a template line does not read as the line: " +
               zorvane::fuzz::Show(zorvane::fuzz::Read(written, Encoding::Windows1251)) + " for " +
               zorvane::fuzz::Show(expected);
    }
    return "";
}

void CheckHtmlFrame(const Assembled& a, const ConversionOptions& o,
                    const std::vector<std::string>& header, const std::vector<std::string>& footer,
                    const Context& context) {
    auto fail = [&](std::string_view what) {
        Details d = context();
        d.emplace_back("HTML frame", Show(a.frame));
        Fail(what, d);
    };
    const Frame& f = a.frame;
    const std::size_t openings = (o.ParBox ? 1 : 0) + (o.ListBox ? 1 : 0);
    if (f.head.size() != header.size() + openings) fail("the head has other lines than expected");
    if (f.tail.size() != openings + footer.size()) fail("the tail has other lines than expected");
    auto checkLine = [&](const std::string& written, const std::string& line) {
        const std::string cut = line.substr(0, line.find('\0'));
        if (const std::string fault = TemplateLineFault(written, cut, o); !fault.empty()) {
            Details d = context();
            d.emplace_back("template line", Escaped(line));
            d.emplace_back("in the frame", Escaped(written));
            Fail(fault, d);
        }
    };
    for (std::size_t i = 0; i < header.size(); ++i) checkLine(f.head[i], header[i]);
    for (std::size_t i = 0; i < footer.size(); ++i) {
        checkLine(f.tail[openings + i], footer[i]);
    }
    std::vector<std::string> tags;
    for (std::size_t i = header.size(); i < f.head.size(); ++i) {
        const auto tag = OpeningTag(f.head[i]);
        if (!tag) fail("an opening of no known form");
        tags.push_back(*tag);
    }
    const std::vector<std::string> expectedTags = [&] {
        std::vector<std::string> t;
        if (o.ParBox) t.push_back("p");
        if (o.ListBox) t.push_back(o.LTypeBox == 0 ? "ul" : "ol");
        return t;
    }();
    if (tags != expectedTags) fail("the openings are not the paragraph, then the list of the type");
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (f.tail[i] != "</" + tags[tags.size() - 1 - i] + ">") {
            fail("the closings do not match the openings");
        }
    }
}

// The PHP frame with <?php and ?> taken off and every echo line unwrapped.
Frame Unwrapped(const Frame& php, const Context& context) {
    auto fail = [&](std::string_view what) {
        Details d = context();
        d.emplace_back("PHP frame", Show(php));
        Fail(what, d);
    };
    Frame f;
    f.complete = php.complete;
    std::vector<std::string> head = php.head;
    std::vector<std::string> tail = php.tail;
    if (php.complete) {
        if (head.empty() || head.front() != "<?php")
            fail("a complete PHP frame starts without <?php");
        if (tail.empty() || tail.back() != "?>") fail("a complete PHP frame ends without ?>");
        head.erase(head.begin());
        tail.pop_back();
    }
    for (auto* part : {&head, &tail}) {
        for (const std::string& line : *part) {
            const auto text = Echoed(line);
            if (!text) fail("a PHP line that is no echo statement with its text escaped");
            (part == &head ? f.head : f.tail).push_back(*text);
        }
    }
    return f;
}

// The lines the PHP script prints for the HTML frame's lines: echo prints
// them back to back, so one that ends in an open reference gets its ';'.
std::vector<std::string> Printed(const std::vector<std::string>& html, Encoding encoding) {
    std::vector<std::string> out;
    for (const std::string& line : html) {
        const bool open = zorvane::fuzz::EndsOpen(zorvane::fuzz::Read(line, encoding));
        out.push_back(open ? line + ";" : line);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    ConversionOptions html = zorvane::fuzz::OptionsFromBits(
        static_cast<std::uint32_t>(data[0] | data[1] << 8 | (data[2] & 1) << 16));
    const bool hasHeader = (data[2] & 2) == 0;
    const bool hasFooter = (data[2] & 4) == 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);
    const std::size_t headerSize = std::min<std::size_t>(data[3] | data[4] << 8, rest.size());
    const std::string header(rest.substr(0, headerSize));
    const std::string footer(rest.substr(headerSize));

    MemoryTemplates templates;
    if (hasHeader) templates.files[std::string(zorvane::kHeaderTemplate)] = header;
    if (hasFooter) templates.files[std::string(zorvane::kFooterTemplate)] = footer;

    const Context context = [&] {
        return Details{{"options", zorvane::fuzz::Describe(html)},
                       {"header", hasHeader ? Escaped(header) : "missing"},
                       {"footer", hasFooter ? Escaped(footer) : "missing"}};
    };
    auto withContext = [&](auto more) { return zorvane::fuzz::With(context, more); };

    html.PhpBox = false;
    ConversionOptions php = html;
    php.PhpBox = true;

    // What a missing template does.
    std::vector<std::string> expectedErrors;
    std::map<std::string, int, std::less<>> expectedReads;
    if (html.HTMLBox) {
        expectedReads[std::string(zorvane::kHeaderTemplate)] = 1;
        if (!hasHeader) {
            expectedErrors.push_back("Файл beg_ptrn.htm не найден!");
        } else {
            expectedReads[std::string(zorvane::kFooterTemplate)] = 1;
            if (!hasFooter) expectedErrors.push_back("Файл end_ptrn.htm не найден!");
        }
    }
    const auto lines = [](const std::string& bytes, bool read) {
        return read ? zorvane::platform::SplitTemplateLines(bytes) : std::vector<std::string>{};
    };
    const std::vector<std::string> headerLines = lines(header, html.HTMLBox && hasHeader);
    const std::vector<std::string> footerLines =
        lines(footer, html.HTMLBox && hasHeader && hasFooter);

    std::map<std::pair<bool, Encoding>, Assembled> frames;
    for (const bool inPhp : {false, true}) {
        const ConversionOptions& o = inPhp ? php : html;
        for (const Encoding encoding : {Encoding::Windows1251, Encoding::Utf8}) {
            const Assembled a = Assemble(o, templates, encoding);
            const std::string mode = std::string(inPhp ? "PHP" : "HTML") +
                                     (encoding == Encoding::Utf8 ? ", UTF-8" : ", Windows-1251");
            Expect(a.errors == expectedErrors, "a missing template is not reported exactly once",
                   withContext([&] {
                       return Details{{"mode", mode}, {"reported", Escaped(a.errors)}};
                   }));
            Expect(a.frame.complete == expectedErrors.empty(),
                   "the frame's completeness does not follow the reports", withContext([&] {
                       return Details{{"mode", mode}};
                   }));
            Expect(a.reads == expectedReads,
                   "the templates are read other than once each, in order", withContext([&] {
                       return Details{{"mode", mode}};
                   }));
            frames[{inPhp, encoding}] = a;
        }
        const Frame& cp1251 = frames[{inPhp, Encoding::Windows1251}].frame;
        const Frame& utf8 = frames[{inPhp, Encoding::Utf8}].frame;
        Expect(utf8.head == InUtf8(cp1251.head) && utf8.tail == InUtf8(cp1251.tail),
               "the UTF-8 frame is not the Windows-1251 frame in UTF-8", withContext([&] {
                   return Details{{"mode", inPhp ? "PHP" : "HTML"},
                                  {"Windows-1251 frame", Show(cp1251)},
                                  {"UTF-8 frame", Show(utf8)}};
               }));
    }

    CheckHtmlFrame(frames[{false, Encoding::Windows1251}], html, headerLines, footerLines, context);

    for (const Encoding encoding : {Encoding::Windows1251, Encoding::Utf8}) {
        const Frame& inHtml = frames[{false, encoding}].frame;
        const Frame& inPhp = frames[{true, encoding}].frame;
        const Frame printed = Unwrapped(inPhp, context);
        for (const auto* part : {&printed.head, &printed.tail}) {
            for (const std::string& line : *part) {
                Expect(!zorvane::fuzz::EndsOpen(zorvane::fuzz::Read(line, encoding)),
                       "a PHP line ends in an open numeric reference", withContext([&] {
                           return Details{{"PHP frame", Show(inPhp)}, {"line", Escaped(line)}};
                       }));
            }
        }
        const std::vector<std::string> head = Printed(inHtml.head, encoding);
        const std::vector<std::string> tail = Printed(inHtml.tail, encoding);
        Expect(printed.head == head && printed.tail == tail,
               "the PHP script does not print the HTML document", withContext([&] {
                   return Details{{"HTML frame", Show(inHtml)},
                                  {"PHP frame", Show(inPhp)},
                                  {"PHP prints", Show(printed)}};
               }));
    }

    for (const auto* options : {&html, &php}) {
        for (const Encoding encoding : {Encoding::Windows1251, Encoding::Utf8}) {
            const Frame& frame = frames[{options == &php, encoding}].frame;
            const std::vector<std::string> body = {"&#1046", "", "echo \"x\";"};
            zorvane::LineBuffer out;
            for (const auto& line : body) out.Append(line);
            int reported = 0;
            zorvane::CheckBoxes(
                out, *options, templates, [&](const std::string&) { ++reported; }, encoding);
            std::vector<std::string> expected = frame.head;
            expected.insert(expected.end(), body.begin(), body.end());
            expected.insert(expected.end(), frame.tail.begin(), frame.tail.end());
            Expect(out.Lines() == expected && reported == static_cast<int>(expectedErrors.size()),
                   "CheckBoxes does not put the frame around the lines", withContext([&] {
                       return Details{{"CheckBoxes", Escaped(out.Lines())},
                                      {"expected", Escaped(expected)}};
                   }));
        }
    }
    return 0;
}
