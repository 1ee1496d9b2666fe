// SPDX-License-Identifier: MIT
#include "convert_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chartable.h"
#include "cp1251_runs.h"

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

// Sixteen bytes, so that finding one is a shift.
struct alignas(16) Action {
    char text[kMostOutputPerByte];
    std::uint8_t size;
    Kind kind;
    // Whether a digit after the text would run into it: an open numeric
    // reference, not a named one, which ends in ';' already.
    bool opens;
};

using ActionTable = std::array<Action, 256>;

bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsMarkup(unsigned char c) { return c == '<' || c == '>' || c == '&' || c == '"'; }

Action TextAction(const std::string& text, Kind kind) {
    Action a{};
    std::memcpy(a.text, text.data(), text.size());
    a.size = static_cast<std::uint8_t>(text.size());
    a.kind = kind;
    a.opens = kind == kRefOpen && text.back() != ';';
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

// The same rules for UTF-8 text: a character the table copies is written as
// its own UTF-8 bytes, as it came.
ActionTable Utf8Table(const ActionTable& bytes) {
    ActionTable table = bytes;
    for (int b = 0x80; b < 256; ++b) {
        if (table[b].kind != kCopy) continue;
        std::string utf8;
        AppendUtf8(utf8, Cp1251ToUnicode(static_cast<unsigned char>(b)));
        table[b] = TextAction(utf8, kCopy);
    }
    return table;
}

// A table's texts as words and their sizes, for the walk that needs nothing
// else of them.  When no text is longer than seven bytes, each word carries
// its size in its last byte, so one load gives both.
struct PlainTable {
    // The first 256 are the texts; the second 256 the same with the ';' they
    // take after an open reference in front (their own where they take none),
    // for packed words only.
    std::array<std::uint64_t, 512> text;
    std::array<std::uint8_t, 256> size;
    bool packed;
    bool checks;                          // whether any byte may need a ';' put in before it
    std::array<std::uint8_t, 256> opens;  // whether the byte leaves a reference open
};

PlainTable PlainOf(const ActionTable& table) {
    PlainTable plain{};
    plain.packed = true;
    plain.checks = std::any_of(table.begin(), table.end(),
                               [](const Action& a) { return a.kind == kCopyCheck; });
    for (int b = 0; b < 256; ++b) {
        char word[sizeof(std::uint64_t)];
        std::memcpy(word, table[b].text, sizeof(word));
        plain.size[b] = table[b].size;
        if (table[b].size < sizeof(word)) {
            word[sizeof(word) - 1] = static_cast<char>(table[b].size);
        } else {
            plain.packed = false;
        }
        std::memcpy(&plain.text[b], word, sizeof(word));
        plain.opens[b] = table[b].opens ? 1 : 0;
        if (table[b].kind == kCopyCheck) {
            // ';' and a byte of its own: two bytes, and the size in the top byte.
            const std::uint64_t self = static_cast<unsigned char>(table[b].text[0]);
            plain.text[256 + b] = std::uint64_t{';'} | self << 8 | std::uint64_t{2} << 56;
        } else {
            plain.text[256 + b] = plain.text[b];
        }
    }
    return plain;
}

}  // namespace

struct LineTables {
    ActionTable bytes;  // indexed by a Windows-1251 byte
    ActionTable utf8;   // the same, for the character of that byte in UTF-8 text
    PlainTable plainBytes;
    PlainTable plainUtf8;
};

