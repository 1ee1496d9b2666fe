// SPDX-License-Identifier: MIT
#include "engine/decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvane {

namespace {

#include "engine/decode_names.inc"

// The longest legacy name, the ones that match without ';'.
constexpr std::size_t kLongestLegacyName = 6;
// The longest name's letters and digits, without its ';'.
constexpr std::size_t kLongestNameRun = kLongestReferenceName - 1;

enum : unsigned char { kAlnum = 1, kDecimal = 2, kHex = 4 };

constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> c{};
    for (int b = '0'; b <= '9'; ++b) c[b] = kAlnum | kDecimal | kHex;
    for (int b = 'a'; b <= 'z'; ++b) c[b] = kAlnum | (b <= 'f' ? kHex : 0);
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = kAlnum | (b <= 'F' ? kHex : 0);
    return c;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

inline bool Is(char c, unsigned char what) {
    return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}
inline unsigned HexValue(char c) {
    const unsigned b = static_cast<unsigned char>(c);
    return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10;
}

// What the standard's table gives for 0x80 to 0x9F (Windows-1252); 0 keeps the value.
constexpr char32_t kC1[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::uint32_t kPastUnicode = 0x110000;

// The names in an open-addressed table: one probe for most look-ups.
class NameTable {
public:
    NameTable() {
        slots_.fill(-1);
        for (std::size_t i = 0; i < kNamedReferenceCount; ++i) {
            std::size_t at = Hash(kNamedReferences[i].name) & kMask;
            while (slots_[at] >= 0) at = (at + 1) & kMask;
            slots_[at] = static_cast<std::int16_t>(i);
        }
    }
    const NamedReference* Find(std::string_view name) const {
        for (std::size_t at = Hash(name) & kMask;; at = (at + 1) & kMask) {
            const int index = slots_[at];
            if (index < 0) return nullptr;
            if (kNamedReferences[index].name == name) return &kNamedReferences[index];
        }
    }

private:
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kMask = kSlots - 1;
    static std::uint32_t Hash(std::string_view s) {
        std::uint32_t h = 2166136261u;
        for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 13);
    }
    std::array<std::int16_t, kSlots> slots_;
};

const NameTable& Names() {
    static const NameTable table;
    return table;
}

// Writers of a decoded character; false (nothing written) when the charset
// lacks it.  Fast writes the character of a numeric reference of value from
// a table, for the common values; false when the value is not in it.
struct Utf8Writer {
    static bool Put(char32_t cp, char*& o) {
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            o[0] = static_cast<char>(0xC0 | (cp >> 6));
            o[1] = static_cast<char>(0x80 | (cp & 0x3F));
            o += 2;
        } else if (cp < 0x10000) {
            o[0] = static_cast<char>(0xE0 | (cp >> 12));
            o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o[2] = static_cast<char>(0x80 | (cp & 0x3F));
            o += 3;
        } else {
            o[0] = static_cast<char>(0xF0 | (cp >> 18));
            o[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            o[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o[3] = static_cast<char>(0x80 | (cp & 0x3F));
            o += 4;
        }
        return true;
    }
    static bool Put(char32_t a, char32_t b, char*& o) {
        Put(a, o);
        if (b != 0) Put(b, o);
        return true;
    }

    // The characters of the values below 0x800 as UTF-8, at most three
    // bytes, with their length in the top byte.
    static constexpr std::uint32_t kFastValues = 0x800;
    static const std::array<std::uint32_t, kFastValues>& Table() {
        static const auto table = [] {
            std::array<std::uint32_t, kFastValues> t{};
            for (std::uint32_t v = 0; v < kFastValues; ++v) {
                char bytes[4] = {};
                char* end = bytes;
                Put(NumericReferenceCharacter(v), end);
                std::memcpy(&t[v], bytes, 3);
                t[v] |= static_cast<std::uint32_t>(end - bytes) << 24;
            }
            return t;
        }();
        return table;
    }
    const std::array<std::uint32_t, kFastValues>& table = Table();
    bool Fast(std::uint32_t value, char*& o) const {
        if (value >= kFastValues) return false;
        const std::uint32_t entry = table[value];
        std::memcpy(o, &entry, 4);
        o += entry >> 24;
        return true;
    }
};

template <class Byte>
struct SingleByteWriter {
    Byte byte;
    bool Put(char32_t cp, char*& o) const {
        const int b = byte(cp);
        if (b < 0) return false;
        *o++ = static_cast<char>(b);
        return true;
    }
    bool Put(char32_t a, char32_t b, char*& o) const {
        const int x = byte(a);
        const int y = b == 0 ? 0 : byte(b);
        if (x < 0 || y < 0) return false;
        *o++ = static_cast<char>(x);
        if (b != 0) *o++ = static_cast<char>(y);
        return true;
    }
    bool Fast(std::uint32_t value, char*& o) const { return byte.Fast(value, o); }
};

// Windows-1251 with its Russian letters worked out inline, and the values
// up to the code page's last character (U+2122) in a table: 0 where the
// code page lacks the character (no value gives NUL).
struct Cp1251Byte {
    int operator()(char32_t cp) const {
        if (cp < 0x80) return static_cast<int>(cp);
        if (cp - 0x410 < 0x40) return static_cast<int>(cp - 0x350);
        return UnicodeToCp1251(cp);
    }
    static constexpr std::uint32_t kFastValues = 0x2123;
    static const std::array<unsigned char, kFastValues>& Table() {
        static const auto table = [] {
            std::array<unsigned char, kFastValues> t{};
            for (std::uint32_t v = 0; v < kFastValues; ++v)
                t[v] = static_cast<unsigned char>(
                    std::max(UnicodeToCp1251(NumericReferenceCharacter(v)), 0));
            return t;
        }();
        return table;
    }
    const std::array<unsigned char, kFastValues>& table = Table();
    bool Fast(std::uint32_t value, char*& o) const {
        if (value >= kFastValues || table[value] == 0) return false;
        *o++ = static_cast<char>(table[value]);
        return true;
    }
};
// UTF-8 of the characters a code page has.
struct Utf8WithinWriter {
    int (*encode)(char32_t);
    bool Put(char32_t cp, char*& o) const { return encode(cp) >= 0 && Utf8Writer::Put(cp, o); }
    bool Put(char32_t a, char32_t b, char*& o) const {
        return encode(a) >= 0 && (b == 0 || encode(b) >= 0) && Utf8Writer::Put(a, b, o);
    }
    bool Fast(std::uint32_t, char*&) const { return false; }
};

struct AnyByte {
    int (*encode)(char32_t);
    int operator()(char32_t cp) const { return encode(cp); }
    bool Fast(std::uint32_t, char*&) const { return false; }
};

inline void Copy(const char* from, const char* to, char*& o) {
    std::memcpy(o, from, static_cast<std::size_t>(to - from));
    o += to - from;
}

// The reference at p (*p == '&'), written at o; returns where the text goes on.
template <class Writer>
inline const char* Reference(const char* p, const char* end, const Writer& writer, char*& o) {
    const char* q = p + 1;
    if (q == end) {
        *o++ = '&';
        return q;
    }
    if (*q == '#') {
        ++q;
        const bool hex = q < end && (*q | 0x20) == 'x';
        if (hex) ++q;
        const char* digits = q;
        std::uint32_t value = 0;
        if (hex) {
            for (; q < end && Is(*q, kHex); ++q)
                value = std::min(value * 16 + HexValue(*q), kPastUnicode);
        } else {
            for (; q < end && Is(*q, kDecimal); ++q)
                value = std::min(value * 10 + static_cast<unsigned>(*q - '0'), kPastUnicode);
        }
        if (q == digits) {  // no digits: "&#" or "&#x" as written
            Copy(p, q, o);
            return q;
        }
        if (q < end && *q == ';') ++q;
        if (!writer.Put(NumericReferenceCharacter(value), o)) Copy(p, q, o);
        return q;
    }
    if (!Is(*q, kAlnum)) {
        *o++ = '&';
        return q;
    }
    const char* run = q;
    const char* limit =
        end - q > std::ptrdiff_t(kLongestNameRun + 1) ? q + kLongestNameRun + 1 : end;
    while (q < limit && Is(*q, kAlnum)) ++q;
    const auto length = static_cast<std::size_t>(q - run);
    const NameTable& names = Names();
    const NamedReference* found = nullptr;
    const char* after = q;
    if (length <= kLongestNameRun && q < end && *q == ';') {
        found = names.Find(std::string_view(run, length + 1));
        after = q + 1;
    }
    for (std::size_t n = std::min(length, kLongestLegacyName); found == nullptr && n >= 2; --n) {
        found = names.Find(std::string_view(run, n));
        after = run + n;
    }
    if (found == nullptr) {  // not a reference: as written, up to the run's end
        Copy(p, q, o);
        return q;
    }
    if (!writer.Put(found->first, found->second, o)) Copy(p, after, o);
    return after;
}

// The decimal reference at p when it has one to seven digits and the writer
// has its value in a table: its digits found and added up eight bytes at a
// time, with no branch on what they are.  16 bytes can be read at p.
// Returns nullptr, having written nothing, for the others.
template <class Writer>
inline const char* ShortDecimal(const char* p, const Writer& writer, char*& o) {
    std::uint64_t w;
    std::memcpy(&w, p + 2, 8);
    // A byte is a digit when its high nibble is 3 and stays 3 with 6 added;
    // a carry out of a byte past the first non-digit does not matter.
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
    const std::uint64_t other =
        ((w & kHigh) ^ kThrees) | (((w + 0x0606060606060606) & kHigh) ^ kThrees);
    const int digits = std::countr_zero(other | (std::uint64_t{1} << 63)) >> 3;
    // The digits moved to the top, zeros before them, added up in pairs.
    std::uint64_t v = (w << (56 - 8 * digits) << 8) & 0x0F0F0F0F0F0F0F0F;
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    const auto value =
        static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
    const char* q = p + 2 + digits;
    q += *q == ';';
    const bool shape = p[1] == '#' && digits > 0 && other != 0;
    if (!shape || !writer.Fast(value, o)) return nullptr;
    return q;
}

// The same for a hexadecimal reference ("&#x" and one to seven hexadecimal
// digits): which bytes are digits from range tests that cannot carry from one
// byte into the next, their values packed in pairs.
template <class Writer>
inline const char* ShortHex(const char* p, const Writer& writer, char*& o) {
    std::uint64_t w;
    std::memcpy(&w, p + 3, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = 0x80 * kOnes;
    const std::uint64_t low7 = w & ~kHighBits, ascii = ~w & kHighBits;
    // A byte at least x has its high bit set after adding 0x80 - x.
    const auto atLeast = [low7](unsigned x) { return (low7 + (0x80 - x) * kOnes) & kHighBits; };
    const std::uint64_t digit = atLeast('0') & ~atLeast('9' + 1) & ascii;
    const std::uint64_t folded = (w | 0x20 * kOnes) & ~kHighBits;
    const std::uint64_t letter =
        ((folded + (0x80 - 'a') * kOnes) & ~((folded + (0x80 - 'f' - 1) * kOnes)) & kHighBits) &
        ascii;
    const std::uint64_t other = ~(digit | letter) & kHighBits;
    const int digits = std::countr_zero(other | (std::uint64_t{1} << 63)) >> 3;
    // Each digit's value, moved to the top and turned round, so that the
    // last digit is the lowest byte; then pairs of nibbles, bytes, halves.
    const std::uint64_t nibbles = (w & 0x0F * kOnes) + (letter >> 7) * 9;
    std::uint64_t v = __builtin_bswap64(nibbles << (56 - 8 * digits) << 8);
    v = (v | v >> 4) & 0x00FF00FF00FF00FF;
    v = (v | v >> 8) & 0x0000FFFF0000FFFF;
    const auto value = static_cast<std::uint32_t>(v | v >> 16);
    const char* q = p + 3 + digits;
    q += *q == ';';
    const bool shape = p[1] == '#' && digits > 0 && other != 0;
    if (!shape || !writer.Fast(std::min(value, kPastUnicode), o)) return nullptr;
    return q;
}

template <LineEnds kEnds, class Writer>
char* Decode(const char* p, const char* end, const Writer& writer, char* o) {
#if defined(__SSE2__)
    // 64 bytes a step: where the references and breaks are is found for the
    // whole block at once, so that reading one need not wait for the one
    // before it; the plain text between them is copied 16 bytes a store,
    // which o has room for.
    const __m128i amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const auto specials = [&](const char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_cmpeq_epi8(v, amp);
        if constexpr (kEnds != LineEnds::Keep)
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)));
    };
    const auto copy = [](const char* from, const char* to, char*& out) {
        for (const char* at = from; at < to; at += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (at - from)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        out += to - from;
    };
    // Room to read a reference's 16 bytes past the block's end.
    while (end - p >= 64 + 16) {
        std::uint64_t mask =
            specials(p) | specials(p + 16) << 16 | specials(p + 32) << 32 | specials(p + 48) << 48;
        const char* at = p;  // read up to here
        while (mask != 0) {
            const char* s = p + std::countr_zero(mask);
            mask &= mask - 1;
            if (s < at) continue;  // the LF of a CR LF
            // Most gaps are a space or nothing: one store, no branch on its length.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
            if (s - at > 16) {
                char* rest = o + 16;
                copy(at + 16, s, rest);
            }
            o += s - at;
            if (*s == '&') {
                const char* q =
                    (s[2] | 0x20) == 'x' ? ShortHex(s, writer, o) : ShortDecimal(s, writer, o);
                if (q == nullptr) {
                    // Through a copy, so that o itself stays in a register.
                    char* written = o;
                    q = Reference(s, end, writer, written);
                    o = written;
                }
                at = q;
            } else {
                // CR LF, LF or a lone CR: one break.
                at = s + ((*s == '\r' && s[1] == '\n') ? 2 : 1);
                if constexpr (kEnds == LineEnds::CrLf) *o++ = '\r';
                *o++ = '\n';
            }
        }
        if (at < p + 64) {
            copy(at, p + 64, o);
            at = p + 64;
        }
        p = at;
    }
#endif
    while (p < end) {
        if (*p == '&') {
            p = Reference(p, end, writer, o);
            continue;
        }
        if (kEnds != LineEnds::Keep && (*p == '\r' || *p == '\n')) {
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            if constexpr (kEnds == LineEnds::CrLf) *o++ = '\r';
            *o++ = '\n';
            continue;
        }
        *o++ = *p++;
    }
    return o;
}

template <class Writer>
char* DecodeWith(std::string_view text, LineEnds ends, const Writer& writer, char* out) {
    const char* p = text.data();
    const char* end = p + text.size();
    switch (ends) {
        case LineEnds::Keep:
            return Decode<LineEnds::Keep>(p, end, writer, out);
        case LineEnds::CrLf:
            return Decode<LineEnds::CrLf>(p, end, writer, out);
        case LineEnds::Lf:
            break;
    }
    return Decode<LineEnds::Lf>(p, end, writer, out);
}

}  // namespace

