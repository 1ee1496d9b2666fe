// SPDX-License-Identifier: MIT
#pragma once

// The texts that the client tests convert and hand to a browser, to PHP and to
// Python: Windows-1251 lines, and UTF-8 lines of all of Unicode, drawn from a
// fixed seed, so that a failure names the same text on every run and every machine.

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

// UTF-8 lines, none with a line break or a NUL: a sample of every plane (its
// ends, U+FFFD, the noncharacters and the edges of UTF-8's lengths among them),
// combining marks on Russian and Latin letters, the no-break space, «», — and
// their kin, emoji with skin-tone modifiers and ZWJ sequences, flags, keycaps,
// every C1 control U+0080-U+009F, the 66 Russian letters, ASCII's markup and
// controls, each of those before a digit, a hex letter and ';', random lines
// of all of these, and empty lines.
std::vector<std::string> MakeUnicodeLines();

// One UTF-8 line of such random text, a few hundred kilobytes long, which a
// chunked reader must cut among multi-byte characters.
std::string MakeLongUnicodeLine();

// The lines as one text, each ended by LF, CR or CR LF in turn (so that a lone
// CR is never followed by an LF that would merge the two breaks).
std::string WithEveryBreak(const std::vector<std::string>& lines);

}  // namespace zorvane::clients
