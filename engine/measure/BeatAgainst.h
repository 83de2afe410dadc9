#pragma once

#include "engine/measure/BeatWindow.h"
#include "engine/model/MixFile.h"

#include <cmath>
#include <vector>

// A file's beat check held against the mix it should hold: the beat the mix's tone makes from
// its curve across each window, weighted as the check weighs it (the file's length standing for the mix's), its carrier and
// its tone's form. The tone's own re-tuning leaves its beat a little off the curve
// (CToneGenerator::RealisedBeat): the file is held against the beat the tone really makes, and
// how far that lies from the curve is told apart.
struct BeatAgainst
{
    static constexpr double kDefaultTolerance = 0.1; // Hz
    // How far the carrier may lie off: the check's own accuracy (Hz).
    static constexpr double kCarrierTolerance = 0.5;

    // A stretch of windows in a row whose beat strays past the tolerance (s, the first and
    // last window's middle) and the largest difference there (Hz, found less meant).
    struct Stray
    {
        double from = 0.0;
        double to = 0.0;
        double largestHz = 0.0;
    };

    double largestHz = NAN; // the largest difference of a sure window, either way
    double typicalHz = NAN; // the median difference of the sure windows
    double largestCarrierHz = NAN;
    // The mix's own tone less its curve where it lies farthest (Hz, signed), over the sure
    // windows' moments: what the tone's whole-sample re-tuning leaves, whatever the file.
    double toneStrayHz = NAN;
    std::vector<Stray> strays;
    size_t compared = 0;      // sure windows held against the curve
    bool formDiffers = false; // a sure window found another form than the mix's
    // Within the tolerance: some window was sure, of the mix's form, and none strayed.
    bool Within() const { return compared > 0 && !formDiffers && strays.empty(); }
};

// The windows of a file `seconds` long held against the mix; tolerance in Hz. The carrier
// counts as kept within kCarrierTolerance.
BeatAgainst HoldAgainst(const std::vector<BeatWindow>& windows, double seconds,
                        const MixDocument& mix, double tolerance);

// The mix's beat at `time` seconds into a file `seconds` long: its curve's.
double MixBeatAt(const MixDocument& mix, double time, double seconds);
