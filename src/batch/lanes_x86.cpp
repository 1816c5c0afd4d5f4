// The vector kernels of x86-64: AVX-512F (8 lanes) and AVX2 (4 lanes), each
// compiled for its instruction set alone, so that the rest of the program
// runs on any x86-64 processor; kernel.cpp calls one only where the
// processor has its instructions.
#include "batch/lanes.h"

#if ZQ_X86_LANES

// GCC 12's AVX-512 headers start some results from _mm512_undefined_epi32(),
// which its own -Wmaybe-uninitialized then reports wherever they inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "batch/stay.h"

#if defined(__clang__)
// Applies the target attribute to every function declared until the pop, which includes the member
// functions of Ops and the RunLanes template instantiated inside the region.
#define ZQ_TARGET_BEGIN(isa) \
    _Pragma(ZQ_STRINGIFY(clang attribute push(__attribute__((target(isa))), apply_to = function)))
#define ZQ_TARGET_END _Pragma("clang attribute pop")
#else
// Saves the current options, then compiles what follows for the given instruction set until
// pop_options restores them.
#define ZQ_TARGET_BEGIN(isa) _Pragma("GCC push_options") _Pragma(ZQ_STRINGIFY(GCC target(isa)))
#define ZQ_TARGET_END _Pragma("GCC pop_options")
#endif
// Defined after the macros that use it; that works because a macro is expanded only where it is
// used.
#define ZQ_STRINGIFY(x) #x

namespace zq::batch {

// Everything up to ZQ_TARGET_END is built with AVX-512F.
ZQ_TARGET_BEGIN("avx512f")
namespace avx512 {

// The V of lane_kernel.h for eight 64-bit lanes, with a mask register of one bit per lane.
struct Ops {
    static constexpr unsigned kLanes = 8;
    using Vec = __m512i;
    using Mask = __mmask8;
    // Needs a 64-byte aligned address, which the alignas(64) arrays of RunLanes give.
    static Vec Load(const std::uint64_t* p) { return _mm512_load_si512(p); }
    static void Store(std::uint64_t* p, Vec v) { _mm512_store_si512(p, v); }
    static Vec Splat(std::uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
    static Vec Add(Vec a, Vec b) { return _mm512_add_epi64(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
    template <int n>
    static Vec Shl(Vec a) {
        return _mm512_slli_epi64(a, n);
    }
    template <int n>
    static Vec Shr(Vec a) {
        return _mm512_srli_epi64(a, n);
    }
    template <int n>
    static Vec Rotl(Vec a) {
        return _mm512_rol_epi64(a, n);
    }
    // An unsigned compare, so it holds for any 64-bit values.
    static Mask Lt(Vec a, Vec b) { return _mm512_cmplt_epu64_mask(a, b); }
    static Mask LtIn(Vec a, Vec b, Mask within) {
        return _mm512_mask_cmplt_epu64_mask(within, a, b);
    }
    // Subtracting minus one adds one in the lanes of m; the other lanes keep v.
    static Vec Inc(Vec v, Mask m) { return _mm512_mask_sub_epi64(v, m, v, _mm512_set1_epi64(-1)); }
    // blend takes its second vector where the mask bit is set, so the arguments are swapped to
    // give a in m.
    static Vec Select(Mask m, Vec a, Vec b) { return _mm512_mask_blend_epi64(m, b, a); }
    static Vec Where(Mask m, Vec v) { return _mm512_maskz_mov_epi64(m, v); }
    // Zero-masking keeps v only where ~m is set, so the lanes of m become zero.
    static Vec ZeroIn(Vec v, Mask m) { return _mm512_maskz_mov_epi64(static_cast<Mask>(~m), v); }
    static Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
    static Mask And(Mask a, Mask b) { return a & b; }
    static Mask AndNot(Mask a, Mask b) { return static_cast<Mask>(a & ~b); }
    static Mask Or(Mask a, Mask b) { return a | b; }
    // An __mmask8 already has lane i at bit i.
    static unsigned Bits(Mask m) { return m; }
    static Mask FromBits(unsigned bits) { return static_cast<Mask>(bits); }
};

#include "batch/lane_kernel.h"

}  // namespace avx512
ZQ_TARGET_END

ZQ_TARGET_BEGIN("avx2")
namespace avx2 {

// The V for four lanes; AVX2 has no mask registers, so a mask is a vector of all-ones or all-zero
// lanes.
struct Ops {
    static constexpr unsigned kLanes = 4;
    using Vec = __m256i;
    using Mask = __m256i;  // all ones in the lanes of the set
    // Needs 32-byte alignment, which alignas(64) also gives.
    static Vec Load(const std::uint64_t* p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint64_t* p, Vec v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vec Splat(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    template <int n>
    static Vec Shl(Vec a) {
        return _mm256_slli_epi64(a, n);
    }
    template <int n>
    static Vec Shr(Vec a) {
        return _mm256_srli_epi64(a, n);
    }
    template <int n>
    static Vec Rotl(Vec a) {
        // AVX2 has no 64-bit rotate, so it is built from two shifts; this holds for n from 1 to 63
        // (RunLanes uses 23 and 45).
        return _mm256_or_si256(_mm256_slli_epi64(a, n), _mm256_srli_epi64(a, 64 - n));
    }
    // Signed compares: every value compared is below 2^63.
    static Mask Lt(Vec a, Vec b) { return _mm256_cmpgt_epi64(b, a); }
    static Mask LtIn(Vec a, Vec b, Mask within) { return _mm256_and_si256(Lt(a, b), within); }
    // A lane of m is all ones, which is minus one, so subtracting it adds one there and zero
    // elsewhere.
    static Vec Inc(Vec v, Mask m) { return _mm256_sub_epi64(v, m); }
    // blendv picks each byte by the top bit of the mask byte; whole lanes are all ones or zero, so
    // whole lanes are chosen.
    static Vec Select(Mask m, Vec a, Vec b) { return _mm256_blendv_epi8(b, a, m); }
    static Vec Where(Mask m, Vec v) { return _mm256_and_si256(m, v); }
    static Vec ZeroIn(Vec v, Mask m) { return _mm256_andnot_si256(m, v); }
    static Mask And(Mask a, Mask b) { return _mm256_and_si256(a, b); }
    // _mm256_andnot_si256 computes ~first & second, so b comes first to give a and not b.
    static Mask AndNot(Mask a, Mask b) { return _mm256_andnot_si256(b, a); }
    static Mask Or(Mask a, Mask b) { return _mm256_or_si256(a, b); }
    // movemask_pd takes the sign bit of each 64-bit lane, which is lane i at bit i for an all-ones
    // or zero mask.
    static unsigned Bits(Mask m) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(m)));
    }
    static Mask FromBits(unsigned bits) {
        const __m256i lane = _mm256_setr_epi64x(1, 2, 4, 8);
        // Each lane keeps only its own bit of the broadcast bits and compares it with that bit,
        // giving all ones where the bit is set.
        return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), lane), lane);
    }
};

#include "batch/lane_kernel.h"

}  // namespace avx2
ZQ_TARGET_END

void RunLanesAvx512(BlockFeeder& feeder) {
    // Built outside both target regions, so the program can call it on any x86-64 processor; the
    // AVX-512 code runs only once it is called.
    avx512::RunLanes<avx512::Ops>(feeder);
}

void RunLanesAvx2(BlockFeeder& feeder) {
    avx2::RunLanes<avx2::Ops>(feeder);
}

}  // namespace zq::batch

#endif
