// SPDX-License-Identifier: MIT
// The client tests are only as strong as the texts they show; these checks
// keep the corpus from losing what it is meant to cover.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/corpus.h"

namespace zorvane::clients {
namespace {

TEST(Corpus, IsTheSameOnEveryCall) {
    const auto a = MakeTexts();
    const auto b = MakeTexts();
    // The sizes have to agree before the loop, which indexes b by the positions of a.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].lines, b[i].lines) << "text " << i;
    EXPECT_GE(a.size(), 300u);
}

// Collects the classes of neighbouring bytes as ordered pairs, so Letter before Digit and Digit
// before Letter count separately: 13 times 13, or 169, in each set.
TEST(Corpus, HasEveryLetterAndEveryPairWithinAndAcrossLines) {
    std::set<unsigned char> letters;
    std::set<std::pair<CharClass, CharClass>> within, across;
    for (const Text& t : MakeTexts()) {
        for (std::size_t l = 0; l < t.lines.size(); ++l) {
            const std::string& line = t.lines[l];
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto c = static_cast<unsigned char>(line[i]);
                if (IsRussianLetter(c)) letters.insert(c);
                if (i + 1 < line.size()) {
                    within.insert({ClassOf(c), ClassOf(static_cast<unsigned char>(line[i + 1]))});
                }
            }
            // back() and front() need a non-empty string, and the corpus does hold empty lines, so
            // a break beside one gives no pair.
            if (l + 1 < t.lines.size() && !line.empty() && !t.lines[l + 1].empty()) {
                across.insert({ClassOf(static_cast<unsigned char>(line.back())),
                               ClassOf(static_cast<unsigned char>(t.lines[l + 1].front()))});
            }
        }
    }
    // The set drops repeats and IsRussianLetter accepts just 66 bytes, so this size means each of
    // them has appeared at least once.
    EXPECT_EQ(letters.size(), 66u);
    EXPECT_EQ(letters.size(), RussianLetters().size());
    EXPECT_EQ(within.size(), std::size_t{kCharClassCount * kCharClassCount});
    EXPECT_EQ(across.size(), std::size_t{kCharClassCount * kCharClassCount});
}

}  // namespace
}  // namespace zorvane::clients
