#pragma once

// A loudness target for a whole mix: the integrated loudness (EBU R128) to bring it to, and
// the ceiling its true peak must stay at or under. One constant gain does it, so the music's
// dynamics stay as they are.
struct LoudnessTarget
{
    double lufs = 0.0;
    double ceilingDbtp = 0.0;

    // The gain (dB) that brings a mix measured at `integratedLufs` to the target, and whether
    // the ceiling lowered it: the mix's true peak (full scale 1.0) times the gain, with room
    // for the rounding and dither of a 16-bit output, stays at or under the ceiling. 0 dB
    // for a mix too short or too quiet to have a loudness.
    struct Gain
    {
        double db = 0.0;
        bool ceilingHeld = false;

        double Factor() const;
    };
    Gain GainFor(double integratedLufs, double truePeak) const;
};
