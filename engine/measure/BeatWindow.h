#pragma once

#include "engine/model/ToneForm.h"

#include <cmath>
#include <optional>

// What the beat check found in one window of a file. Figures not found are NaN.
struct BeatWindow
{
    double time = 0.0; // s, the window's middle
    // s, the window's length: its beat is the tone's phase turn fitted across all of it (0: a
    // figure for the moment `time` alone).
    double span = 0.0;
    // The tone's form; none when the window holds no steady tone with a beat (music, noise,
    // silence, a tone without a beat).
    std::optional<ToneForm> form;
    // The figures may be trusted: the tone stands clear of what lies under it and holds still
    // enough for the window. False wherever form is none.
    bool sure = false;
    // Hz. Binaural: the right ear's tone less the left's (negative when the right is lower).
    // Monaural: the upper tone less the lower. Isochronic: the pulse rate.
    double beatHz = NAN;
    // Hz. Binaural: each ear's own tone. Monaural: the lower tone, isochronic: the tone, in
    // both.
    double carrierLeftHz = NAN;
    double carrierRightHz = NAN;
    double levelDb = NAN; // dBFS, the tone's peak level in its ear (a full-scale sine is 0)
    // Binaural: how far the other ear's tone lies under each ear's own (dB, the worse ear).
    double separationDb = NAN;
    // The other ear's tone was lost under what else is there: separationDb is a floor.
    bool separationAtLeast = false;
    double musicDb = NAN; // dBFS, the RMS level of everything in the window but the tone
};
