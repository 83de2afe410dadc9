#include "engine/sound/CToneGenerator.h"

#include "engine/model/MixLanes.h"
#include "engine/model/MixUnits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Periods between these bounds hold enough samples per half cycle that a rounded sine can only
// change sign once around each zero: crossings can be predicted from the period there.
constexpr double kMinPredictedHz = 1.0;
constexpr double kMaxSampleFraction = 0.125; // of the sample rate
// Isochronic pulses: a raised-cosine rise over kPulseRamp of the period, on until half of it,
// a raised-cosine fall over the next kPulseRamp, off for the rest. Below kFullPulseHz the
// pulses grow shallower, down to a steady tone at 0 Hz.
constexpr double kPulseRamp = 0.1;
constexpr double kFullPulseHz = 0.5;
constexpr double kPi = 3.141592653589793;

// The right fundamental at counter j of frequency f, as RightSine(1) takes it.
inline double FundamentalAt(uint32_t j, double f, uint32_t rate)
{
    const double t = static_cast<double>(j) / static_cast<double>(rate);
    return std::sin(t * (1 * f) * kTwoPi);
}

} // namespace

// The per-frame steps, defined first so that the frame loops below take them inline.

inline void CToneGenerator::SetFrame(uint32_t n)
{
    m_nFrame = n;
}

inline void CToneGenerator::SetRightFrame(uint32_t n)
{
    m_nRightFrame = n;
}

inline double CToneGenerator::AfterFundamental(double v)
{
    if (m_bRightBelowZero && v >= 0.0) {
        m_dCycles = m_dCycles + 1.0;
        if (m_dCycles >= kRetuneCycles) {
            // The beat is only needed here: the curve is read at this frame's mix position.
            const double x = static_cast<double>(m_nFrame) / static_cast<double>(m_nTotalFrames);
            m_dBeat = GetBeatFrequency(x);
            SetRightFrequency(m_nBaseFreq + m_dBeat);
            v = std::sin(RightTime() * m_dRightFreq * kTwoPi);
        }
    }
    m_bRightBelowZero = v < 0.0;
    return v;
}

inline double CToneGenerator::RoughRightSine(int k)
{
    const uint32_t j = m_nRightFrame;
    const double* kept = m_rightBlock.Find(m_dRightFreq, k, j);
    if (kept == nullptr) {
        FillRightBlock(j);
        kept = m_rightBlock.Find(m_dRightFreq, k, j);
    }
    double v = *kept;
    if (k > 1)
        return v;
    SetRightFrame(j + 1);
    // A rough value this near 0 could have the other sign: the crossings need the exact one.
    if (std::abs(v) <= fastsine::kError)
        v = std::sin(static_cast<double>(j) / static_cast<double>(m_nSampleRate) *
                     (k * m_dRightFreq) * kTwoPi);
    return AfterFundamental(v);
}

inline double CToneGenerator::NextRoughRight()
{
    const double r1 = RoughRightSine(1);
    const double r2 = m_sound.mediumTone ? RoughRightSine(2) : 0.0;
    const double r3 = m_sound.highTone ? RoughRightSine(3) : 0.0;
    return (m_dMedium * r2 + m_dHigh * r3 + r1) * m_dScale;
}

