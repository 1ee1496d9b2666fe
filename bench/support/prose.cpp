// SPDX-License-Identifier: MIT
#include "support/prose.h"

#include <string_view>

#include "engine/encoding.h"

namespace zorvane::bench {

namespace {

// Word draws from these with equal chance by index, so adding, removing or reordering entries
// changes the text that a given seed produces.
constexpr std::string_view kWords[] = {
    "и",     "в",        "не",     "на",      "я",       "быть",    "он",      "с",      "что",
    "а",     "по",       "это",    "она",     "этот",    "к",       "но",      "они",    "мы",
    "как",   "из",       "у",      "который", "то",      "за",      "свой",    "весь",   "год",
    "от",    "так",      "о",      "для",     "ты",      "же",      "все",     "тот",    "мочь",
    "вы",    "человек",  "такой",  "его",     "сказать", "только",  "или",     "ещё",    "бы",
    "себя",  "один",     "уже",    "до",      "время",   "если",    "сам",     "когда",  "другой",
    "вот",   "говорить", "наш",    "мой",     "знать",   "стать",   "при",     "чтобы",  "дело",
    "жизнь", "кто",      "первый", "очень",   "два",     "день",    "её",      "новый",  "рука",
    "даже",  "раз",      "где",    "там",     "под",     "можно",   "после",   "работа", "без",
    "самый", "потом",    "надо",   "хотеть",  "слово",   "идти",    "большой", "должен", "место",
    "иметь", "ничто",    "Москва", "Россия",  "Ёлкин",   "сегодня",
};

// The words are all in the code page.
std::string ToCp1251(std::string_view utf8) {
    std::string out;
    // Each pass decodes one character at the front and drops its bytes, so a Cyrillic letter's two
    // UTF-8 bytes become one.
    while (!utf8.empty()) {
        const Utf8Char c = DecodeUtf8(utf8);
        out += static_cast<char>(UnicodeToCp1251(c.cp));
        utf8.remove_prefix(c.length);
    }
    return out;
}

// In Windows-1251 the letters а to я are 0xE0 to 0xFF and their capitals lie 0x20 lower, so 0xE0
// becomes 0xC0. The letter ё lies outside that range and needs its own case. Digits, quotes and
// capitals come back unchanged.
char Capital(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xE0) return static_cast<char>(b - 0x20);
    if (b == 0xB8) return '\xA8';  // ё
    return c;
}

}  // namespace

// The words are converted once here, so that Word only has to copy them.
Prose::Prose(unsigned seed) : random_(seed) {
    for (const auto w : kWords) words_.push_back(ToCp1251(w));
}

// One roll of 0 to 99 picks the shape: 0 to 3 a number from 1 to 2024, 4 and 5 "Ту" with a number
// from 100 to 199, 6 and 7 a word in quotes, and the rest a plain word.
std::string Prose::Word() {
    const auto roll = random_() % 100;
    if (roll < 4) return std::to_string(1 + random_() % 2024);
    if (roll < 6) return ToCp1251("Ту") + std::to_string(100 + random_() % 100);
    std::string w = words_[random_() % words_.size()];
    if (roll < 8) return "\xAB" + w + "\xBB";  // «»
    return w;
}

std::string Prose::Line() {
    // The target is 70 to 90 bytes, one per character. The last word and its punctuation are added
    // whole, so a line can run past it.
    const std::size_t target = 70 + random_() % 21;
    std::string line;
    while (line.size() < target) {
        if (!line.empty()) line += ' ';
        std::string w = Word();
        // The flag is a member, so a sentence can run on into the next line. A quoted word starts
        // with the quote mark and so stays in small letters.
        if (sentenceStart_) w[0] = Capital(w[0]);
        sentenceStart_ = false;
        line += w;
        const auto roll = random_() % 100;
        if (roll < 10) {
            line += '.';
            sentenceStart_ = true;
        } else if (roll < 18) {
            line += ',';
        } else if (roll < 20) {
            line += " \x97";  // —
        }
    }
    return line;
}

// Only the bytes of the lines count towards the total, not any line breaks the caller adds. The
// last line is kept whole, so the total can exceed bytes; zero gives an empty vector.
std::vector<std::string> ProseLines(std::size_t bytes, unsigned seed) {
    Prose prose(seed);
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
        lines.push_back(prose.Line());
        total += lines.back().size();
    }
    return lines;
}

}  // namespace zorvane::bench
