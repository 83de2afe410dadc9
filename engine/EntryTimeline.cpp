#include "engine/EntryTimeline.h"

#include "engine/MixSettings.h"

std::vector<EntryPlace> PlaceEntries(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    const uint64_t rate = kOutputRate;
    const uint64_t fade = static_cast<uint64_t>(fadeSeconds < 0 ? 0 : fadeSeconds);
    std::vector<EntryPlace> places;
    places.reserve(entries.size());
    uint64_t heard = 0;
    uint64_t ownStart = 0;
    bool fadedInto = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EntryPlace place;
        place.heardFrame = heard;
        place.ownStart = ownStart;
        place.handedOver = fadedInto;
        const uint64_t frames = entries[i].frames;
        const uint64_t own = !fadedInto ? frames : frames > fade * rate ? frames - fade * rate : 0;
        place.ownFrames = static_cast<uint32_t>(own);
        // The cross-fade starts the fade before the last whole second of the own part, when
        // that lies inside it and the next entry lasts the fade.
        const uint64_t seconds = own / rate;
        const bool last = i + 1 == entries.size();
        fadedInto = !last && seconds >= fade && (seconds - fade) * rate < own &&
                    entries[i + 1].frames >= fade * rate;
        if (fadedInto)
            place.crossStart = static_cast<uint32_t>((seconds - fade) * rate);
        heard = fadedInto ? ownStart + (seconds - fade) * rate : ownStart + own;
        ownStart += own;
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
        // The mixing lasts the fade; any fraction of a second after it plays the entry alone.
        if (places[i].handedOver)
            entry.fadeToSeconds += fadeSeconds;
        timeline.push_back(entry);
    }
    return timeline;
}
