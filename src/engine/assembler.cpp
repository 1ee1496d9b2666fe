// SPDX-License-Identifier: MIT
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

// A template line as the document holds it.  A NUL ends the line, not the
// document, so the frame is always complete.
std::string TemplateLine(std::string_view line, const ConversionOptions& o, Encoding encoding) {
    TemplateLineConverter converter(o, encoding);
    std::string out;
    converter.Begin(out);
    converter.Piece(line, out);
    converter.End(out);
    return out;
}

void AppendPhpEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '"' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
}

}  // namespace

TemplateLineConverter::TemplateLineConverter(const ConversionOptions& options, Encoding encoding)
    : options_(options), encoding_(encoding) {}

void TemplateLineConverter::Begin(std::string& out) {
    ended_ = false;
    asciiOpen_ = false;
    lookBack_ = LookBack::kNone;
    if (options_.PhpBox) out += R"(echo ")";
}

void TemplateLineConverter::Piece(std::string_view bytes, std::string& out) {
    if (ended_) return;
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
        ended_ = true;
    }
    if (bytes.empty()) return;
    std::string_view text = bytes;
    if (options_.MPAscii) {
        scratch_ = AsciiOnly(bytes, options_, asciiOpen_);
        text = scratch_;
    } else if (encoding_ == Encoding::Utf8) {
        scratch_ = Cp1251ToUtf8(bytes);
        text = scratch_;
    }
    if (options_.PhpBox) {
        AppendPhpEscaped(out, text);
        lookBack_ = LookBackAfter(lookBack_, text);
    } else {
        out += text;
    }
}

void TemplateLineConverter::End(std::string& out) {
    if (!options_.PhpBox) return;
    // echo prints the next line right after this one.
    if (IsOpenReference(lookBack_)) out += ';';
    out += R"(";)";
}

namespace {

std::string Statement(std::string line, bool php) { return php ? PhpEcho(line) : line; }

}  // namespace

std::string PhpEcho(std::string_view line) {
    std::string out = R"(echo ")";
    out.reserve(line.size() + 10);
    AppendPhpEscaped(out, line);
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
    return "<" + tag + AlignAttribute(AlignName(o.LAlignBox, !ordered), o.MPHtml5) + ">";
}

std::string ParagraphOpening(const ConversionOptions& o) {
    return "<" + std::string(ParagraphTag(o)) +
           AlignAttribute(AlignName(o.PAlignBox, true), o.MPHtml5) + ">";
}

std::string_view ParagraphTag(const ConversionOptions& o) {
    // HTML 5 lets no list stand inside a <p>: a paragraph around the list is a <div>.
    return o.MPHtml5 && o.ListBox ? "div" : "p";
}

std::string AlignAttribute(std::string_view align, bool html5) {
    if (html5) return " style=\"text-align:" + std::string(align) + "\"";
    return " align=\"" + std::string(align) + "\"";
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
    if (o.ParBox) frame.tail.push_back(Statement("</" + std::string(ParagraphTag(o)) + ">", php));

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
        for (const auto& line : *headerLines) header.push_back(TemplateLine(line, o, encoding));
        auto footerLines = templates.ReadLines(kFooterTemplate);
        if (!footerLines) {
            onError("Файл end_ptrn.htm не найден!");
            frame.complete = false;
            finish(std::move(header));
            return frame;
        }
        frame.footerAt = frame.tail.size();
        for (const auto& line : *footerLines) frame.tail.push_back(TemplateLine(line, o, encoding));
    }
    if (php) {
        header.insert(header.begin(), "<?php");
        frame.headerAt = 1;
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
