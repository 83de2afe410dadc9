#pragma once

#include "audio/OutputTags.h"
#include "engine/model/MixSettings.h"
#include "engine/model/PlaylistEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBeatCurve;
class MixLanes;

// The parameter block of one render run (see MakeMixParams), only read by the run. The
// entries are the run's own copy, so the playlist cannot change under it; the curve is
// borrowed, must be set and must outlive the run.
struct MixParams
{
    std::string outputPath;
    std::vector<PlaylistEntry> entries;
    uint32_t totalFrames = 0; // the mix's length in output frames (MixFramesWithTail)
    // The last frames of the total, after the music: silence under the tone and the noise.
    uint32_t tailFrames = 0;
    int fadeSeconds = 0; // no cross-fade unless set
    ToneSound sound;
    int jobs = 1; // threads mixing; 1: every frame in turn on the caller's thread
    const CBeatCurve* curve = nullptr;
    // The lanes beside the beat, borrowed as the curve is; null for every lane flat at its
    // setting.
    const MixLanes* lanes = nullptr;
    bool markEntries = false; // the output marks where each entry starts (see EntryCues)
    // A lossy output's quality in its format's scale (OutputQuality); none for WAV and FLAC.
    std::optional<double> quality;
    OutputTags tags; // an encoded output's title and comment
    // The whole mix brought to this integrated loudness (LUFS) with one gain, its true peak
    // kept at or under the ceiling (dBTP): measured first, then written. None: as mixed.
    std::optional<double> loudnessLufs;
    double truePeakDbtp = kTruePeakDefault;
    // An excerpt: only the output frames [fromFrame, toFrame) of the mix are written, each
    // as the whole mix has it; toFrame 0 (or past the total) reaches the mix's end.
    uint32_t fromFrame = 0;
    uint32_t toFrame = 0;
    // The run measures what it writes for its report (peak, loudness); off when nobody
    // reads the figures, which saves the loudness meter's time.
    bool measure = true;
};
