#include "engine/measure/MusicEnvelope.h"

#include "audio/FrameSource.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixSettings.h"
#include "engine/sound/Crossfade.h"
#include "engine/sound/LevelFollower.h"

#include <algorithm>
#include <memory>

namespace {

// Frames read at a time; the stop request is looked at between blocks.
constexpr uint32_t kBlock = 4096;

// The entry's frames as the run reads them; null (silence) when it cannot be opened.
std::unique_ptr<FrameSource> OpenEntry(const PlaylistEntry& entry)
{
    SourceOptions options;
    options.knownFrames = entry.frames;
    SourceFailure failure;
    return OpenFrameSource(entry.path, failure, options);
}

// n frames of source into dst; silence once it has failed (it is then dropped).
void ReadOrSilence(std::unique_ptr<FrameSource>& source, Frame* dst, uint32_t n)
{
    if (source != nullptr && source->Read(dst, n) == SourceError::None)
        return;
    source.reset();
    std::fill_n(dst, n, Frame{});
}

// The levels of one entry's own part, every kEnvelopeStep frames from its first; nullopt when
// stopped. A part cross-faded into is read on from where the cross-fade left its entry, as
// the run continues it.
std::optional<EnvelopeCache::Levels> PartLevels(const PlaylistEntry& entry,
                                                const PlaylistEntry* next,
                                                const EnvelopePartKey& key,
                                                const std::stop_token& stop)
{
    std::unique_ptr<FrameSource> current = OpenEntry(entry);
    if (key.skipped > 0 && current != nullptr) {
        if (current->Skip(key.skipped) == SourceError::None)
            current->ContinueAlone();
        else
            current.reset();
    }
    std::unique_ptr<FrameSource> incoming;
    EnvelopeCache::Levels levels((key.frames + kEnvelopeStep - 1) / kEnvelopeStep);
    LevelFollower level;
    std::vector<Frame> music(kBlock);
    std::vector<Frame> mixed(kBlock);
    const bool fades = next != nullptr;
    uint32_t frame = 0;
    while (frame < key.frames) {
        if (stop.stop_requested())
            return std::nullopt;
        const bool crossing = fades && frame >= key.crossStart;
        if (fades && frame == key.crossStart)
            incoming = OpenEntry(*next);
        // A block ends where the cross-fade starts, so that it starts on its own frame.
        uint32_t count = std::min(kBlock, key.frames - frame);
        if (fades && !crossing)
            count = std::min(count, key.crossStart - frame);
        ReadOrSilence(current, music.data(), count);
        if (crossing) {
            ReadOrSilence(incoming, mixed.data(), count);
            for (uint32_t k = 0; k < count; ++k)
                music[k] = CrossfadeMix(music[k], mixed[k],
                                        CrossfadeShare(frame + k - key.crossStart, key.fadeFrames));
        }
        for (uint32_t k = 0; k < count; ++k) {
            level.Push(music[k]);
            if ((frame + k) % kEnvelopeStep == 0)
                levels[(frame + k) / kEnvelopeStep] = static_cast<uint16_t>(level.GetLevel());
        }
        frame += count;
    }
    return levels;
}

} // namespace

std::optional<std::vector<int>> MusicEnvelope(const std::vector<PlaylistEntry>& entries,
                                              int fadeSeconds, int columns, std::stop_token stop,
                                              EnvelopeCache* cache)
{
    if (columns <= 0)
        return std::vector<int>();
    const uint64_t total = TotalMixFrames(entries, fadeSeconds);
    const uint32_t fadeFrames = static_cast<uint32_t>(std::max(fadeSeconds, 0)) * kOutputRate;
    const std::vector<EntryPlace> places = PlaceEntries(entries, fadeSeconds);
    std::vector<int> columnLevels(static_cast<size_t>(columns), 0);
    uint64_t column = 0;
    const auto moment = [&](uint64_t k) { return k * total / static_cast<uint64_t>(columns); };
    uint32_t skipped = 0; // frames of the next entry that went out in the cross-fade into it

    for (size_t i = 0; i < places.size() && column < static_cast<uint64_t>(columns); ++i) {
        const EntryPlace& place = places[i];
        const uint64_t end = std::min<uint64_t>(place.ownStart + place.ownFrames, total);
        const bool fades = place.crossStart != EntryPlace::kNoCrossfade;
        EnvelopePartKey key;
        key.entry = MusicFileId::Of(entries[i].path, entries[i].frames);
        key.skipped = place.handedOver ? skipped : 0;
        key.frames = static_cast<uint32_t>(end - std::min(end, place.ownStart));
        if (fades) {
            key.crossStart = place.crossStart;
            key.fadeFrames = fadeFrames;
            key.next = MusicFileId::Of(entries[i + 1].path, entries[i + 1].frames);
        }
        skipped = fades ? place.ownFrames - place.crossStart : 0;
        if (column < static_cast<uint64_t>(columns) && moment(column) >= end)
            continue;
        std::shared_ptr<const EnvelopeCache::Levels> levels =
            cache != nullptr ? cache->Find(key) : nullptr;
        if (levels == nullptr) {
            std::optional<EnvelopeCache::Levels> worked =
                PartLevels(entries[i], fades ? &entries[i + 1] : nullptr, key, stop);
            if (!worked)
                return std::nullopt;
            levels = std::make_shared<const EnvelopeCache::Levels>(std::move(*worked));
            if (cache != nullptr)
                cache->Keep(key, levels);
        }
        for (; column < static_cast<uint64_t>(columns) && moment(column) < end; ++column)
            columnLevels[column] = (*levels)[(moment(column) - place.ownStart) / kEnvelopeStep];
    }
    if (stop.stop_requested())
        return std::nullopt;
    return columnLevels;
}
