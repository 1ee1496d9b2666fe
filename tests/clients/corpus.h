#pragma once

// The texts that the client tests convert and hand to a browser and to PHP:
// Windows-1251 lines drawn from a fixed seed, so that a failure names the same
// text on every run and every machine.

#include <string>
#include <string_view>
#include <vector>

namespace zorvane::clients {

// What a character is to the converter and to a browser reading the output.
enum class CharClass {
    Letter,      // one of the 66 Russian letters
    Digit,       // ends an open decimal reference
    HexLetter,   // a-f, A-F: ends an open hexadecimal reference
    OtherLatin,  // g-z, G-Z
    Semicolon,
    Amp,
    Lt,
    Gt,
    Quote,
    Dollar,     // escaped in PHP mode
    Backslash,  // escaped in PHP mode
    Hash,       // with & it looks like a reference
    Blank,
};
inline constexpr int kCharClassCount = 13;

// The class of a byte the corpus uses.
CharClass ClassOf(unsigned char c);

// One text: its lines, Windows-1251, without line breaks.
struct Text {
    std::vector<std::string> lines;

    // The lines with between put between them.
    std::string Joined(std::string_view between) const;
};

// The 66 Russian letters: А..я (C0..FF), then Ё (A8) and ё (B8).
std::string_view RussianLetters();
bool IsRussianLetter(unsigned char c);

// A few hundred texts: every ordered pair of classes side by side in a line
// and across a line break, a letter and a digit or hex letter around each
// non-letter, all 66 letters, the empty texts, then random lines.
std::vector<Text> MakeTexts();

}  // namespace zorvane::clients
