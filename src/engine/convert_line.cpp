#include "convert_line.h"

#include <array>

#include "chartable.h"

namespace zorvane {

namespace {

// Every form of every byte, computed once: the converter runs per keystroke
// over the whole input, so it must not build strings per character.
struct Forms {
    std::array<int, 256> index{};
    std::array<std::string, 256> open[2];        // [hex]
    std::array<std::string, 256> terminated[2];  // [hex]

    Forms() {
        for (int c = 0; c < 256; ++c) {
            const int k = CharIndex(static_cast<unsigned char>(c));
            index[c] = k;
            if (k < 0) continue;
            for (int hex = 0; hex < 2; ++hex) {
                open[hex][c] = OpenForm(k, hex != 0);
                terminated[hex][c] = TerminatedForm(k, hex != 0);
            }
        }
    }
};

const Forms& TheForms() {
    static const Forms forms;
    return forms;
}

bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A character that a browser would read as part of an open reference before it.
bool RunsIntoReference(unsigned char c, bool hex) {
    return IsDigitChar(c) || c == ';' || (hex && IsHexLetter(c));
}

bool IsMarkup(unsigned char c) { return c == '<' || c == '>' || c == '&' || c == '"'; }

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
    const Forms& forms = TheForms();
    const int hex = o.HexBox ? 1 : 0;

    if (o.ListBox) {
        out += ListItemOpening(o.LAlignBox, o.PhpBox);
    } else if (o.PhpBox) {
        out += R"(echo ")";
    }

    bool afterRef = false;
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        // The escapes and the markup pass-through append no reference, so a
        // digit after them needs no terminator.
        if (o.PhpBox && (c == '$' || c == '\\')) {
            out += '\\';
            out += ch;
            afterRef = false;
            continue;
        }
        if (o.PhpBox && o.InHtmlBox && c == '"') {
            out += R"(\")";
            afterRef = false;
            continue;
        }
        if (o.InHtmlBox && IsMarkup(c)) {
            out += ch;
            afterRef = false;
            continue;
        }
        const int k = forms.index[c];
        if (o.SemiBox) {
            if (k < 0) {
                out += ch;
            } else {
                out += forms.terminated[hex][c];
            }
            continue;
        }
        if (k < 0) {
            if (afterRef && RunsIntoReference(c, hex != 0) && out.back() != ';') out += ';';
            out += ch;
            afterRef = false;
        } else {
            out += forms.open[hex][c];
            afterRef = true;
        }
    }

    // echo prints the lines with nothing between them: an open reference at the
    // end would swallow a digit that starts the next line.
    if (o.PhpBox && !o.ListBox && afterRef && out.back() != ';') out += ';';

    if (o.ListBox) {
        out += o.PhpBox ? R"(</p></li>";)" : "</p></li>";
    } else if (o.PhpBox) {
        out += R"(";)";
    }
}

std::string ConvertLine(std::string_view line, const ConversionOptions& options) {
    std::string out;
    out.reserve(line.size() * 6 + 48);
    AppendConvertedLine(out, line, options);
    return out;
}

}  // namespace zorvane
