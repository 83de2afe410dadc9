#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/ToneForm.h"
#include "engine/sound/LaneTrack.h"

#include <cstdint>

// The music's level at the beat, frame by frame, for the pulse and the swell: the beat's phase
// is the curve's integral up to the frame (LaneTrack::CyclesAt, as the gliding tone takes it),
// so a gain depends on its frame alone and every reader, thread and excerpt hears the same.
//
// pulse: 1 - depth * (1 - gate), the gate the isochronic tone's (CToneGenerator::PulseGateAt):
//        on for the first half of each beat, off for the second, raised-cosine ramps between.
// swell: 1 - depth * (1 - sin(2 pi phase)) / 2: loudest a quarter into each beat, where the
//        pulse is on too, and 1 - depth at three quarters.
// depth is 0 .. 1: how far the level dips.
class MusicBeatGain
{
public:
    // Frames a call of Apply works on at most at once; the caller splits longer runs.
    static constexpr uint32_t kBlock = 256;

    MusicBeatGain(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate, MusicBeat form,
                  double depth);

    // gains[k] *= the beat's gain at frame first + k, for k < n <= kBlock. Allocates nothing.
    void Apply(uint32_t first, double* gains, uint32_t n);

private:
    LaneTrack m_beat; // Hz
    MusicBeat m_form;
    double m_dDepth;
    int m_nPiece = 0;
};