void CToneGenerator::Start()
{
    m_rightSines.Reserve();
    m_leftBlock.Clear();
    m_rightBlock.Clear();
    m_nBaseFreq = m_sound.carrierHz;
    m_pCarrierTrack.reset();
    m_pBeatTrack.reset();
    m_pToneTrack.reset();
    m_pNoiseTrack.reset();
    m_bGlide = false;
    const auto track = [this](Lane lane, double scale) -> std::shared_ptr<const LaneTrack> {
        const CBeatCurve* curve = m_pLanes != nullptr ? m_pLanes->Get(lane) : nullptr;
        if (curve == nullptr)
            return nullptr;
        auto made = std::make_shared<const LaneTrack>(*curve, m_nTotalFrames, m_nSampleRate, scale);
        // Flat at its setting: the lane is the setting itself.
        if (made->IsFlat() && curve->Evaluate(0.0) == LaneSetting(lane, m_sound))
            return nullptr;
        return made;
    };
    if (auto carrier = track(Lane::Carrier, 1.0)) {
        const double hz = m_pLanes->Get(Lane::Carrier)->Evaluate(0.0);
        if (carrier->IsFlat() && hz == std::floor(hz)) {
            m_nBaseFreq = static_cast<int>(hz);
        } else {
            m_bGlide = true;
            m_pCarrierTrack = std::move(carrier);
            m_pBeatTrack = std::make_shared<const LaneTrack>(*m_pCurve, m_nTotalFrames,
                                                             m_nSampleRate, kBeatScaleHz);
        }
    }
    m_pToneTrack = track(Lane::Tone, 0.01);
    if (m_sound.noise != NoiseColor::Off)
        m_pNoiseTrack = track(Lane::Noise, 0.01);
    m_nCarrierPiece = 0;
    m_nBeatPiece = 0;
    m_nTonePiece = 0;
    m_nNoisePiece = 0;
    m_nMediumMultiple = 2;
    m_nHighMultiple = 3;
    SetRightFrequency(m_nBaseFreq + GetBeatFrequency(0.0));
    m_bRightBelowZero = true;
    SetFrame(0);
    m_dMedium = m_sound.mediumTone ? 1.0 : 0.0;
    m_dHigh = m_sound.highTone ? 1.0 : 0.0;
    m_dScale = 1.0 / (1 + (m_sound.mediumTone ? 1 : 0) + (m_sound.highTone ? 1 : 0));
    m_dPulseBase = 0.0;
    m_bShaped = m_sound.form != ToneForm::Binaural || m_sound.noise != NoiseColor::Off;
    const double noise = m_sound.noise != NoiseColor::Off ? m_sound.noiseLevel / 100.0 : 0.0;
    m_dToneShare = 1.0 / (1.0 + noise);
    m_dNoiseShare = noise / (1.0 + noise);
    m_noiseGen = NoiseGenerator(m_sound.noise);
}

void CToneGenerator::NextFrame(double* left, double* right)
{
    if (m_bGlide) {
        GlideFrames(left, right, 1);
        return;
    }
    *left = ExactLeft(m_nFrame);
    *right = NextRight();
    if (m_bShaped)
        Shape(m_nFrame, m_sound.form == ToneForm::Isochronic ? PulseGate() : 1.0, left, right);
    SetFrame(m_nFrame + 1);
}

void CToneGenerator::NextFrames(double* left, double* right, uint32_t n)
{
    if (m_bGlide) {
        GlideFrames(left, right, n);
        return;
    }
    for (uint32_t k = 0; k < n; ++k)
        NextFrame(left + k, right + k);
}

