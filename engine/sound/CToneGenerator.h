#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixUnits.h"
#include "engine/model/ToneSound.h"
#include "engine/sound/FastSine.h"
#include "engine/sound/LaneTrack.h"
#include "engine/sound/LeftSineBlock.h"
#include "engine/sound/NoiseGenerator.h"
#include "engine/sound/RightSineBlock.h"
#include "engine/sound/RightSineMemo.h"

#include <cstdint>
#include <memory>

class MixLanes;

// The beat tone: left = carrier, right = carrier + beat from the curve, each optionally with its
// second ("Medium tone") and third ("High tone") harmonic, normalised to -1.0 .. 1.0. The right
// channel takes a new frequency only at an upward zero crossing, after 10 (first time) or 11 whole
// cycles, and restarts its phase at 0 there.
//
// Other forms are made from the same partials: monaural puts both, each half as loud, in both
// ears; isochronic puts the left one in both ears and switches it on and off at the beat. A
// noise of a color, at a share of the tone's level, can lie under either; tone and noise
// together stay within -1.0 .. 1.0.
//
// The lanes beside the beat move the carrier, the noise's level and the tone's share. A carrier
// lane that moves (or stands at no whole Hz) takes the gliding path: each ear's phase is the
// integral of its frequency up to the frame (LaneTrack::CyclesAt), the right ear's of the
// carrier plus the beat, so that no re-tune clicks; its sines are fastsine's. A flat carrier
// lane keeps the path above, at the lane's Hz.
//
// Usage: set the caller fields, Start once, then NextFrame once per output frame of the mix.
// Skip moves a copy to any later frame exactly, so that several threads can each render a part.
class CToneGenerator
{
public:
    // Upward crossings of the right fundamental from one re-tune to the next.
    static constexpr double kRetuneCycles = 11.0;

    uint32_t m_nSampleRate = kOutputRate;
    ToneSound m_sound;                    // the blend's settings in it are not read here
    const CBeatCurve* m_pCurve = nullptr; // not owned; must not change during the mix
    const MixLanes* m_pLanes = nullptr;   // the same; null for every lane flat
    uint32_t m_nTotalFrames = 0;

    void Start();
    // Gives the generator room to keep the right channel's sines (RightSineMemo): Start does,
    // and so does a holder of a copy that makes frames, before the mix runs.
    void ReserveMemo() { m_rightSines.Reserve(); }
    void NextFrame(double* left, double* right);
    // n calls of NextFrame, the samples into left[0 .. n) and right[0 .. n).
    void NextFrames(double* left, double* right, uint32_t n);

    // Where a frame's right partials stand, enough to take them again exactly (ExactRight):
    // the right channel's counter and frequency after its fundamental moved it on.
    struct RightPlace
    {
        uint32_t frame = 0;
        double frequency = 0.0;
    };
    // The most a sample of NextFrameRough differs from NextFrame's: the partials' fast sines,
    // each within fastsine::kError, summed and scaled with a few roundings more.
    static constexpr double kToneError = 2.0 * fastsine::kError;
    // Whether NextFrameRough's samples are rough: the binaural tone without noise on a carrier
    // that stays. The other forms mix the channels or gate them, and their frames are all
    // exact, as are the gliding carrier's.
    bool IsRough() const { return !m_bShaped && !m_bGlide; }
    // The tone's share of frames first .. first + n times the tone lane, in place; nothing
    // when the lane is flat at 100 %.
    void ApplyToneLevel(uint32_t first, double* shares, uint32_t n)
    {
        if (m_pToneTrack == nullptr)
            return;
        for (uint32_t k = 0; k < n; ++k)
            shares[k] *= m_pToneTrack->At(first + k, m_nTonePiece);
    }
    // NextFrame with, when IsRough, the samples taken from fast sines a block at a time, each
    // within kToneError of NextFrame's; ExactLeft and ExactRight give those. The state moves
    // exactly as NextFrame moves it: the right channel's crossings are decided on exact signs.
    void NextFrameRough(double* left, double* right, RightPlace* place);
    void NextFramesRough(double* left, double* right, RightPlace* places, uint32_t n);
    // NextFrame's left sample of frame n, and the right sample of the frame whose place is
    // given, when IsRough.
    double ExactLeft(uint32_t n) const;
    double ExactRight(const RightPlace& place) const;
    // The frame the next call makes, counted from Start.
    uint32_t FrameNumber() const { return m_nFrame; }
    // Leaves the generator exactly as `frames` calls of NextFrame would, without making their
    // samples: the left channel is a function of the frame alone, and the right channel's state
    // changes only at its upward crossings, which are found from the period and confirmed with
    // the very sines NextFrame would take there.
    void Skip(uint32_t frames);

    // Every member, the caller fields included.
    bool operator==(const CToneGenerator& other) const = default;

