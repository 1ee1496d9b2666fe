// SPDX-License-Identifier: MIT
#include "detect/detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace zorvane::detect {

namespace {

#include "cyrillic_model.inc"

// Whether text is UTF-8 throughout; a sequence cut by the end of an
// incomplete sample counts as whole.
bool ValidUtf8(std::string_view text, bool complete) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        ++p;
        for (std::size_t i = 0; i < n; ++i, ++p) {
            if (p == end) return !complete;
            const unsigned char c = *p;
            if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return false;
        }
    }
    return true;
}

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// --- UTF-16 behind a byte-order mark ---------------------------------------

// A code unit that text in some language plausibly holds.
bool PlausibleUnit(char16_t u) {
    struct Range {
        char16_t first, last;
    };
    static constexpr Range kRanges[] = {
        {0x0009, 0x000A}, {0x000D, 0x000D}, {0x0020, 0x007E},
        {0x00A0, 0x024F}, {0x0370, 0x06FF},  // Greek, Cyrillic, Armenian, Hebrew, Arabic
        {0x0900, 0x0EFF},                    // the Indic scripts, Thai, Lao
        {0x10A0, 0x10FF}, {0x1E00, 0x1FFF}, {0x2000, 0x2BFF},  // punctuation and symbols
        {0x3000, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  // CJK
        {0xAC00, 0xD7A3},                                      // Hangul
        {0xFF00, 0xFFEF},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [u](const Range& r) { return u >= r.first && u <= r.last; });
}

bool IsSpaceUnit(char16_t u) {
    return u == 0x20 || u == 0x0A || u == 0x0D || u == 0x09 || u == 0x3000;
}

// Whether bytes (after the mark) read as UTF-16 text: whole units, at least
// one, every surrogate paired, nine units in ten plausible, some byte below
// 0x80 (in any script's text a unit now and then has one), and a longer text
// broken by a space or a line somewhere.  A Windows-1251 text that starts
// with "яю" (FF FE) reads as units of private use, surrogates and symbols
// instead, or, in capitals, as Hangul made of bytes above ASCII.
bool PlausibleUtf16(std::string_view bytes, bool bigEndian, bool complete) {
    if (complete && bytes.size() % 2 != 0) return false;
    const std::size_t units = bytes.size() / 2;
    if (units == 0 || std::all_of(bytes.begin(), bytes.end(), IsHigh)) return false;
    std::size_t plausible = 0;
    bool spaced = false;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units) {
                if (complete) return false;
                break;
            }
            const char16_t low = unit(i + 1);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            plausible += 2;
            ++i;
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (PlausibleUnit(u)) ++plausible;
        spaced = spaced || IsSpaceUnit(u);
    }
    if (units >= 16 && !spaced) return false;
    return plausible * 10 >= units * 9;
}

// Whether bytes are UTF-16 without a mark in the byte order given: Russian
// or Latin text, where every unit's high byte is 0x00 or 0x04 (Cyrillic)
// but for some punctuation (0x20xx, 0x21xx), nineteen units in twenty; no
// text in a single-byte code page has NULs or 0x04 bytes at every other place.
bool UnmarkedUtf16(std::string_view bytes, bool bigEndian, bool complete) {
    constexpr std::size_t kFewestUnits = 4;
    if (complete && bytes.size() % 2 != 0) return false;
    const std::size_t units = bytes.size() / 2;
    if (units < kFewestUnits) return false;
    std::size_t usual = 0, zeros = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        if (hi == 0x00) {
            ++zeros;
            usual += lo >= 0x20 || lo == '\t' || lo == '\n' || lo == '\r';
        } else {
            usual += hi == 0x04 || hi == 0x20 || hi == 0x21;
        }
    }
    return zeros > 0 && usual * 20 >= units * 19;
}

// --- the single-byte code pages ---------------------------------------------

constexpr std::uint8_t kBoundary = 0, kPunctuation = 1, kOdd = 2;
constexpr std::size_t kPages = kSingleByte.size();

// What a byte reads as in one code page, for the model.
enum Kind : std::uint8_t { kSmall, kCapital, kNotLetter };
struct ByteClass {
    std::uint8_t cls = kBoundary;
    Kind kind = kNotLetter;
    bool starts = false;     // a sentence or a line starts after it
    std::int16_t share = 0;  // a class that stands for many characters costs this as well
    bool operator==(const ByteClass&) const = default;
};
using ByteClasses = std::array<ByteClass, 256>;

char16_t LowerCyrillic(char16_t c) {
    if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
    if (c >= 0x0460 && c <= 0x04FF && c % 2 == 0) return static_cast<char16_t>(c + 1);
    return c;
}