namespace {

// Built once, out of line: its temporaries would make every caller's frame large.
[[gnu::noinline]] std::unique_ptr<std::array<LineTables, 32>> MakeTables() {
    auto all = std::make_unique<std::array<LineTables, 32>>();
    for (int i = 0; i < 32; ++i) {
        LineTables& t = (*all)[i];
        t.bytes =
            MakeTable({(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0, (i & 16) != 0});
        t.utf8 = Utf8Table(t.bytes);
        t.plainBytes = PlainOf(t.bytes);
        t.plainUtf8 = PlainOf(t.utf8);
    }
    return all;
}

const LineTables& TablesFor(const ConversionOptions& o) {
    static const auto tables = MakeTables();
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

std::string_view ListItemOpening(int align, bool php, bool html5) {
    // By alignment index: left (also for no selection), center, right, justify.
    static constexpr std::string_view kAlign[2][2][4] = {
        {{R"(<li><p align="left">)", R"(<li><p align="center">)", R"(<li><p align="right">)",
          R"(<li><p align="justify">)"},
         {R"(echo "<li><p align=\"left\">)", R"(echo "<li><p align=\"center\">)",
          R"(echo "<li><p align=\"right\">)", R"(echo "<li><p align=\"justify\">)"}},
        {{R"(<li><p style="text-align:left">)", R"(<li><p style="text-align:center">)",
          R"(<li><p style="text-align:right">)", R"(<li><p style="text-align:justify">)"},
         {R"(echo "<li><p style=\"text-align:left\">)",
          R"(echo "<li><p style=\"text-align:center\">)",
          R"(echo "<li><p style=\"text-align:right\">)",
          R"(echo "<li><p style=\"text-align:justify\">)"}}};
    const int index = align >= AlignLeft && align <= AlignJustify ? align : AlignLeft;
    return kAlign[html5 ? 1 : 0][php ? 1 : 0][index];
}

// One character's action, written at p.  open is the rules' only state
// between characters: whether the output so far ends in an open numeric
// reference.
inline char* Put(char* p, const Action& a, bool& open) {
    if (a.kind == kCopyCheck && open) [[unlikely]] {
        *p++ = ';';
    }
    // Every action's text is copied whole; only its size counts.
    std::memcpy(p, a.text, sizeof(a.text));
    open = a.opens;
    return p + a.size;
}

// A character that Windows-1251 lacks: a reference of its code point.
char* PutReference(char* p, char32_t cp, bool semi, bool hex, bool& open) {
    // The form NumericReference gives, written in place.
    *p++ = '&';
    *p++ = '#';
    if (hex) *p++ = 'x';
    char digits[8];
    char* d = digits + sizeof(digits);
    const unsigned base = hex ? 16 : 10;
    auto n = static_cast<unsigned>(cp);
    do {
        *--d = "0123456789ABCDEF"[n % base];
        n /= base;
    } while (n != 0);
    const auto count = static_cast<std::size_t>(digits + sizeof(digits) - d);
    std::memcpy(p, d, count);
    p += count;
    if (semi) *p++ = ';';
    open = !semi;
    return p;
}

char* WalkActions(char* p, std::string_view line, const ActionTable& table, bool& open) {
    for (const char ch : line) p = Put(p, table[static_cast<unsigned char>(ch)], open);
    return p;
}

// Where a block of 16 bytes may need a ';' put in: bit i for a digit, ';' or
// hex letter right after a byte above ASCII, the only bytes that can leave a
// reference open.  carry is 1 when the byte before the block is above ASCII.
std::uint32_t MayRunOn(const unsigned char* block, std::uint32_t carry) {
    std::uint32_t high, runsOn;
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    // c - first below n, unsigned, as a signed comparison after a shift by 0x80.
    const auto below = [](__m128i c, char first, int n) {
        const __m128i shifted = _mm_add_epi8(c, _mm_set1_epi8(static_cast<char>(0x80 - first)));
        return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + n)));
    };
    high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    const __m128i digit = below(v, '0', 10);
    const __m128i hexLetter = below(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 6);
    const __m128i semicolon = _mm_cmpeq_epi8(v, _mm_set1_epi8(';'));
    runsOn = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, hexLetter), semicolon)));
#else
    high = runsOn = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const unsigned char c = block[i];
        high |= std::uint32_t{c >= 0x80} << i;
        runsOn |= std::uint32_t{IsDigitChar(c) || c == ';' || IsHexLetter(c)} << i;
    }
#endif
    return runsOn & ((high << 1) | carry);
}

// Each byte one copy of its text, for bytes that need no ';' put in.
template <std::size_t N>
char* PutPlain(char* p, const unsigned char* bytes, std::size_t count, const PlainTable& plain) {
    // A whole block's count is a constant: its loop unrolls.
    if constexpr (N != 0) count = N;
    if (std::endian::native == std::endian::little && plain.packed) {
        // In little-endian order the size is the word's top byte.
        const std::uint64_t* const text = plain.text.data();
#pragma GCC unroll 16
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t word = text[bytes[k]];
            std::memcpy(p, &word, sizeof(word));
            p += word >> 56;
        }
        return p;
    }
