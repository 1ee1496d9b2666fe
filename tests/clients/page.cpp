/*
 * Writes pages whose script turns the text the browser parsed into numbers, and reads those
 * numbers back from the dumped DOM. Head, items and tail are joined in that order; ReadShown then
 * takes apart the rows the script left. The remaining functions convert or check text for
 * comparisons and messages.
 */
#include "page.h"

#include <sstream>

#include <QString>

#include "platform/core/codec.h"

namespace zorvane::clients {

namespace {

// Has to match the element the script creates as the browser writes it out, or ReadShown finds
// nothing.
constexpr std::string_view kShownOpening = "<pre id=\"shown\">";

// Array.from walks a string by code points, so a character outside the BMP
// would still come out as one number.
constexpr std::string_view kScript = R"(<script>
const rows = [document.characterSet];
for (const item of document.querySelectorAll("div.item")) {
  rows.push(item.id + Array.from(item.textContent, c => " " + c.codePointAt(0)).join(""));
}
document.body.textContent = "";
const shown = document.createElement("pre");
shown.id = "shown";
shown.textContent = rows.join("\n");
document.body.appendChild(shown);
</script>
)";

}  // namespace

std::string PageHead(std::string_view charset) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"" + std::string(charset) +
           "\"><title>Zorvane output</title></head>\n<body>\n";
}

// An id must hold no white space, because ReadShown takes the row's first word as the id.
std::string ItemOpening(std::string_view id) {
    return "<div class=\"item\" id=\"" + std::string(id) + "\">";
}

std::string ItemClosing() { return "</div>\n"; }

// The markup goes in unescaped, so that the browser's parser decodes its references.
std::string PageItem(std::string_view id, std::string_view markup) {
    return ItemOpening(id) + std::string(markup) + ItemClosing();
}

// The script runs as soon as it is parsed, so it has to follow the items.
std::string PageTail() { return std::string(kScript) + "</body></html>\n"; }

std::optional<Shown> ReadShown(std::string_view dom) {
    const auto begin = dom.find(kShownOpening);
    if (begin == std::string_view::npos) return std::nullopt;
    const auto end = dom.find("</pre>", begin);
    if (end == std::string_view::npos) return std::nullopt;
    std::istringstream rows(
        std::string(dom.substr(begin + kShownOpening.size(), end - begin - kShownOpening.size())));
    Shown shown;
    std::getline(rows, shown.charset);
    std::string row;
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        std::string id;
        fields >> id;
        // Makes the entry even when no numbers follow, so an empty item differs from an absent
        // one.
        std::u32string& text = shown.texts[id];
        unsigned long cp = 0;
        while (fields >> cp) text += static_cast<char32_t>(cp);
    }
    return shown;
}

std::u32string Decoded(std::string_view cp1251) {
    return platform::DecodeCp1251(cp1251).toStdU32String();
}

std::string Utf8(const std::u32string& text) {
    return QString::fromStdU32String(text).toStdString();
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, 0xC6 is -58 and would pass as ASCII without the cast.
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    }
    return true;
}

}  // namespace zorvane::clients
