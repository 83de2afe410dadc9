#include "engine/measure/TruePeakMeter.h"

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

// With a profile, every block's peak is the one-pass reading of that block (rounded up to
// the profile's step) and its energies are K-weighted as the loudness meter hears them (a
// 997 Hz sine that reads -3.01 LUFS in one channel), the same on any number of threads;
// the whole peak stays as it is.
TEST(TruePeakMeter, ProfileKeepsEachBlocksPeakAndEnergy)
{
    std::vector<Frame> mix = Bursts(2 * 65536 + 300);
    for (size_t n = 0; n < mix.size(); ++n) {
        mix[n].right = static_cast<int16_t>(
            std::lrint(16384.0 * std::sin(2 * std::numbers::pi * 997.0 * n / 44100.0)));
        if (n % 65536 >= 8)
            mix[n].left = 0; // the bursts alone
    }
    std::vector<double> peaks;
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
    for (size_t at = 0; at < mix.size(); at += PeakProfile::kPeakFrames) {
        const size_t n = std::min<size_t>(PeakProfile::kPeakFrames, mix.size() - at);
        ebur128_add_frames_short(state, &mix[at].left, n);
        double peak = 0.0;
        for (unsigned channel = 0; channel < 2; ++channel) {
            double value = 0.0;
            ebur128_prev_true_peak(state, channel, &value);
            peak = std::max(peak, value);
        }
        peaks.push_back(peak);
    }
    ebur128_destroy(&state);
    std::vector<float> firstEnergies;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        PeakProfile profile;
        profile.Reset(mix.size());
        TruePeakMeter meter;
        meter.Start(threads, &profile);
        meter.Add(mix.data(), mix.size());
        EXPECT_EQ(meter.Finish(), OnePass(mix));
        ASSERT_EQ(profile.PeakBlocks(), peaks.size());
        for (size_t b = 0; b < peaks.size(); ++b) {
            ASSERT_GE(profile.Peak(b), peaks[b]) << b;
            ASSERT_LT(profile.Peak(b), peaks[b] + 1.0 / 16384) << b;
        }
        ASSERT_EQ(profile.EnergyBlocks(),
                  (mix.size() + PeakProfile::kEnergyFrames - 1) / PeakProfile::kEnergyFrames);
        std::vector<float> energies;
        for (size_t e = 0; e < profile.EnergyBlocks(); ++e)
            energies.push_back(static_cast<float>(profile.Energy(e)));
        if (firstEnergies.empty())
            firstEnergies = energies;
        EXPECT_EQ(energies, firstEnergies);
    }
    // Away from the bursts, each block's energy is the sine's mean square K-weighted, as
    // libebur128 reads the sine's loudness.
    std::vector<short> sineOnly;
    for (size_t n = 0; n < 44100; ++n) {
        sineOnly.push_back(0);
        sineOnly.push_back(mix[n + 1000].right);
    }
    ebur128_state* meter = ebur128_init(2, 44100, EBUR128_MODE_I);
    ebur128_add_frames_short(meter, sineOnly.data(), 44100);
    double lufs = 0.0;
    ebur128_loudness_global(meter, &lufs);
    ebur128_destroy(&meter);
    const double sine = std::pow(10.0, (lufs + 0.691) / 10) * PeakProfile::kEnergyFrames;
    // A block holds no whole number of the sine's periods: the mean of many blocks.
    double mean = 0.0;
    for (size_t e = 600; e < 1000; ++e)
        mean += firstEnergies[e] / 400.0;
    EXPECT_NEAR(mean, sine, sine * 0.002);
}

} // namespace