#pragma GCC unroll 16
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char c = bytes[k];
        std::memcpy(p, &plain.text[c], sizeof(plain.text[c]));
        p += plain.size[c];
    }
    return p;
}

// The last count of the sixteen bytes at window, without a loop of count
// steps, whose end would be foreseen wrongly once a line: every byte is
// written, and the first 16 - count move nothing on.  Packed little-endian
// tables only.
char* PutTail(char* p, const unsigned char* window, std::size_t count, const PlainTable& plain) {
    const std::uint64_t* const text = plain.text.data();
    const std::uint32_t kept = 0xFFFFu << (16 - count);
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
        const std::uint64_t word = text[window[k]];
        std::memcpy(p, &word, sizeof(word));
        p += (word >> 56) & (0 - std::uint64_t{(kept >> k) & 1});
    }
    return p;
}

// Sixteen bytes where a ';' may be needed (bit k of mayRunOn for byte k),
// without a branch on where: each byte takes its checked word where the byte
// before it left a reference open.  Packed little-endian tables only.
char* PutChecked(char* p, const unsigned char* bytes, std::uint32_t mayRunOn, bool& open,
                 const PlainTable& plain) {
    const std::uint64_t* const text = plain.text.data();
    const std::uint8_t* const opens = plain.opens.data();
    std::uint64_t before = open ? 1 : 0;
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
        const unsigned char c = bytes[k];
        const std::uint64_t runsOn = (mayRunOn >> k) & before;
        const std::uint64_t word = text[c | runsOn << 8];
        std::memcpy(p, &word, sizeof(word));
        p += word >> 56;
        before = opens[c];
    }
    open = before != 0;
    return p;
}

// Windows-1251 bytes (or, with the UTF-8 tables, the bytes of UTF-8
// characters), sixteen at a time: where no ';' can be needed, each byte is
// one copy of its text; where one may be, each byte picks its word by the
// byte before it.  open is the state before the first byte and after the last.
char* WalkBytes(char* p, const unsigned char* s, std::size_t n, const ActionTable& table,
                const PlainTable& plain, bool& openState) {
    const bool words = std::endian::native == std::endian::little && plain.packed;
    // Copies of what the blocks read: a store through p may alias anything,
    // so the compiler would read them from memory again after every block.
    const bool checks = plain.checks;
    bool open = openState;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const unsigned char* const block = s + i;
        const std::uint32_t runsOn = checks ? MayRunOn(block, open) : 0;
        if (runsOn == 0) {
            p = PutPlain<16>(p, block, 16, plain);
            open = plain.opens[block[15]] != 0;
        } else if (words) {
            p = PutChecked(p, block, runsOn, open, plain);
        } else {
            for (std::size_t k = 0; k < 16; ++k) p = Put(p, table[block[k]], open);
        }
    }
    const std::size_t count = n - i;
    if (count != 0) {
        const unsigned char* const block = s + i;
        std::uint32_t runsOn = 0;
        if (checks && n >= 16) {
            // The last sixteen bytes of the text hold the rest, and the byte
            // before it.
            runsOn = MayRunOn(s + n - 16, 0) >> (16 - count);
        } else if (checks) {
            unsigned char tail[16] = {};
            std::memcpy(tail, block, count);
            runsOn = MayRunOn(tail, open) & ((1u << count) - 1);
        }
        if (runsOn == 0) {
            p = n >= 16 && words ? PutTail(p, s + n - 16, count, plain)
                                 : PutPlain<0>(p, block, count, plain);
            open = plain.opens[block[count - 1]] != 0;
        } else {
            for (std::size_t k = 0; k < count; ++k) p = Put(p, table[block[k]], open);
        }
    }
    openState = open;
    return p;
}

// UTF-8 text by the Windows-1251 rules: a character that Windows-1251 has
// takes that byte's action; any other, a reference of its own.  Runs of the
// former are turned into their Windows-1251 bytes and walked as those; what
// stops a run goes by the general rule.
class Utf8Walk {
public:
    Utf8Walk(const LineTables& tables, bool semi, bool hex, bool open)
        : table_(tables.utf8), plain_(tables.plainUtf8), semi_(semi), hex_(hex), open_(open) {}
    // Whether the text walked so far ends in an open reference.
    bool Open() const { return open_; }