ByteClass ClassOf(char16_t c) {
    ByteClass k;
    if (c < 0x80) {
        k.starts = c == u'.' || c == u'!' || c == u'?' || c == u'\n';
        return k;
    }
    const char16_t lower = LowerCyrillic(c);
    if (const auto letter = kModelLetters.find(lower); letter != std::u16string_view::npos) {
        k.cls = static_cast<std::uint8_t>(3 + letter);
        k.kind = lower != c ? kCapital : kSmall;
    } else if (const auto mark = kModelPunctuation.find(c); mark != std::u16string_view::npos) {
        k.cls = kPunctuation;
        k.share = kPunctuationShare[mark];
    } else {
        k.cls = kOdd;
        k.share = static_cast<std::int16_t>(kOddShare);
    }
    return k;
}

const std::array<ByteClasses, kPages>& PageClasses() {
    static const auto classes = [] {
        std::array<ByteClasses, kPages> all{};
        for (std::size_t p = 0; p < kPages; ++p) {
            const auto& page = CodePage(kSingleByte[p]);
            for (std::size_t b = 0; b < 256; ++b) all[p][b] = ClassOf(page[b]);
        }
        return all;
    }();
    return classes;
}

// The case shape of the word read so far; a word is a run of letters.
enum Shape : std::uint8_t { kNone, kOneCapital, kLower, kUpper, kCapitalised, kMixed };

// kShapeAfter[shape][kind]: a character that is no letter ends the word.
constexpr Shape kShapeAfter[6][3] = {
    {kLower, kOneCapital, kNone}, {kCapitalised, kUpper, kNone}, {kLower, kMixed, kNone},
    {kMixed, kUpper, kNone},      {kCapitalised, kMixed, kNone}, {kMixed, kMixed, kNone},
};

// One code page's reading of a text so far, scored by the model: each
// class after the two before it in its word, and each word's case shape.
class Reading {
public:
    explicit Reading(const ByteClasses& classes) : classes_(classes) {}

    void Read(const unsigned char* p, const unsigned char* end) {
        // In locals: the bytes read could alias the members for the compiler.
        const ByteClass* const classes = classes_.data();
        std::int64_t score = score_;
        unsigned before = before_, previous = previous_;
        Shape shape = shape_;
        bool start = start_, wordAtStart = wordAtStart_;
        for (; p != end; ++p) {
            const ByteClass k = classes[*p];
            if (k.cls == kBoundary) {
                start = start || k.starts;
                if (previous == kBoundary) continue;
            }
            score += kModelTriples[before][previous][k.cls] + k.share;
            if (k.kind == kNotLetter) {
                score += WordEnd(shape, wordAtStart);
            } else if (shape == kNone) {
                wordAtStart = start;
                start = false;
            }
            shape = kShapeAfter[shape][k.kind];
            // A boundary starts the next word's context afresh.
            before = k.cls == kBoundary ? kBoundary : previous;
            previous = k.cls;
        }
        score_ = score;
        before_ = static_cast<std::uint8_t>(before);
        previous_ = static_cast<std::uint8_t>(previous);
        shape_ = shape;
        start_ = start;
        wordAtStart_ = wordAtStart;
    }
    // The score with the text ended here.
    std::int64_t Score() const {
        if (previous_ == kBoundary) return score_;
        return score_ + kModelTriples[before_][previous_][kBoundary] +
               WordEnd(shape_, wordAtStart_);
    }

private:
    // What a word's case shape costs: capitals inside a word, or a capital
    // first where no sentence or line starts.
    static int WordEnd(Shape shape, bool atStart) {
        if (shape == kMixed) return kMixedCaseWord;
        if ((shape == kOneCapital || shape == kCapitalised) && !atStart) return kCapitalInside;
        return 0;
    }

    const ByteClasses& classes_;
    std::int64_t score_ = 0;
    std::uint8_t before_ = kBoundary, previous_ = kBoundary;
    Shape shape_ = kNone;
    bool start_ = true, wordAtStart_ = true;
};

// A reading this many nats (e^300 times less likely) behind the best one is
// out of the running: the rest of the sample is read only by the others.
constexpr std::int64_t kHopeless = std::int64_t{300} * kModelScale;
constexpr std::size_t kChunk = 4096;

