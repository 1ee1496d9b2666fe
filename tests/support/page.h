// SPDX-License-Identifier: MIT
#pragma once

// Test pages for a browser: a head declaring a charset, one <div> per text, and
// a script that replaces the body by the text of every <div> as code-point
// numbers, so that --dump-dom gives back exactly what the browser shows.
//   PageHead("koi8-r") + PageItem("t0", "&#1046;5") + PageTail()
// dumps as "KOI8-R\nt0 1046 53".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::clients {

struct Charset {
    const char* declared;
    const char* reported;  // document.characterSet: proof the declaration took hold
};

// The code pages a page of Zorvane's output is served in: two Cyrillic ones,
// Western, Unicode and a double-byte one.  Browsers read ISO-8859-1 as Windows-1252.
inline constexpr Charset kCharsets[] = {{"windows-1251", "windows-1251"},
                                        {"koi8-r", "KOI8-R"},
                                        {"utf-8", "UTF-8"},
                                        {"iso-8859-1", "windows-1252"},
                                        {"shift_jis", "Shift_JIS"}};

std::string PageHead(std::string_view charset);
std::string PageItem(std::string_view id, std::string_view markup);
std::string PageTail();

// For a whole HTML document, to go before its </body>: the same result, with
// the items "title" (document.title), "text" (the body's innerText, the text as
// rendered) and "attributes" (every attribute value in the body, one a line).
std::string DocumentScript();

// A page of one frame for each file (each a page of the above, in the page's
// folder), so that one browser shows them all, each document in its own
// charset.  Once all have loaded, its result holds every frame's items with
// ids prefixed "f<k>.", which Frame gives back.
std::string FramesPage(const std::vector<std::filesystem::path>& frames);

// The opening and closing of an item, for markup that another program prints.
std::string ItemOpening(std::string_view id);
std::string ItemClosing();

struct Shown {
    std::string charset;                          // document.characterSet
    std::map<std::string, std::u32string> texts;  // by item id
};

// What the script left in a --dump-dom output; nothing when it did not run.
std::optional<Shown> ReadShown(std::string_view dom);

// What frame k of a FramesPage showed, its document.characterSet included.
Shown Frame(const Shown& frames, std::size_t k);

// Windows-1251 bytes as the code points they stand for.
std::u32string Decoded(std::string_view cp1251);

// What a browser shows for numeric references to these code points: it reads
// &#128;-&#159; as the Windows-1252 characters of those bytes, not as C1 controls.
std::u32string ShownAsReferences(std::u32string text);

// Code points as UTF-8, for failure messages.
std::string Utf8(const std::u32string& text);

bool IsAscii(std::string_view bytes);

}  // namespace zorvane::clients
