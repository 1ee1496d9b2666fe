// SPDX-License-Identifier: MIT
#include "charset_declaration.h"

#include <algorithm>
#include <array>

namespace zorvane {

namespace {

// Searches the start of an HTML text for a charset given in a meta tag and compares its label with
// an output encoding. FindCharsetDeclaration walks the text, lets NextAttribute move one position
// through each meta tag, and gives content values to CharsetInContent. Positions found inside a
// value are added up, so the offset returned counts from the start of the whole text.
// ForeignDeclaration runs that search and keeps its result only when LabelNames does not accept
// the label.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Only a is folded, so b must already be lower case: "UTF-8" matches "utf-8", but not with the two
// swapped.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

// at must not lie past the end of text: the subtraction is unsigned and would wrap.
bool StartsWithLetters(std::string_view text, std::size_t at, std::string_view lower) {
    return text.size() - at >= lower.size() && SameLetters(text.substr(at, lower.size()), lower);
}

struct Attribute {
    std::string_view name, value;
    // Offset of the value's first byte, behind an opening quote; stays 0 when the attribute has no
    // value.
    std::size_t valueAt = 0;
};

// The attribute at text[at], moving at past it; nothing at the tag's end.
std::optional<Attribute> NextAttribute(std::string_view text, std::size_t& at) {
    while (at < text.size() && (IsSpace(text[at]) || text[at] == '/')) ++at;
    if (at >= text.size() || text[at] == '>') return std::nullopt;
    Attribute a;
    const std::size_t nameAt = at;
    // A '=' in first place counts as part of the name, so at least one byte is taken here and a
    // caller's loop cannot stand still.
    while (at < text.size() && !IsSpace(text[at]) && text[at] != '/' && text[at] != '>' &&
           (text[at] != '=' || at == nameAt)) {
        ++at;
    }
    a.name = text.substr(nameAt, at - nameAt);
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return a;
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at++];
        // Without a closing quote, find gives npos and the value runs to the end of the text; the
        // step over the quote is then left out.
        const std::size_t end = std::min(text.find(quote, at), text.size());
        a.valueAt = at;
        a.value = text.substr(at, end - at);
        at = end + (end < text.size());
    } else {
        a.valueAt = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '>') ++at;
        a.value = text.substr(a.valueAt, at - a.valueAt);
    }
    return a;
}

// The charset in a content attribute's "text/html; charset=koi8-r": where
// its label begins in value and how long it is.
std::optional<std::pair<std::size_t, std::size_t>> CharsetInContent(std::string_view value) {
    for (std::size_t at = 0; at + 7 <= value.size(); ++at) {
        if (!StartsWithLetters(value, at, "charset")) continue;
        std::size_t i = at + 7;
        while (i < value.size() && IsSpace(value[i])) ++i;
        // A "charset" with no '=' after it does not end the search: in "charset charset=utf8" the
        // second one is found.
        if (i >= value.size() || value[i] != '=') continue;
        ++i;
        while (i < value.size() && IsSpace(value[i])) ++i;
        char quote = 0;
        if (i < value.size() && (value[i] == '"' || value[i] == '\'')) quote = value[i++];
        std::size_t end = i;
        while (end < value.size() &&
               (quote ? value[end] != quote : !IsSpace(value[end]) && value[end] != ';')) {
            ++end;
        }
        // For "text/html; charset=koi8-r" the word begins at 11 and '=' is at 18, so this gives 19
        // and 6.
        return std::pair{i, end - i};
    }
    return std::nullopt;
}

}  // namespace

std::optional<CharsetDeclaration> FindCharsetDeclaration(std::string_view html) {
    const std::string_view text = html.substr(0, std::min(html.size(), kPrescanBytes));
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos) break;
            // Stops on the '>' of "-->", and the loop's own step moves past it.
            at = end + 2;
            continue;
        }
        // The byte after "<meta" must end the tag name, so "<metadata" is passed over.
        if (!StartsWithLetters(text, at, "<meta") || at + 5 >= text.size() ||
            !(IsSpace(text[at + 5]) || text[at + 5] == '/')) {
            continue;
        }
        std::size_t i = at + 5;
        bool pragma = false;
        std::optional<CharsetDeclaration> fromContent;
        while (const std::optional<Attribute> a = NextAttribute(text, i)) {
            // A charset attribute wins at once, even over a content attribute read earlier in the
            // same tag.
            if (SameLetters(a->name, "charset"))
                return CharsetDeclaration{std::string(a->value), a->valueAt};
            if (SameLetters(a->name, "http-equiv")) pragma = SameLetters(a->value, "content-type");
            if (SameLetters(a->name, "content") && !fromContent) {
                if (const auto found = CharsetInContent(a->value)) {
                    fromContent = CharsetDeclaration{
                        std::string(a->value.substr(found->first, found->second)),
                        a->valueAt + found->first};
                }
            }
        }
        // Decided only after the whole tag is read, so http-equiv and content may come in either
        // order; content without http-equiv="content-type" is dropped.
        if (pragma && fromContent) return fromContent;
        at = i;
    }
    return std::nullopt;
}

bool LabelNames(std::string_view label, Encoding encoding) {
    while (!label.empty() && IsSpace(label.front())) label.remove_prefix(1);
    while (!label.empty() && IsSpace(label.back())) label.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kUtf8 = {
        "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
    static constexpr std::array<std::string_view, 3> kCp1251 = {"cp1251", "windows-1251",
                                                                "x-cp1251"};
    // A label must match in full, so an empty one names neither encoding.
    const auto named = [&](const auto& labels) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](std::string_view l) { return SameLetters(label, l); });
    };
    return encoding == Encoding::Utf8 ? named(kUtf8) : named(kCp1251);
}

std::optional<CharsetDeclaration> ForeignDeclaration(std::string_view head,
                                                     const ConversionOptions& options,
                                                     Encoding encoding) {
    if (!options.HTMLBox || options.MPAscii) return std::nullopt;
    auto declared = FindCharsetDeclaration(head);
    // Only the first declaration counts; a later one that disagrees is not looked at.
    if (declared && LabelNames(declared->label, encoding)) return std::nullopt;
    return declared;
}

std::string_view CharsetLabel(Encoding encoding) {
    return encoding == Encoding::Utf8 ? "utf-8" : "windows-1251";
}

}  // namespace zorvane
