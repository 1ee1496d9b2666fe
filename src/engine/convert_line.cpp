#include "convert_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chartable.h"

namespace zorvane {

namespace {

// What a Windows-1251 byte becomes under one combination of the options that
// the rules read.  UTF-8 text uses the same table: its ASCII bytes directly,
// and its other characters through the byte Windows-1251 has for them, so
// both encodings follow one set of rules.
enum Kind : std::uint8_t {
    kCopy,       // the character itself
    kCopyCheck,  // the character itself, after a ';' if it would run into an open reference
    kRefOpen,    // text that leaves a reference open
    kText,       // text after which nothing runs into anything
};

struct Action {
    char text[kMostOutputPerByte];
    std::uint8_t size;
    Kind kind;
};

using ActionTable = std::array<Action, 256>;

// What the fixed-size copies may write beyond a line's end.
constexpr std::size_t kSlack = 16;

bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsMarkup(unsigned char c) { return c == '<' || c == '>' || c == '&' || c == '"'; }

Action TextAction(const std::string& text, Kind kind) {
    Action a{};
    std::memcpy(a.text, text.data(), text.size());
    a.size = static_cast<std::uint8_t>(text.size());
    a.kind = kind;
    return a;
}

Action ReferenceAction(char32_t cp, bool semi, bool hex) {
    const std::string form = NumericReference(cp, hex);
    return semi ? TextAction(form + ';', kText) : TextAction(form, kRefOpen);
}

// A byte copied as it is; a browser reads digits, and in hexadecimal a to f,
// on into an open number before it.
Action CopyAction(unsigned char c, bool semi, bool hex) {
    const bool runsOn = !semi && (IsDigitChar(c) || c == ';' || (hex && IsHexLetter(c)));
    return TextAction(std::string(1, static_cast<char>(c)), runsOn ? kCopyCheck : kCopy);
}

struct TableKey {
    bool php, inHtml, semi, hex, ascii;
};

// The rules in their order, for every byte, under one set of options.
ActionTable MakeTable(const TableKey& key) {
    ActionTable table{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const std::string self(1, static_cast<char>(c));
        const int k = CharIndex(c);
        Action& a = table[b];
        if (key.php && (c == '$' || c == '\\')) {
            // An escape is no reference: a digit after it needs no terminator.
            a = TextAction("\\" + self, kText);
        } else if (key.php && key.inHtml && c == '"') {
            a = TextAction("\\\"", kText);
        } else if (key.inHtml && IsMarkup(c)) {
            a = TextAction(self, kCopy);
        } else if (key.semi && k >= 0) {
            a = TextAction(TerminatedForm(k, key.hex), kText);
        } else if (k >= 0) {
            a = TextAction(OpenForm(k, key.hex), kRefOpen);
        } else if (c >= 0x80 && key.ascii) {
            a = ReferenceAction(Cp1251ToUnicode(c), key.semi, key.hex);
        } else {
            a = CopyAction(c, key.semi, key.hex);
        }
    }
    return table;
}

// The table for a line that passes through: only what lies above ASCII changes.
ActionTable MakePassTable(bool semi, bool hex) {
    ActionTable table{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        table[b] =
            c >= 0x80 ? ReferenceAction(Cp1251ToUnicode(c), semi, hex) : CopyAction(c, semi, hex);
    }
    return table;
}

int TableIndex(const ConversionOptions& o) {
    return (o.PhpBox ? 1 : 0) | (o.InHtmlBox ? 2 : 0) | (o.SemiBox ? 4 : 0) | (o.HexBox ? 8 : 0) |
           (o.MPAscii ? 16 : 0);
}

const ActionTable& TableFor(const ConversionOptions& o) {
    static const auto tables = [] {
        auto all = std::make_unique<std::array<ActionTable, 32>>();
        for (int i = 0; i < 32; ++i) {
            (*all)[i] =
                MakeTable({(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0, (i & 16) != 0});
        }
        return all;
    }();
    return (*tables)[TableIndex(o)];
}

const ActionTable& PassTableFor(const ConversionOptions& o) {
    static const auto tables = [] {
        std::array<ActionTable, 4> all{};
        for (int i = 0; i < 4; ++i) all[i] = MakePassTable((i & 1) != 0, (i & 2) != 0);
        return all;
    }();
    return tables[(o.SemiBox ? 1 : 0) | (o.HexBox ? 2 : 0)];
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

// The walk over one line's characters, writing at p; afterRef is the state
// of the rules between characters.
class Walker {
public:
    Walker(const ActionTable& table, bool semi, bool hex) : table_(table), semi_(semi), hex_(hex) {}

    char* Windows1251(char* p, std::string_view line) {
        for (const char ch : line) p = Put(p, table_[static_cast<unsigned char>(ch)]);
        return p;
    }

    char* Utf8(char* p, std::string_view line) {
        const auto* s = reinterpret_cast<const unsigned char*>(line.data());
        const std::size_t n = line.size();
        std::size_t i = 0;
        while (i < n) {
            const unsigned char b = s[i];
            if (b < 0x80) {
                p = Put(p, table_[b]);
                ++i;
                continue;
            }
            Utf8Char c{};
            if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
                c = {static_cast<char32_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F)), 2};
            } else {
                c = DecodeUtf8(line.substr(i));
            }
            if (c.length == 0) {
                // Not UTF-8: kept as it came, a character of its own.
                *p++ = static_cast<char>(b);
                afterRef_ = false;
                ++i;
                continue;
            }
            const int byte = UnicodeToCp1251(c.cp);
            if (byte < 0) {
                p = PutReference(p, c.cp);
            } else if (const Action& a = table_[byte]; a.kind == kCopy) {
                std::memcpy(p, s + i, c.length);
                p += c.length;
                afterRef_ = false;
            } else {
                p = Put(p, a);
            }
            i += c.length;
        }
        return p;
    }

