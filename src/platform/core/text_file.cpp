// SPDX-License-Identifier: MIT
#include "platform/core/text_file.h"

#include <QStringDecoder>

namespace zorvane::platform {

namespace {

using detect::Charset;

QString Decode(const char* codec, std::string_view bytes, bool* failed = nullptr) {
    QStringDecoder decoder(codec);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (failed) *failed = decoder.hasError();
    return text;
}

QString DecodeSingleByte(Charset charset, std::string_view bytes) {
    const auto& page = detect::CodePage(charset);
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // Plain char may be signed, so without the cast a byte such as 0xC0 would index before the
    // page. Each byte gives exactly one UTF-16 unit, which is why the text is sized up front.
    for (const char b : bytes) *out++ = page[static_cast<unsigned char>(b)];
    return text;
}

std::string_view MarkOf(Charset charset) {
    switch (charset) {
        case Charset::Utf8:
            return "\xEF\xBB\xBF";
        case Charset::Utf16LE:
            return "\xFF\xFE";
        case Charset::Utf16BE:
            return "\xFE\xFF";
        default:
            return {};
    }
}

// bytes in charset, a mark of its own dropped; failed says whether some
// bytes were no text in it.
QString DecodeIn(Charset charset, std::string_view bytes, bool* failed = nullptr) {
    // Cleared first because the single-byte path returns without reporting: a table lookup has no
    // failure.
    if (failed) *failed = false;
    if (detect::IsSingleByte(charset)) return DecodeSingleByte(charset, bytes);
    if (const std::string_view mark = MarkOf(charset); bytes.starts_with(mark))
        bytes.remove_prefix(mark.size());
    // Whatever is not single-byte, UTF-8 or UTF-16LE is read as UTF-16BE, so another multi-byte
    // charset needs a branch here and in MarkOf.
    const char* codec = charset == Charset::Utf8      ? "UTF-8"
                        : charset == Charset::Utf16LE ? "UTF-16LE"
                                                      : "UTF-16BE";
    return Decode(codec, bytes, failed);
}

DecodedText Detected(std::string_view bytes) {
    const detect::Detection d = detect::DetectFile(bytes);
    if (d.ascii)
        return {QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())),
                QStringLiteral("ASCII"), std::nullopt};
    bool failed = false;
    QString text = DecodeIn(d.charset, bytes, &failed);
    // UTF-8 must hold beyond the sample too; a file it does not is read as
    // Windows-1251, which keeps every byte.
    if (failed && d.charset == Charset::Utf8) return ReadTextFileAs(bytes, Charset::Windows1251);
    return {std::move(text), QString::fromLatin1(detect::DisplayName(d.charset)), d.charset};
}

// Cuts the decoded text, not the bytes: in UTF-16LE "A" is 41 00, and a search for a zero byte
// would end the text inside its first letter.
DecodedText EndAtNul(DecodedText decoded) {
    if (const qsizetype nul = decoded.text.indexOf(QChar(u'\0')); nul >= 0)
        decoded.text.truncate(nul);
    return decoded;
}

}  // namespace

DecodedText DecodeTextFile(std::string_view bytes) { return EndAtNul(Detected(bytes)); }

// Decoding errors are not asked for, as the caller's choice of charset has no fallback. The result
// carries that charset even for pure ASCII bytes, where DecodeTextFile would leave it empty.
DecodedText ReadTextFileAs(std::string_view bytes, detect::Charset charset) {
    return EndAtNul(
        {DecodeIn(charset, bytes), QString::fromLatin1(detect::DisplayName(charset)), charset});
}

}  // namespace zorvane::platform