void CToneGenerator::GlideFrames(double* left, double* right, uint32_t n)
{
    // A block at a time: the phases first, then their sines together, then the frames. The
    // phases are whole-cycle-free, so each harmonic's argument is reduced to one cycle too.
    constexpr uint32_t kBlock = 64;
    const bool medium = m_sound.mediumTone;
    const bool high = m_sound.highTone;
    const bool pulses = m_sound.form == ToneForm::Isochronic;
    const auto turn = [](double cycles) { return LaneTrack::Fraction(cycles) * kTwoPi; };
    while (n > 0) {
        const uint32_t m = std::min(n, kBlock);
        double args[6][kBlock];
        double sines[6][kBlock];
        double gates[kBlock];
        for (uint32_t k = 0; k < m; ++k) {
            const uint32_t frame = m_nFrame + k;
            const double c = m_pCarrierTrack->CyclesAt(frame, m_nCarrierPiece);
            const double b = m_pBeatTrack->CyclesAt(frame, m_nBeatPiece);
            const double r = c + b;
            args[0][k] = turn(c);
            args[1][k] = turn(r);
            args[2][k] = turn(2.0 * c);
            args[3][k] = turn(2.0 * r);
            args[4][k] = turn(3.0 * c);
            args[5][k] = turn(3.0 * r);
            gates[k] = pulses ? PulseGateAt(b, m_pBeatTrack->At(frame, m_nBeatPiece)) : 1.0;
        }
        const int partials = high ? 6 : medium ? 4 : 2;
        for (int p = 0; p < partials; ++p)
            fastsine::Sines(args[p], sines[p], m);
        for (uint32_t k = 0; k < m; ++k) {
            const double l2 = medium ? sines[2][k] : 0.0;
            const double r2 = medium ? sines[3][k] : 0.0;
            const double l3 = high ? sines[4][k] : 0.0;
            const double r3 = high ? sines[5][k] : 0.0;
            left[k] = (m_dMedium * l2 + m_dHigh * l3 + sines[0][k]) * m_dScale;
            right[k] = (m_dMedium * r2 + m_dHigh * r3 + sines[1][k]) * m_dScale;
            if (m_bShaped)
                Shape(m_nFrame + k, gates[k], left + k, right + k);
        }
        SetFrame(m_nFrame + m);
        left += m;
        right += m;
        n -= m;
    }
}

inline void CToneGenerator::RoughFrame(double* left, double* right, RightPlace* place)
{
    const double* kept = m_leftBlock.Find(m_nFrame);
    if (kept == nullptr) {
        FillLeftBlock();
        kept = m_leftBlock.Find(m_nFrame);
    }
    *left = *kept;
    *right = NextRoughRight();
    place->frame = m_nRightFrame;
    place->frequency = m_dRightFreq;
    SetFrame(m_nFrame + 1);
}

uint32_t CToneGenerator::RoughRun(double* left, double* right, RightPlace* places, uint32_t n)
{
    const uint32_t j = m_nRightFrame;
    const double f = m_dRightFreq;
    const bool medium = m_sound.mediumTone;
    const bool high = m_sound.highTone;
    // The harmonics of a frame stand at the counter after its fundamental.
    const uint32_t harmonics = medium || high ? 1 : 0;
    const uint32_t rightHeld = m_rightBlock.HeldFrom(f, j);
    const uint32_t run = std::min(
        {n, m_leftBlock.HeldFrom(m_nFrame), rightHeld > harmonics ? rightHeld - harmonics : 0});
    if (run == 0)
        return 0;
    const double* l = m_leftBlock.Find(m_nFrame);
    const double* r1 = m_rightBlock.Find(f, 1, j);
    const double* r2 = medium ? m_rightBlock.Find(f, 2, j) + 1 : nullptr;
    const double* r3 = high ? m_rightBlock.Find(f, 3, j) + 1 : nullptr;
    const double wMedium = m_dMedium;
    const double wHigh = m_dHigh;
    const double scale = m_dScale;
    bool below = m_bRightBelowZero;
    uint32_t k = 0;
    for (; k < run; ++k) {
        const double v = r1[k];
        if (std::abs(v) <= fastsine::kError || (below && v >= 0.0))
            break;
        below = v < 0.0;
        left[k] = l[k];
        const double h2 = medium ? r2[k] : 0.0;
        const double h3 = high ? r3[k] : 0.0;
        right[k] = (wMedium * h2 + wHigh * h3 + v) * scale;
        places[k] = RightPlace{j + k + 1, f};
    }
    m_bRightBelowZero = below;
    SetRightFrame(j + k);
    SetFrame(m_nFrame + k);
    return k;
}

void CToneGenerator::NextFrameRough(double* left, double* right, RightPlace* place)
{
    if (m_bShaped || m_bGlide)
        NextFrame(left, right);
    else
        RoughFrame(left, right, place);
}