    bool afterRef() const { return afterRef_; }

private:
    char* Put(char* p, const Action& a) {
        if (a.kind == kCopyCheck && afterRef_ && p[-1] != ';') [[unlikely]] {
            *p++ = ';';
        }
        // Every action's text is copied whole; only its size counts.
        std::memcpy(p, a.text, sizeof(a.text));
        afterRef_ = a.kind == kRefOpen;
        return p + a.size;
    }

    char* PutReference(char* p, char32_t cp) {
        const std::string form = NumericReference(cp, hex_);
        std::memcpy(p, form.data(), form.size());
        p += form.size();
        if (semi_) *p++ = ';';
        afterRef_ = !semi_;
        return p;
    }

    const ActionTable& table_;
    bool semi_, hex_;
    bool afterRef_ = false;
};

char* Walk(Walker& walker, char* p, std::string_view line, Encoding encoding) {
    return encoding == Encoding::Utf8 ? walker.Utf8(p, line) : walker.Windows1251(p, line);
}

}  // namespace

void AppendConvertedLine(std::string& out, std::string_view line, const ConversionOptions& o,
                         Encoding encoding) {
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

    const std::size_t start = out.size();
    // Room for the longest result plus the slack of the fixed-size copies.
    out.resize(start + prefix.size() + line.size() * kMostOutputPerByte + 1 + suffix.size() +
               kSlack);
    char* const begin = out.data() + start;
    char* p = begin;
    std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    char* const body = p;

    Walker walker(TableFor(o), o.SemiBox, o.HexBox);
    p = Walk(walker, p, line, encoding);

    // echo prints the lines with nothing between them: an open reference at the
    // end would swallow a digit that starts the next line.
    if (o.PhpBox && !o.ListBox && EndsInOpenReference(std::string_view(body, p - body))) *p++ = ';';

    std::memcpy(p, suffix.data(), suffix.size());
    p += suffix.size();
    out.resize(start + static_cast<std::size_t>(p - begin));
}

std::string ConvertLine(std::string_view line, const ConversionOptions& options,
                        Encoding encoding) {
    std::string out;
    AppendConvertedLine(out, line, options, encoding);
    return out;
}

