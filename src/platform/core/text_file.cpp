#include "platform/core/text_file.h"

#include <uchardet/uchardet.h>

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <memory>

namespace zorvane::platform {

namespace {

struct Candidate {
    const char* detected;  // as the detector names it
    const char* codec;     // as Qt's codecs name it
    const char* shown;
};

constexpr std::array<Candidate, 5> kCandidates = {{
    {"UTF-8", "UTF-8", "UTF-8"},
    {"WINDOWS-1251", "windows-1251", "Windows-1251"},
    {"KOI8-R", "KOI8-R", "KOI8-R"},
    {"IBM866", "IBM866", "IBM866"},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5"},
}};

constexpr Candidate kFallback = kCandidates[1];

QString Decode(const char* codec, std::string_view bytes, bool* failed = nullptr) {
    QStringDecoder decoder(codec);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (failed) *failed = decoder.hasError();
    return text;
}

// The detector takes about 0.4 s a megabyte; its verdict settles well within
// this much text.
constexpr std::size_t kSample = std::size_t{64} << 10;

// bytes starts at the file's first byte above ASCII: ASCII says nothing.
const Candidate& Detect(std::string_view bytes) {
    const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (bytes.size() > kSample) {
        // Cut after an ASCII byte, so that no character is cut in two.
        std::size_t cut = kSample;
        while (cut > kSample / 2 && high(bytes[cut - 1])) --cut;
        bytes = bytes.substr(0, cut);
    }
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return kFallback;
    uchardet_data_end(detector.get());
    const std::string_view name = uchardet_get_charset(detector.get());
    for (const Candidate& c : kCandidates) {
        if (name == c.detected) return c;
    }
    return kFallback;
}

}  // namespace

namespace {

DecodedText Detected(std::string_view bytes) {
    struct Mark {
        std::string_view bytes;
        const char* codec;
        const char* shown;
    };
    static constexpr Mark kMarks[] = {
        {"\xEF\xBB\xBF", "UTF-8", "UTF-8"},
        {"\xFF\xFE", "UTF-16LE", "UTF-16LE"},
        {"\xFE\xFF", "UTF-16BE", "UTF-16BE"},
    };
    for (const Mark& m : kMarks) {
        if (bytes.starts_with(m.bytes)) {
            return {Decode(m.codec, bytes.substr(m.bytes.size())), QString::fromLatin1(m.shown)};
        }
    }
    const auto letter = std::find_if(bytes.begin(), bytes.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (letter == bytes.end())
        return {QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())),
                QStringLiteral("ASCII")};
    const Candidate* chosen =
        &Detect(bytes.substr(static_cast<std::size_t>(letter - bytes.begin())));
    bool failed = false;
    QString text = Decode(chosen->codec, bytes, &failed);
    // A detector's guess of UTF-8 must hold for every byte.
    if (failed) {
        chosen = &kFallback;
        text = Decode(chosen->codec, bytes);
    }
    return {std::move(text), QString::fromLatin1(chosen->shown)};
}

}  // namespace

DecodedText DecodeTextFile(std::string_view bytes) {
    DecodedText decoded = Detected(bytes);
    if (const qsizetype nul = decoded.text.indexOf(QChar(u'\0')); nul >= 0)
        decoded.text.truncate(nul);
    return decoded;
}

}  // namespace zorvane::platform
