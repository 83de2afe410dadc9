#pragma once

#include "engine/model/PlaylistEntry.h"

#include <optional>
#include <stop_token>
#include <vector>

// The music's loudness over a whole mix, as the mix's level follower holds it (0 .. 32768):
// the entries read in order through their frame sources, cross-faded and placed as the
// render run places them (PlaceEntries), the follower started afresh at each entry's own
// part, over the run's total length (TotalMixFrames).
//
// Column k is the level at output frame k * total / columns (rounded down), once the
// follower has taken that frame, as the blend of that frame reads it. An entry that cannot
// be opened or read counts as silence from there on. Empty without columns; nullopt when
// stop was requested before the end. Runs on any thread; allocates only its buffers.
std::optional<std::vector<int>> MusicEnvelope(const std::vector<PlaylistEntry>& entries,
                                              int fadeSeconds, int columns,
                                              std::stop_token stop = {});