    // Inlined as it was when a whole line was its only caller.
    [[gnu::always_inline]] char* Line(char* p, std::string_view line) {
        const auto* s = reinterpret_cast<const unsigned char*>(line.data());
        const std::size_t n = line.size();
        std::size_t i = 0;
        while (i < n) {
            const Cp1251Prefix run =
                Utf8ToCp1251Prefix(s + i, n - i, bytes_ + gathered_, sizeof(bytes_) - gathered_);
            i += run.read;
            gathered_ += run.written;
            if (run.stopped) {
                p = Flush(p);
                i = Char(p, s, n, i);
            } else if (i < n) {
                p = Flush(p);  // out of room
            }
        }
        return Flush(p);
    }

private:
    char* Flush(char* p) {
        if (gathered_ == 0) return p;
        p = WalkBytes(p, bytes_, gathered_, table_, plain_, open_);
        gathered_ = 0;
        return p;
    }

    // Any one character, or one byte that is not UTF-8, at s[i]; returns
    // where the next begins.
    std::size_t Char(char*& p, const unsigned char* s, std::size_t n, std::size_t i) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            p = Put(p, table_[b], open_);
            return i + 1;
        }
        const Utf8Char c =
            DecodeUtf8(std::string_view(reinterpret_cast<const char*>(s) + i, n - i));
        if (c.length == 0) {
            // Not UTF-8: kept as it came, a character of its own.
            *p++ = static_cast<char>(b);
            open_ = false;
            return i + 1;
        }
        const int byte = UnicodeToCp1251(c.cp);
        p = byte < 0 ? PutReference(p, c.cp, semi_, hex_, open_) : Put(p, table_[byte], open_);
        return i + c.length;
    }

    const ActionTable& table_;  // Utf8Table's
    const PlainTable& plain_;
    bool semi_, hex_;
    bool open_;
    unsigned char bytes_[512];  // the Windows-1251 bytes of a run
    std::size_t gathered_ = 0;
};

}  // namespace

LineConverter::LineConverter(const ConversionOptions& o, Encoding encoding)
    : tables_(&TablesFor(o)),
      utf8_(encoding == Encoding::Utf8),
      phpEnd_(o.PhpBox && !o.ListBox),
      semi_(o.SemiBox),
      hex_(o.HexBox) {
    if (o.ListBox) {
        prefix_ = ListItemOpening(o.LAlignBox, o.PhpBox, o.MPHtml5);
        suffix_ = o.PhpBox ? R"(</p></li>";)" : "</p></li>";
    } else if (o.PhpBox) {
        prefix_ = R"(echo ")";
        suffix_ = R"(";)";
    }
}

namespace {

// A line's body, or a piece of it, going on from open and leaving it for the
// next; inlined, so that a whole line's walk costs no call more.
[[gnu::always_inline]] inline char* WalkBody(char* p, std::string_view bytes,
                                             const LineTables& tables, bool utf8, bool semi,
                                             bool hex, bool& open) {
    if (utf8) {
        Utf8Walk walk(tables, semi, hex, open);
        p = walk.Line(p, bytes);
        open = walk.Open();
        return p;
    }
    return WalkBytes(p, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     tables.bytes, tables.plainBytes, open);
}

}  // namespace

char* LineConverter::Write(char* out, std::string_view line) const {
    char* p = out;
    // Most runs have no wrapping: no call to copy nothing.
    if (!prefix_.empty()) {
        std::memcpy(p, prefix_.data(), prefix_.size());
        p += prefix_.size();
    }
    char* const body = p;
    bool open = false;
    p = WalkBody(p, line, *tables_, utf8_, semi_, hex_, open);
    // echo prints the lines with nothing between them: an open reference at the
    // end would swallow a digit that starts the next line.
    if (phpEnd_ && EndsInOpenReference(std::string_view(body, p - body))) *p++ = ';';
    if (suffix_.empty()) return p;
    std::memcpy(p, suffix_.data(), suffix_.size());
    return p + suffix_.size();
}

char* LineConverter::Begin(char* out) const {
    if (prefix_.empty()) return out;
    std::memcpy(out, prefix_.data(), prefix_.size());
    return out + prefix_.size();
}

char* LineConverter::Piece(char* out, std::string_view piece, LineState& state) const {
    char* const end = WalkBody(out, piece, *tables_, utf8_, semi_, hex_, state.open);
    state.lookBack = LookBackAfter(state.lookBack, std::string_view(out, end - out));
    return end;
}