DecodeCharset DecodeCharset::Windows1251() { return {&UnicodeToCp1251}; }
DecodeCharset DecodeCharset::Utf8Within1251() { return {&UnicodeToCp1251, true}; }

char32_t NumericReferenceCharacter(std::uint32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F && kC1[value - 0x80] != 0) return kC1[value - 0x80];
    return value;
}

const NamedReference* FindNamedReference(std::string_view name) { return Names().Find(name); }
std::size_t NamedReferenceCount() { return kNamedReferenceCount; }
const NamedReference& NamedReferenceAt(std::size_t index) { return kNamedReferences[index]; }

char* DecodeText(std::string_view text, DecodeCharset charset, LineEnds ends, char* out) {
    if (charset.singleByte == nullptr) return DecodeWith(text, ends, Utf8Writer{}, out);
    if (charset.utf8) return DecodeWith(text, ends, Utf8WithinWriter{charset.singleByte}, out);
    if (charset.singleByte == &UnicodeToCp1251)
        return DecodeWith(text, ends, SingleByteWriter<Cp1251Byte>{}, out);
    return DecodeWith(text, ends, SingleByteWriter<AnyByte>{{charset.singleByte}}, out);
}

void AppendDecoded(std::string_view text, DecodeCharset charset, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + DecodedRoom(text.size()));
    char* end = DecodeText(text, charset, LineEnds::Keep, out.data() + at);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string DecodeReferences(std::string_view text, DecodeCharset charset) {
    std::string out;
    AppendDecoded(text, charset, out);
    return out;
}

