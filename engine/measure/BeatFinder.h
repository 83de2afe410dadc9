#pragma once

#include "engine/measure/BeatWindow.h"
#include "engine/measure/PhaseFollower.h"
#include "engine/measure/RealFourier.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <vector>

// Finds the tone and its beat in one window of a file brought down to the band of the
// carriers (BandDecimator): both ears' samples at `rate`, a few seconds long. One finder
// a thread: it keeps its transforms and buffers between windows.
//
// The tone is the strongest narrow peak between kLowHz and kHighHz that stands
// kProminenceDb over the spectrum about it (its fundamental, when its partials are there
// too). Binaural: each ear holds its own tone, the other ear's lying at least
// kMinSeparationDb under it; the beat is the rate at which the phase between the ears turns,
// from a fit of that phase over the window (a parabola, so that a glide gives the beat at the
// middle). Monaural and isochronic: the tone is the same in both ears and its envelope
// pulses; the beat is the strongest line of the envelope's spectrum. A window is sure when the
// fits' scatter leaves the beat within a few hundredths of a hertz and nothing moves faster
// than the window can follow. A binaural tone too weak under noise for its phase to be followed
// is looked for once more in each ear's spectrum of the whole window (FindWeakBinaural).
class BeatFinder
{
public:
    // The basebands are kept at the band rate over this.
    static constexpr size_t kKeep = PhaseFollower::kKeep;

    static constexpr double kLowHz = 40.0;
    static constexpr double kHighHz = 600.0;
    static constexpr double kProminenceDb = 10.0;
    static constexpr double kPartnerProminenceDb = 8.0; // the other ear's, near the first
    static constexpr double kMinSeparationDb = 6.0;
    static constexpr double kMinBeatHz = 0.2;  // slower inter-ear turns are a tone, no beat
    static constexpr double kMaxBeatHz = 40.0; // a wider pair is two tones, no beat

    // Windows of up to `samples` samples at `rate` Hz.
    BeatFinder(double rate, size_t samples);

    // The window left[0, n), right[0, n) (n <= samples), whose middle is at `time` seconds;
    // `power` is the mean square of the full-band samples of both ears over it.
    BeatWindow Find(const float* left, const float* right, size_t n, double time, double power);

private:
    using Complex = std::complex<double>;

    struct Peak
    {
        double hz = 0.0;
        double prominenceDb = -1e9;
        bool found = false;
    };
    using PhaseFit = PhaseFollower::Fit;

    // The tone among x[0, n) between lowHz and highHz: the strongest peak of the least of the
    // quarters' spectra, found when it stands prominenceDb over the spectrum about it.
    Peak FindPeak(const float* x, size_t n, double lowHz, double highHz, double prominenceDb);
    // The peak of one of FindPeak's spectra.
    Peak PickPeak(const std::vector<float>& power, double lowHz, double highHz, double prominenceDb,
                  size_t reach) const;
    // The amplitude of the envelope of the baseband z's line at hz.
    double PulsePower(const std::vector<Complex>& z, double hz) const;
    // binHz: of power's bins; 0 for the quarters' spectra.
    double Prominence(const std::vector<float>& power, size_t k, double binHz = 0.0) const;
    // Hz of the peak near bin k, placed on the quarters' summed spectrum.
    double Place(size_t k, size_t reach, double binHz) const;
    // Amplitudes of the two tones whose phases follow the fits (around their hz) in an ear, and the
    // amplitude the same estimate finds where there is no tone.
    struct TwoTones
    {
        double left = 0.0;
        double right = 0.0;
        double floor = 0.0;
    };
    // Of both ears, left then right.
    std::array<TwoTones, 2> Amplitudes(const float* left, const float* right, size_t n,
                                       double leftHz, const PhaseFit& leftFit, double rightHz,
                                       const PhaseFit& rightFit) const;
    bool FindBinaural(const float* left, const float* right, size_t n, const Peak& l, const Peak& r,
                      BeatWindow& found);
    bool FindPulse(const float* mid, size_t n, const Peak& peak, BeatWindow& found);
    // A binaural tone too weak against what lies under it for its phase to be followed: each
    // ear's tone from the whole window's spectrum, placed where its transform peaks.
    bool FindWeakBinaural(const float* left, const float* right, size_t n, BeatWindow& found);

    double m_dRate;
    size_t m_nSamples;
    PhaseFollower m_phase;      // follows each tone found
    RealFourier m_spectrum;     // of a quarter window, padded four times
    RealFourier m_fullSpectrum; // of the whole window
    RealFourier m_envelopeSpectrum;
    std::vector<float> m_quarterWindow; // Blackman-Harris over a quarter of the window
    std::vector<float> m_envWindow;     // the same over the envelope's samples
    std::vector<float> m_fullWindow;    // and over the whole window
    std::vector<float> m_power, m_widened, m_sum, m_envPower;
    std::vector<float> m_wholeL, m_wholeR;   // the whole window's spectra of the ears
    std::vector<float> m_least, m_leastWide; // the quarters' least, and of their widened spectra
    std::vector<float> m_mid;
    std::vector<float> m_envelope;
    std::vector<Complex> m_zL, m_zR, m_zM;
    mutable std::vector<float> m_scratch;
    mutable std::vector<double> m_hann;  // Hann weights over the window, for Amplitudes
    mutable std::vector<double> m_logs;  // running sum of the spectrum's logarithms
    mutable std::vector<double> m_logOf; // and the logarithms themselves
};