void CToneGenerator::NextFramesRough(double* left, double* right, RightPlace* places, uint32_t n)
{
    if (m_bShaped || m_bGlide) {
        NextFrames(left, right, n);
        return;
    }
    // Runs of plain copies, each ended by a frame that needs the whole step: a block to fill,
    // a right crossing, a sign to make exact. The blocks' values and the generator's state go
    // through locals: a store through an out pointer could alias them, which would put every
    // frame's state through memory.
    uint32_t k = 0;
    while (k < n) {
        k += RoughRun(left + k, right + k, places + k, n - k);
        if (k == n)
            break;
        double l = 0.0;
        double r = 0.0;
        RightPlace place;
        RoughFrame(&l, &r, &place);
        left[k] = l;
        right[k] = r;
        places[k] = place;
        ++k;
    }
}

double CToneGenerator::ExactLeft(uint32_t n) const
{
    // s since Start: the left channel's time base.
    const double t = static_cast<double>(n) / static_cast<double>(m_nSampleRate);
    const double l1 = std::sin(t * m_nBaseFreq * kTwoPi);
    const double l2 =
        m_sound.mediumTone ? std::sin(t * (m_nMediumMultiple * m_nBaseFreq) * kTwoPi) : 0.0;
    const double l3 =
        m_sound.highTone ? std::sin(t * (m_nHighMultiple * m_nBaseFreq) * kTwoPi) : 0.0;
    return (m_dMedium * l2 + m_dHigh * l3 + l1) * m_dScale;
}

double CToneGenerator::ExactRight(const RightPlace& place) const
{
    // As RightSine takes them: the fundamental at the counter before it moved on (or, on the
    // frame of a re-tune, at counter 0 of the new frequency), the harmonics at the counter
    // after.
    const double rate = static_cast<double>(m_nSampleRate);
    const double f = place.frequency;
    const double t = static_cast<double>(place.frame) / rate;
    const double r1 =
        place.frame == 0 ? std::sin(t * f * kTwoPi)
                         : std::sin(static_cast<double>(place.frame - 1) / rate * (1 * f) * kTwoPi);
    const double r2 = m_sound.mediumTone ? std::sin(t * (2 * f) * kTwoPi) : 0.0;
    const double r3 = m_sound.highTone ? std::sin(t * (3 * f) * kTwoPi) : 0.0;
    return (m_dMedium * r2 + m_dHigh * r3 + r1) * m_dScale;
}

void CToneGenerator::FillRightBlock(uint32_t j)
{
    constexpr uint32_t kFrames = RightSineBlock::kFrames;
    fastsine::PartialSines(j, m_nSampleRate, 1 * m_dRightFreq,
                           m_rightBlock.Refill(m_dRightFreq, j, 1), kFrames);
    if (m_sound.mediumTone)
        fastsine::PartialSines(j, m_nSampleRate, 2 * m_dRightFreq,
                               m_rightBlock.Refill(m_dRightFreq, j, 2), kFrames);
    if (m_sound.highTone)
        fastsine::PartialSines(j, m_nSampleRate, 3 * m_dRightFreq,
                               m_rightBlock.Refill(m_dRightFreq, j, 3), kFrames);
}

double CToneGenerator::NextRight()
{
    // In the order the right channel's state needs: the fundamental moves it on.
    const double r1 = RightSine(1);
    const double r2 = m_sound.mediumTone ? RightSine(2) : 0.0;
    const double r3 = m_sound.highTone ? RightSine(3) : 0.0;
    return (m_dMedium * r2 + m_dHigh * r3 + r1) * m_dScale;
}

