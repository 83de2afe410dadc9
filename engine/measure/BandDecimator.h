#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel of 44100 Hz samples brought down to kFactor times fewer, through a low-pass
// that keeps 0 .. kPassHz and stops what would fold back into it: the band where a beat
// tone's carrier and its partner lie, at a rate where a few seconds cost little to analyse.
// Output m stands for input sample kFactor * m (its filter is centred there, the samples
// before the first taken as silence). Streams: memory holds the filter's span and a block.
class BandDecimator
{
public:
    static constexpr int kFactor = 16;
    static constexpr double kPassHz = 620.0; // flat to here; folded images lie 74 dB down
    static constexpr int kTaps = 160;

    BandDecimator();

    // Takes n 16-bit samples, `stride` apart, and appends the outputs they complete to out
    // (full scale 1.0).
    void Push(const int16_t* samples, size_t n, size_t stride, std::vector<float>& out);
    // The input ended: appends the outputs up to the last input sample, silence after it.
    void Finish(std::vector<float>& out);

private:
    // Input samples converted at a time: the block and the filter's span stay in the cache.
    static constexpr size_t kBlock = 4096;

    // Appends the outputs the held samples complete, up to output `limit` (exclusive), then
    // keeps only the samples later outputs read.
    void Produce(std::vector<float>& out, uint64_t limit);

    std::vector<float> m_taps;
    std::vector<float> m_held; // room for the filter's span and a block; m_nHeld in use
    size_t m_nHeld = 0;
    uint64_t m_nHeldAt = 0;  // m_held[0] is input sample m_nHeldAt - kTaps / 2
    uint64_t m_nNextOut = 0; // the next output's number
    uint64_t m_nTaken = 0;   // input samples taken
};
