#pragma once

#include "audio/Frame.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/sound/HilbertFilter.h"
#include "engine/sound/LaneTrack.h"

#include <cstdint>
#include <memory>
#include <vector>

class MixMusic;
struct MixMusicOptions;

// The music shifted apart between the ears by the beat: every partial of the left ear's music
// moved down by half the curve's beat and the right ear's up by half, so that each beats
// between the ears at the curve's frequency; depth blends the shifted music with the music as
// it is (1: shifted alone).
//
// Each ear is shifted through its analytic signal (HilbertFilter): x cos(phi) + x' sin(phi) in
// the left, x cos(phi) - x' sin(phi) in the right, x' the quadrature and phi half the beat's
// phase, the curve's integral up to the frame (LaneTrack::CyclesAt), so that the ears' phase
// difference is the beat's own phase. Both the quadrature's blocks and phi are fixed on the
// mix's frames: every reader, thread and excerpt gets the same frames. The quadrature reads
// HilbertFilter::kReach frames past the frame: they come from a reader of the mix's music of
// its own, which runs that far ahead (silence past the mix's end and where an entry fails).
class MusicShift
{
public:
    // The shift of the music of the entries (borrowed) with the fade, over a mix of
    // totalFrames, at the beat of `beat` (borrowed while it is made), depth 0 .. 1. readAhead
    // as MixMusicOptions has it.
    MusicShift(const std::vector<PlaylistEntry>& entries, int fadeSeconds, bool readAhead,
               const CBeatCurve& beat, uint32_t totalFrames, double depth);
    ~MusicShift();
    MusicShift(const MusicShift&) = delete;
    MusicShift& operator=(const MusicShift&) = delete;

    // The next call of Apply starts with output frame `frame`.
    void Place(uint32_t frame);
    // frames[0 .. n), the music of the next n output frames, shifted in place.
    void Apply(Frame* frames, uint32_t n);

private:
    // Makes the quadrature of block b, reading the music it needs.
    void LoadBlock(uint32_t b);
    // The next n frames of the music ahead into out: silence past its end.
    void ReadAhead(Frame* out, uint32_t n);

    const std::vector<PlaylistEntry>& m_entries;
    int m_nFadeSeconds;
    bool m_bReadAhead;
    LaneTrack m_halfBeat; // Hz: half the beat, whose phase is each ear's shift
    double m_dDepth;
    int m_nPiece = 0;
    std::unique_ptr<MixMusic> m_pAhead; // the music, raw, from the block's first frame it needs
    HilbertFilter m_filter;
    std::vector<Frame> m_input; // the kSize frames block m_nBlock reads
    std::vector<double> m_left; // its quadrature, kBlock frames an ear
    std::vector<double> m_right;
    uint32_t m_nBlock = 0;
    bool m_bLoaded = false;
    uint32_t m_nFrame = 0; // the output frame Apply takes next
};
