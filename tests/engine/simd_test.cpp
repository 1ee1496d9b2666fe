// SPDX-License-Identifier: MIT
#include "engine/simd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/cp1251_runs.h"

namespace zorvane {
namespace {

// These three stand in for the processor check that ChooseSimd takes as a function, so the table
// gives the same results on any machine. Each accepts Simd::None, the choice that is left when no
// vector width is there.
bool UpToAvx2(Simd simd) { return simd != Simd::Avx512; }
bool Everything(Simd) { return true; }
bool NoVectors(Simd simd) { return simd == Simd::None; }

// What ZORVANE_SIMD chooses: the width it names where the processor has it,
// else the widest, and then never in silence.
TEST(Simd, ChoiceFollowsZorvaneSimd) {
    // An empty value counts as unset. Names must match exactly, so "AVX2" and "avx-512" are
    // refused with a warning, and the widest width available is used.
    const struct {
        const char* wanted;
        bool (*has)(Simd);
        Simd chosen;
        const char* warning;  // a part of it; nullptr for none
    } cases[] = {
        {nullptr, UpToAvx2, Simd::Avx2, nullptr},
        {"", UpToAvx2, Simd::Avx2, nullptr},
        {nullptr, Everything, Simd::Avx512, nullptr},
        {nullptr, NoVectors, Simd::None, nullptr},
        {"none", UpToAvx2, Simd::None, nullptr},
        {"ssse3", UpToAvx2, Simd::Ssse3, nullptr},
        {"avx2", UpToAvx2, Simd::Avx2, nullptr},
        {"avx512", Everything, Simd::Avx512, nullptr},
        {"avx512", UpToAvx2, Simd::Avx2,
         "ZORVANE_SIMD=avx512: this processor lacks it; using avx2"},
        {"ssse3", NoVectors, Simd::None, "lacks it; using none"},
        {"avx-512", Everything, Simd::Avx512,
         "ZORVANE_SIMD=avx-512 is none of avx512, avx2, ssse3, none; using avx512"},
        {"AVX2", UpToAvx2, Simd::Avx2, "AVX2 is none of"},
        {"sse2", UpToAvx2, Simd::Avx2, "sse2 is none of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted != nullptr ? c.wanted : "(unset)");
        const SimdChoice choice = ChooseSimd(c.wanted, c.has);
        EXPECT_EQ(choice.simd, c.chosen);
        // A row without a warning demands an empty one, so an unexpected message fails too.
        if (c.warning == nullptr) {
            EXPECT_EQ(choice.warning, "");
        } else {
            EXPECT_NE(choice.warning.find(c.warning), std::string::npos) << choice.warning;
        }
    }
}

// The engine's own choice, under the ZORVANE_SIMD this run was given: the
// suite runs once with each value.
TEST(Simd, ZorvaneSimdSelectsTheStepItNames) {
    const char* const wanted = std::getenv("ZORVANE_SIMD");
    if (wanted == nullptr || *wanted == '\0') {
        // The widths run from narrow to wide, so the last one the processor has wins; with none of
        // them, None stays.
        Simd widest = Simd::None;
        for (const Simd simd : {Simd::Ssse3, Simd::Avx2, Simd::Avx512}) {
            if (ProcessorHas(simd)) widest = simd;
        }
        EXPECT_EQ(Utf8StepName(), SimdName(widest));
        return;
    }
    for (const Simd simd : {Simd::None, Simd::Ssse3, Simd::Avx2, Simd::Avx512}) {
        if (SimdName(simd) != wanted) continue;
        // The engine falls back to another step here, so the checks below would fail through no
        // error of its own.
        if (!ProcessorHas(simd))
            GTEST_SKIP() << "ZORVANE_SIMD=" << wanted << ", which this processor (or build) lacks: "
                         << "this run tests " << Utf8StepName() << " instead";
        EXPECT_EQ(ChosenSimd(), simd);
        EXPECT_EQ(Utf8StepName(), wanted);
        return;
    }
    // Reached only when the value matches no name, so a misspelt setting fails the run instead of
    // quietly testing another step.
    ADD_FAILURE() << "ZORVANE_SIMD=" << wanted << " names no step; this run tests "
                  << Utf8StepName();
}

}  // namespace
}  // namespace zorvane