std::string AsciiOnly(std::string_view cp1251Line, const ConversionOptions& o) {
    std::string out(cp1251Line.size() * kMostOutputPerByte + kSlack, '\0');
    Walker walker(PassTableFor(o), o.SemiBox, o.HexBox);
    char* const begin = out.data();
    out.resize(static_cast<std::size_t>(walker.Windows1251(begin, cp1251Line) - begin));
    return out;
}

bool EndsInOpenReference(std::string_view text) {
    std::size_t i = text.size();
    std::size_t hexDigits = 0;
    bool decimal = true;
    while (i > 0) {
        const auto c = static_cast<unsigned char>(text[i - 1]);
        if (IsDigitChar(c)) {
        } else if (IsHexLetter(c)) {
            decimal = false;
        } else {
            break;
        }
        ++hexDigits;
        --i;
    }
    if (hexDigits == 0 || i == 0) return false;
    // Decimal: "&#" and digits.
    if (decimal && text[i - 1] == '#' && i >= 2 && text[i - 2] == '&') return true;
    // Hexadecimal: "&#x" and hex digits; an 'x' never passes for a digit.
    return (text[i - 1] == 'x' || text[i - 1] == 'X') && i >= 3 && text[i - 2] == '#' &&
           text[i - 3] == '&';
}

bool IsSafeCut(char before, const ConversionOptions& o, Encoding encoding) {
    const auto c = static_cast<unsigned char>(before);
    if (encoding == Encoding::Utf8 && c >= 0x80) return false;
    if (TableFor(o)[c].kind == kRefOpen) return false;
    if (o.PhpBox && !o.ListBox) {
        // The line's end looks back over "&#x" and digits for an open reference.
        if (IsDigitChar(c) || IsHexLetter(c) || c == '#' || c == 'x' || c == 'X' || c == '&')
            return false;
    }
    return true;
}

bool IsSafeCutBefore(char after, const ConversionOptions& o, Encoding encoding) {
    const auto c = static_cast<unsigned char>(after);
    // In UTF-8 only a lead byte starts a character; any character above ASCII
    // becomes a reference or itself, neither of which needs a ';' before it.
    if (encoding == Encoding::Utf8 && c >= 0x80) return c >= 0xC0;
    const Action& a = TableFor(o)[c];
    if (a.kind == kCopyCheck) return false;
    if (o.PhpBox && !o.ListBox) {
        // The look-back runs over hex digits, then reads "&#" or "&#x".
        const auto first = static_cast<unsigned char>(a.text[0]);
        if (IsDigitChar(first) || IsHexLetter(first) || first == '#' || first == 'x' ||
            first == 'X')
            return false;
    }
    return true;
}

std::string CutContext(std::string_view before, Encoding encoding) {
    // The look-back reads a run of hex digits, which copy as themselves, and
    // three bytes before it: four characters give at least three bytes, even
    // where the first of them gets a ';' in front.  The run is kept as its
    // first digit, which may take a ';' as the real one does, and a letter
    // where a letter follows, for the look-back's "decimal or not".
    std::size_t run = before.size();
    while (run > 0 && (IsDigitChar(static_cast<unsigned char>(before[run - 1])) ||
                       IsHexLetter(static_cast<unsigned char>(before[run - 1]))))
        --run;
    std::size_t from = run;
    for (int chars = 0; chars < 4 && from > 0; ++chars) {
        --from;
        // A UTF-8 character starts at a byte that is no continuation byte.
        while (encoding == Encoding::Utf8 && from > 0 &&
               (static_cast<unsigned char>(before[from]) & 0xC0) == 0x80)
            --from;
    }
    std::string context(before.substr(from, run - from));
    if (run < before.size()) {
        const char first = before[run];
        context += first;
        const std::string_view rest = before.substr(run + 1);
        const bool letters = std::any_of(rest.begin(), rest.end(), [](char c) {
            return IsHexLetter(static_cast<unsigned char>(c));
        });
        if (letters && IsDigitChar(static_cast<unsigned char>(first))) context += 'a';
    }
    return context;
}

}  // namespace zorvane
