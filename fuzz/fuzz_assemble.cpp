// AssembleFrame and CheckBoxes under any options and any template files, each
// present or missing, held in memory and split by SplitTemplateLines.  The
// frame is built in both modes.  Invariants:
// - a missing template is reported exactly once, with its message, and leaves
//   the frame incomplete; nothing is read without HTMLBox, and the footer is
//   not read when the header is missing;
// - in HTML mode the template lines stand unchanged at the outer ends, and the
//   closings match the openings in reverse order;
// - in PHP mode every line is <?php, ?> or echo "..."; with every " $ \ of
//   its text escaped, and <?php and ?> stand at the ends of a complete frame;
//   unwrapped and unescaped, the PHP frame is the HTML frame: the script
//   prints the document that HTML mode shows;
// - CheckBoxes puts the frame around the lines in a LineBuffer and leaves them.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembler.h"
#include "engine/out_lines.h"
#include "fuzz_support.h"
#include "platform/core/template_reader.h"

namespace {

using zorvane::ConversionOptions;
using zorvane::Frame;
using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;
using Context = std::function<Details()>;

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

Assembled Assemble(const ConversionOptions& o, MemoryTemplates& templates) {
    Assembled a;
    templates.reads.clear();
    a.frame =
        zorvane::AssembleFrame(o, templates, [&](const std::string& m) { a.errors.push_back(m); });
    a.reads = templates.reads;
    return a;
}

std::string Show(const Frame& f) {
    return "head " + Escaped(f.head) + ", tail " + Escaped(f.tail) +
           (f.complete ? "" : ", incomplete");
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
    if (!std::equal(header.begin(), header.end(), f.head.begin())) {
        fail("the header lines do not open the head unchanged");
    }
    if (f.tail.size() != openings + footer.size()) fail("the tail has other lines than expected");
    if (!std::equal(footer.begin(), footer.end(),
                    f.tail.end() - static_cast<long>(footer.size()))) {
        fail("the footer lines do not end the tail unchanged");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ConversionOptions html = zorvane::fuzz::OptionsFromBits(in.ConsumeIntegral<std::uint16_t>());
    const auto presence = in.ConsumeIntegral<std::uint8_t>();
    const bool hasHeader = (presence & 1) == 0;
    const bool hasFooter = (presence & 2) == 0;
    const std::string header =
        in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, in.remaining_bytes()));
    const std::string footer = in.ConsumeRemainingBytesAsString();

    MemoryTemplates templates;
    if (hasHeader) templates.files[std::string(zorvane::kHeaderTemplate)] = header;
    if (hasFooter) templates.files[std::string(zorvane::kFooterTemplate)] = footer;

    const Context context = [&] {
        return Details{
            {"options",
             "HTMLBox " + std::to_string(html.HTMLBox) + ", ParBox " + std::to_string(html.ParBox) +
                 ", ListBox " + std::to_string(html.ListBox) + ", PAlignBox " +
                 std::to_string(html.PAlignBox) + ", LAlignBox " + std::to_string(html.LAlignBox) +
                 ", LTypeBox " + std::to_string(html.LTypeBox)},
            {"header", hasHeader ? Escaped(header) : "missing"},
            {"footer", hasFooter ? Escaped(footer) : "missing"}};
    };
    // The context and more(), built only when a check fails.
    auto withContext = [&](auto more) {
        return [&context, more] {
            Details d = context();
            const Details m = more();
            d.insert(d.end(), m.begin(), m.end());
            return d;
        };
    };

    html.PhpBox = false;
    ConversionOptions php = html;
    php.PhpBox = true;
    const Assembled inHtml = Assemble(html, templates);
    const Assembled inPhp = Assemble(php, templates);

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
    for (const Assembled* a : {&inHtml, &inPhp}) {
        const std::string mode = a == &inHtml ? "HTML" : "PHP";
        Expect(a->errors == expectedErrors, "a missing template is not reported exactly once",
               withContext([&] {
                   return Details{{"mode", mode}, {"reported", Escaped(a->errors)}};
               }));
        Expect(a->frame.complete == expectedErrors.empty(),
               "the frame's completeness does not follow the reports", withContext([&] {
                   return Details{{"mode", mode}};
               }));
        Expect(a->reads == expectedReads, "the templates are read other than once each, in order",
               withContext([&] {
                   return Details{{"mode", mode}};
               }));
    }

    const auto lines = [](const std::string& bytes, bool read) {
        return read ? zorvane::platform::SplitTemplateLines(bytes) : std::vector<std::string>{};
    };
    const std::vector<std::string> headerLines = lines(header, html.HTMLBox && hasHeader);
    const std::vector<std::string> footerLines =
        lines(footer, html.HTMLBox && hasHeader && hasFooter);
    CheckHtmlFrame(inHtml, html, headerLines, footerLines, context);

    const Frame printed = Unwrapped(inPhp.frame, context);
    Expect(printed.head == inHtml.frame.head && printed.tail == inHtml.frame.tail,
           "the PHP script does not print the HTML document", withContext([&] {
               return Details{{"HTML frame", Show(inHtml.frame)},
                              {"PHP frame", Show(inPhp.frame)},
                              {"PHP prints", Show(printed)}};
           }));

    for (const auto* options : {&html, &php}) {
        const Frame& frame = options == &html ? inHtml.frame : inPhp.frame;
        const std::vector<std::string> body = {"&#1046", "", "echo \"x\";"};
        zorvane::LineBuffer out;
        for (const auto& line : body) out.Append(line);
        int reported = 0;
        zorvane::CheckBoxes(out, *options, templates, [&](const std::string&) { ++reported; });
        std::vector<std::string> expected = frame.head;
        expected.insert(expected.end(), body.begin(), body.end());
        expected.insert(expected.end(), frame.tail.begin(), frame.tail.end());
        Expect(out.Lines() == expected && reported == static_cast<int>(expectedErrors.size()),
               "CheckBoxes does not put the frame around the lines", withContext([&] {
                   return Details{{"CheckBoxes", Escaped(out.Lines())},
                                  {"expected", Escaped(expected)}};
               }));
    }
    return 0;
}
