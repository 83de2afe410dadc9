#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <vector>

// Follows a tone's phase through one window of the beat check's band: the samples brought
// down to 0 Hz about the tone's frequency and smoothed by three running means (the baseband),
// then a parabola fitted to the baseband's unwrapped phase, weighted by its power. The fit's
// slope is how far the tone lies off the frequency it was followed at; its scatter and the
// quarters' amplitudes tell whether a steady tone was followed at all.
class PhaseFollower
{
public:
    using Complex = std::complex<double>;

    // The basebands are kept at the band rate over this.
    static constexpr size_t kKeep = 8;

    // A smooth phase over the window: phase = a + b t + c t^2 (rad, t in s from the middle).
    struct Fit
    {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double residual = 1e9;   // rad, weighted RMS
        double slopeError = 1e9; // rad/s, the standard error of b
        double steadiness = 1e9; // the largest over the smallest of the quarters' mean amplitude
    };

    // Samples at `rate` Hz.
    explicit PhaseFollower(double rate) : m_dRate(rate) {}

    // The baseband of x[0, n) around hz (less the model's phase, when given), smoothed by three
    // running means of `box` samples, kept every `keep`; out[j] stands for sample
    // First(box) + j * keep.
    void Baseband(const float* x, size_t n, double hz, size_t box, size_t keep,
                  std::vector<Complex>& out, const Fit* model = nullptr);
    // The parabola through the phase of the baseband z of a window of n samples.
    Fit FitPhase(const std::vector<Complex>& z, size_t box, size_t keep, size_t n) const;

    static size_t LowBox(size_t box) { return std::max<size_t>(1, (box + kKeep / 2) / kKeep); }
    static double First(size_t box)
    {
        return (static_cast<double>(box) - 1.0) / 2.0 +
               static_cast<double>((LowBox(box) - 1) * kKeep);
    }

private:
    double m_dRate;
    std::vector<Complex> m_work; // the samples brought down to 0 Hz
};