void CToneGenerator::FillLeftBlock()
{
    constexpr uint32_t kFrames = LeftSineBlock::kFrames;
    double* out = m_leftBlock.Refill(m_nFrame);
    if (!m_sound.mediumTone && !m_sound.highTone) {
        // The carrier alone: the sum below would give its sines as they are.
        fastsine::PartialSines(m_nFrame, m_nSampleRate, m_nBaseFreq, out, kFrames);
        return;
    }
    double s1[kFrames];
    double s2[kFrames] = {};
    double s3[kFrames] = {};
    fastsine::PartialSines(m_nFrame, m_nSampleRate, m_nBaseFreq, s1, kFrames);
    if (m_sound.mediumTone)
        fastsine::PartialSines(m_nFrame, m_nSampleRate, m_nMediumMultiple * m_nBaseFreq, s2,
                               kFrames);
    if (m_sound.highTone)
        fastsine::PartialSines(m_nFrame, m_nSampleRate, m_nHighMultiple * m_nBaseFreq, s3, kFrames);
    for (uint32_t i = 0; i < kFrames; ++i)
        out[i] = (m_dMedium * s2[i] + m_dHigh * s3[i] + s1[i]) * m_dScale;
}

void CToneGenerator::Shape(uint32_t n, double gate, double* left, double* right)
{
    switch (m_sound.form) {
    case ToneForm::Binaural:
        break;
    case ToneForm::Monaural:
        *left = 0.5 * (*left + *right);
        *right = *left;
        break;
    case ToneForm::Isochronic:
        *left *= gate;
        *right = *left;
        break;
    }
    if (m_sound.noise == NoiseColor::Off)
        return;
    double noiseLeft = 0.0;
    double noiseRight = 0.0;
    m_noiseGen.Next(n, &noiseLeft, &noiseRight);
    double toneShare = m_dToneShare;
    double noiseShare = m_dNoiseShare;
    if (m_pNoiseTrack != nullptr) {
        // The noise level as a curve: the shares as Start works them out, frame by frame.
        const double noise = m_pNoiseTrack->At(n, m_nNoisePiece);
        toneShare = 1.0 / (1.0 + noise);
        noiseShare = noise * toneShare;
    }
    *left = *left * toneShare + noiseLeft * noiseShare;
    *right = *right * toneShare + noiseRight * noiseShare;
}

double CToneGenerator::PulseGate() const
{
    const double phase = m_dPulseBase + m_nRightFrame * m_dPulseHz / m_nSampleRate;
    return PulseGateAt(phase - std::floor(phase), m_dPulseHz);
}

double CToneGenerator::PulseGateAt(double u, double hz)
{
    double gate = 0.0;
    if (u < kPulseRamp)
        gate = 0.5 - 0.5 * std::cos(kPi * u / kPulseRamp);
    else if (u < 0.5)
        gate = 1.0;
    else if (u < 0.5 + kPulseRamp)
        gate = 0.5 + 0.5 * std::cos(kPi * (u - 0.5) / kPulseRamp);
    const double depth = std::min(std::abs(hz) / kFullPulseHz, 1.0);
    return 1.0 - depth * (1.0 - gate);
}

double CToneGenerator::GetBeatFrequency(double x) const
{
    return m_pCurve->Evaluate(x) * kBeatScaleHz;
}

double CToneGenerator::RightSine(int k)
{
    const uint32_t j = m_nRightFrame;
    double v = 0.0;
    if (const double* kept = m_rightSines.Find(k, j)) {
        v = *kept;
    } else {
        v = std::sin(RightTime() * (k * m_dRightFreq) * kTwoPi);
        m_rightSines.Keep(k, j, v);
    }
    if (k > 1) {
        return v;
    }
    SetRightFrame(m_nRightFrame + 1);
    return AfterFundamental(v);
}

void CToneGenerator::SetRightFrequency(double f)
{
    // The pulses' phase carries on from where the last beat left it.
    m_dPulseBase += m_nRightFrame * m_dPulseHz / m_nSampleRate;
    m_dPulseBase -= std::floor(m_dPulseBase);
    m_dPulseHz = f - m_nBaseFreq;
    m_dRightFreq = f;
    m_rightSines.Select(f);
    m_dCycles = 0.0;
    SetRightFrame(0);
}

