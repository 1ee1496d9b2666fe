// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert_line.h"
#include "encoding.h"
#include "line_buffer.h"
#include "options.h"

namespace zorvane {

inline constexpr std::string_view kHeaderTemplate = "beg_ptrn.htm";
inline constexpr std::string_view kFooterTemplate = "end_ptrn.htm";

// Where the header and footer templates come from.  ReadLines gives the lines of
// the named file as Windows-1251 bytes, or nothing when it cannot be opened; a
// read error after opening is thrown.
class TemplateSource {
public:
    virtual ~TemplateSource() = default;
    virtual std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const = 0;
};

// Receives the system's own failure messages (UTF-8), e.g. a missing template.
using ErrorSink = std::function<void(const std::string& message)>;

// What the assembler puts around the converted lines: head before them, tail after.
// It does not depend on the lines, so a streaming caller can write head first.
struct Frame {
    std::vector<std::string> head;
    std::vector<std::string> tail;
    bool complete = true;  // false when a template was missing and reported
    // Where the header's lines begin in head and the footer's in tail, for a
    // caller that streams the templates into the frame instead.
    std::size_t headerAt = 0;
    std::size_t footerAt = 0;
};

// The frame in the given encoding: template lines are decoded to it, or under
// MPAscii written in ASCII with references.
Frame AssembleFrame(const ConversionOptions& options, const TemplateSource& templates,
                    const ErrorSink& onError, Encoding encoding = Encoding::Utf8);

// Wraps the converted lines in outLines into the document, in place.
void CheckBoxes(LineBuffer& outLines, const ConversionOptions& options,
                const TemplateSource& templates, const ErrorSink& onError,
                Encoding encoding = Encoding::Utf8);

// A line as a PHP statement: echo "<line with \" \$ \\ escaped>";  A line
// that ends in an open numeric reference gets its ';' first, since echo
// prints the next line right after it.
std::string PhpEcho(std::string_view line);

// A template line as the document holds it, converted piece by piece, so
// that a caller may stream lines of any length: the pieces of a line
// between Begin and End give what the whole line gives in AssembleFrame.
// The line is Windows-1251; a NUL ends it.
class TemplateLineConverter {
public:
    TemplateLineConverter(const ConversionOptions& options, Encoding encoding);

    void Begin(std::string& out);
    void Piece(std::string_view bytes, std::string& out);
    void End(std::string& out);

private:
    ConversionOptions options_;
    Encoding encoding_;
    bool ended_ = false;      // a NUL was seen
    bool asciiOpen_ = false;  // the rules' state after the line's pieces so far (MPAscii)
    LookBack lookBack_ = LookBack::kNone;  // how the text so far ends, for the closing ';'
    std::string scratch_;
};

// The opening lines by alignment index, as both modes write them.
std::string ListOpening(const ConversionOptions& options);
std::string ParagraphOpening(const ConversionOptions& options);
// The paragraph's element: "p", or under MPHtml5 with a list inside, "div".
std::string_view ParagraphTag(const ConversionOptions& options);
// An opening's alignment: ` align="center"`, or under MPHtml5
// ` style="text-align:center"`.
std::string AlignAttribute(std::string_view align, bool html5);

}  // namespace zorvane
