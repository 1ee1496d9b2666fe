// SPDX-License-Identifier: MIT
#include "platform/core/text_file.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <string>

namespace zorvane::platform {
namespace {

const QString kProse = QString::fromUtf8(
    "Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный - пора, красавица, "
    "проснись: открой сомкнуты негой взоры навстречу северной Авроры, звездою севера явись!\n"
    "Вечор, ты помнишь, вьюга злилась, на мутном небе мгла носилась; луна, как бледное пятно, "
    "сквозь тучи мрачные желтела, и ты печальная сидела.");

std::string Encoded(const char* codec, const QString& text) {
    QStringEncoder encoder(codec);
    const QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TEST(DecodeTextFile, FindsTheEncodingOfRussianText) {
    struct Case {
        const char* codec;
        std::string mark;
        const char* shown;
    };
    const Case cases[] = {
        {"UTF-8", "", "UTF-8"},
        {"UTF-8", "\xEF\xBB\xBF", "UTF-8"},
        {"UTF-16LE", "\xFF\xFE", "UTF-16LE"},
        {"UTF-16BE", "\xFE\xFF", "UTF-16BE"},
        {"windows-1251", "", "Windows-1251"},
        {"KOI8-R", "", "KOI8-R"},
        {"IBM866", "", "IBM866"},
        {"ISO-8859-5", "", "ISO-8859-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + (c.mark.empty() ? "" : " with its mark"));
        const DecodedText decoded = DecodeTextFile(c.mark + Encoded(c.codec, kProse));
        EXPECT_EQ(decoded.encoding, QString::fromLatin1(c.shown));
        EXPECT_EQ(decoded.text, kProse);  // the mark is gone too
    }
}

// Only a sample of a long file goes to the detector: the text after a long
// ASCII start and before a long tail of it.
TEST(DecodeTextFile, LongFilesAreJudgedByTheirText) {
    const std::string ascii(200'000, 'a');
    QString prose;
    while (prose.size() < 300'000) prose += kProse;
    for (const char* codec : {"KOI8-R", "UTF-8", "IBM866"}) {
        SCOPED_TRACE(codec);
        const DecodedText decoded = DecodeTextFile(ascii + Encoded(codec, prose) + ascii);
        EXPECT_EQ(decoded.encoding, QString::fromLatin1(codec));
        EXPECT_EQ(decoded.text.size(), 400'000 + prose.size());
    }
}

// A book-sized file is told by its letters, wherever they start and however
// the text is cut into lines.
TEST(DecodeTextFile, FindsTheEncodingOfLargeFiles) {
    QString oneLine = kProse;
    oneLine.replace(u'\n', u' ');
    QString lines;
    QString longLine;
    while (lines.size() < 400'000) lines += kProse + u'\n';
    while (longLine.size() < 400'000) longLine += oneLine + u' ';
    const QString asciiFirst = QString(300'000, u'a') + u'\n' + kProse;
    struct Case {
        const char* what;
        const char* codec;
        const char* shown;
        const QString* text;
    };
    const Case cases[] = {
        {"lines", "UTF-8", "UTF-8", &lines},
        {"lines", "windows-1251", "Windows-1251", &lines},
        {"lines", "KOI8-R", "KOI8-R", &lines},
        {"one long line", "UTF-8", "UTF-8", &longLine},
        {"one long line", "IBM866", "IBM866", &longLine},
        {"letters after much ASCII", "UTF-8", "UTF-8", &asciiFirst},
        {"letters after much ASCII", "windows-1251", "Windows-1251", &asciiFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in " + c.codec);
        const DecodedText decoded = DecodeTextFile(Encoded(c.codec, *c.text));
        EXPECT_EQ(decoded.encoding, QString::fromLatin1(c.shown));
        EXPECT_EQ(decoded.text, *c.text);
    }
    // A letter that UTF-8 does not allow, far beyond what the guess is made
    // from, still rules UTF-8 out.
    const std::string broken = Encoded("UTF-8", lines) + "\xC3(";
    EXPECT_EQ(DecodeTextFile(broken).encoding, QStringLiteral("Windows-1251"));
}

TEST(DecodeTextFile, AnythingElseReadsAsWindows1251) {
    std::string junk;
    for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 7919) % 255 + 1);
    const DecodedText decoded = DecodeTextFile(junk);
    EXPECT_EQ(decoded.encoding, QStringLiteral("Windows-1251"));
    EXPECT_EQ(Encoded("windows-1251", decoded.text), junk);

    // Invalid UTF-8 is never taken for UTF-8, however a detector guesses.
    const std::string broken = Encoded("UTF-8", kProse) + "\xC3(";
    EXPECT_NE(DecodeTextFile(broken).encoding, QStringLiteral("UTF-8"));

    EXPECT_EQ(DecodeTextFile("plain text\r\n").encoding, QStringLiteral("ASCII"));
    EXPECT_EQ(DecodeTextFile("plain text\r\n").text, QStringLiteral("plain text\r\n"));
}

// The text ends at its first NUL character, wherever the encoding puts zero bytes.
TEST(DecodeTextFile, TextEndsAtTheFirstNul) {
    const QString withNul = kProse + QChar(u'\0') + QStringLiteral("after");
    EXPECT_EQ(DecodeTextFile("\xFF\xFE" + Encoded("UTF-16LE", withNul)).text, kProse);
    EXPECT_EQ(DecodeTextFile(Encoded("windows-1251", withNul)).text, kProse);
    EXPECT_EQ(DecodeTextFile(std::string("\0abc", 4)).text, QString());
}

}  // namespace
}  // namespace zorvane::platform

namespace zorvane::platform {
namespace {

// A file read again in the encoding the user names, whatever it looks like.
TEST(ReadTextFileAs, ReadsInTheNamedEncoding) {
    using detect::Charset;
    const std::string koi8 = Encoded("KOI8-R", kProse);
    EXPECT_EQ(DecodeTextFile(koi8).charset, Charset::Koi8R);
    // UTF-16 without a mark is judged from the file's start, zeros and all.
    const DecodedText wide = DecodeTextFile(Encoded("UTF-16LE", kProse));
    EXPECT_EQ(wide.encoding, QStringLiteral("UTF-16LE"));
    EXPECT_EQ(wide.text, kProse);
    struct Case {
        std::string bytes;
        Charset charset;
        QString text;
    };
    const Case cases[] = {
        {koi8, Charset::Koi8R, kProse},
        {koi8, Charset::Windows1251,
         QStringDecoder("windows-1251")(QByteArray::fromStdString(koi8))},
        {"\xEF\xBB\xBF" + Encoded("UTF-8", kProse), Charset::Utf8, kProse},
        {"\xFF\xFE" + Encoded("UTF-16LE", kProse), Charset::Utf16LE, kProse},
        {Encoded("UTF-16BE", kProse), Charset::Utf16BE, kProse},
        // Bytes that are no UTF-8 become U+FFFD.
        {"a\xC3(", Charset::Utf8, QStringLiteral(u"a\uFFFD(")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(detect::DisplayName(c.charset)));
        const DecodedText read = ReadTextFileAs(c.bytes, c.charset);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.encoding, QString::fromLatin1(detect::DisplayName(c.charset)));
        EXPECT_EQ(read.charset, c.charset);
    }
}

}  // namespace
}  // namespace zorvane::platform
