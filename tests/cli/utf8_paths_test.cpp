// SPDX-License-Identifier: MIT
// The validator's two paths, AVX2 and a character at a time, give the same
// answer for any text however the blocks cut it; ZORVANE_SIMD picks between
// them as it picks the engine's steps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/utf8.h"

namespace zorvane::cli {
namespace {

// The checked bytes, or the message.
std::string Check(Simd simd, const std::string& text, const std::vector<std::size_t>& cuts) {
    Utf8Validator validator(simd);
    std::string out;
    try {
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            validator.Check(std::string_view(text).substr(from, cut - from), out);
            from = cut;
        }
        validator.Check(std::string_view(text).substr(from), out);
        validator.Finish();
    } catch (const Failure& f) {
        return std::string("error: ") + f.what();
    }
    return out;
}

TEST(Utf8ValidatorPaths, AgreeOnRandomText) {
    if (!ProcessorHas(Simd::Avx2)) GTEST_SKIP() << "this processor (or build) lacks AVX2";
    ASSERT_EQ(Utf8Validator(Simd::Avx2).Path(), Simd::Avx2);
    std::mt19937 random(8);
    const std::string units[] = {
        "a",    "z",    "\r",   "\n",       "\r\n",         "ж",        "Ё",    "€",           "😀",
        "\x80", "\xC1", "\xD0", "\xE0\x9F", "\xED\xA0\x80", "\xF4\x90", "\xFF", "\xEF\xBB\xBF"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t count = random() % 160;
        for (std::size_t k = 0; k < count; ++k) {
            // Mostly valid text, so that the wide runs get long.
            const std::size_t pick = random() % 100;
            text += pick < 90 ? units[pick % 9] : units[random() % std::size(units)];
        }
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; text.size() > 0 && cuts.size() < 3;) {
            at += random() % (text.size() + 1);
            if (at > text.size()) break;
            cuts.push_back(at);
        }
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ": " << testing::PrintToString(text));
        EXPECT_EQ(Check(Simd::Avx2, text, cuts), Check(Simd::None, text, cuts));
    }
}

// What each choice makes of it: AVX2 is the widest path the validator has.
TEST(Utf8ValidatorPaths, FollowTheChoice) {
    EXPECT_EQ(Utf8Validator(Simd::None).Path(), Simd::None);
    EXPECT_EQ(Utf8Validator(Simd::Ssse3).Path(), Simd::None);
    const Simd wide = ProcessorHas(Simd::Avx2) ? Simd::Avx2 : Simd::None;
    if (ProcessorHas(Simd::Avx512)) {
        EXPECT_EQ(Utf8Validator(Simd::Avx512).Path(), wide);
    }
    EXPECT_EQ(Utf8Validator().Path(), ChosenSimd() >= Simd::Avx2 ? wide : Simd::None);
}

}  // namespace
}  // namespace zorvane::cli
