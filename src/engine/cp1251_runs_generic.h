// SPDX-License-Identifier: MIT
// The vector steps' one body, included by each per-set file between
// ZORVANE_TARGET_BEGIN and ZORVANE_TARGET_END, after cp1251_runs_steps.h,
// which includes what it needs: each gets its own copy, compiled for its own
// instruction set.  No include guard and no includes of its own, on purpose.

namespace zorvane::runs {
namespace {

// The vector steps' bookkeeping, which is the same at every width: masks
// with a bit per byte of a block.

// The first n bits, n up to the mask's width or more.
template <class Mask>
constexpr Mask Below(std::size_t n) {
    return n >= std::numeric_limits<Mask>::digits ? static_cast<Mask>(~Mask{0})
                                                  : static_cast<Mask>((Mask{1} << n) - 1);
}

// What a block takes, from where the characters a step knows begin: ascii
// (one byte each) and two (two bytes each, the second one next), both within
// the text.  carry is 1 when the block's first byte ends the last block's
// character.  The run stops at the first byte that is neither such a
// character nor the second byte of one.
template <class Mask>
struct BlockTake {
    Mask taken;  // the first bytes of the characters taken
    Mask stop;   // where the run stops; 0 when it goes on
    Mask carry;  // for the next block
};

template <class Mask>
BlockTake<Mask> TakeBlock(Mask valid, Mask ascii, Mask two, Mask carry) {
    const auto starts = static_cast<Mask>(ascii | two);
    const auto stop = static_cast<Mask>(valid & ~(starts | (two << 1) | carry));
    const auto taken = static_cast<Mask>(
        stop == 0 ? starts
                  : starts & Below<Mask>(static_cast<std::size_t>(std::countr_zero(stop))));
    return {taken, stop, static_cast<Mask>(two >> (std::numeric_limits<Mask>::digits - 1))};
}

// The width bytes of a block and the one after it, which a character at its
// last byte needs: near the text's end (left bytes) a zero-padded copy, so
// that nothing past the text is read.
template <std::size_t Width>
class BlockBytes {
public:
    const unsigned char* At(const unsigned char* s, std::size_t left) {
        if (left > Width) return s;
        std::memset(copy_, 0, sizeof(copy_));
        return static_cast<unsigned char*>(std::memcpy(copy_, s, left));
    }

private:
    unsigned char copy_[Width + 1];
};

// Where each 8-bit mask's set bits are: the shuffle that packs those bytes
// (0x80, a zero byte, after them).
struct PackTable {
    alignas(16) std::array<std::array<unsigned char, 8>, 256> order;
};

inline const PackTable& Packs() {
    static const PackTable table = [] {
        PackTable t{};
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned k = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((mask >> bit & 1) != 0) t.order[mask][k++] = static_cast<unsigned char>(bit);
            }
            while (k < 8) t.order[mask][k++] = 0x80;
        }
        return t;
    }();
    return table;
}

// The second bytes after C2 whose characters (U+0080..U+00BF) Windows-1251
// has, « » and the no-break space among them; each is its own byte there.
// Entry k holds, for the second bytes with low four bits k, bit h - 8 for
// high four bits h.
struct C2Table {
    alignas(16) std::array<unsigned char, 16> byLow;
};

inline const C2Table& C2Signs() {
    static const C2Table table = [] {
        C2Table t{};
        for (unsigned x = 0x80; x < 0xC0; ++x) {
            if (UnicodeToCp1251(x) == static_cast<int>(x))
                t.byLow[x & 0x0F] |= static_cast<unsigned char>(1u << ((x >> 4) - 8));
        }
        return t;
    }();
    return table;
}

// Sixteen bytes packed: those whose bits are set in taken (16 bits), each
// half by its own mask.  The second half's order reads bytes 8 to 15 (its
// 0x80s stay zeros).
inline __m128i PackOrder(const PackTable& packs, std::uint32_t taken) {
    std::uint64_t low, high;
    std::memcpy(&low, packs.order[taken & 0xFF].data(), sizeof(low));
    std::memcpy(&high, packs.order[taken >> 8 & 0xFF].data(), sizeof(high));
    return _mm_add_epi8(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)),
                        _mm_set_epi64x(0x0808080808080808, 0));
}

// Sixteen bytes packed by PackOrder(taken) to out + w, the second half after
// the first; returns the new w.
inline std::size_t StorePacked(unsigned char* out, std::size_t w, __m128i packed,
                               std::uint32_t taken) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), packed);
    w += static_cast<std::size_t>(_mm_popcnt_u32(taken & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_srli_si128(packed, 8));
    return w + static_cast<std::size_t>(_mm_popcnt_u32(taken >> 8 & 0xFF));
}

