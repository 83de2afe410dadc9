#include "engine/measure/BeatFinder.h"

#include "engine/measure/BandDecimator.h"
#include "engine/measure/BeatMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using namespace beatmath;

constexpr double kPi = std::numbers::pi;

// The narrow band each ear's tone is followed in: running means whose first null lies this far
// from the tone. Wide enough for a carrier off the spectrum's peak or a beat that glides by a
// hertz or two in a window; narrow enough to leave most of the music out.
constexpr double kNarrowNullHz = 6.0;
// The band of a pulsing tone, wide enough for its envelope at the fastest beat.
constexpr double kWideNullHz = 45.0;
// How far a tone may glide between a window's quarters and still count as lasting through it.
constexpr double kGlideReachHz = 1.5;
constexpr double kGlideReachPerSecond = 0.19;
// The band each ear's tone is then followed along its own phase: a null this far away, or,
// in a short window, kTrackNullSpan window-widths of the spectrum.
constexpr double kTrackNullHz = 2.0;
constexpr double kTrackNullSpan = 16.0;
// The spectrum about a peak that its prominence is taken against (Hz either side), leaving out
// the peak's own lobe.
constexpr double kFloorSpanHz = 25.0;
constexpr double kFloorGapHz = 3.0;
// Partials: a peak this much weaker at a half or a third of the strongest is the fundamental.
constexpr double kPartialPowerRatio = 1.0 / 16.0;
constexpr double kPartialSearchHz = 1.5;
// A tone holds its level through the window: the quarters' mean amplitudes within this ratio
// (larger: music's notes, which come and go); a sure finding within the tighter one.
constexpr double kMaxSteadiness = 4.0;
constexpr double kSureSteadiness = 2.5;
// The phase between the ears follows a smooth line: a scatter past kMaxResidual is no tone at
// all; a sure beat scatters within kSureResidual and has a standard error within kSureBeatError.
constexpr double kMaxResidual = 1.2;    // rad
constexpr double kMaxOwnResidual = 1.5; // rad, each ear's tone about its own parabola
constexpr double kSureOwnResidual = 0.7;
constexpr double kSureResidual = 0.6; // rad
constexpr double kSureBeatErrorHz = 0.015;
constexpr double kSureGlideHzPerS = 1.0; // of the beat and of the carrier
// A tone followed away from its spectral peak was pulled by a neighbour: not sure.
constexpr double kSureDriftHz = 0.3;
// A pulse: the envelope's line stands this far over the envelope's spectrum about it and moves
// the envelope by at least kMinDepth of its mean.
constexpr double kPulseProminenceDb = 20.0;
constexpr double kSurePulseProminenceDb = 22.0;
constexpr double kMinDepth = 0.15;
// A pulsing tone holds its level from quarter to quarter more tightly than a steady one need:
// music's notes struck in time pulse too, but come and go.
constexpr double kMaxPulseSteadiness = 1.6;
constexpr double kMinPhaseNullHz = 1.0; // the narrowest band a pulsing tone's phase is read in
// Beats the window's spectrum resolves into lines; lines this near in power count as equal;
// how far (Hz) a line is looked for about where it should be.
constexpr double kResolvedBeatHz = 1.0;
constexpr double kEqualLines = 0.5;
constexpr double kLoneLine = 0.125; // the side without a partner: this far under the partner
constexpr double kLineReachHz = 0.3;
constexpr double kPulseLowHz = 0.4;
constexpr double kPulseHighHz = 35.0;
constexpr double kPulseFloorHighHz = 45.0;
// The bands beside a pulsing tone (Hz away) and how much more the tone's own must pulse.
constexpr double kSideBandHz = 50.0;
constexpr double kOwnPulseRatio = 3.0;
// Offsets from the tones (Hz) where the two-tone estimate meets only what lies under them.
constexpr std::array<double, 4> kFloorOffsetsHz{-8.0, -4.5, 4.5, 8.0};
constexpr double kFloorClearHz = 2.5;
// Each ear's own tone stands at least this many times the floor's amplitude.
constexpr double kOwnOverFloor = 2.0;
// A weak tone stands this far over the median of the whole window's spectrum about it, in
// each ear: noise alone comes near it in one bin of a million.
constexpr double kWeakProminenceDb = 13.0;
// The standard error of a frequency placed on the whole window's Blackman-Harris transform:
// this many window-widths (1 / its seconds) over the root of the bin's signal-to-noise ratio.
constexpr double kWholePlaceError = 0.55;
// Half the width of the Blackman-Harris lobe, in window-widths (1 / its seconds), and a little.
constexpr double kWholeLobeWidths = 4.5;
// The tops of a whole window's spectrum whose prominence is worked out.
constexpr size_t kWeakCandidates = 4;

} // namespace

BeatFinder::BeatFinder(double rate, size_t samples)
    : m_dRate(rate), m_nSamples(samples), m_phase(rate), m_spectrum(NextPowerOfTwo(samples / 2)),
      m_fullSpectrum(NextPowerOfTwo(samples)),
      m_envelopeSpectrum(NextPowerOfTwo(4 * (samples / kKeep + 1)))
{
    m_mid.resize(samples);
}

