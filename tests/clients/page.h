#pragma once

// Test pages for a browser: a head declaring a charset, one <div> per text, and
// a script that replaces the body by the text of every <div> as code-point
// numbers, so that --dump-dom gives back exactly what the browser shows.
//   PageHead("koi8-r") + PageItem("t0", "&#1046;5") + PageTail()
// dumps as "KOI8-R\nt0 1046 53".

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane::clients {

std::string PageHead(std::string_view charset);
std::string PageItem(std::string_view id, std::string_view markup);
std::string PageTail();

// The opening and closing of an item, for markup that another program prints.
std::string ItemOpening(std::string_view id);
std::string ItemClosing();

struct Shown {
    std::string charset;                          // document.characterSet
    std::map<std::string, std::u32string> texts;  // by item id
};

// What the script left in a --dump-dom output; nothing when it did not run.
std::optional<Shown> ReadShown(std::string_view dom);

// Windows-1251 bytes as the code points they stand for.
std::u32string Decoded(std::string_view cp1251);

// Code points as UTF-8, for failure messages.
std::string Utf8(const std::u32string& text);

bool IsAscii(std::string_view bytes);

}  // namespace zorvane::clients