std::size_t LastDecodeCut(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t run = size;
    while (run > 0 && (Is(text[run - 1], kAlnum) || text[run - 1] == '#')) --run;
    if (run > 0 && text[run - 1] == '&') {
        const std::string_view tail = text.substr(run);
        bool open = tail.size() <= kLongestNameRun;  // a name may still grow, or get its ';'
        if (!tail.empty() && tail[0] == '#') {
            std::size_t digits = 1;
            const bool hex = digits < tail.size() && (tail[digits] | 0x20) == 'x';
            if (hex) ++digits;
            while (digits < tail.size() && Is(tail[digits], hex ? kHex : kDecimal)) ++digits;
            open = digits == tail.size();
        }
        if (open) return run - 1;
    }
    if (size > 0 && text[size - 1] == '\r') return size - 1;
    return size;
}

// The stream: what can be decoded at once is, and an open reference at the
// end of a part is taken a byte at a time until it resolves.

void ReferenceStream::Decode(std::string_view text) {
    std::string decoded;
    std::size_t at = 0;
    while (at < text.size()) {
        if (state_ != State::Text) {
            at += Continue(text.substr(at));
            continue;
        }
        const std::string_view rest = text.substr(at);
        const std::size_t cut = LastDecodeCut(rest);
        decoded.clear();
        AppendDecoded(rest.substr(0, cut), charset_, decoded);
        if (!decoded.empty()) write_(decoded);
        at += cut;
        if (at == text.size()) break;
        if (text[at] == '&') {
            state_ = State::Amp;
            held_.assign(1, '&');
        } else {
            write_(text.substr(at, 1));  // a CR, written as it is
        }
        ++at;
    }
}

