/*
 * Builds the test texts from one table of character classes and a seeded generator. MakeTexts
 * creates its own Draw, so the generator's state lasts for one call, and adding or removing a draw
 * changes the texts made after it. The class pairs come first, then single characters set between
 * a letter and a digit or hex letter, the fixed texts and the random lines. ClassOf reads the same
 * table the other way, from byte to class, which lets a test check what the texts contain.
 */
#include "corpus.h"

#include <cstdint>
#include <random>

namespace zorvane::clients {

namespace {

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

constexpr int kPairTexts = kCharClassCount * kCharClassCount;
constexpr int kRandomTexts = 150;

// mt19937's sequence is fixed by the standard; the distributions are not, so
// the draws are reduced by hand.
class Draw {
public:
    // Gives 0 to n - 1; n must be positive, since the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }

    char Of(std::string_view set) { return set[static_cast<std::size_t>(Below(int(set.size())))]; }

    char Member(CharClass k) { return Of(kMembers[static_cast<int>(k)]); }

    CharClass WeightedClass() {
        int total = 0;
        for (const int w : kWeights) total += w;
        // The weights sum to 105, so r is 0 to 104. An r of 55 passes Letter, leaving 15, then
        // Digit, leaving 3; 3 is below 10, so HexLetter is chosen.
        int r = Below(total);
        for (int k = 0; k < kCharClassCount; ++k) {
            if (r < kWeights[k]) return static_cast<CharClass>(k);
            r -= kWeights[k];
        }
        return CharClass::Letter;
    }

    std::string Run(int maxLength) {
        std::string s;
        // The length is drawn once, from 0 to maxLength inclusive, so a run may be empty.
        for (int n = Below(maxLength + 1); n > 0; --n) s += Member(WeightedClass());
        return s;
    }

private:
    std::mt19937 gen_{20240611u};
};

}  // namespace

// No lines and a single empty line both join to an empty string.
std::string Text::Joined(std::string_view between) const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += between;
        out += lines[i];
    }
    return out;
}

std::string_view RussianLetters() { return kLetters; }

// Has to accept the same bytes as kLetters: the 64 from 0xC0 up and the two below them.
bool IsRussianLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

// A byte found in no class, such as a line feed, also comes out as Blank.
CharClass ClassOf(unsigned char c) {
    for (int k = 0; k < kCharClassCount; ++k) {
        if (kMembers[k].find(static_cast<char>(c)) != std::string_view::npos) {
            return static_cast<CharClass>(k);
        }
    }
    return CharClass::Blank;
}

std::vector<Text> MakeTexts() {
    Draw draw;
    std::vector<Text> texts;
    // 169 pair texts, 24 around a non-letter, 3 fixed and 150 random make 346, within the 348
    // reserved.
    texts.reserve(kPairTexts + 2 * kCharClassCount + kRandomTexts + 3);

    // Each pair within a line, then across the break between two lines.
    for (int a = 0; a < kCharClassCount; ++a) {
        for (int b = 0; b < kCharClassCount; ++b) {
            const auto ka = static_cast<CharClass>(a);
            const auto kb = static_cast<CharClass>(b);
            Text t;
            t.lines.push_back(draw.Run(3) + draw.Member(ka) + draw.Member(kb) + draw.Run(3));
            // ka ends this line and kb opens the next, so only the line break comes between them.
            t.lines.push_back(draw.Run(3) + draw.Member(ka));
            t.lines.push_back(draw.Member(kb) + draw.Run(3));
            texts.push_back(std::move(t));
        }
    }

    // What a letter's reference meets after one character that is not a letter.
    for (int m = 1; m < kCharClassCount; ++m) {
        const auto km = static_cast<CharClass>(m);
        for (const CharClass after : {CharClass::Digit, CharClass::HexLetter}) {
            Text t;
            t.lines.push_back(
                std::string{draw.Member(CharClass::Letter), draw.Member(km), draw.Member(after)});
            texts.push_back(std::move(t));
        }
    }

    Text all;
    all.lines.emplace_back(kLetters);
    for (const CharClass after : {CharClass::Digit, CharClass::HexLetter, CharClass::Semicolon}) {
        // Each of the 66 letters is followed by one drawn character, giving a line of 132 bytes.
        std::string line;
        for (const char letter : kLetters) {
            line += letter;
            line += draw.Member(after);
        }
        all.lines.push_back(std::move(line));
    }
    texts.push_back(std::move(all));

    texts.push_back(Text{});
    texts.push_back(Text{{""}});

    for (int i = 0; i < kRandomTexts; ++i) {
        Text t;
        for (int n = 1 + draw.Below(4); n > 0; --n) t.lines.push_back(draw.Run(40));
        texts.push_back(std::move(t));
    }
    return texts;
}

}  // namespace zorvane::clients
