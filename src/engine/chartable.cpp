// SPDX-License-Identifier: MIT
#include "chartable.h"

namespace zorvane {

namespace {

// Fills the table that pairs an entry number with a Windows-1251 byte, and writes entries or code
// points as HTML references, TerminatedForm building on OpenForm.
constexpr std::array<unsigned char, kCharTableSize> MakeCharTable() {
    std::array<unsigned char, kCharTableSize> table{};
    for (int k = 0; k < 64; ++k) table[k] = static_cast<unsigned char>(0xC0 + k);
    table[64] = 0xA8;
    table[65] = 0xB8;
    table[66] = '"';
    table[67] = '&';
    table[68] = '<';
    table[69] = '>';
    return table;
}

// In the order of entries 66 to 69, since OpenForm subtracts kFirstNamedEntry to index it.
constexpr std::string_view kNamed[] = {"&quot;", "&amp;", "&lt;", "&gt;"};

}  // namespace

const std::array<unsigned char, kCharTableSize> CharTable = MakeCharTable();

int CharIndex(unsigned char c) {
    for (int k = 0; k < kCharTableSize; ++k) {
        if (CharTable[k] == c) return k;
    }
    return -1;
}

std::string HexCode(unsigned n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Runs at least once, so 0 gives "0"; 1046 yields 6, 1, 4, each put in front.
    do {
        digits.insert(digits.begin(), kDigits[n % 16]);
        n /= 16;
    } while (n != 0);
    return digits;
}

int CodePoint(int entry) {
    if (entry == 64) return 1025;
    if (entry == 65) return 1105;
    // Entries 0 to 63 follow Unicode order from 1040, so entry 6 is 1046.
    return 1040 + entry;
}

std::string NumericReference(char32_t cp, bool hex) {
    return hex ? "&#x" + HexCode(static_cast<unsigned>(cp)) : "&#" + std::to_string(cp);
}

std::string OpenForm(int entry, bool hex) {
    if (entry >= kFirstNamedEntry) return std::string(kNamed[entry - kFirstNamedEntry]);
    return NumericReference(static_cast<char32_t>(CodePoint(entry)), hex);
}

std::string TerminatedForm(int entry, bool hex) {
    std::string form = OpenForm(entry, hex);
    // Named forms already end in ';'.
    if (entry < kFirstNamedEntry) form += ';';
    return form;
}

}  // namespace zorvane