std::size_t ReferenceStream::Continue(std::string_view text) {
    std::size_t at = 0;
    if (state_ == State::Text) {
        if (text.empty() || text[0] != '&') return 0;
        state_ = State::Amp;
        held_.assign(1, '&');
        at = 1;
    }
    while (at < text.size() && state_ != State::Text) {
        if (state_ == State::Digits && value_ == 0 && text[at] == '0') {
            // Leading zeros, counted as a run.
            std::size_t end = at;
            while (end < text.size() && text[end] == '0') ++end;
            zeros_ += end - at;
            at = end;
            continue;
        }
        if (state_ == State::Digits && (passing_ || dropping_)) {
            // Digits past U+10FFFF go on as a run, written as they are or dropped.
            std::size_t end = at;
            while (end < text.size() && Is(text[end], hex_ ? kHex : kDecimal)) ++end;
            if (passing_ && end > at) write_(text.substr(at, end - at));
            if (end == text.size()) return end;
            at = end;
        }
        if (Take(text[at])) ++at;
    }
    return at;
}

void ReferenceStream::Finish() {
    switch (state_) {
        case State::Text:
            return;
        case State::Digits:
            ResolveNumber(false);
            return;
        default:
            ResolveText(held_);
            return;
    }
}

bool ReferenceStream::Take(char c) {
    switch (state_) {
        case State::Text:
            break;
        case State::Amp:
            if (c == '#') {
                held_ += c;
                state_ = State::Hash;
                return true;
            }
            if (Is(c, kAlnum)) {
                held_ += c;
                state_ = State::Named;
                return true;
            }
            break;
        case State::Hash:
        case State::HexMark:
            if (state_ == State::Hash && (c | 0x20) == 'x') {
                held_ += c;
                hex_ = true;
                state_ = State::HexMark;
                return true;
            }
            if (state_ == State::Hash) hex_ = false;
            if (Is(c, hex_ ? kHex : kDecimal)) {
                state_ = State::Digits;
                zeros_ = 0;
                value_ = 0;
                passing_ = dropping_ = false;
                AddDigit(c);
                return true;
            }
            break;
        case State::Digits:
            if (Is(c, hex_ ? kHex : kDecimal)) {
                AddDigit(c);
                return true;
            }
            ResolveNumber(c == ';');
            return c == ';';
        case State::Named:
            if (Is(c, kAlnum) && held_.size() <= kLongestNameRun + 1) {
                held_ += c;
                return true;
            }
            if (c == ';' && held_.size() <= kLongestNameRun + 1) {
                held_ += c;
                ResolveText(held_);
                return true;
            }
            ResolveText(held_);
            return false;
    }
    ResolveText(held_);  // '&', '&#' or '&#x' before something else: as written
    return false;
}