// The scores of each code page's reading of text; the lowest possible for
// a reading put out of the running.
std::array<std::int64_t, kPages> Scores(std::string_view text) {
    const auto& classes = PageClasses();
    std::array<Reading, kPages> readings = {
        Reading(classes[0]), Reading(classes[1]), Reading(classes[2]),
        Reading(classes[3]), Reading(classes[4]), Reading(classes[5]),
    };
    std::array<std::int64_t, kPages> score{};
    std::array<bool, kPages> running;
    running.fill(true);
    // A page that reads every byte of the text as an earlier one does (KOI8-U
    // as KOI8-R for Russian) gives the same score, and the earlier wins ties.
    std::array<bool, 256> present{};
    for (const char c : text) present[static_cast<unsigned char>(c)] = true;
    for (std::size_t j = 1; j < kPages; ++j) {
        for (std::size_t i = 0; i < j && running[j]; ++i) {
            bool same = running[i];
            for (std::size_t b = 0x80; b < 256 && same; ++b)
                same = !present[b] || classes[i][b] == classes[j][b];
            if (same) {
                running[j] = false;
                score[j] = std::numeric_limits<std::int64_t>::min();
            }
        }
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        const auto* const stop = end - p > static_cast<std::ptrdiff_t>(kChunk) ? p + kChunk : end;
        for (std::size_t i = 0; i < kPages; ++i) {
            if (!running[i]) continue;
            readings[i].Read(p, stop);
            score[i] = readings[i].Score();
        }
        p = stop;
        const std::int64_t best = *std::max_element(score.begin(), score.end());
        std::size_t left = 0;
        for (std::size_t i = 0; i < kPages; ++i) {
            // A reading out of the running stops counting: it must not pass
            // the others as they read on.
            if (running[i] && best - score[i] >= kHopeless) {
                running[i] = false;
                score[i] = std::numeric_limits<std::int64_t>::min();
            }
            left += running[i];
        }
        if (left == 1) break;
    }
    return score;
}

// Fewer bytes above ASCII than this cannot tell the code pages apart.
constexpr std::size_t kFewestLetters = 3;

// Control characters beyond these in a hundred bytes: not text at all.
constexpr std::size_t kControlsPerHundred = 1;

bool IsControl(unsigned char b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
}

Charset SingleByte(std::string_view sample) {
    // One letter over and over reads as some word in every page, and bytes
    // that never stand side by side make no word of two letters (the dashes
    // and quotes of a text in English): nothing to tell either way.
    std::array<bool, 128> seen{};
    std::size_t high = 0, distinct = 0, controls = 0;
    bool pair = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const auto b = static_cast<unsigned char>(sample[i]);
        if (b < 0x80) {
            controls += IsControl(b);
            continue;
        }
        ++high;
        if (!std::exchange(seen[b - 0x80], true)) ++distinct;
        pair = pair || (i + 1 < sample.size() && IsHigh(sample[i + 1]));
    }
    if (high < kFewestLetters || distinct < 2 || !pair ||
        controls * 100 > sample.size() * kControlsPerHundred)
        return Charset::Windows1251;
    const auto score = Scores(sample);
    // The first of the best: Windows-1251 wins a tie, then KOI8-R over KOI8-U.
    const auto best = std::max_element(score.begin(), score.end());
    return kSingleByte[static_cast<std::size_t>(best - score.begin())];
}

}  // namespace

Detection Detect(std::string_view sample, bool complete) {
    Detection d;
    if (sample.starts_with("\xEF\xBB\xBF") && ValidUtf8(sample.substr(3), complete)) {
        d.charset = Charset::Utf8;
        d.markLength = 3;
        return d;
    }
    for (const bool bigEndian : {false, true}) {
        if (sample.starts_with(bigEndian ? "\xFE\xFF" : "\xFF\xFE") &&
            PlausibleUtf16(sample.substr(2), bigEndian, complete)) {
            d.charset = bigEndian ? Charset::Utf16BE : Charset::Utf16LE;
            d.markLength = 2;
            return d;
        }
    }
    for (const bool bigEndian : {false, true}) {
        if (UnmarkedUtf16(sample, bigEndian, complete)) {
            d.charset = bigEndian ? Charset::Utf16BE : Charset::Utf16LE;
            return d;
        }
    }
    if (std::none_of(sample.begin(), sample.end(), IsHigh)) {
        d.ascii = true;
        return d;
    }
    d.charset = ValidUtf8(sample, complete) ? Charset::Utf8 : SingleByte(sample);
    return d;
}

Detection DetectFile(std::string_view bytes) {
    std::size_t from = 0;
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                        bytes.starts_with("\xFE\xFF");
    const bool wide = bytes.substr(0, kFileSample).find('\0') != std::string_view::npos;
    if (!marked && !wide) {
        const auto letter = std::find_if(bytes.begin(), bytes.end(), IsHigh);
        from = static_cast<std::size_t>(letter - bytes.begin());
    }
    const std::string_view sample = bytes.substr(from, kFileSample);
    return Detect(sample, from + sample.size() == bytes.size());
}

}  // namespace zorvane::detect
