// SPDX-License-Identifier: MIT
#include "support/corpus.h"

#include <cstdint>
#include <random>

#include "platform/core/codec.h"
#include "support/page.h"

namespace zorvane::clients {

namespace {

// Builds the test texts by drawing characters from fixed sets with a seeded generator. kMembers
// and kWeights give each CharClass its characters and its share, and Draw turns the generator's
// numbers into characters, classes and short runs. MakeTexts returns Windows-1251 texts;
// MakeUnicodeLines and MakeLongUnicodeLine gather code points and encode them as UTF-8 at the end.
// Each of the three starts its own Draw with the same seed, so none depends on what ran before it,
// but within one of them an added or removed draw changes the random text that comes after.
constexpr std::string_view kLetters =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"
    "\xA8\xB8";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexLetters = "abcdefABCDEF";
constexpr std::string_view kOtherLatin = "ghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ";

// The members of each class, in the order of CharClass.
constexpr std::string_view kMembers[kCharClassCount] = {
    kLetters, kDigits, kHexLetters, kOtherLatin, ";", "&", "<", ">", "\"", "$", "\\", "#", " "};

// Random lines lean on letters, as Russian prose does, but keep every class
// frequent enough to meet every other one.
constexpr int kWeights[kCharClassCount] = {40, 12, 10, 8, 5, 4, 3, 3, 4, 3, 3, 2, 8};

// 13 * 13 = 169 ordered pairs, a class paired with itself included.
constexpr int kPairTexts = kCharClassCount * kCharClassCount;
constexpr int kRandomTexts = 150;

// mt19937's sequence is fixed by the standard; the distributions are not, so
// the draws are reduced by hand.
class Draw {
public:
    // Gives 0 to n - 1; n must be positive, as a remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }

    char Of(std::string_view set) { return set[static_cast<std::size_t>(Below(int(set.size())))]; }

    char Member(CharClass k) { return Of(kMembers[static_cast<int>(k)]); }

    CharClass WeightedClass() {
        int total = 0;
        for (const int w : kWeights) total += w;
        // The weights add up to 105, so r is 0 to 104 and the loop takes each class's share off it
        // in turn: r = 45 is past Letter's 40, leaves 5, and 5 < 12 gives Digit. Since r starts
        // below the sum, the loop returns before it runs out of classes.
        int r = Below(total);
        for (int k = 0; k < kCharClassCount; ++k) {
            if (r < kWeights[k]) return static_cast<CharClass>(k);
            r -= kWeights[k];
        }
        return CharClass::Letter;
    }

    char32_t Between(char32_t from, char32_t to) {
        // Both ends can be drawn, hence the + 1: 0x80 to 0x9F is a remainder by 32. to must not be
        // below from.
        return from + static_cast<char32_t>(gen_() % static_cast<std::uint32_t>(to - from + 1));
    }

    std::string Run(int maxLength) {
        std::string s;
        // The length is drawn once, 0 to maxLength, so a run can be empty.
        for (int n = Below(maxLength + 1); n > 0; --n) s += Member(WeightedClass());
        return s;
    }

private:
    std::mt19937 gen_{20240611u};
};

}  // namespace

std::string Text::Joined(std::string_view between) const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes before each line but the first, so nothing trails the last one. A
        // text with no lines and a text with one empty line both join to an empty string.
        if (i > 0) out += between;
        out += lines[i];
    }
    return out;
}

std::string_view RussianLetters() { return kLetters; }

bool IsRussianLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

CharClass ClassOf(unsigned char c) {
    for (int k = 0; k < kCharClassCount; ++k) {
        // The sets share no character, so the order of the search does not affect the answer. A
        // byte found in none of them falls through to Blank, the same class as the space.
        if (kMembers[k].find(static_cast<char>(c)) != std::string_view::npos) {
            return static_cast<CharClass>(k);
        }
    }
    return CharClass::Blank;
}

