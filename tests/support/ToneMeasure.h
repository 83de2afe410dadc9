#pragma once

// Test helper: the frequency and amplitude of steady tones in a stretch of samples, read
// through a Blackman-Harris window (its side lobes lie 92 dB down, so a tone a few hertz
// away barely shows). Header-only.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace fixture {

class ToneMeter
{
public:
    // Samples [first, first + count) of x, at `rate`.
    ToneMeter(const std::vector<float>& x, int rate, size_t first, size_t count) : m_rate(rate)
    {
        constexpr double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
        const double pi = std::numbers::pi;
        for (size_t n = 0; n < count && first + n < x.size(); ++n) {
            const double phase = 2.0 * pi * static_cast<double>(n) / static_cast<double>(count);
            const double w = a[0] - a[1] * std::cos(phase) + a[2] * std::cos(2 * phase) -
                             a[3] * std::cos(3 * phase);
            m_windowed.push_back(static_cast<double>(x[first + n]) * w);
        }
        m_gain = a[0] * static_cast<double>(count);
    }

    // The amplitude (full scale 1.0) of a sine of `hz`.
    double Amplitude(double hz) const
    {
        constexpr size_t kExactEvery = 1024; // the rotating phasor is set exactly this often
        const double step = -2.0 * std::numbers::pi * hz / m_rate;
        const std::complex<double> turn = std::polar(1.0, step);
        std::complex<double> sum = 0.0;
        std::complex<double> phasor = 1.0;
        for (size_t n = 0; n < m_windowed.size(); ++n) {
            if (n % kExactEvery == 0)
                phasor = std::polar(1.0, step * static_cast<double>(n));
            sum += m_windowed[n] * phasor;
            phasor *= turn;
        }
        return 2.0 * std::abs(sum) / m_gain;
    }

    // Where in [low, high] the strongest tone lies, to about a thousandth of a hertz.
    double PeakFrequency(double low, double high) const
    {
        constexpr double kGrid = 0.05;
        double best = low;
        double bestAmplitude = -1.0;
        for (double hz = low; hz <= high; hz += kGrid) {
            const double amplitude = Amplitude(hz);
            if (amplitude > bestAmplitude) {
                bestAmplitude = amplitude;
                best = hz;
            }
        }
        // Golden-section search within one grid step either side.
        const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = best - kGrid;
        double b = best + kGrid;
        while (b - a > 1e-4) {
            const double c = b - ratio * (b - a);
            const double d = a + ratio * (b - a);
            if (Amplitude(c) > Amplitude(d))
                b = d;
            else
                a = c;
        }
        return (a + b) / 2.0;
    }

private:
    int m_rate;
    std::vector<double> m_windowed;
    double m_gain = 1.0;
};

} // namespace fixture
