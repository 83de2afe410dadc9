#pragma once

#include "engine/measure/EnvelopeCache.h"
#include "engine/model/PlaylistEntry.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// The music's loudness over a whole mix, as the mix's level follower holds it (0 .. 32768):
// the entries read in order through their frame sources, cross-faded and placed as the
// render run places them (PlaceEntries), the follower started afresh at each entry's own
// part, over the run's total length (TotalMixFrames).
//
// Column k is the level at output frame k * total / columns (rounded down), taken at the
// last step of kEnvelopeStep frames of its entry's own part that starts at or before that
// frame (the level once the follower has taken that step's first frame). So a part's levels
// depend on the part alone, not on where it lies in the mix. With a cache, a part worked out
// before is taken from it, and a part cut anew is worked out from its file's levels
// (FileLevels), reading only its cross-fade into the next entry, and that only where a column
// lies in it; the columns are the same as without. An entry that cannot be opened or read
// counts as silence from there on.
//
// `early`, when given, is called first with columns that are already right except where a
// cross-fade still had to be read (the entry fading out taken alone there) or a file read
// for the first time (silence there); only when something still has to be read. Empty without
// columns; nullopt when stop was requested before the end (what was worked out by then is
// kept). Runs on any thread, and reads the parts it must on every core; allocates only its
// buffers.
std::optional<std::vector<int>>
MusicEnvelope(const std::vector<PlaylistEntry>& entries, int fadeSeconds, int columns,
              std::stop_token stop = {}, EnvelopeCache* cache = nullptr,
              const std::function<void(const std::vector<int>&)>& early = {});