void ReferenceStream::AddDigit(char c) {
    if (passing_) {
        write_(std::string_view(&c, 1));
        return;
    }
    if (dropping_) return;
    if (c == '0' && value_ == 0) {
        ++zeros_;
        return;
    }
    held_ += c;
    value_ = std::min(value_ * (hex_ ? 16 : 10) + HexValue(c), kPastUnicode);
    if (value_ == kPastUnicode) {
        // U+FFFD whatever follows: written now as it comes, or dropped.
        if (charset_.Holds(0xFFFD)) {
            dropping_ = true;
        } else {
            WriteHeld();
            passing_ = true;
        }
    }
}

void ReferenceStream::WriteHeld() {
    const std::size_t prefix = hex_ ? 3 : 2;
    write_(std::string_view(held_).substr(0, prefix));
    static constexpr char kZeros[] =
        "0000000000000000000000000000000000000000000000000000000000000000";
    for (std::uint64_t left = zeros_; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 64));
        write_(std::string_view(kZeros, n));
        left -= n;
    }
    write_(std::string_view(held_).substr(prefix));
}

void ReferenceStream::ResolveNumber(bool semicolon) {
    state_ = State::Text;
    const char32_t cp = NumericReferenceCharacter(value_);
    if (passing_) {
        if (semicolon) write_(";");
        return;
    }
    if (charset_.Holds(cp)) {
        std::string one;
        AppendUtf8(one, cp);
        if (!charset_.WritesUtf8()) one.assign(1, static_cast<char>(charset_.singleByte(cp)));
        write_(one);
        return;
    }
    WriteHeld();
    if (semicolon) write_(";");
}

void ReferenceStream::ResolveText(std::string_view text) {
    state_ = State::Text;
    std::string decoded;
    AppendDecoded(text, charset_, decoded);
    write_(decoded);
}

}  // namespace zorvane
