#include "platform/core/codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace zorvane::platform {
namespace {

// Bytes 0x80 to 0xFF; 0x98 is undefined in the code page and kept as U+0098.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// The reverse direction runs over whole documents, so the two dense blocks
// (Latin-1 signs, Cyrillic) are direct tables and only the punctuation
// above them needs a search.  0 means "no byte": byte 0 is in the ASCII half.
struct Window {
    char32_t first;
    std::array<unsigned char, 0x60> bytes;
};

constexpr Window MakeWindow(char32_t first) {
    Window w{first, {}};
    for (int i = 0; i < 128; ++i) {
        const char32_t cp = kHighHalf[i];
        if (cp >= first && cp < first + w.bytes.size()) {
            w.bytes[cp - first] = static_cast<unsigned char>(0x80 + i);
        }
    }
    return w;
}

constexpr Window kLatin = MakeWindow(0x0080);
constexpr Window kCyrillic = MakeWindow(0x0400);

struct Pair {
    char16_t cp;
    unsigned char byte;
};

constexpr bool InWindow(const Window& w, char32_t cp) {
    return cp >= w.first && cp < w.first + w.bytes.size();
}

constexpr std::size_t CountOthers() {
    std::size_t n = 0;
    for (char16_t cp : kHighHalf) {
        if (!InWindow(kLatin, cp) && !InWindow(kCyrillic, cp)) ++n;
    }
    return n;
}

constexpr auto kOthers = [] {
    std::array<Pair, CountOthers()> others{};
    std::size_t n = 0;
    for (int i = 0; i < 128; ++i) {
        const char16_t cp = kHighHalf[i];
        if (!InWindow(kLatin, cp) && !InWindow(kCyrillic, cp)) {
            others[n++] = {cp, static_cast<unsigned char>(0x80 + i)};
        }
    }
    std::sort(others.begin(), others.end(),
              [](const Pair& a, const Pair& b) { return a.cp < b.cp; });
    return others;
}();

}  // namespace

char16_t Cp1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : kHighHalf[byte - 0x80];
}

std::optional<unsigned char> UnicodeToCp1251(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    for (const Window* w : {&kLatin, &kCyrillic}) {
        if (InWindow(*w, cp)) {
            const unsigned char byte = w->bytes[cp - w->first];
            if (byte == 0) return std::nullopt;
            return byte;
        }
    }
    const auto it = std::lower_bound(kOthers.begin(), kOthers.end(), cp,
                                     [](const Pair& p, char32_t c) { return p.cp < c; });
    if (it == kOthers.end() || it->cp != cp) return std::nullopt;
    return it->byte;
}

QString DecodeCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        *out++ = QChar(Cp1251ToUnicode(static_cast<unsigned char>(c)));
    }
    return text;
}

QString DecodeCp1251Breaks(std::string_view bytes) {
    // Output panes are megabytes of ASCII references: eight ASCII bytes
    // without a CR are widened as a block, the rest a byte at a time.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kCrs = kOnes * '\r';
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // A CR is dropped before an LF and is an LF anywhere else.
    const auto one = [&] {
        if (*p != '\r') {
            *out++ = Cp1251ToUnicode(static_cast<unsigned char>(*p));
        } else if (p + 1 == end || p[1] != '\n') {
            *out++ = u'\n';
        }
        ++p;
    };
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t x = word ^ kCrs;  // a zero byte where a CR was
        const bool hasCr = ((x - kOnes) & ~x & kHighBits) != 0;
        if ((word & kHighBits) == 0 && !hasCr) {
            for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(p[i]);
            out += 8;
            p += 8;
        } else {
            for (int i = 0; i < 8; ++i) one();
        }
    }
    while (p != end) one();
    text.truncate(out - begin);
    return text;
}

std::string EncodeCp1251(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const QChar* p = text.begin();
    const QChar* const end = text.end();
    while (p != end) {
        const char16_t unit = p->unicode();
        ++p;
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
            continue;
        }
        if (QChar::isHighSurrogate(unit) && p != end && p->isLowSurrogate()) {
            ++p;  // nothing outside the BMP is in the code page: one '?' per character
            bytes.push_back('?');
            continue;
        }
        // A lone surrogate finds no entry either, so it becomes '?' here.
        const auto byte = UnicodeToCp1251(unit);
        bytes.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return bytes;
}

}  // namespace zorvane::platform
