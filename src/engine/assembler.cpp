#include "assembler.h"

#include <utility>

#include "convert_line.h"

namespace zorvane {

namespace {

std::string_view AlignName(int index, bool justifyAllowed) {
    switch (index) {
        case AlignCenter:
            return "center";
        case AlignRight:
            return "right";
        case AlignJustify:
            return justifyAllowed ? "justify" : "left";
        default:
            return "left";
    }
}

bool IsOrdered(const ConversionOptions& o) { return o.LTypeBox != ListUnordered; }

std::string Statement(std::string line, bool php) { return php ? PhpEcho(line) : line; }

// A template line as the document holds it.  A NUL ends the line, not the
// document, so the frame is always complete.
std::string TemplateLine(std::string line, const ConversionOptions& o, Encoding encoding) {
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    if (o.MPAscii) return Statement(AsciiOnly(line, o), o.PhpBox);
    if (encoding == Encoding::Utf8) return Statement(Cp1251ToUtf8(line), o.PhpBox);
    return Statement(std::move(line), o.PhpBox);
}

}  // namespace

std::string PhpEcho(std::string_view line) {
    std::string out = R"(echo ")";
    out.reserve(line.size() + 10);
    for (const char c : line) {
        if (c == '"' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    if (EndsInOpenReference(line)) out += ';';
    out += R"(";)";
    return out;
}

// PHP mode uses the HTML openings of the same index, escaped, so that the
// script prints exactly the document that HTML mode shows.
std::string ListOpening(const ConversionOptions& o) {
    const bool ordered = IsOrdered(o);
    const std::string tag = ordered ? "ol" : "ul";
    // An ordered list has no justified form: "Justify" gives left.
    return "<" + tag + " align=\"" + std::string(AlignName(o.LAlignBox, !ordered)) + "\">";
}

std::string ParagraphOpening(const ConversionOptions& o) {
    return "<p align=\"" + std::string(AlignName(o.PAlignBox, true)) + "\">";
}

Frame AssembleFrame(const ConversionOptions& o, const TemplateSource& templates,
                    const ErrorSink& onError, Encoding encoding) {
    const bool php = o.PhpBox;
    Frame frame;
    // head is built in the order the lines end up; the inner openings first go
    // in, so they are collected and put behind the header lines at the end.
    std::vector<std::string> openings;
    if (o.ParBox) openings.push_back(Statement(ParagraphOpening(o), php));
    if (o.ListBox) openings.push_back(Statement(ListOpening(o), php));
    if (o.ListBox) frame.tail.push_back(Statement(IsOrdered(o) ? "</ol>" : "</ul>", php));
    if (o.ParBox) frame.tail.push_back(Statement("</p>", php));

    auto finish = [&](std::vector<std::string> header) {
        frame.head = std::move(header);
        frame.head.insert(frame.head.end(), std::make_move_iterator(openings.begin()),
                          std::make_move_iterator(openings.end()));
    };

    std::vector<std::string> header;
    if (o.HTMLBox) {
        auto headerLines = templates.ReadLines(kHeaderTemplate);
        if (!headerLines) {
            onError("Файл beg_ptrn.htm не найден!");
            frame.complete = false;
            finish({});
            return frame;
        }
        for (auto& line : *headerLines)
            header.push_back(TemplateLine(std::move(line), o, encoding));
        auto footerLines = templates.ReadLines(kFooterTemplate);
        if (!footerLines) {
            onError("Файл end_ptrn.htm не найден!");
            frame.complete = false;
            finish(std::move(header));
            return frame;
        }
        for (auto& line : *footerLines)
            frame.tail.push_back(TemplateLine(std::move(line), o, encoding));
    }
    if (php) {
        header.insert(header.begin(), "<?php");
        frame.tail.push_back("?>");
    }
    finish(std::move(header));
    return frame;
}

void CheckBoxes(LineBuffer& outLines, const ConversionOptions& options,
                const TemplateSource& templates, const ErrorSink& onError, Encoding encoding) {
    Frame frame = AssembleFrame(options, templates, onError, encoding);
    outLines.InsertFront(frame.head);
    outLines.Append(frame.tail);
}

}  // namespace zorvane
