#include "engine/measure/TruePeakMeter.h"
#include "engine/measure/LoudnessTarget.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Quiet noise with short bursts of a quarter-rate sine whose samples fall between its crests
// (its true peak lies about 3 dB over its samples), one right after each stretch boundary
// of the meter and the loudest in the last one.
std::vector<Frame> Bursts(size_t frames)
{
    std::vector<Frame> out(frames);
    uint32_t seed = 12345;
    for (size_t n = 0; n < frames; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const auto noise = static_cast<int16_t>(static_cast<int>(seed >> 20) - 2048);
        out[n] = {noise, static_cast<int16_t>(-noise)};
    }
    const double pi = std::numbers::pi;
    for (size_t start = 0; start < frames; start += 65536) {
        const double amplitude = 12000.0 + 4000.0 * static_cast<double>(start / 65536);
        for (size_t k = 0; k < 8 && start + k < frames; ++k) {
            const double x = amplitude * std::sin(pi / 2 * static_cast<double>(k) + pi / 4);
            out[start + k].left = static_cast<int16_t>(std::lrint(x));
            out[start + k].right = static_cast<int16_t>(std::lrint(-x * 0.9));
        }
    }
    return out;
}

// libebur128's true peak of the frames in one pass.
double OnePass(const std::vector<Frame>& frames)
{
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
    std::vector<short> samples;
    for (const Frame& f : frames) {
        samples.push_back(f.left);
        samples.push_back(f.right);
    }
    if (!frames.empty())
        ebur128_add_frames_short(state, samples.data(), frames.size());
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0.0;
        ebur128_true_peak(state, channel, &value);
        peak = std::max(peak, value);
    }
    ebur128_destroy(&state);
    return peak;
}

// Stretches measured on any number of threads read exactly as one pass does, whatever the
// length and however the frames are added.
TEST(TruePeakMeter, ReadsAsOnePassOverTheWholeMixOnAnyNumberOfThreads)
{
    TruePeakMeter meter;
    for (const size_t frames : {size_t{0}, size_t{100}, size_t{65536}, size_t{4 * 65536 + 17}}) {
        const std::vector<Frame> mix = Bursts(frames);
        const double expected = OnePass(mix);
        EXPECT_EQ(expected == 0.0, frames == 0);
        for (const int threads : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(frames) + " frames, " + std::to_string(threads));
            meter.Start(threads);
            size_t at = 0;
            for (size_t step = 1; at < mix.size(); step = step * 3 + 1) {
                const size_t n = std::min(step, mix.size() - at);
                meter.Add(mix.data() + at, n);
                at += n;
            }
            EXPECT_EQ(meter.Finish(), expected);
        }
    }
    // The bursts' true peak lies well above their largest sample (28000 sin 45 degrees).
    EXPECT_GT(OnePass(Bursts(4 * 65536 + 17)), 19799.0 / 32768.0 * 1.3);
}

// The gain reaches the target unless the true peak would pass the ceiling, with room for
// a 16-bit output's rounding; a mix without a loudness keeps its level.
TEST(LoudnessTarget, GainMeetsTheTargetUnderTheCeiling)
{
    const LoudnessTarget target{-16.0, -1.0};
    struct Case
    {
        double lufs;
        double truePeak; // full scale 1.0
        double gainDb;
        bool held;
    };
    const double room = 20 * std::log10(std::pow(10.0, -1.0 / 20) - 2.0 / 32768);
    const Case cases[] = {
        {-30.0, 0.1, 14.0, false},                       // quiet, peaks low: brought up
        {-10.0, 1.0, -6.0, false},                       // loud: brought down
        {-30.0, 0.5, room - 20 * std::log10(0.5), true}, // peaks high: held back
        {-16.0, 1.2, room - 20 * std::log10(1.2), true}, // at the target but over the ceiling
        {-HUGE_VAL, 0.0, 0.0, false},                    // silence
        {-20.0, 0.0, 4.0, false},                        // no peak to hold it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lufs);
        const LoudnessTarget::Gain gain = target.GainFor(c.lufs, c.truePeak);
        EXPECT_NEAR(gain.db, c.gainDb, 1e-9);
        EXPECT_EQ(gain.ceilingHeld, c.held);
        EXPECT_NEAR(gain.Factor(), std::pow(10.0, c.gainDb / 20), 1e-12);
    }
}

} // namespace