BeatFinder::Peak BeatFinder::FindPeak(const float* x, size_t n, double lowHz, double highHz,
                                      double prominenceDb)
{
    // Each quarter's spectrum, and in every bin the least of them: a tone that lasts the
    // window keeps its power there, music's notes, which come and go, lose theirs. A tone that
    // glides moves between the quarters, so the least is taken again of the spectra widened to
    // the largest within a glide's reach; the peak that stands higher of the two is the tone.
    // The quarters' sum places it.
    const size_t quarter = n / 4;
    if (quarter < 16)
        return {};
    if (m_quarterWindow.size() != quarter)
        BlackmanHarris(m_quarterWindow, quarter);
    const double binHz = m_dRate / static_cast<double>(m_spectrum.Size());
    const double seconds = static_cast<double>(n) / m_dRate;
    const auto reach =
        static_cast<size_t>(std::max(kGlideReachHz, kGlideReachPerSecond * seconds) / binHz);
    // Only the bins a peak up to kHighHz reads (its floor, its placing, a widened bin's reach)
    // are combined: past them the arrays keep their first values, which nothing reads.
    const size_t used = static_cast<size_t>(kHighHz / binHz) +
                        static_cast<size_t>(kFloorSpanHz / binHz) + 2 * reach + 4;
    for (size_t q = 0; q < 4; ++q) {
        m_spectrum.Power(x + q * quarter, m_quarterWindow.data(), quarter, m_power);
        if (q == 0) {
            m_sum.assign(m_power.size(), 0.0f);
            m_least.assign(m_power.size(), 1e30f);
            m_leastWide.assign(m_power.size(), 1e30f);
        }
        m_power.resize(std::min(m_power.size(), used));
        WidenToLargest(m_power, reach, m_widened);
        for (size_t k = 0; k < m_power.size(); ++k) {
            m_sum[k] += m_power[k];
            m_least[k] = std::min(m_least[k], m_power[k]);
            m_leastWide[k] = std::min(m_leastWide[k], m_widened[k]);
        }
    }
    const Peak steady = PickPeak(m_least, lowHz, highHz, prominenceDb, reach);
    const Peak gliding = PickPeak(m_leastWide, lowHz, highHz, prominenceDb, reach);
    return gliding.prominenceDb > steady.prominenceDb ? gliding : steady;
}

