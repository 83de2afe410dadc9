#pragma once

#include "engine/model/MixPlan.h"
#include "engine/model/PlaylistEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// Where each playlist entry goes in the mix, in output frames: the render run's plan
// (MixPlan) laid out over the whole mix. The cues of an output, the music's envelope and the
// marks over the curve all read it, so they agree with what the run writes.
struct EntryPlace
{
    static constexpr uint32_t kNoCrossfade = EntrySpan::kNoCrossfade;

    uint64_t heardFrame = 0; // where the entry starts to be heard (its cross-fade in, if any)
    uint64_t ownStart = 0;   // where its own part starts
    // Frames of its own part: its whole length, less the fade when it was cross-faded into
    // (those frames went out during the cross-fade).
    uint32_t ownFrames = 0;
    // It was cross-faded into: its own part continues where the cross-fade left it.
    bool handedOver = false;
    // Frame of the own part where the cross-fade into the next entry starts, the fade before
    // the part's end; it lasts to the end of the part.
    // kNoCrossfade where the joint does not cross-fade: the last entry, an own part shorter
    // than the fade, or a next entry shorter than the fade.
    uint32_t crossStart = kNoCrossfade;
};

// Every entry's place, in playlist order.
std::vector<EntryPlace> PlaceEntries(const std::vector<PlaylistEntry>& entries, int fadeSeconds);

// One entry over the mix, in seconds from its start, for drawing.
struct EntryTimeline
{
    double startSeconds = 0.0; // where it starts to be heard
    // The cross-fade into it, where it is mixed with the entry before; both equal to
    // startSeconds when it is not cross-faded into.
    double fadeFromSeconds = 0.0;
    double fadeToSeconds = 0.0;
    std::string title;

    bool HasFade() const { return fadeToSeconds > fadeFromSeconds; }
};

std::vector<EntryTimeline> MakeEntryTimeline(const std::vector<PlaylistEntry>& entries,
                                             int fadeSeconds);
