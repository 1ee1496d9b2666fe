// SPDX-License-Identifier: MIT
// Each UTF-8 step against the one-character model, called directly, so that
// every width is tested whatever the machine picks for itself; a width the
// processor lacks is skipped, with the reason.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/cp1251_runs.h"
#include "support/step_agreement.h"

namespace zorvane {

void PrintTo(Simd simd, std::ostream* os) { *os << SimdName(simd); }

namespace {

using test::StepDisagreement;

class Utf8Step : public testing::TestWithParam<Simd> {
protected:
    void SetUp() override {
        if (!ProcessorHas(GetParam()))
            GTEST_SKIP() << "this processor (or build) lacks " << SimdName(GetParam());
    }
};

// The characters around every range a step handles: the lead bytes that have
// Windows-1251 characters and their neighbours, each with the second bytes
// around the ranges' ends (D0 80 is U+0400, D1 90 U+0450, neither in the
// code page), and what no step takes.
std::vector<std::string> EdgeCharacters() {
    std::vector<std::string> edges;
    for (const int lead : {0xC2, 0xD0, 0xD1, 0xD2}) {
        for (int second = 0x7F; second <= 0xC0; ++second)
            edges.push_back({static_cast<char>(lead), static_cast<char>(second)});
    }
    for (const int lead : {0xC0, 0xC1, 0xC3, 0xCF, 0xD3, 0xDF}) {
        for (const int second : {0x7F, 0x80, 0x81, 0x8F, 0x90, 0x91, 0xBF, 0xC0})
            edges.push_back({static_cast<char>(lead), static_cast<char>(second)});
    }
    for (const char* other :
         {"\x7F", "\x80", "\xBF", "\xFF", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "\xD0", "\xE2\x82"})
        edges.push_back(other);
    return edges;
}

std::string Repeat(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// Each edge character at every offset over two 64-byte blocks, after ASCII
// (one byte each) or letters (two), at the text's end or before more.
TEST_P(Utf8Step, AgreesWithTheModelAroundEveryRange) {
    const std::string afters[] = {"", "ж", "яaбЁ«» ё5" + Repeat("ж", 40)};
    for (const std::string& edge : EdgeCharacters()) {
        for (std::size_t offset = 0; offset <= 130; ++offset) {
            for (const bool letters : {false, true}) {
                const std::string before = letters
                                               ? Repeat("ж", offset / 2) + Repeat("a", offset % 2)
                                               : Repeat("a", offset);
                for (const std::string& after : afters) {
                    const std::string problem =
                        StepDisagreement(GetParam(), before + edge + after, 4096);
                    ASSERT_EQ(problem, "") << testing::PrintToString(edge) << " after " << offset
                                           << (letters ? " bytes of letters" : " bytes of ASCII")
                                           << ", " << after.size() << " bytes after";
                }
            }
        }
    }
}

// The room running out at every place of a long run: the character that a
// block's end cuts, taken where it starts, must be skipped by what follows.
TEST_P(Utf8Step, StopsWhereTheRoomRunsOut) {
    const std::string texts[] = {Repeat("ж", 200), "a" + Repeat("ж", 200), Repeat("aжё«", 80),
                                 "x" + Repeat("а", 500)};
    for (const std::string& text : texts) {
        for (std::size_t room = 64; room <= 520; ++room) {
            ASSERT_EQ(StepDisagreement(GetParam(), text, room), "")
                << text.substr(0, 8) << "..., room " << room;
        }
    }
}

// Random mixes of what the steps take and what stops them, with random room.
TEST_P(Utf8Step, AgreesWithTheModelOnRandomText) {
    std::mt19937 random(1251);
    std::vector<std::string> pool = EdgeCharacters();
    for (const char* common : {"a", " ", "5", ";", "ж", "Я", "ё", "Ё", "«", "\u00A0", "є", "ґ", "—",
                               "€", "😀", "\xD1\x90", "\xD0\x80"}) {
        for (int k = 0; k < 20; ++k) pool.push_back(common);
    }
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t units = random() % 300;
        for (std::size_t k = 0; k < units; ++k) text += pool[random() % pool.size()];
        const std::size_t room = round % 2 == 0 ? text.size() + 64 : 64 + random() % 400;
        ASSERT_EQ(StepDisagreement(GetParam(), text, room), "")
            << "round " << round << ": " << testing::PrintToString(text) << ", room " << room;
    }
}

INSTANTIATE_TEST_SUITE_P(EachWidth, Utf8Step,
                         testing::Values(Simd::None, Simd::Ssse3, Simd::Avx2, Simd::Avx512),
                         [](const testing::TestParamInfo<Simd>& info) {
                             return std::string(SimdName(info.param));
                         });

}  // namespace
}  // namespace zorvane