std::vector<Text> MakeTexts() {
    Draw draw;
    std::vector<Text> texts;
    // Slightly more than needed: 169 pair texts, 12 * 2 = 24 around a non-letter, 3 fixed ones and
    // 150 random ones make 346.
    texts.reserve(kPairTexts + 2 * kCharClassCount + kRandomTexts + 3);

    // Each pair within a line, then across the break between two lines.
    for (int a = 0; a < kCharClassCount; ++a) {
        for (int b = 0; b < kCharClassCount; ++b) {
            const auto ka = static_cast<CharClass>(a);
            const auto kb = static_cast<CharClass>(b);
            Text t;
            t.lines.push_back(draw.Run(3) + draw.Member(ka) + draw.Member(kb) + draw.Run(3));
            // This line ends with the first class and the next begins with the second, with no
            // filler between, so the pair meets exactly at the break.
            t.lines.push_back(draw.Run(3) + draw.Member(ka));
            t.lines.push_back(draw.Member(kb) + draw.Run(3));
            texts.push_back(std::move(t));
        }
    }

    // What a letter's reference meets after one character that is not a letter.
    for (int m = 1; m < kCharClassCount; ++m) {
        const auto km = static_cast<CharClass>(m);
        // The outer loop starts at 1 to skip Letter, which is class 0. Each text is three
        // characters, such as a letter, a semicolon and a digit.
        for (const CharClass after : {CharClass::Digit, CharClass::HexLetter}) {
            Text t;
            t.lines.push_back(
                std::string{draw.Member(CharClass::Letter), draw.Member(km), draw.Member(after)});
            texts.push_back(std::move(t));
        }
    }

    Text all;
    all.lines.emplace_back(kLetters);
    // One line for each follower, with all 66 letters in it: 132 bytes, letter and follower by
    // turns.
    for (const CharClass after : {CharClass::Digit, CharClass::HexLetter, CharClass::Semicolon}) {
        std::string line;
        for (const char letter : kLetters) {
            line += letter;
            line += draw.Member(after);
        }
        all.lines.push_back(std::move(line));
    }
    texts.push_back(std::move(all));

    // No lines at all, then one line that is empty: two different values of Text.
    texts.push_back(Text{});
    texts.push_back(Text{{""}});

    for (int i = 0; i < kRandomTexts; ++i) {
        Text t;
        // One to four lines, each of 0 to 40 characters.
        for (int n = 1 + draw.Below(4); n > 0; --n) t.lines.push_back(draw.Run(40));
        texts.push_back(std::move(t));
    }
    return texts;
}

namespace {

// What follows a character in the Unicode lines: what runs into an open
// reference, and what does not.
constexpr std::string_view kAfter = "0123456789abcdefABCDEF; x";

const std::u32string kMarks = U"\u0300\u0301\u0306\u0308\u0483\u0487\u1DC0\u20DD\uFE20";
const std::u32string kSpecials =
    U"\u00A0\u00AB\u00BB\u2014\u2013\u2026\u2116\u00A9\uFFFD\uFEFF\u200B\u200D\u00AD\u2028"
    U"\u2029\u202E\uFE0F\u2248\u4E2D\u00E9\u00EB\u03BB\u2192";
// Kept as whole strings, because a sequence of several code points holds together only when they
// stay side by side and in order.
const std::u32string kEmoji[] = {
    U"\U0001F600",
    U"\U0001F44D\U0001F3FD",
    U"\U0001F44B\U0001F3FF",
    U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
    U"\U0001F9D1\U0001F3FC\u200D\U0001F680",
    U"\U0001F3F3\uFE0F\u200D\U0001F308",
    U"\U0001F1F7\U0001F1FA",
    U"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
    U"\u2764\uFE0F",
    U"1\uFE0F\u20E3",
};
// Markup and the C0 controls other than the line breaks and NUL, and DEL.
const std::u32string kAsciiOdd = U"&<>\"';#\t\x01\x02\x07\x08\x0B\x0C\x0E\x1A\x1B\x1F\x7F";

// One code point for each byte of RussianLetters. MakeUnicodeLines indexes the result with
// Below(66), so it must keep at least 66.
std::u32string RussianLetters32() { return Decoded(RussianLetters()); }

// Windows-1251's characters that are neither ASCII nor Russian letters.
std::u32string Cp1251Others() {
    std::string bytes;
    for (int b = 0x80; b < 0xC0; ++b) {
        if (b != 0xA8 && b != 0xB8) bytes += static_cast<char>(b);
    }
    return Decoded(bytes);
}

// Each character, then one of what may follow it.
std::u32string EachBeforeAfter(Draw& draw, const std::u32string& chars) {
    // Works on single code points and would split a sequence, which is why the emoji get a loop of
    // their own in MakeUnicodeLines. The draws advance the caller's generator.
    std::u32string line;
    for (const char32_t c : chars) {
        line += c;
        line += static_cast<char32_t>(draw.Of(kAfter));
    }
    return line;
}

// A piece of text of the kind a random line is made of.
std::u32string Piece(Draw& draw, const std::u32string& russian, const std::u32string& others) {
    // r is a percentage and each test takes the share up to its bound: 35 in 100 are Russian
    // letters, the next 27 plain ASCII, and so on, the last 6 being kAsciiOdd. A piece is one code
    // point, except that an emoji may be several.
    const int r = draw.Below(100);
    if (r < 35) return {russian[static_cast<std::size_t>(draw.Below(int(russian.size())))]};
    if (r < 62) return {static_cast<char32_t>(draw.Of(" 0123456789abcdefxyzXYZ.,-"))};
    if (r < 68) return {others[static_cast<std::size_t>(draw.Below(int(others.size())))]};
    if (r < 73) return {kSpecials[static_cast<std::size_t>(draw.Below(int(kSpecials.size())))]};
    if (r < 76) return {kMarks[static_cast<std::size_t>(draw.Below(int(kMarks.size())))]};
    if (r < 81) return kEmoji[draw.Below(int(std::size(kEmoji)))];
    if (r < 86) {
        // The range is shortened by the 0x800 surrogates and the upper part is then moved past
        // them: 0xD7FF stays, 0xD800 becomes 0xE000 and 0xF7FF becomes 0xFFFF.
        const char32_t c = draw.Between(0x80, 0xFFFF - 0x800);
        return {c < 0xD800 ? c : c + 0x800};  // no surrogates
    }
    if (r < 91) return {draw.Between(0x10000, 0x10FFFF)};
    if (r < 94) return {draw.Between(0x80, 0x9F)};
    return {kAsciiOdd[static_cast<std::size_t>(draw.Below(int(kAsciiOdd.size())))]};
}

}  // namespace