char* LineConverter::End(char* out, LineState state) const {
    if (phpEnd_ && IsOpenReference(state.lookBack)) *out++ = ';';
    if (suffix_.empty()) return out;
    std::memcpy(out, suffix_.data(), suffix_.size());
    return out + suffix_.size();
}

namespace {

// The bytes a look-back can read through: hex digits, '#' and 'x'.  Any
// other byte sets it, whatever came before.
bool IsLookBackByte(unsigned char c) {
    return IsDigitChar(c) || IsHexLetter(c) || c == '#' || c == 'x' || c == 'X';
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

LineState LineConverter::StateAfter(std::string_view piece, LineState before) const {
    // Every rule copies the look-back bytes as themselves, and none of them
    // leaves a reference open; any other character writes a byte that sets
    // the look-back, and sets the open state by itself.  So the state is that
    // of the last other character, carried through the run after it.
    std::size_t run = piece.size();
    while (run > 0 && IsLookBackByte(static_cast<unsigned char>(piece[run - 1]))) --run;
    LineState state = before;
    if (run > 0) {
        // That character, from where it starts: in UTF-8, from the byte
        // before its continuation bytes, of which there are at most three.
        std::size_t from = run - 1;
        while (utf8_ && from > 0 && run - from < 4 &&
               IsContinuation(static_cast<unsigned char>(piece[from])))
            --from;
        char room[ConvertedRoom(4)];
        state = LineState{};
        Piece(room, piece.substr(from, run - from), state);
    }
    if (run < piece.size()) {
        // A ';' put in before the run's first byte sets the look-back, too.
        const auto first = static_cast<unsigned char>(piece[run]);
        if (state.open && tables_->bytes[first].kind == kCopyCheck)
            state.lookBack = LookBack::kNone;
        state.open = false;
        state.lookBack = LookBackAfter(state.lookBack, piece.substr(run));
    }
    return state;
}

char* WriteConvertedLine(char* out, std::string_view line, const ConversionOptions& o,
                         Encoding encoding) {
    return LineConverter(o, encoding).Write(out, line);
}

void AppendConvertedLine(std::string& out, std::string_view line, const ConversionOptions& o,
                         Encoding encoding) {
    const std::size_t start = out.size();
    out.resize(start + ConvertedRoom(line.size()));
    char* const begin = out.data() + start;
    out.resize(start +
               static_cast<std::size_t>(WriteConvertedLine(begin, line, o, encoding) - begin));
}

std::string ConvertLine(std::string_view line, const ConversionOptions& options,
                        Encoding encoding) {
    std::string out;
    AppendConvertedLine(out, line, options, encoding);
    return out;
}

std::string AsciiOnly(std::string_view cp1251Line, const ConversionOptions& o, bool& open) {
    std::string out(cp1251Line.size() * kMostOutputPerByte + kWriteSlack, '\0');
    char* const begin = out.data();
    out.resize(
        static_cast<std::size_t>(WalkActions(begin, cp1251Line, PassTableFor(o), open) - begin));
    return out;
}

LookBack LookBackAfter(LookBack before, std::string_view text) {
    std::size_t from = text.size();
    while (from > 0 && IsLookBackByte(static_cast<unsigned char>(text[from - 1]))) --from;
    LookBack b = before;
    if (from > 0) b = text[from - 1] == '&' ? LookBack::kAmp : LookBack::kNone;
    for (const char ch : text.substr(from)) {
        const auto c = static_cast<unsigned char>(ch);
        const bool x = c == 'x' || c == 'X';
        switch (b) {
            case LookBack::kAmp:
                b = c == '#' ? LookBack::kHash : LookBack::kNone;
                break;
            case LookBack::kHash:
                b = IsDigitChar(c) ? LookBack::kDecimal : x ? LookBack::kHashX : LookBack::kNone;
                break;
            case LookBack::kHashX:
            case LookBack::kHex:
                b = IsDigitChar(c) || IsHexLetter(c) ? LookBack::kHex : LookBack::kNone;
                break;
            case LookBack::kDecimal:
                b = IsDigitChar(c) ? LookBack::kDecimal : LookBack::kNone;
                break;
            case LookBack::kNone:
                break;
        }
    }
    return b;
}

}  // namespace zorvane
