#pragma once

#include "engine/measure/BeatWindow.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

// A whole file's beat check in a few figures, from its windows (BeatCheck).
struct BeatSummary
{
    // The form most windows found (sure ones counted first); none when no window holds a tone.
    std::optional<ToneForm> form;
    // Hz, the median over the windows of that form (sure ones, when there are any): the left
    // ear's tone for binaural, the lower tone for monaural, the tone for isochronic.
    double carrierHz = NAN;
    // Hz over the same windows.
    double beatMedianHz = NAN;
    double beatMinHz = NAN;
    double beatMaxHz = NAN;
    // dB, the median over the same binaural windows; a floor when most of them give one.
    double separationDb = NAN;
    bool separationAtLeast = false;
    // The share of the windows holding a tone that are unsure (0 when none holds one).
    double unsureShare = 0.0;
    size_t windows = 0;
    size_t toned = 0; // windows that found a tone
};

BeatSummary SummarizeBeat(const std::vector<BeatWindow>& windows);
