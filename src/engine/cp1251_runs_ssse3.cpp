// SPDX-License-Identifier: MIT
// The pair steps at 16 bytes, for processors without AVX2.

#include "cp1251_runs_steps.h"

#if defined(ZORVANE_X86_STEPS)
// The shared body is included inside the region, so its templates are compiled for these sets too.
ZORVANE_TARGET_BEGIN("ssse3,popcnt")
#include "cp1251_runs_generic.h"

namespace zorvane::runs {
namespace {

struct Ssse3Lanes {
    using Vec = __m128i;
    using Mask = std::uint16_t;
    // One bit of Mask for each byte of Vec: 16 and 16.
    static constexpr std::size_t kWidth = 16;
    ZORVANE_LANE_OPS(_mm, si128)
    static Vec Lanes(const unsigned char* table) { return Load(table); }
    static std::size_t Pack(const PackTable& packs, unsigned char* out, std::size_t w, Vec value,
                            Mask taken) {
        // The byte shuffle is what needs SSSE3.
        return StorePacked(out, w, _mm_shuffle_epi8(value, PackOrder(packs, taken)), taken);
    }
};

}  // namespace

// Nothing here checks the processor: call it only where SSSE3 and POPCNT are present.
Cp1251Prefix Ssse3(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    return PairSteps<Ssse3Lanes>(s, n, out, room);
}

}  // namespace zorvane::runs

ZORVANE_TARGET_END
#endif
