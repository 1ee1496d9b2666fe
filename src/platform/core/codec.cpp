#include "platform/core/codec.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstring>

#include "engine/encoding.h"

namespace zorvane::platform {

QString DecodeCp1251(std::string_view bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Qt's encoder would write SUB (0x1A) for what the code page lacks; the
// engine's table gives '?' and is as fast.
std::string EncodeCp1251(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const QChar* p = text.begin();
    const QChar* const end = text.end();
    while (p != end) {
        const char16_t unit = p->unicode();
        ++p;
        if (QChar::isHighSurrogate(unit) && p != end && p->isLowSurrogate()) {
            ++p;  // nothing outside the BMP is in the code page: one '?' per character
            bytes.push_back('?');
            continue;
        }
        // A lone surrogate finds no byte either.
        const int byte = UnicodeToCp1251(unit);
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

QString DecodeUtf8Breaks(std::string_view utf8) {
    return OneLfPerBreak(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString OneLfPerBreak(QString text) {
    const qsizetype firstCr = text.indexOf(u'\r');
    if (firstCr < 0) return text;
    // A CR is dropped before an LF and is an LF anywhere else: one pass in place.
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    const char16_t* p = begin + firstCr;
    const char16_t* const end = begin + text.size();
    char16_t* out = begin + firstCr;
    for (; p != end; ++p) {
        if (*p != u'\r') {
            *out++ = *p;
        } else if (p + 1 == end || p[1] != u'\n') {
            *out++ = u'\n';
        }
    }
    text.truncate(out - begin);
    return text;
}

std::string EncodeUtf8(QStringView text) {
    // Display lines are mostly short and often ASCII: narrowed directly.
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(unit);
    }
    return bytes;
}

}  // namespace zorvane::platform
