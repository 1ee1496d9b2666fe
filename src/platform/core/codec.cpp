// SPDX-License-Identifier: MIT
#include "platform/core/codec.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstring>

#include "engine/convert_line.h"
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

std::string EncodeCp1251WithReferences(QStringView text, bool hex, bool semi) {
    ConversionOptions form;
    form.HexBox = hex;
    form.SemiBox = semi;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const QChar* p = text.begin();
    const QChar* const end = text.end();
    // The character at p, an unpaired surrogate as U+FFFD; p moves past it.
    const auto next = [&p, end]() -> char32_t {
        const char16_t unit = (p++)->unicode();
        if (QChar::isHighSurrogate(unit) && p != end && p->isLowSurrogate())
            return QChar::surrogateToUcs4(unit, (p++)->unicode());
        return QChar::isSurrogate(unit) ? char32_t{0xFFFD} : char32_t{unit};
    };
    while (p != end) {
        const char32_t cp = next();
        if (const int byte = UnicodeToCp1251(cp); byte >= 0) {
            bytes.push_back(static_cast<char>(byte));
            continue;
        }
        // The engine writes the references, and the ';' that an ASCII
        // character after them may need, as it does for its own output.
        std::string run;
        AppendUtf8(run, cp);
        while (p != end) {
            const QChar* const at = p;
            const char32_t more = next();
            if (UnicodeToCp1251(more) < 0) {
                AppendUtf8(run, more);
                continue;
            }
            const bool special = more == '&' || more == '<' || more == '>' || more == '"';
            if (more < 0x80 && !special && more != '\r' && more != '\n')
                run.push_back(static_cast<char>(more));
            else
                p = at;
            break;
        }
        bytes += ConvertLine(run, form);
    }
    return bytes;
}

QString DecodeUtf8Breaks(std::string_view utf8) {
    return OneLfPerBreak(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString OneLfPerBreak(QString text) {
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0) return text;
    // A CR is dropped before an LF and is an LF anywhere else: in place, the
    // text between CRs moved in one piece (a file's lines all end in CR LF).
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype out = cr;
    while (cr >= 0) {
        const qsizetype from = cr + 1;
        if (from == size || begin[from] != u'\n') begin[out++] = u'\n';
        const qsizetype next = QStringView(begin + from, size - from).indexOf(u'\r');
        const qsizetype end = next < 0 ? size : from + next;
        std::memmove(begin + out, begin + from,
                     static_cast<std::size_t>(end - from) * sizeof(char16_t));
        out += end - from;
        cr = next < 0 ? -1 : end;
    }
    text.truncate(out);
    return text;
}

std::string EncodeUtf8(QStringView text) {
    // Straight into the string, which a UTF-16 unit fills with at most three
    // bytes: a file's lines are encoded one by one as it opens, and Qt's own
    // encoder is slow past ASCII.  An unpaired surrogate becomes '?', as Qt
    // writes it.
    std::string bytes(static_cast<std::size_t>(text.size()) * 3, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const auto* p = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* const end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000) {
            if (c < 0xDC00 && p != end && *p >= 0xDC00 && *p < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
                *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                continue;
            }
            *out++ = '?';
            continue;
        }
        *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    bytes.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(bytes.data())));
    return bytes;
}

}  // namespace zorvane::platform
