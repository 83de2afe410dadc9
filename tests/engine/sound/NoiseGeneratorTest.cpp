/*
 * Checks that the generator yields white, pink and brown noise with the right spectral slopes,
 * equal loudness within full scale, independent channels, and the same samples for any frame asked
 * out of order. Generate drives Next frame by frame into two vectors, and that in-order output is
 * the reference stream. PowerDensity turns one channel into an averaged spectrum. OctaveDb and Rms
 * reduce that spectrum and the raw samples to the figures the tests compare.
 */
#include "engine/sound/NoiseGenerator.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sets the bin width: 44100 / 8192 gives about 5.38 Hz per density bin.
constexpr double kRate = 44100.0;
constexpr double kPi = 3.141592653589793;

struct Stereo
{
    std::vector<double> left;
    std::vector<double> right;
};

// Each call builds a fresh generator, so two calls with the same colour can be compared sample for
// sample.
Stereo Generate(NoiseColor color, uint32_t frames)
{
    NoiseGenerator noise(color);
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    for (uint32_t n = 0; n < frames; ++n)
        noise.Next(n, &out.left[n], &out.right[n]);
    return out;
}

// Welch's estimate of the power density: Hann-windowed segments of kSegment samples, FFT by
// libavutil, averaged. One value per bin of kRate / kSegment Hz.
constexpr int kSegment = 8192;

// Segments start every kSegment / 2 samples, so they overlap by half, and only whole segments are
// used: 1 << 20 samples give (1048576 - 8192) / 4096 + 1 = 255 segments.
std::vector<double> PowerDensity(const std::vector<double>& samples)
{
    AVTXContext* tx = nullptr;
    av_tx_fn fft = nullptr;
    const double scale = 1.0;
    // A scale of 1 leaves the transform unnormalised; the tests compare octaves only as
    // differences in dB, so the absolute level cancels.
    EXPECT_EQ(av_tx_init(&tx, &fft, AV_TX_DOUBLE_FFT, 0, kSegment, &scale, 0), 0);
    std::vector<AVComplexDouble> in(kSegment);
    std::vector<AVComplexDouble> out(kSegment);
    std::vector<double> density(kSegment / 2, 0.0);
    int segments = 0;
    for (size_t start = 0; start + kSegment <= samples.size(); start += kSegment / 2) {
        for (int k = 0; k < kSegment; ++k) {
            // The Hann weight is 0 at the segment's ends and 1 at its middle, which keeps the loud
            // low bins of brown noise from leaking into the higher octaves.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * k / kSegment);
            in[static_cast<size_t>(k)] = {samples[start + static_cast<size_t>(k)] * hann, 0.0};
        }
        fft(tx, out.data(), in.data(), sizeof(AVComplexDouble));
        // Only the first half of the bins is kept, since a real input's upper half mirrors it.
        for (size_t b = 0; b < density.size(); ++b)
            density[b] += out[b].re * out[b].re + out[b].im * out[b].im;
        ++segments;
    }
    av_tx_uninit(&tx);
    for (double& d : density)
        d /= segments;
    return density;
}

// The mean density of the octave [low, 2 low), in dB.
double OctaveDb(const std::vector<double>& density, double low)
{
    // For low = 100 the bins run from ceil(100 / 5.38) = 19 while b * 5.38 < 200, that is 19 to
    // 37. The highest octave, 3200 to 6400 Hz, ends near bin 1189, well inside the 4096 bins.
    const double binHz = kRate / kSegment;
    double sum = 0.0;
    int bins = 0;
    for (auto b = static_cast<size_t>(std::ceil(low / binHz)); b * binHz < 2 * low; ++b, ++bins)
        sum += density[b];
    return 10.0 * std::log10(sum / bins);
}

double Rms(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (const double s : samples)
        sum += s * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Neighbouring octaves must differ by the colour's slope within 1 dB: 0 for white, -3 for pink and
// -6 for brown. Each channel is checked on its own.
TEST(NoiseGenerator, EachColorFallsByItsSlopePerOctave)
{
    struct Case
    {
        NoiseColor color;
        double dbPerOctave;
    };
    for (const Case c : {Case{NoiseColor::White, 0.0}, Case{NoiseColor::Pink, -3.0},
                         Case{NoiseColor::Brown, -6.0}}) {
        SCOPED_TRACE(NoiseColorName(c.color));
        // 1 << 20 frames is about 23.8 seconds at 44100 Hz.
        const Stereo noise = Generate(c.color, 1 << 20);
        for (const std::vector<double>* channel : {&noise.left, &noise.right}) {
            const std::vector<double> density = PowerDensity(*channel);
            // Octaves from 100 Hz to 3.2 kHz (the last ending at 6.4 kHz).
            for (double low = 100.0; low < 3200.0; low *= 2.0)
                EXPECT_NEAR(OctaveDb(density, 2.0 * low) - OctaveDb(density, low), c.dbPerOctave,
                            1.0)
                    << low << " Hz";
            // Every color about as loud as the others, and never past full scale.
            EXPECT_NEAR(Rms(*channel), NoiseGenerator::kRms, 0.05);
            // ASSERT stops at the first sample past full scale instead of reporting thousands.
            for (const double s : *channel)
                ASSERT_LE(std::abs(s), 1.0);
        }
    }
}

// The mean product over the product of the RMS values is, for zero-mean signals, the correlation
// coefficient. It must stay under 0.05 for every colour.
TEST(NoiseGenerator, ChannelsAreIndependent)
{
    for (const NoiseColor color : {NoiseColor::White, NoiseColor::Pink, NoiseColor::Brown}) {
        const Stereo noise = Generate(color, 1 << 20);
        double lr = 0.0;
        for (size_t n = 0; n < noise.left.size(); ++n)
            lr += noise.left[n] * noise.right[n];
        const double correlation =
            lr / static_cast<double>(noise.left.size()) / (Rms(noise.left) * Rms(noise.right));
        EXPECT_LT(std::abs(correlation), 0.05) << NoiseColorName(color);
    }
}

// A generator placed anywhere, even back, gives the very samples the one made in order gives,
// across the blocks its filters start afresh in.
TEST(NoiseGenerator, AnyFrameIsReachedExactly)
{
    // Three whole blocks plus 100 frames, so that every start below has its 20 frames inside the
    // reference.
    const uint32_t frames = 3 * NoiseGenerator::kBlockFrames + 100;
    for (const NoiseColor color : {NoiseColor::White, NoiseColor::Pink, NoiseColor::Brown}) {
        SCOPED_TRACE(NoiseColorName(color));
        const Stereo ordered = Generate(color, frames);
        // One generator serves all the starts, so it must jump forward, then back to 0, then
        // forward again.
        NoiseGenerator placed(color);
        for (const uint32_t start :
             {2 * NoiseGenerator::kBlockFrames + 7, 0u, NoiseGenerator::kBlockFrames - 3, 40000u}) {
            for (uint32_t n = start; n < start + 20; ++n) {
                double left = 0.0;
                double right = 0.0;
                placed.Next(n, &left, &right);
                ASSERT_EQ(left, ordered.left[n]) << n;
                ASSERT_EQ(right, ordered.right[n]) << n;
            }
        }
    }
}

} // namespace
