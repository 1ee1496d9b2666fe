// SPDX-License-Identifier: MIT
#include "support/page.h"

#include <sstream>

#include <QString>

#include "platform/core/codec.h"

namespace zorvane::clients {

namespace {

// Writes pages whose script reports what the browser made of them, and reads that report back.
// PageHead, the items and PageTail make a page; its script gathers rows of an id and code-point
// numbers, then puts them in a pre element in place of the body. ReadShown finds that element in
// the dump by this exact opening tag, so the tag and kShowRows must change together. FramesPage
// gathers the rows of several such pages into one, and Frame picks one page's rows out again.
constexpr std::string_view kShownOpening = "<pre id=\"shown\">";

// Array.from walks a string by code points, so a character outside the BMP
// would still come out as one number.
constexpr std::string_view kScriptOpening = R"(<script>
const codes = text => Array.from(text, c => " " + c.codePointAt(0)).join("");
const rows = [document.characterSet];
)";

// ReadShown takes the id up to the first space, so an item's id must not contain whitespace.
constexpr std::string_view kItemRows = R"(
for (const item of document.querySelectorAll("div.item")) rows.push(item.id + codes(item.textContent));
)";

// Line breaks inside a value become the number 10, so each item stays on one row.
constexpr std::string_view kDocumentRows = R"(
const values = [];
for (const e of [document.body, ...document.body.querySelectorAll("*")]) {
  for (const a of e.attributes) values.push(a.value);
}
rows.push("title" + codes(document.title), "text" + codes(document.body.innerText),
          "attributes" + codes(values.join("\n")));
)";

// The frames have all run their scripts when the page's load event comes.
constexpr std::string_view kFrameRows = R"(
window.addEventListener("load", () => {
document.querySelectorAll("iframe").forEach((frame, k) => {
  const doc = frame.contentDocument;
  rows.push("f" + k + ".charset" + codes(doc.characterSet));
  const shown = doc.getElementById("shown");
  if (shown) for (const row of shown.textContent.split("\n").slice(1)) rows.push("f" + k + "." + row);
});
)";

// Emptying the body removes the items, so this must run after the rows are gathered.
constexpr std::string_view kShowRows = R"(
document.body.textContent = "";
const shown = document.createElement("pre");
shown.id = "shown";
shown.textContent = rows.join("\n");
document.body.appendChild(shown);
)";

// The parts run in this order inside one script. closing ends a block that rows leaves open: for
// kFrameRows it closes the load listener, so that kShowRows runs inside it, once the frames are
// done.
std::string Script(std::string_view rows, std::string_view closing = "") {
    return std::string(kScriptOpening) + std::string(rows) + std::string(kShowRows) +
           std::string(closing) + "</script>\n";
}

// The characters of Windows-1252 at 0x80-0x9F; the five bytes it leaves
// unassigned stay C1 controls.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string PageHead(std::string_view charset) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"" + std::string(charset) +
           "\"><title>Zorvane output</title></head>\n<body>\n";
}

std::string ItemOpening(std::string_view id) {
    return "<div class=\"item\" id=\"" + std::string(id) + "\">";
}

std::string ItemClosing() { return "</div>\n"; }

std::string PageItem(std::string_view id, std::string_view markup) {
    return ItemOpening(id) + std::string(markup) + ItemClosing();
}

std::string PageTail() { return Script(kItemRows) + "</body></html>\n"; }

std::string DocumentScript() { return Script(kDocumentRows); }

std::string FramesPage(const std::vector<std::filesystem::path>& frames) {
    std::string page = PageHead("utf-8");
    for (const auto& frame : frames)
        page += "<iframe src=\"" + frame.filename().string() + "\"></iframe>\n";
    return page + Script(kFrameRows, "});\n") + "</body></html>\n";
}

Shown Frame(const Shown& frames, std::size_t k) {
    // The dot keeps frame 1 apart from frame 10: "f10.t0" does not start with "f1.". The name
    // "charset" is taken by the frame's own row, so no item may use it.
    const std::string prefix = "f" + std::to_string(k) + ".";
    Shown frame;
    for (const auto& [id, text] : frames.texts) {
        if (!id.starts_with(prefix)) continue;
        if (id == prefix + "charset") {
            frame.charset = Utf8(text);
        } else {
            frame.texts[id.substr(prefix.size())] = text;
        }
    }
    return frame;
}

std::optional<Shown> ReadShown(std::string_view dom) {
    // The script's source does not contain this tag, so a page whose script did not run gives
    // nothing.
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
        // The entry is made before any number is read, so an item that showed nothing is present
        // with an empty text. The row "t0 1046 53" gives t0 the two characters U+0416 and U+0035.
        std::u32string& text = shown.texts[id];
        unsigned long cp = 0;
        while (fields >> cp) text += static_cast<char32_t>(cp);
    }
    return shown;
}

std::u32string Decoded(std::string_view cp1251) {
    return platform::DecodeCp1251(cp1251).toStdU32String();
}

std::u32string ShownAsReferences(std::u32string text) {
    for (char32_t& c : text) {
        // The table starts at 0x80: 0x85 takes entry 5, U+2026. Other code points pass unchanged.
        if (c >= 0x80 && c <= 0x9F) c = kWindows1252High[c - 0x80];
    }
    return text;
}

std::string Utf8(const std::u32string& text) {
    return QString::fromStdU32String(text).toStdString();
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, a high byte is negative and would pass the comparison without the
        // cast.
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    }
    return true;
}

}  // namespace zorvane::clients
