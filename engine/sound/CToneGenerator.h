#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixUnits.h"
#include "engine/model/ToneForm.h"
#include "engine/sound/NoiseGenerator.h"

#include <cstdint>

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
// Usage: set the caller fields, Start once, then NextFrame once per output frame of the mix.
// Skip moves a copy to any later frame exactly, so that several threads can each render a part.
class CToneGenerator
{
public:
    uint32_t m_nSampleRate = kOutputRate;
    int m_nCarrier = 0;
    int m_bMediumTone = 0;
    int m_bHighTone = 0;
    const CBeatCurve* m_pCurve = nullptr; // not owned; must not change during the mix
    uint32_t m_nTotalFrames = 0;
    ToneForm m_form = ToneForm::Binaural;
    NoiseColor m_noise = NoiseColor::Off;
    int m_nNoiseLevel = 0; // percent of the tone's level

    void Start();
    void NextFrame(double* left, double* right);
    // n calls of NextFrame, the samples into left[0 .. n) and right[0 .. n).
    void NextFrames(double* left, double* right, uint32_t n);
    // Leaves the generator exactly as `frames` calls of NextFrame would, without making their
    // samples: the left channel is a function of the frame alone, and the right channel's state
    // changes only at its upward crossings, which are found from the period and confirmed with
    // the very sines NextFrame would take there.
    void Skip(uint32_t frames);

    // Every member, the caller fields included.
    bool operator==(const CToneGenerator& other) const = default;

    // kBeatScaleHz times the curve value at mix position x.
    double GetBeatFrequency(double x) const;
    // Sine at f Hz on the left channel's time base (frames since Start).
    double LeftSine(double f) const;
    // Right partial k (1, 2 or 3) of the current right frequency; k = 1 advances the right
    // channel's time base and re-tunes at the 11th counted upward crossing to the carrier plus
    // the beat at the current frame's mix position.
    double RightSine(int k);
    void SetRightFrequency(double f);

private:
    // The counters change only through these, which keep their times in seconds beside them:
    // every partial of a frame multiplies the same time instead of dividing again.
    void SetFrame(uint32_t n);
    void SetRightFrame(uint32_t n);
    // The right fundamental at counter j of the frequency in use, as RightSine(1) takes it.
    double RightFundamentalAt(uint32_t j) const;
    // Frames from now to the next frame whose right fundamental crosses zero upwards, if it
    // comes within `limit` frames; otherwise `limit`.
    uint32_t FramesToCrossing(uint32_t limit) const;
    bool IsCrossing(uint32_t j) const;
    // The frame just made in the chosen form, with the noise under it; n is its frame.
    void Shape(uint32_t n, double* left, double* right);
    // Isochronic: the carrier's gain 0 .. 1 at the current pulse phase.
    double PulseGate() const;

    double m_dBeat = 0.0;  // Hz, the curve's beat at the frame of the last re-tune
    uint32_t m_nFrame = 0; // frames since Start
    double m_dTime = 0.0;  // s, m_nFrame / m_nSampleRate
    int m_nBaseFreq = 0;   // Hz
    int m_nMediumMultiple = 2;
    int m_nHighMultiple = 3;
    double m_dRightFreq = 0.0;  // Hz, right fundamental in use
    double m_dPrevRight = -1.0; // previous right fundamental sample
    double m_dCycles = 0.0;     // upward crossings since the last re-tune
    uint32_t m_nRightFrame = 0; // right samples since the last re-tune
    double m_dRightTime = 0.0;  // s, m_nRightFrame / m_nSampleRate
    double m_dMedium = 0.0;     // 1.0 when the second harmonic is on, else 0.0
    double m_dHigh = 0.0;       // 1.0 when the third harmonic is on, else 0.0
    double m_dScale = 1.0;      // 1 / number of partials
    // Isochronic pulses follow the right channel's beat: the phase, in cycles, at the last
    // re-tune, and the beat since then (Hz). Both change only at re-tunes, which Skip meets
    // one by one as NextFrame does, so the phase is the same on every path.
    double m_dPulseBase = 0.0;
    double m_dPulseHz = 0.0;
    bool m_bShaped = false;     // a form other than binaural, or a noise
    double m_dToneShare = 1.0;  // of the bed: 1 / (1 + noise level)
    double m_dNoiseShare = 0.0; // noise level / (1 + noise level)
    NoiseGenerator m_noiseGen;
};