std::vector<std::string> MakeUnicodeLines() {
    Draw draw;
    std::vector<std::u32string> lines;
    const std::u32string russian = RussianLetters32();
    const std::u32string others = Cp1251Others();

    // Every plane: its ends, its last two code points (noncharacters), and a
    // random sample; the BMP also at the edges of UTF-8's lengths and around
    // the surrogates.
    for (char32_t plane = 0; plane <= 0x10; ++plane) {
        const char32_t base = plane << 16;
        std::u32string chars = plane == 0 ? U"\x01\x7F\x80\u07FF\u0800\uD7FF\uE000\uFFFD"
                                          : std::u32string{base, base + 1, base + 0xFFFD};
        chars += {base + 0xFFFE, base + 0xFFFF};
        for (int i = 0; i < 24; ++i) {
            const char32_t c = draw.Between(base, base + 0xFFFF);
            // Zero and the surrogates can come up only in plane 0. Such a draw is dropped, not
            // repeated, so that plane may have fewer than 24 samples.
            if (c != 0 && (c < 0xD800 || c > 0xDFFF)) chars += c;
        }
        lines.push_back(EachBeforeAfter(draw, chars));
    }

    // Stress marks and breves on Russian words, marks stacked on Latin letters.
    lines.push_back(
        U"за\u0301мок замо\u0301к и\u0306 е\u0308лка a\u0300\u0301\u0302\u0303 "
        U"\u0438\u0306\u0301 \u0430\u0483\u0487");
    for (const char32_t mark : kMarks) {
        lines.push_back({russian[static_cast<std::size_t>(draw.Below(66))], mark,
                         static_cast<char32_t>(draw.Of(kAfter))});
    }

    lines.push_back(EachBeforeAfter(draw, kSpecials));
    std::u32string emoji;
    for (const std::u32string& e : kEmoji) {
        // The follower comes after the whole sequence, not inside it.
        emoji += e;
        emoji += static_cast<char32_t>(draw.Of(kAfter));
    }
    lines.push_back(emoji);

    std::u32string c1;
    for (char32_t c = 0x80; c <= 0x9F; ++c) c1 += c;
    // The 32 controls go in twice: here next to each other, then each with a follower.
    lines.push_back(c1);
    lines.push_back(EachBeforeAfter(draw, c1));

    lines.push_back(russian);
    for (const char32_t after : {U'5', U'0', U'a', U'F', U';'}) {
        std::u32string line;
        for (const char32_t letter : russian) line += {letter, after};
        lines.push_back(line);
    }
    lines.push_back(EachBeforeAfter(draw, others));
    lines.push_back(EachBeforeAfter(draw, kAsciiOdd));
    // Input that already holds references and tags as plain text, beside the real letter they
    // name: 0x416 is 1046.
    lines.push_back(U"&#1046; &#x416; &amp; &lt;b&gt; <b>\u0416</b> \"\u0416\" '\u0416'");

    lines.emplace_back();
    lines.push_back(U"   ");
    for (int i = 0; i < 200; ++i) {
        std::u32string line;
        // Up to 60 pieces, which can be more than 60 code points, as an emoji counts as one piece.
        for (int n = draw.Below(61); n > 0; --n) line += Piece(draw, russian, others);
        lines.push_back(line);
        if (i % 50 == 0) lines.emplace_back();
    }

    // Ends the list with a line that is not empty, whatever the random lines gave.
    lines.push_back(U"\u0416");

    std::vector<std::string> utf8;
    utf8.reserve(lines.size());
    // Encoding waits until here, so that everything above works in code points. No surrogate may
    // be among them, as it has no UTF-8 form.
    for (const std::u32string& line : lines) utf8.push_back(Utf8(line));
    return utf8;
}

std::string MakeLongUnicodeLine() {
    Draw draw;
    const std::u32string russian = RussianLetters32();
    const std::u32string others = Cp1251Others();
    // The length is counted in code points, not bytes. The last piece is kept whole, so the line
    // may pass 150,000 by a few.
    std::u32string line;
    while (line.size() < 150'000) line += Piece(draw, russian, others);
    return Utf8(line);
}

std::string WithEveryBreak(const std::vector<std::string>& lines) {
    constexpr std::string_view kBreaks[] = {"\n", "\r", "\r\n"};
    std::string text;
    // The order of the breaks matters when a line is empty: after a lone CR, an empty line adds CR
    // LF, and CR CR LF still reads as two breaks. With LF next instead, the two would merge into
    // one.
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + std::string(kBreaks[i % 3]);
    return text;
}

}  // namespace zorvane::clients
