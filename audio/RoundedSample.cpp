/*
 * Rounds interleaved double samples to 16-bit frames, four samples per vector pass and any odd
 * last frame one sample at a time, by the same rounding either way.
 */
#include "audio/RoundedSample.h"

#include "platform/VectorClones.h"

#include <cstring>
#include <type_traits>

namespace {

using Vec = double __attribute__((vector_size(4 * sizeof(double))));
using Whole = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
using Sample = int16_t __attribute__((vector_size(4 * sizeof(int16_t))));

// Two frames a vector, each lane as RoundedSample works it out.
VELMIRA_VECTOR_CLONES void RoundVectors(const double* samples, Frame* out, std::size_t vectors)
{
    for (std::size_t k = 0; k < vectors; ++k) {
        Vec v;
        std::memcpy(&v, samples + 4 * k, sizeof v);
        ToRoundedSteps(v);
        // The clamped lanes already lie within the 16-bit range, so narrowing through 32-bit
        // integers keeps their values.
        const Sample s = __builtin_convertvector(__builtin_convertvector(v, Whole), Sample);
        std::memcpy(static_cast<void*>(out + 2 * k), &s, sizeof s);
    }
}

} // namespace

void RoundFrames(const double* samples, Frame* out, std::size_t n)
{
    // A vector of four samples is two frames' bytes.
    static_assert(sizeof(Frame) == 2 * sizeof(int16_t) && std::is_trivially_copyable_v<Frame>);
    // Each vector covers two frames: n = 5 gives two vectors for frames 0 to 3, and the loop below
    // does frame 4.
    const std::size_t vectors = n / 2;
    RoundVectors(samples, out, vectors);
    for (std::size_t f = 2 * vectors; f < n; ++f) {
        out[f].left = RoundedSample(samples[2 * f]);
        out[f].right = RoundedSample(samples[2 * f + 1]);
    }
}