void CToneGenerator::Skip(uint32_t frames)
{
    // The gliding carrier's phases are functions of the frame alone.
    if (m_bGlide) {
        SetFrame(m_nFrame + frames);
        return;
    }
    while (frames > 0) {
        const uint32_t d = FramesToCrossing(frames);
        const uint32_t j = m_nRightFrame;
        if (d == frames) {
            m_bRightBelowZero = RightFundamentalAt(j + frames - 1) < 0.0;
            SetRightFrame(j + frames);
            SetFrame(m_nFrame + frames);
            return;
        }
        // The crossing's frame, as RightSine(1) handles it: the sample before it was below 0.
        SetFrame(m_nFrame + d);
        const double v = RightFundamentalAt(j + d);
        SetRightFrame(j + d + 1);
        m_bRightBelowZero = true;
        AfterFundamental(v);
        SetFrame(m_nFrame + 1);
        frames -= d + 1;
    }
}

double CToneGenerator::RightFundamentalAt(uint32_t j) const
{
    return FundamentalAt(j, m_dRightFreq, m_nSampleRate);
}

double CToneGenerator::RealisedBeat(double beat) const
{
    const double f = m_nBaseFreq + beat;
    const double rate = static_cast<double>(m_nSampleRate);
    if (m_sound.form == ToneForm::Isochronic || m_bGlide || f < kMinPredictedHz ||
        f > rate * kMaxSampleFraction)
        return beat;
    // The crossing that re-tunes: the first counter at or past kRetuneCycles cycles whose sine
    // is at or above 0, the one before it below. Two samples before the cycles' end the sine
    // is below 0 at these frequencies.
    const double end = kRetuneCycles * rate / f;
    auto j = static_cast<uint32_t>(std::max(2.0, std::floor(end) - 1.0));
    while (!(FundamentalAt(j - 1, f, m_nSampleRate) < 0.0 &&
             FundamentalAt(j, f, m_nSampleRate) >= 0.0))
        ++j;
    // The stretch's frames: the re-tune's own (phase 0), then counters 0 .. j - 1; counter j's
    // frame is the next re-tune.
    return kRetuneCycles * rate / (static_cast<double>(j) + 1.0) - m_nBaseFreq;
}

bool CToneGenerator::IsCrossing(uint32_t j) const
{
    const bool below = j == m_nRightFrame ? m_bRightBelowZero : RightFundamentalAt(j - 1) < 0.0;
    return below && RightFundamentalAt(j) >= 0.0;
}

uint32_t CToneGenerator::FramesToCrossing(uint32_t limit) const
{
    const uint32_t j = m_nRightFrame;
    const double rate = static_cast<double>(m_nSampleRate);
    const double f = m_dRightFreq;
    const bool predictable = f >= kMinPredictedHz && f <= rate * kMaxSampleFraction;
    // The first four counters directly: a zero may lie right at or next to the current one.
    const uint32_t direct = predictable ? std::min(limit, 4u) : limit;
    for (uint32_t d = 0; d < direct; ++d)
        if (IsCrossing(j + d))
            return d;
    if (direct == limit)
        return limit;
    // Beyond them the next crossing belongs to the next whole cycle after counter j + 2; the
    // rounded sines put its first non-negative sample within a sample or two of the exact one.
    const double cycle = std::floor(static_cast<double>(j + 2) * f / rate) + 1.0;
    const double exact = cycle * rate / f;
    const double last = static_cast<double>(j) + static_cast<double>(limit) + 2.0;
    if (exact > last || exact > 4.0e9)
        return limit;
    const auto centre = static_cast<uint32_t>(std::ceil(exact));
    const uint32_t from = std::max(j + 4, centre > 2 ? centre - 2 : 0);
    for (uint32_t c = from; c <= centre + 2 && c - j < limit; ++c)
        if (IsCrossing(c))
            return c - j;
    if (centre + 2 - j >= limit)
        return limit;
    // Not where the period says (never seen): search sample by sample, which is exact anyway.
    for (uint32_t d = 4; d < limit; ++d)
        if (IsCrossing(j + d))
            return d;
    return limit;
}
