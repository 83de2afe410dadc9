#pragma once

#include "audio/Frame.h"
#include "engine/sound/LimiterCurve.h"

#include <cstddef>
#include <cstdint>

// One constant gain over a whole mix, applied to its 16-bit frames on their way out (a
// loudness target), times a limiter's gain where it has one: rounded back to 16 bits with
// TPDF dither for the outputs that hold 16 bits, or handed on in floating point, a block at a
// time, to those that take it (the encoders). A frame's dither depends only on its place in the
// mix, so that every number of jobs and every excerpt give the same samples. Nothing here
// allocates.
class OutputGain
{
public:
    // Frames gathered for a floating-point output before they are handed on.
    static constexpr size_t kBlockFrames = 1024;

    // `gain` as a factor; `floats`: the output takes floating-point frames; `limiter`, when
    // not empty, borrowed for the run.
    void Start(double gain, bool floats, const LimiterCurve* limiter = nullptr);
    bool TakesFloats() const { return m_bFloats; }

    // A 16-bit output: frame `at` of the mix through the gain, rounded with a triangular
    // dither of one step either side.
    Frame Round(Frame frame, uint64_t at) const;

    // A floating-point output: appends frame `at` of the mix through the gain (full scale
    // 1.0) to the block; returns it rounded to 16 bits without dither, as a meter takes it.
    Frame Append(Frame frame, uint64_t at);
    bool IsFull() const { return m_nFill == kBlockFrames; }
    // The block's interleaved left and right samples, and its frames.
    const float* Block() const { return m_block; }
    size_t Count() const { return m_nFill; }
    void Clear() { m_nFill = 0; }

private:
    double GainAt(uint64_t at) const
    {
        return m_pLimiter == nullptr ? m_dGain : m_dGain * m_pLimiter->At(at);
    }

    double m_dGain = 1.0;
    const LimiterCurve* m_pLimiter = nullptr;
    bool m_bFloats = false;
    float m_block[2 * kBlockFrames] = {};
    size_t m_nFill = 0;
};