// What a width's traits (below) spell alike at every width: the intrinsics
// of SSE and AVX2 differ by their prefix (_mm, _mm256) and by the suffix of
// their whole-register forms (si128, si256).  Vec is the traits' own type.
#define ZORVANE_LANE_OPS(mm, si)                                                         \
    static Vec Load(const unsigned char* p) {                                            \
        return mm##_loadu_##si(reinterpret_cast<const Vec*>(p));                         \
    }                                                                                    \
    static Vec Set(int c) { return mm##_set1_epi8(static_cast<char>(c)); }               \
    static Vec And(Vec a, Vec b) { return mm##_and_##si(a, b); }                         \
    static Vec AndNot(Vec a, Vec b) { return mm##_andnot_##si(a, b); }                   \
    static Vec Or(Vec a, Vec b) { return mm##_or_##si(a, b); }                           \
    static Vec Add(Vec a, Vec b) { return mm##_add_epi8(a, b); }                         \
    static Vec Eq(Vec a, Vec b) { return mm##_cmpeq_epi8(a, b); }                        \
    static Vec Gt(Vec a, Vec b) { return mm##_cmpgt_epi8(a, b); } /* signed */           \
    static Vec Shift4(Vec v) { return mm##_srli_epi16(v, 4); }                           \
    static Vec Shuffle(Vec table, Vec index) { return mm##_shuffle_epi8(table, index); } \
    static std::uint32_t Bits(Vec v) { return static_cast<std::uint32_t>(mm##_movemask_epi8(v)); }

// The pair steps' vectors, for V, a width's traits (V::kWidth bytes, a Mask
// with a bit per byte; look-ups and shifts stay within 16-byte lanes).
template <class V>
typename V::Vec Is(typename V::Vec v, int c) {
    return V::Eq(v, V::Set(c));
}

// first <= v < first + count, as a signed comparison after a shift by 0x80.
template <class V>
typename V::Vec In(typename V::Vec v, int first, int count) {
    return V::Gt(V::Set(-128 + count), V::Add(v, V::Set(0x80 - first)));
}

// 1 << (h - 8) for the high four bits h of a second byte, 8..B.
alignas(16) constexpr unsigned char kC2ByHigh[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                     1, 2, 4, 8, 0, 0, 0, 0};

// V::kWidth bytes at a time: ASCII, the Russian letters (А..я, Ё, ё), whose
// Windows-1251 bytes follow from their UTF-8 by adding a constant, and the
// signs after C2 that the code page has, which keep their second byte.
// Anything else stops the run.  The blocks do not wait on each other's
// results: a character cut by a block's end is taken in the block where it
// starts, and the next block only knows to skip its first byte.
template <class V>
Cp1251Prefix PairSteps(const unsigned char* s, std::size_t n, unsigned char* out,
                       std::size_t room) {
    using Vec = typename V::Vec;
    using Mask = typename V::Mask;
    const PackTable& packs = Packs();
    const Vec c2ByLow = V::Lanes(C2Signs().byLow.data());
    const Vec c2ByHigh = V::Lanes(kC2ByHigh);
    const Vec low4 = V::Set(0x0F);
    BlockBytes<V::kWidth> bytes;
    std::size_t i = 0, w = 0;
    Mask carry = 0;
    while (i < n && room - w >= 64) {
        const std::size_t left = n - i;
        const auto valid = Below<Mask>(left);
        const auto nextValid = Below<Mask>(left - 1);
        const unsigned char* const block = bytes.At(s + i, left);
        const Vec lead = V::Load(block);
        const Vec next = V::Load(block + 1);
        const Vec ascii = V::Gt(lead, V::Set(-1));
        const Vec d0 = Is<V>(lead, 0xD0);
        const Vec d1 = Is<V>(lead, 0xD1);
        const Vec a = V::And(d0, In<V>(next, 0x90, 0x30));  // А..п: D0 90..BF
        const Vec b = V::And(d1, In<V>(next, 0x80, 0x10));  // р..я: D1 80..8F
        const Vec yo = V::And(d0, Is<V>(next, 0x81));       // Ё
        const Vec yo2 = V::And(d1, Is<V>(next, 0x91));      // ё
        const Vec high4 = V::And(V::Shift4(next), low4);
        const Vec inSet =
            V::And(V::Shuffle(c2ByLow, V::And(next, low4)), V::Shuffle(c2ByHigh, high4));
        const Vec c2 = V::AndNot(Is<V>(inSet, 0), Is<V>(lead, 0xC2));
        Vec value = V::And(ascii, lead);
        value = V::Or(value, V::And(a, V::Add(next, V::Set(0xC0 - 0x90))));
        value = V::Or(value, V::And(b, V::Add(next, V::Set(0xF0 - 0x80))));
        value = V::Or(value, V::And(yo, V::Set(0xA8)));
        value = V::Or(value, V::And(yo2, V::Set(0xB8)));
        value = V::Or(value, V::And(c2, next));
        const Vec pairs = V::Or(V::Or(a, b), V::Or(V::Or(yo, yo2), c2));
        const auto two = static_cast<Mask>(V::Bits(pairs) & nextValid);
        const auto take =
            TakeBlock<Mask>(valid, static_cast<Mask>(V::Bits(ascii) & valid), two, carry);
        w = V::Pack(packs, out, w, value, take.taken);
        if (take.stop != 0)
            return {i + static_cast<std::size_t>(std::countr_zero(take.stop)), w, true};
        carry = take.carry;
        i += V::kWidth;
    }
    return {i < n ? i + carry : n, w, false};
}

}  // namespace
}  // namespace zorvane::runs