BeatFinder::Peak BeatFinder::PickPeak(const std::vector<float>& power, double lowHz, double highHz,
                                      double prominenceDb, size_t reach) const
{
    const double binHz = m_dRate / static_cast<double>(m_spectrum.Size());
    const auto low = static_cast<size_t>(std::max(lowHz, kLowHz) / binHz);
    const size_t high =
        std::min(power.size() - 2, static_cast<size_t>(std::min(highHz, kHighHz) / binHz));
    const auto span = static_cast<size_t>(kFloorSpanHz / binHz);
    const auto gap = static_cast<size_t>(kFloorGapHz / binHz);
    // The peak that stands highest over the spectrum about it, which falls with frequency
    // under pink noise and most music: each bin against the mean of the logarithms about it
    // (a running sum; the peak's own lobe left out).
    // (Only over the bins the search and its floors reach.)
    const size_t logEnd = std::min(power.size(), high + span + 2);
    m_logs.assign(logEnd + 1, 0.0);
    m_logOf.resize(logEnd);
    const size_t logStart = low > span + 1 ? low - span - 1 : 0;
    for (size_t k = logStart; k < logEnd; ++k) {
        m_logOf[k] = std::log(static_cast<double>(power[k]) + 1e-30);
        m_logs[k + 1] = m_logs[k] + m_logOf[k];
    }
    const auto sumOf = [&](size_t from, size_t to) { return m_logs[to] - m_logs[from]; };
    size_t best = low;
    double bestScore = -1e300;
    for (size_t k = low; k <= high; ++k) {
        const size_t a = k > span ? k - span : 1;
        const size_t b = k + 1 > gap ? k + 1 - gap : a;
        const size_t c = std::min(logEnd, k + gap);
        const size_t d = std::min(logEnd, k + span + 1);
        const double count = static_cast<double>((b > a ? b - a : 0) + (d > c ? d - c : 0));
        if (count <= 0.0)
            continue;
        const double floor = ((b > a ? sumOf(a, b) : 0.0) + (d > c ? sumOf(c, d) : 0.0)) / count;
        const double score = m_logOf[k] - floor;
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    Peak peak;
    if (power[best] <= 1e-20f)
        return peak;
    peak.hz = Place(best, reach, binHz);
    peak.prominenceDb = Prominence(power, best);
    peak.found = peak.prominenceDb >= prominenceDb;
    // A partial of a tone whose fundamental is there too: take the fundamental.
    for (const int h : {3, 2}) {
        const double hz = peak.hz / h;
        if (hz < std::max(lowHz, kLowHz))
            continue;
        const auto from = static_cast<size_t>((hz - kPartialSearchHz) / binHz);
        const auto to = static_cast<size_t>((hz + kPartialSearchHz) / binHz);
        size_t k = from;
        for (size_t i = from; i <= to; ++i)
            if (power[i] > power[k])
                k = i;
        if (power[k] < power[best] * kPartialPowerRatio)
            continue;
        const double prominence = Prominence(power, k);
        if (prominence < prominenceDb)
            continue;
        peak.hz = Place(k, reach, binHz);
        peak.prominenceDb = prominence;
        peak.found = true;
        break;
    }
    return peak;
}

double BeatFinder::Place(size_t k, size_t reach, double binHz) const
{
    // The strongest bin of the quarters' sum within reach, and the lobe's top about it.
    size_t best = k;
    for (size_t i = k > reach ? k - reach : 1; i <= k + reach && i + 1 < m_sum.size(); ++i)
        if (m_sum[i] > m_sum[best])
            best = i;
    return (static_cast<double>(best) + PeakOffset(m_sum, best)) * binHz;
}

double BeatFinder::Prominence(const std::vector<float>& power, size_t k, double binHz) const
{
    if (binHz <= 0.0)
        binHz = m_dRate / static_cast<double>(m_spectrum.Size());
    const auto span = static_cast<size_t>(kFloorSpanHz / binHz);
    const auto gap = static_cast<size_t>(kFloorGapHz / binHz);
    m_scratch.clear();
    for (size_t i = k > span ? k - span : 1; i + gap <= k; ++i)
        m_scratch.push_back(power[i]);
    for (size_t i = k + gap; i <= k + span && i < power.size(); ++i)
        m_scratch.push_back(power[i]);
    if (m_scratch.empty())
        return 0.0;
    auto middle = m_scratch.begin() + static_cast<std::ptrdiff_t>(m_scratch.size() / 2);
    std::nth_element(m_scratch.begin(), middle, m_scratch.end());
    const double floor = std::max<double>(*middle, 1e-30);
    return Db(power[k] / floor);
}

std::array<BeatFinder::TwoTones, 2> BeatFinder::Amplitudes(const float* left, const float* right,
                                                           size_t n, double leftHz,
                                                           const PhaseFit& leftFit, double rightHz,
                                                           const PhaseFit& rightFit) const
{
    // Each tone as a unit phasor following its fitted phase; each ear is taken through a Hann
    // window onto both at once (they may lie within the window's resolution of each other),
    // and onto the left one moved to offsets where no tone is.
    constexpr size_t kBlock = 32; // phasors set exactly this often, turned in between
    const double dt = 1.0 / m_dRate;
    const double middle = static_cast<double>(n) / 2.0;
    const auto phaseAt = [&](double hz, const PhaseFit& f, double i) {
        const double t = (i - middle) * dt;
        return 2.0 * kPi * hz * i * dt + f.a + f.b * t + f.c * t * t;
    };
    std::array<double, kFloorOffsetsHz.size()> offsets{};
    size_t nOffsets = 0;
    for (const double off : kFloorOffsetsHz) {
        const double hz = leftHz + off;
        if (std::abs(hz - rightHz) >= kFloorClearHz && std::abs(hz - leftHz) >= kFloorClearHz)
            offsets[nOffsets++] = off;
    }
    if (m_hann.size() != n) {
        m_hann.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double sine =
                std::sin(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
            m_hann[i] = sine * sine;
        }
    }
    // Per ear: its projections onto the left tone, the right tone and the offsets.
    struct Sums
    {
        Complex onLeft = 0.0;
        Complex onRight = 0.0;
        std::array<Complex, kFloorOffsetsHz.size()> onOffset{};
    };
    std::array<Sums, 2> sums{};
    const float* ears[2] = {left, right};
    Complex g = 0.0;
    double weights = 0.0;
    Complex uL, uR, turnL, turnR;
    std::array<Complex, kFloorOffsetsHz.size()> offPhasor{}, offTurn{};
    std::array<Complex, kFloorOffsetsHz.size()> offConj{};
    for (size_t i = 0; i < n; ++i) {
        const auto fi = static_cast<double>(i);
        if (i % kBlock == 0) {
            const double mid = fi + kBlock / 2.0;
            uL = std::polar(1.0, phaseAt(leftHz, leftFit, fi));
            uR = std::polar(1.0, phaseAt(rightHz, rightFit, fi));
            turnL = std::polar(1.0, phaseAt(leftHz, leftFit, mid + 0.5) -
                                        phaseAt(leftHz, leftFit, mid - 0.5));
            turnR = std::polar(1.0, phaseAt(rightHz, rightFit, mid + 0.5) -
                                        phaseAt(rightHz, rightFit, mid - 0.5));
            for (size_t k = 0; k < nOffsets; ++k) {
                offPhasor[k] = std::polar(1.0, 2.0 * kPi * offsets[k] * fi * dt);
                offTurn[k] = std::polar(1.0, 2.0 * kPi * offsets[k] * dt);
            }
        }
        const double w = m_hann[i];
        const Complex cL = std::conj(uL);
        const Complex cR = std::conj(uR);
        for (size_t k = 0; k < nOffsets; ++k)
            offConj[k] = Mul(cL, std::conj(offPhasor[k]));
        for (size_t e = 0; e < 2; ++e) {
            const double v = w * static_cast<double>(ears[e][i]);
            sums[e].onLeft += v * cL;
            sums[e].onRight += v * cR;
            for (size_t k = 0; k < nOffsets; ++k)
                sums[e].onOffset[k] += v * offConj[k];
        }
        g += w * Mul(uR, cL);
        weights += w;
        for (size_t k = 0; k < nOffsets; ++k)
            offPhasor[k] = Mul(offPhasor[k], offTurn[k]);
        uL = Mul(uL, turnL);
        uR = Mul(uR, turnR);
    }
    std::array<TwoTones, 2> tones{};
    // x = Re(alpha uL) + Re(beta uR) + rest: the projections give
    // [W g; g* W] [alpha; beta] = 2 [yL; yR], W the weights' sum.
    const double det = weights * weights - std::norm(g);
    if (det <= 1e-9 * weights * weights)
        return tones;
    for (size_t e = 0; e < 2; ++e) {
        const Complex yL = sums[e].onLeft;
        const Complex yR = sums[e].onRight;
        tones[e].left = std::abs(2.0 * (weights * yL - g * yR) / det);
        tones[e].right = std::abs(2.0 * (weights * yR - std::conj(g) * yL) / det);
        double noise = 0.0;
        for (size_t k = 0; k < nOffsets; ++k)
            noise += std::norm(2.0 * sums[e].onOffset[k] / weights);
        if (nOffsets > 0)
            tones[e].floor =
                std::sqrt(noise / static_cast<double>(nOffsets) * weights * weights / det);
    }
    return tones;
}

bool BeatFinder::FindBinaural(const float* left, const float* right, size_t n, const Peak& l,
                              const Peak& r, BeatWindow& found)
{
    // First each ear's tone in a band wide enough for a peak a little off or a glide, then
    // along the phase found there in a band as narrow as the window allows, which leaves out
    // music's notes a hertz or two away.
    const auto box = static_cast<size_t>(std::lround(m_dRate / kNarrowNullHz));
    m_phase.Baseband(left, n, l.hz, box, kKeep, m_zL);
    m_phase.Baseband(right, n, r.hz, box, kKeep, m_zR);
    if (m_zL.size() < 8 || m_zL.size() != m_zR.size())
        return false;
    PhaseFit fitL = m_phase.FitPhase(m_zL, box, kKeep, n);
    PhaseFit fitR = m_phase.FitPhase(m_zR, box, kKeep, n);
    const double trackNull =
        std::max(kTrackNullHz, kTrackNullSpan * m_dRate / static_cast<double>(n));
    const auto track = static_cast<size_t>(std::lround(m_dRate / trackNull));
    m_phase.Baseband(left, n, l.hz, track, kKeep, m_zL, &fitL);
    m_phase.Baseband(right, n, r.hz, track, kKeep, m_zR, &fitR);
    if (m_zL.size() < 8 || m_zL.size() != m_zR.size())
        return false;
    const auto refine = [&](PhaseFit& fit, const std::vector<Complex>& z) {
        const PhaseFit more = m_phase.FitPhase(z, track, kKeep, n);
        const PhaseFit first = fit;
        fit = more;
        fit.a += first.a;
        fit.b += first.b;
        fit.c += first.c;
    };
    const double firstTurn = fitR.b - fitL.b;
    const double firstBend = fitR.c - fitL.c;
    refine(fitL, m_zL);
    refine(fitR, m_zR);
    // The phase between the ears, turning at the beat less what the tracks already turn.
    m_zM.resize(m_zL.size());
    for (size_t j = 0; j < m_zL.size(); ++j)
        m_zM[j] = Mul(m_zR[j], std::conj(m_zL[j]));
    PhaseFit between = m_phase.FitPhase(m_zM, track, kKeep, n);
    between.b += firstTurn;
    between.c += firstBend;
    const double beat = r.hz - l.hz + between.b / (2.0 * kPi);
    if (std::abs(beat) < kMinBeatHz || std::abs(beat) > kMaxBeatHz)
        return false;
    if (between.residual > kMaxResidual || fitL.residual > kMaxOwnResidual ||
        fitR.residual > kMaxOwnResidual || fitL.steadiness > kMaxSteadiness ||
        fitR.steadiness > kMaxSteadiness)
        return false;
    const double leftHz = l.hz + fitL.b / (2.0 * kPi);
    const double rightHz = r.hz + fitR.b / (2.0 * kPi);
    const std::array<TwoTones, 2> ears = Amplitudes(left, right, n, l.hz, fitL, r.hz, fitR);
    const TwoTones& inLeft = ears[0];
    const TwoTones& inRight = ears[1];
    // Each ear's separation; the other ear's tone lost under the floor gives a bound.
    struct Separation
    {
        double db;
        bool atLeast;
    };
    const auto separation = [](double own, double other, double floor) {
        const double clear = other * other - floor * floor;
        if (clear < 3.0 * floor * floor)
            return Separation{Db(own * own / (floor * floor)), true};
        return Separation{Db(own * own / clear), false};
    };
    // Each ear's own tone stands clear of what lies about it, or there is no tone to speak of.
    if (inLeft.left < kOwnOverFloor * inLeft.floor || inRight.right < kOwnOverFloor * inRight.floor)
        return false;
    const Separation sepL = separation(inLeft.left, inLeft.right, inLeft.floor);
    const Separation sepR = separation(inRight.right, inRight.left, inRight.floor);
    const Separation worse = sepL.db <= sepR.db ? sepL : sepR;
    // Both ears alike: the same tone (or tones) in both, which is no binaural beat.
    if (worse.db < kMinSeparationDb && !worse.atLeast)
        return false;
    // A gliding tone's spectral peak lies anywhere on its sweep.
    const double seconds = static_cast<double>(n) / m_dRate;
    const auto drift = [&](const PhaseFit& fit) {
        return kSureDriftHz + std::abs(fit.c) / kPi * seconds / 2.0;
    };
    found.form = ToneForm::Binaural;
    found.beatHz = beat;
    found.carrierLeftHz = leftHz;
    found.carrierRightHz = rightHz;
    found.levelDb = 20.0 * std::log10(std::max(1e-15, (inLeft.left + inRight.right) / 2.0));
    found.separationDb = worse.db;
    found.separationAtLeast = worse.atLeast;
    found.sure =
        between.residual <= kSureResidual && between.slopeError / (2.0 * kPi) <= kSureBeatErrorHz &&
        std::abs(between.c) / kPi <= kSureGlideHzPerS &&
        std::abs(fitL.c) / kPi <= kSureGlideHzPerS && fitL.residual <= kSureOwnResidual &&
        fitR.residual <= kSureOwnResidual && std::abs(fitL.b) / (2.0 * kPi) <= drift(fitL) &&
        std::abs(fitR.b) / (2.0 * kPi) <= drift(fitR) && fitL.steadiness <= kSureSteadiness &&
        fitR.steadiness <= kSureSteadiness;
    return true;
}

bool BeatFinder::FindPulse(const float* mid, size_t n, const Peak& peak, BeatWindow& found)
{
    if (!peak.found)
        return false;
    const auto box = static_cast<size_t>(std::lround(m_dRate / kWideNullHz));
    m_phase.Baseband(mid, n, peak.hz, box, kKeep, m_zM);
    const size_t m = m_zM.size();
    if (m < 16)
        return false;
    // The envelope, less its weighted mean; its quarters show whether the tone holds.
    m_envelope.resize(m);
    std::array<double, 4> quarters{};
    double energy = 0.0;
    for (size_t j = 0; j < m; ++j) {
        m_envelope[j] = static_cast<float>(std::abs(m_zM[j]));
        quarters[std::min<size_t>(3, 4 * j / m)] += m_envelope[j];
        energy += std::norm(m_zM[j]);
    }
    const auto [low, high] = std::minmax_element(quarters.begin(), quarters.end());
    const double steadiness = *low > 0.0 ? *high / *low : 1e9;
    if (steadiness > kMaxPulseSteadiness)
        return false;
    BlackmanHarris(m_envWindow, m);
    double sumW = 0.0;
    double sumWe = 0.0;
    for (size_t j = 0; j < m; ++j) {
        sumW += m_envWindow[j];
        sumWe += m_envWindow[j] * m_envelope[j];
    }
    const double mean = sumWe / sumW;
    for (float& e : m_envelope)
        e = static_cast<float>(e - mean);
    m_envelopeSpectrum.Power(m_envelope.data(), m_envWindow.data(), m, m_envPower);
    const double envRate = m_dRate / static_cast<double>(kKeep);
    const double binHz = envRate / static_cast<double>(m_envelopeSpectrum.Size());
    const auto from = static_cast<size_t>(std::ceil(kPulseLowHz / binHz));
    const auto to = std::min(m_envPower.size() - 2, static_cast<size_t>(kPulseHighHz / binHz));
    const auto floorTo =
        std::min(m_envPower.size() - 1, static_cast<size_t>(kPulseFloorHighHz / binHz));
    if (from >= to)
        return false;
    size_t best = from;
    for (size_t k = from; k <= to; ++k)
        if (m_envPower[k] > m_envPower[best])
            best = k;
    m_scratch.assign(m_envPower.begin() + static_cast<std::ptrdiff_t>(from),
                     m_envPower.begin() + static_cast<std::ptrdiff_t>(floorTo + 1));
    auto middle = m_scratch.begin() + static_cast<std::ptrdiff_t>(m_scratch.size() / 2);
    std::nth_element(m_scratch.begin(), middle, m_scratch.end());
    const double prominence = Db(m_envPower[best] / std::max<double>(*middle, 1e-30));
    const double depth = 2.0 * std::sqrt(m_envPower[best]) / sumW / std::max(mean, 1e-30);
    if (prominence < kPulseProminenceDb || depth < kMinDepth)
        return false;
    const double rate = (static_cast<double>(best) + PeakOffset(m_envPower, best)) * binHz;
    // The pulse is the tone's own: the bands beside it do not pulse with it, as they do
    // under a drum or any sound that beats the time across the spectrum.
    // (Compared as amplitudes: a band beside a loud tone holds a little of the tone, which
    // pulses as deeply.)
    for (const double side : {-kSideBandHz, kSideBandHz}) {
        const double hz = peak.hz + side;
        if (hz < kLowHz / 2.0 || hz > BandDecimator::kPassHz)
            continue;
        m_phase.Baseband(mid, n, hz, box, kKeep, m_zL);
        if (PulsePower(m_zL, rate) * kOwnPulseRatio > depth * mean)
            return false;
    }
    // Monaural: two lines a beat apart, equally strong. Isochronic: one line with weaker ones
    // a beat either side. Told apart in the window's whole spectrum where it resolves the beat,
    // otherwise by which of the two shapes explains more of the band.
    bool monaural = false;
    double carrier = peak.hz;
    if (m_fullWindow.size() != n)
        BlackmanHarris(m_fullWindow, n);
    m_fullSpectrum.Power(mid, m_fullWindow.data(), n, m_power);
    const double lineHz = m_dRate / static_cast<double>(m_fullSpectrum.Size());
    const auto strongest = [&](double hz, double reach) {
        const auto from = static_cast<size_t>(std::max(1.0, (hz - reach) / lineHz));
        const auto to = std::min(m_power.size() - 2, static_cast<size_t>((hz + reach) / lineHz));
        size_t k = from;
        for (size_t i = from; i <= to; ++i)
            if (m_power[i] > m_power[k])
                k = i;
        return k;
    };
    if (rate >= kResolvedBeatHz) {
        // The strongest of the lines a beat apart about the peak (the peak may be a side line).
        size_t k = strongest(peak.hz, kPartialSearchHz);
        for (const double side : {-rate, rate}) {
            const size_t other = strongest(peak.hz + side, kLineReachHz);
            if (m_power[other] > m_power[k])
                k = other;
        }
        const double hz = (static_cast<double>(k) + PeakOffset(m_power, k)) * lineHz;
        const double below = m_power[strongest(hz - rate, kLineReachHz)];
        const double above = m_power[strongest(hz + rate, kLineReachHz)];
        const double partner = std::max(below, above);
        monaural =
            partner >= m_power[k] * kEqualLines && std::min(below, above) < partner * kLoneLine;
        carrier = monaural && below > above ? hz - rate : hz;
    } else {
        Complex turns = 0.0;
        for (size_t j = 1; j < m; ++j)
            turns += m_zM[j] * std::conj(m_zM[j - 1]);
        const double dt = static_cast<double>(kKeep) / m_dRate;
        const double shift = std::arg(turns) / (2.0 * kPi * dt);
        const double t0 = (PhaseFollower::First(box) - static_cast<double>(n) / 2.0) / m_dRate;
        for (size_t j = 0; j < m; ++j)
            m_zM[j] *= std::polar(1.0, -2.0 * kPi * shift * (t0 + static_cast<double>(j) * dt));
        const double twoTones = UnexplainedShare<2>(m_zM, t0, dt, {-rate / 2.0, rate / 2.0});
        const double gated = UnexplainedShare<3>(m_zM, t0, dt, {-rate, 0.0, rate});
        monaural = twoTones < gated;
        carrier = peak.hz + shift - (monaural ? rate / 2.0 : 0.0);
    }
    // The tone keeps its phase through the pulses, as a struck note played again does not.
    // Each line in a band that leaves out the others where the beat allows; otherwise the band
    // about the middle, squared, which takes out a monaural pair's turns of half a cycle at
    // each null.
    const auto holds = [&](double hz, double null, bool squared) {
        const auto box = static_cast<size_t>(std::lround(m_dRate / null));
        m_phase.Baseband(mid, n, hz, box, kKeep, m_zL);
        if (squared)
            for (Complex& z : m_zL)
                z = Mul(z, z);
        return m_phase.FitPhase(m_zL, box, kKeep, n).residual <= kMaxResidual;
    };
    const double lineNull = std::clamp(rate, kMinPhaseNullHz, kNarrowNullHz);
    bool held = false;
    if (!monaural)
        held = holds(carrier, lineNull, true);
    else if (rate >= kResolvedBeatHz)
        held = holds(carrier, lineNull, false) && holds(carrier + rate, lineNull, false);
    else
        held = holds(carrier + rate / 2.0, kMinPhaseNullHz, true);
    if (!held)
        return false;
    found.form = monaural ? ToneForm::Monaural : ToneForm::Isochronic;
    found.beatHz = rate;
    found.carrierLeftHz = found.carrierRightHz = carrier;
    found.levelDb =
        20.0 * std::log10(std::max(1e-15, 2.0 * std::sqrt(energy / static_cast<double>(m))));
    found.sure = prominence >= kSurePulseProminenceDb && steadiness <= kSureSteadiness;
    return true;
}

bool BeatFinder::FindWeakBinaural(const float* left, const float* right, size_t n,
                                  BeatWindow& found)
{
    if (n < 64)
        return false;
    if (m_fullWindow.size() != n)
        BlackmanHarris(m_fullWindow, n);
    m_fullSpectrum.Power(left, m_fullWindow.data(), n, m_wholeL);
    const double binHz = m_dRate / static_cast<double>(m_fullSpectrum.Size());
    const auto binOf = [&](double hz) {
        return std::min(m_wholeL.size() - 2, static_cast<size_t>(std::max(1.0, hz / binHz)));
    };
    // The most prominent peak of a spectrum between two frequencies. Its prominence over the
    // median about it is worked out only for the local tops that stand near enough over the
    // mean of the logarithms about them (a running sum; the median lies over that mean by
    // less than kWeakScreenDb).
    constexpr double kWeakScreenDb = 3.0;
    const auto span = static_cast<size_t>(kFloorSpanHz / binHz);
    const auto strongest = [&](const std::vector<float>& power, double fromHz, double toHz,
                               double notNear) {
        size_t best = 0;
        double bestDb = -1e9;
        const size_t from = binOf(fromHz);
        const size_t to = binOf(toHz);
        const size_t logFrom = from > span ? from - span : 0;
        const size_t logTo = std::min(power.size(), to + span + 1);
        m_logs.assign(logTo - logFrom + 1, 0.0);
        for (size_t k = logFrom; k < logTo; ++k)
            m_logs[k - logFrom + 1] =
                m_logs[k - logFrom] + std::log(static_cast<double>(power[k]) + 1e-30);
        const double screen = (kWeakProminenceDb - kWeakScreenDb) * std::log(10.0) / 10.0;
        // The few tops that stand highest over the mean of the logarithms; the median's
        // prominence is then worked out for them alone.
        std::array<std::pair<double, size_t>, kWeakCandidates> tops{};
        tops.fill({screen, 0});
        for (size_t k = from; k <= to; ++k) {
            if (power[k] < power[k - 1] || power[k] < power[k + 1])
                continue;
            if (std::abs(static_cast<double>(k) * binHz - notNear) < kMinBeatHz)
                continue;
            const size_t a = std::max(logFrom, k > span ? k - span : 0);
            const size_t b = std::min(logTo, k + span + 1);
            const double meanLog =
                (m_logs[b - logFrom] - m_logs[a - logFrom]) / static_cast<double>(b - a);
            const double score = std::log(static_cast<double>(power[k]) + 1e-30) - meanLog;
            if (score < tops.back().first)
                continue;
            tops.back() = {score, k};
            std::sort(tops.begin(), tops.end(), std::greater<>());
        }
        for (const auto& [score, k] : tops) {
            if (k == 0)
                continue;
            const double db = Prominence(power, k, binHz);
            if (db > bestDb) {
                bestDb = db;
                best = k;
            }
        }
        return std::pair{best, bestDb};
    };
    const auto [kL, dbL] = strongest(m_wholeL, kLowHz, kHighHz, -1e9);
    if (dbL < kWeakProminenceDb)
        return false;
    const double roughL = static_cast<double>(kL) * binHz;
    m_fullSpectrum.Power(right, m_fullWindow.data(), n, m_wholeR);
    const auto [kR, dbR] = strongest(m_wholeR, roughL - kMaxBeatHz, roughL + kMaxBeatHz, roughL);
    if (dbR < kWeakProminenceDb)
        return false;
    // Each tone on its lobe's top: near a parabola in the logarithm, the transform padded to
    // half as many bins again as the window's samples or more.
    const double leftHz = (static_cast<double>(kL) + PeakOffset(m_wholeL, kL)) * binHz;
    const double rightHz = (static_cast<double>(kR) + PeakOffset(m_wholeR, kR)) * binHz;
    const double beat = rightHz - leftHz;
    if (std::abs(beat) < kMinBeatHz || std::abs(beat) > kMaxBeatHz)
        return false;
    // Tones apart by more than the window's lobe: each ear's own stands over the other's in
    // it, as the separation will ask, or the two are the same in both ears (a cheap look
    // first; the fit below finds the separation).
    const double seconds = static_cast<double>(n) / m_dRate;
    const double minRatio = std::pow(10.0, kMinSeparationDb / 10.0);
    if (std::abs(beat) > kWholeLobeWidths / seconds &&
        (m_wholeL[kL] < minRatio * m_wholeL[kR] || m_wholeR[kR] < minRatio * m_wholeR[kL]))
        return false;
    // Each tone holds its level through the window's quarters.
    const auto steadiness = [&](const float* x, double hz) {
        constexpr size_t kBlock = 64; // the phasor set exactly this often, turned in between
        const double step = -2.0 * kPi * hz / m_dRate;
        const Complex turn = std::polar(1.0, step);
        const size_t quarter = n / 4;
        double low = 1e300;
        double high = 0.0;
        for (size_t q = 0; q < 4; ++q) {
            Complex sum = 0.0;
            Complex phasor;
            for (size_t i = q * quarter; i < (q + 1) * quarter; ++i) {
                if ((i - q * quarter) % kBlock == 0)
                    phasor = std::polar(1.0, step * static_cast<double>(i));
                sum += static_cast<double>(x[i]) * phasor;
                phasor = Mul(phasor, turn);
            }
            low = std::min(low, std::abs(sum));
            high = std::max(high, std::abs(sum));
        }
        return low > 0.0 ? high / low : 1e9;
    };
    const double steadyL = steadiness(left, leftHz);
    const double steadyR = steadiness(right, rightHz);
    if (steadyL > kMaxSteadiness || steadyR > kMaxSteadiness)
        return false;
    const PhaseFit still{};
    const std::array<TwoTones, 2> ears = Amplitudes(left, right, n, leftHz, still, rightHz, still);
    const TwoTones& inLeft = ears[0];
    const TwoTones& inRight = ears[1];
    if (inLeft.left < kOwnOverFloor * inLeft.floor || inRight.right < kOwnOverFloor * inRight.floor)
        return false;
    const auto separation = [](double own, double other, double floor) {
        const double clear = other * other - floor * floor;
        if (clear < 3.0 * floor * floor)
            return std::pair{Db(own * own / (floor * floor)), true};
        return std::pair{Db(own * own / clear), false};
    };
    const auto sepL = separation(inLeft.left, inLeft.right, inLeft.floor);
    const auto sepR = separation(inRight.right, inRight.left, inRight.floor);
    const auto worse = sepL.first <= sepR.first ? sepL : sepR;
    if (worse.first < kMinSeparationDb && !worse.second)
        return false;
    // The beat's standard error from each ear's: the bin's signal-to-noise ratio is the peak
    // over the noise's mean power about it (the median over ln 2).
    const auto placeError = [&](double db) {
        const double snr = std::max(1e-3, std::pow(10.0, db / 10.0) * std::numbers::ln2 - 1.0);
        return kWholePlaceError / (seconds * std::sqrt(snr));
    };
    const double beatError = std::hypot(placeError(dbL), placeError(dbR));
    found.form = ToneForm::Binaural;
    found.beatHz = beat;
    found.carrierLeftHz = leftHz;
    found.carrierRightHz = rightHz;
    found.levelDb = 20.0 * std::log10(std::max(1e-15, (inLeft.left + inRight.right) / 2.0));
    found.separationDb = worse.first;
    found.separationAtLeast = worse.second;
    found.sure =
        beatError <= kSureBeatErrorHz && steadyL <= kSureSteadiness && steadyR <= kSureSteadiness;
    return true;
}

double BeatFinder::PulsePower(const std::vector<Complex>& z, double hz) const
{
    // The amplitude of the envelope's line at hz through a Blackman-Harris window.
    const size_t m = z.size();
    if (m < 16)
        return 0.0;
    const double dt = static_cast<double>(kKeep) / m_dRate;
    double sumW = 0.0;
    double sumWe = 0.0;
    Complex line = 0.0;
    constexpr double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    for (size_t j = 0; j < m; ++j) {
        const double x = 2.0 * kPi * (static_cast<double>(j) + 0.5) / static_cast<double>(m);
        const double w =
            a[0] - a[1] * std::cos(x) + a[2] * std::cos(2 * x) - a[3] * std::cos(3 * x);
        const double e = std::abs(z[j]);
        sumW += w;
        sumWe += w * e;
        line += w * e * std::polar(1.0, -2.0 * kPi * hz * static_cast<double>(j) * dt);
    }
    return 2.0 * std::abs(line) / sumW;
}

BeatWindow BeatFinder::Find(const float* left, const float* right, size_t n, double time,
                            double power)
{
    n = std::min(n, m_nSamples);
    BeatWindow found;
    found.time = time;
    for (size_t i = 0; i < n; ++i)
        m_mid[i] = 0.5f * (left[i] + right[i]);
    Peak l = FindPeak(left, n, kLowHz, kHighHz, kProminenceDb);
    Peak r = FindPeak(right, n, kLowHz, kHighHz, kProminenceDb);
    // One ear's tone found: its partner lies within a beat of it, where a weaker peak
    // stands out among fewer chance ones.
    const double reach = kMaxBeatHz + kFloorClearHz;
    if (l.found && !r.found)
        r = FindPeak(right, n, l.hz - reach, l.hz + reach, kPartnerProminenceDb);
    else if (r.found && !l.found)
        l = FindPeak(left, n, r.hz - reach, r.hz + reach, kPartnerProminenceDb);
    bool toned = false;
    if (l.found && r.found && std::abs(r.hz - l.hz) <= kMaxBeatHz + kFloorClearHz)
        toned = FindBinaural(left, right, n, l, r, found);
    if (!toned) {
        toned = FindPulse(m_mid.data(), n,
                          FindPeak(m_mid.data(), n, kLowHz, kHighHz, kProminenceDb), found);
    }
    if (!toned)
        toned = FindWeakBinaural(left, right, n, found);
    if (!toned) {
        found = BeatWindow{};
        found.time = time;
    }
    // The music is what is left once the tone's power (half its squared peak) is taken out.
    double tonePower = 0.0;
    if (toned) {
        const double a = std::pow(10.0, found.levelDb / 20.0);
        tonePower = a * a / 2.0;
    }
    found.musicDb = Db(std::max(power - tonePower, 1e-13));
    return found;
}
