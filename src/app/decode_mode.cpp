// SPDX-License-Identifier: MIT
#include "decode_mode.h"

#include "engine/decode.h"
#include "engine/encoding.h"
#include "platform/core/save_target.h"

namespace zorvane::app {

namespace {

std::string Decoded(std::string_view utf8, DecodeCharset charset) {
    std::string text(DecodedRoom(utf8.size()) + 2, '\0');
    char* end = DecodeText(utf8, charset, LineEnds::CrLf, text.data());
    // The last line gets its break too, as every converted line does.
    if (end != text.data() && end[-1] != '\n') {
        *end++ = '\r';
        *end++ = '\n';
    }
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

}  // namespace

std::string DecodedText(std::string_view utf8) { return Decoded(utf8, DecodeCharset::Utf8()); }

std::string DecodedTextForSaving(std::string_view utf8) {
    return Utf8AsCp1251(Decoded(utf8, DecodeCharset::Utf8Within1251()));
}

QString DecodedSaveFilter() { return QStringLiteral("Txt Files|*.txt|All Files|*.*"); }

QString DecodedSaveTarget(const QString& chosen, int filterEntry) {
    // SaveTargetName's entries: 1 as chosen, 3 with ".txt".
    return platform::SaveTargetName(chosen, filterEntry == 1 ? 3 : 1);
}

}  // namespace zorvane::app
