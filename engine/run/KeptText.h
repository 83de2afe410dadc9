#pragma once

#include "engine/measure/MixReport.h"
#include "engine/model/MixParams.h"

#include <string>

// What a cancelled run left in its output, for people: "00:08:25 of 00:42:39 kept in mix.ogg
// (5 chapters)". The length is the part the run was asked for (an excerpt's, or the whole
// mix's); the chapters are those the file holds (a WAV's cue points when it marks its entries,
// none said for a WAV without them). The window's message and the terminal's line both say it.
std::string KeptText(const MixParams& params, const MixReport& report);
