#include "convert_line.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "chartable.h"

namespace zorvane {

namespace {

// What a byte becomes under one combination of the options that the rules
// read.  The whole input is converted again on every keystroke, so the walk
// over a line is a table look-up and a fixed-size copy per byte.
enum Kind : std::uint8_t {
    kCopy,       // the byte itself
    kCopyCheck,  // the byte itself, after a ';' if it would run into an open reference
    kRefOpen,    // text that leaves a reference open
    kText,       // text after which nothing runs into anything
};

struct Action {
    char text[8];
    std::uint8_t size;
    Kind kind;
};

constexpr int kMaxGrowth = 7;  // the longest text a byte becomes: "&#1046;"

using ActionTable = std::array<Action, 256>;

bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsMarkup(unsigned char c) { return c == '<' || c == '>' || c == '&' || c == '"'; }

Action TextAction(const std::string& text, Kind kind) {
    Action a{};
    std::memcpy(a.text, text.data(), text.size());
    a.size = static_cast<std::uint8_t>(text.size());
    a.kind = kind;
    return a;
}

// The rules in their order, for every byte, under one set of options.
ActionTable MakeTable(bool php, bool inHtml, bool semi, bool hex) {
    ActionTable table{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const std::string self(1, static_cast<char>(c));
        const int k = CharIndex(c);
        Action& a = table[b];
        if (php && (c == '$' || c == '\\')) {
            // An escape is no reference: a digit after it needs no terminator.
            a = TextAction("\\" + self, kText);
        } else if (php && inHtml && c == '"') {
            a = TextAction("\\\"", kText);
        } else if (inHtml && IsMarkup(c)) {
            a = TextAction(self, kCopy);
        } else if (semi) {
            a = k < 0 ? TextAction(self, kCopy) : TextAction(TerminatedForm(k, hex), kText);
        } else if (k >= 0) {
            a = TextAction(OpenForm(k, hex), kRefOpen);
        } else {
            // A browser reads digits, and in hexadecimal a to f, on into the number.
            const bool runsOn = IsDigitChar(c) || c == ';' || (hex && IsHexLetter(c));
            a = TextAction(self, runsOn ? kCopyCheck : kCopy);
        }
    }
    return table;
}

const ActionTable& TableFor(const ConversionOptions& o) {
    static const auto tables = [] {
        std::array<ActionTable, 16> all{};
        for (int i = 0; i < 16; ++i) all[i] = MakeTable(i & 1, i & 2, i & 4, i & 8);
        return all;
    }();
    const int i =
        (o.PhpBox ? 1 : 0) | (o.InHtmlBox ? 2 : 0) | (o.SemiBox ? 4 : 0) | (o.HexBox ? 8 : 0);
    return tables[i];
}

std::string_view ListItemOpening(int align, bool php) {
    switch (align) {
        case AlignCenter:
            return php ? R"(echo "<li><p align=\"center\">)" : R"(<li><p align="center">)";
        case AlignRight:
            return php ? R"(echo "<li><p align=\"right\">)" : R"(<li><p align="right">)";
        case AlignJustify:
            return php ? R"(echo "<li><p align=\"justify\">)" : R"(<li><p align="justify">)";
        default:
            return php ? R"(echo "<li><p align=\"left\">)" : R"(<li><p align="left">)";
    }
}

}  // namespace

void AppendConvertedLine(std::string& out, std::string_view line, const ConversionOptions& o) {
    // Empty but never null: memcpy takes no null pointer, not even for 0 bytes.
    std::string_view prefix = "";
    std::string_view suffix = "";
    if (o.ListBox) {
        prefix = ListItemOpening(o.LAlignBox, o.PhpBox);
        suffix = o.PhpBox ? R"(</p></li>";)" : "</p></li>";
    } else if (o.PhpBox) {
        prefix = R"(echo ")";
        suffix = R"(";)";
    }

    const ActionTable& table = TableFor(o);
    const std::size_t start = out.size();
    // Room for the longest result plus the slack of the fixed-size copies.
    out.resize(start + prefix.size() + line.size() * kMaxGrowth + 1 + suffix.size() +
               sizeof(Action::text));
    char* const begin = out.data() + start;
    char* p = begin;
    std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    char* const body = p;

    bool afterRef = false;
    for (const char ch : line) {
        const Action& a = table[static_cast<unsigned char>(ch)];
        if (a.kind == kCopyCheck && afterRef && p[-1] != ';') [[unlikely]] {
            *p++ = ';';
        }
        // Every action's text is copied whole; only its size counts.
        std::memcpy(p, a.text, sizeof(a.text));
        p += a.size;
        afterRef = a.kind == kRefOpen;
    }

    // echo prints the lines with nothing between them: an open reference at the
    // end would swallow a digit that starts the next line.
    if (o.PhpBox && !o.ListBox && afterRef && p > body && p[-1] != ';') *p++ = ';';

    std::memcpy(p, suffix.data(), suffix.size());
    p += suffix.size();
    out.resize(start + static_cast<std::size_t>(p - begin));
}

std::string ConvertLine(std::string_view line, const ConversionOptions& options) {
    std::string out;
    AppendConvertedLine(out, line, options);
    return out;
}

}  // namespace zorvane
