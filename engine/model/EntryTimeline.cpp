/*
 * Lays the playlist over the whole mix. PlaceEntries plans the joints through MixPlan::Plan from
 * each entry's frame count and sums the spans into mix positions, and MakeEntryTimeline turns
 * those positions into seconds at kOutputRate for drawing.
 */
#include "engine/model/EntryTimeline.h"

#include "engine/model/MixPlan.h"
#include "engine/model/MixUnits.h"

std::vector<EntryPlace> PlaceEntries(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    std::vector<uint32_t> frames;
    frames.reserve(entries.size());
    for (const PlaylistEntry& entry : entries)
        frames.push_back(entry.frames);
    // A negative fade is planned as no fade.
    const std::vector<EntrySpan> spans = MixPlan::Plan(frames, fadeSeconds < 0 ? 0 : fadeSeconds);
    std::vector<EntryPlace> places;
    places.reserve(spans.size());
    // heard and ownStart run apart once an entry cross-fades: an own part of 1000 frames starting
    // at 0 with crossStart 800 puts the next entry's heardFrame at 800 and its ownStart at 1000.
    uint64_t heard = 0;
    uint64_t ownStart = 0;
    for (const EntrySpan& span : spans) {
        EntryPlace place;
        place.heardFrame = heard;
        place.ownStart = ownStart;
        place.ownFrames = span.ownFrames;
        place.handedOver = span.handedOver;
        place.crossStart = span.crossStart;
        // The next entry is heard from the cross-fade's start, or after this one's own part.
        heard = ownStart +
                (span.crossStart != EntrySpan::kNoCrossfade ? span.crossStart : span.ownFrames);
        ownStart += span.ownFrames;
        places.push_back(place);
    }
    return places;
}

std::vector<EntryTimeline> MakeEntryTimeline(const std::vector<PlaylistEntry>& entries,
                                             int fadeSeconds)
{
    const std::vector<EntryPlace> places = PlaceEntries(entries, fadeSeconds);
    const double rate = kOutputRate;
    std::vector<EntryTimeline> timeline;
    timeline.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        EntryTimeline entry;
        entry.title = entries[i].title;
        entry.startSeconds = static_cast<double>(places[i].heardFrame) / rate;
        entry.fadeFromSeconds = entry.startSeconds;
        entry.fadeToSeconds = entry.startSeconds;
        // Only an entry that was cross-faded into gets a fade span, fadeSeconds long, so HasFade
        // is false for the rest.
        if (places[i].handedOver)
            entry.fadeToSeconds += fadeSeconds;
        timeline.push_back(entry);
    }
    return timeline;
}
