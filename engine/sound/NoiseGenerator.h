#pragma once

#include "engine/model/ToneForm.h"

#include <cstdint>

// Stereo noise of one color, each channel independent, in -1.0 .. 1.0 with an RMS of about
// kRms whatever the color. The sample of frame n is a function of n alone: white noise comes
// from a hash of the frame and channel, and the filters that color it start afresh kWarmUp
// frames before each block of kBlockFrames, so a thread that renders any stretch of the mix
// makes the very samples the one-thread run makes there. (A filter's memory of frames before
// its start is below 1e-8 by then: the switch at a block's start cannot be heard.)
class NoiseGenerator
{
public:
    static constexpr uint32_t kBlockFrames = 65536;
    static constexpr uint32_t kWarmUp = 16384;
    static constexpr double kRms = 0.25;

    explicit NoiseGenerator(NoiseColor color = NoiseColor::Off) : m_color(color) {}

    NoiseColor Color() const { return m_color; }

    // The samples of frame n. Consecutive frames cost a hash and a filter step a channel; a
    // jump, or a block's start, runs the filters from the warm-up point first.
    void Next(uint32_t n, double* left, double* right);

    bool operator==(const NoiseGenerator&) const = default;

private:
    // One channel's filter memory (pink: six poles; brown: one).
    struct Channel
    {
        double b[7] = {};

        bool operator==(const Channel&) const = default;
    };

    void Place(uint32_t n);
    double White(uint32_t n, int channel) const;
    double Color(Channel& c, double white) const;

    NoiseColor m_color;
    Channel m_left;
    Channel m_right;
    uint32_t m_nNext = 0; // the frame the filters stand before
    bool m_bPlaced = false;
};