    // kBeatScaleHz times the curve value at mix position x.
    double GetBeatFrequency(double x) const;
    // Hz: the beat the tone really makes where the curve gives `beat` Hz, once started. The
    // right channel holds a frequency from one re-tune to the next, kRetuneCycles cycles that
    // end on the first sample at or past their end and start again with a sample of phase 0, so
    // its mean frequency lies a little under the one asked for; the monaural form beats at the
    // same difference. The isochronic pulses carry their phase across re-tunes, and a gliding
    // carrier's ears follow their frequencies' integrals: both keep the curve's beat.
    double RealisedBeat(double beat) const;
    // Right partial k (1, 2 or 3) of the current right frequency; k = 1 advances the right
    // channel's time base and re-tunes at the 11th counted upward crossing to the carrier plus
    // the beat at the current frame's mix position.
    double RightSine(int k);
    void SetRightFrequency(double f);
    // The isochronic pulses' gain 0 .. 1 at phase u (0 .. 1, in cycles) of pulses at hz; the
    // music's pulse takes the same gate.
    static double PulseGateAt(double u, double hz);

private:
    // The counters change only through these.
    void SetFrame(uint32_t n);
    void SetRightFrame(uint32_t n);
    // s, the right channel's time base: m_nRightFrame / m_nSampleRate. Taken only where a sine
    // is, which the kept right sines make rare.
    double RightTime() const
    {
        return static_cast<double>(m_nRightFrame) / static_cast<double>(m_nSampleRate);
    }
    // The right fundamental at counter j of the frequency in use, as RightSine(1) takes it.
    double RightFundamentalAt(uint32_t j) const;
    // Frames from now to the next frame whose right fundamental crosses zero upwards, if it
    // comes within `limit` frames; otherwise `limit`.
    uint32_t FramesToCrossing(uint32_t limit) const;
    bool IsCrossing(uint32_t j) const;
    // The right sample of the current frame before the form and the noise; it moves the right
    // channel on. NextRoughRight takes it from the right block.
    double NextRight();
    double NextRoughRight();
    // NextFrameRough of the binaural tone without noise.
    void RoughFrame(double* left, double* right, RightPlace* place);
    // RoughFrame for as many of the next n frames as the blocks already hold and as go by
    // without a right crossing or a fundamental too near 0 to trust its sign: nothing but
    // copies and the partials' sum there. How many frames it made; the frame that stopped it
    // takes RoughFrame.
    uint32_t RoughRun(double* left, double* right, RightPlace* places, uint32_t n);
    // RightSine from the right block: partial k at the counter in use; the fundamental's sign
    // is made exact wherever the rough value could have another.
    double RoughRightSine(int k);
    // The crossing test and re-tune after the fundamental v at counter j; returns v, or the
    // re-tuned fundamental's first sample.
    double AfterFundamental(double v);
    // Fills the right block from counter j on.
    void FillRightBlock(uint32_t j);
    // Fills the left block from the current frame on.
    void FillLeftBlock();
    // The frame just made in the chosen form, with the noise under it; n is its frame, gate
    // the isochronic pulse's gain there.
    void Shape(uint32_t n, double gate, double* left, double* right);
    // Isochronic: the carrier's gain 0 .. 1 at the current pulse phase.
    double PulseGate() const;
    // The gliding carrier's next n frames (any n); Skip needs nothing more than the frame.
    void GlideFrames(double* left, double* right, uint32_t n);

    // The lanes as read (null: flat), made by Start, shared by the copies.
    std::shared_ptr<const LaneTrack> m_pCarrierTrack; // Hz; set only on the gliding path
    std::shared_ptr<const LaneTrack> m_pBeatTrack;    // Hz; the same
    std::shared_ptr<const LaneTrack> m_pToneTrack;    // share 0 .. 1
    std::shared_ptr<const LaneTrack> m_pNoiseTrack;   // noise level 0 .. 1
    int m_nCarrierPiece = 0;
    int m_nBeatPiece = 0;
    int m_nTonePiece = 0;
    int m_nNoisePiece = 0;
    bool m_bGlide = false;

    double m_dBeat = 0.0;  // Hz, the curve's beat at the frame of the last re-tune
    uint32_t m_nFrame = 0; // frames since Start
    int m_nBaseFreq = 0;   // Hz
    int m_nMediumMultiple = 2;
    int m_nHighMultiple = 3;
    double m_dRightFreq = 0.0;     // Hz, right fundamental in use
    bool m_bRightBelowZero = true; // the previous right fundamental sample was below 0
    double m_dCycles = 0.0;        // upward crossings since the last re-tune
    uint32_t m_nRightFrame = 0;    // right samples since the last re-tune
    double m_dMedium = 0.0;        // 1.0 when the second harmonic is on, else 0.0
    double m_dHigh = 0.0;          // 1.0 when the third harmonic is on, else 0.0
    double m_dScale = 1.0;         // 1 / number of partials
    // Isochronic pulses follow the right channel's beat: the phase, in cycles, at the last
    // re-tune, and the beat since then (Hz). Both change only at re-tunes, which Skip meets
    // one by one as NextFrame does, so the phase is the same on every path.
    double m_dPulseBase = 0.0;
    double m_dPulseHz = 0.0;
    bool m_bShaped = false;     // a form other than binaural, or a noise
    double m_dToneShare = 1.0;  // of the bed: 1 / (1 + noise level)
    double m_dNoiseShare = 0.0; // noise level / (1 + noise level)
    NoiseGenerator m_noiseGen;
    RightSineMemo m_rightSines;
    LeftSineBlock m_leftBlock;
    RightSineBlock m_rightBlock;
};
