#pragma once

#include "engine/import/ImportedSchedule.h"

#include <string>

// Reads a Gnaural schedule (.gnaural, XML as Gnaural's schedule-format page describes it) into a
// schedule: `schedule` with `loops`, `overallvolume_left/right` and `stereoswap`, then `voice`
// elements (`type`, `voice_state`, `description`) whose `entries` hold `entry` elements
// (`duration` in seconds, `volume_left`, `volume_right`, `beatfreq`, `basefreq`). Each entry's
// values glide in a straight line to the next entry's over its duration, across the loops too (an
// entry of no duration is a step); the last entry holds.
//
// What maps to what: the first binaural voice (type 0) gives the beat, the carrier (the lower
// ear's tone: basefreq - beat / 2, the higher tone in the right ear) and the tone's level (the
// mean of the ears' volumes, relative to its loudest entry); a pink noise voice (type 1) the noise
// and its lane (a share of the tone's level at the same moment); the schedule repeats `loops`
// times. The XML is read by libxml2.
class GnauralReader
{
public:
    static constexpr size_t kMaxBytes = 8u << 20;

    // False with "line N: reason" (or a reason about the whole file) in error.
    bool Read(const std::string& text, ImportedSchedule& out, std::string& error);
};
