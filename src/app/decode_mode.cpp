#include "decode_mode.h"

#include "engine/decode.h"
#include "engine/encoding.h"
#include "platform/core/save_target.h"

namespace zorvane::app {

std::string DecodedLines(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        AppendDecoded(line, DecodeCharset::Utf8(), text);
        text += "\r\n";
    }
    return text;
}

std::string DecodedLinesForSaving(std::span<const std::string> lines) {
    std::string bytes, decoded;
    for (const std::string& line : lines) {
        decoded.clear();
        AppendDecoded(line, DecodeCharset::Utf8Within1251(), decoded);
        for (std::size_t at = 0; at < decoded.size();) {
            const Utf8Char c = DecodeUtf8(std::string_view(decoded).substr(at));
            if (c.length == 0) {  // not UTF-8: the panes never hold such bytes
                bytes += '?';
                ++at;
                continue;
            }
            const int b = UnicodeToCp1251(c.cp);
            bytes += b >= 0 ? std::string(1, static_cast<char>(b))
                            : "&#" + std::to_string(static_cast<unsigned long>(c.cp)) + ";";
            at += c.length;
        }
        bytes += "\r\n";
    }
    return bytes;
}

QString DecodedSaveFilter() { return QStringLiteral("Txt Files|*.txt|All Files|*.*"); }

QString DecodedSaveTarget(const QString& chosen, int filterEntry) {
    // SaveTargetName's entries: 1 as chosen, 3 with ".txt".
    return platform::SaveTargetName(chosen, filterEntry == 1 ? 3 : 1);
}

}  // namespace zorvane::app
