#include "engine/measure/MusicEnvelope.h"

#include "audio/FrameSource.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixSettings.h"
#include "engine/sound/Crossfade.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/MixMusic.h"
#include "platform/EveryCore.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Frames read at a time; the stop request is looked at between blocks.
constexpr uint32_t kBlock = 4096;

// The entry's frames as the run reads them; null when it cannot be opened.
std::unique_ptr<FrameSource> OpenEntry(const PlaylistEntry& entry)
{
    SourceFailure failure;
    return MixMusic::OpenEntry(entry, failure);
}

// The levels of one entry's own part, which starts at output frame ownStart, every
// kEnvelopeStep frames from its first; nullopt when stopped. The mix's music is read from
// there, an entry that cannot be opened or read being silence.
std::optional<EnvelopeCache::Levels> PartLevels(const std::vector<PlaylistEntry>& entries,
                                                int fadeSeconds, uint64_t ownStart,
                                                const EnvelopePartKey& key,
                                                const std::stop_token& stop)
{
    MixMusic::Options options;
    options.silenceFailures = true;
    MixMusic mix;
    mix.Place(entries, fadeSeconds, static_cast<uint32_t>(ownStart), 0, options);
    // Entries without frames before the part.
    while (!mix.AtEnd() && mix.PartDone())
        mix.BeginNext();
    EnvelopeCache::Levels levels((key.frames + kEnvelopeStep - 1) / kEnvelopeStep);
    LevelFollower level;
    std::vector<Frame> music(kBlock);
    uint32_t frame = 0;
    while (frame < key.frames) {
        if (stop.stop_requested())
            return std::nullopt;
        const uint32_t count = mix.Read(music.data(), std::min(kBlock, key.frames - frame));
        if (count == 0)
            break;
        for (uint32_t k = 0; k < count; ++k) {
            level.Push(music[k]);
            if ((frame + k) % kEnvelopeStep == 0)
                levels[(frame + k) / kEnvelopeStep] = static_cast<uint16_t>(level.GetLevel());
        }
        frame += count;
    }
    return levels;
}

// The first step of a part at or after the start of its cross-fade into the next entry: the
// levels from there on depend on that entry too. The part's step count when it has none.
uint32_t CrossStep(const EnvelopePartKey& key, uint32_t steps)
{
    if (key.next.path.empty())
        return steps;
    return std::min(steps, (key.crossStart + kEnvelopeStep - 1) / kEnvelopeStep);
}

// Whether the part's levels before its cross-fade can be taken from its file's levels: it
// starts on a step, with the frames a reading from the file's start gives there.
bool FileServes(const FileLevels& file, const EnvelopePartKey& key)
{
    return key.skipped % kEnvelopeStep == 0 && (key.skipped == 0 || file.IsSameOnContinue()) &&
           uint64_t{key.skipped} + key.frames <= file.GetFrames();
}

enum class PartRead
{
    Done,
    Stopped,
    Plain, // the part must be worked out by PartLevels: something failed, or no file levels serve
};

// Reads the entry for the levels of its part's steps from `crossStep` on (into cross), from
// where the follower's window of the first of them begins; with `whole`, reads the whole file
// from its start instead, its levels into *file as well.
PartRead ReadPart(const PlaylistEntry& entry, const PlaylistEntry* next, const EnvelopePartKey& key,
                  uint32_t steps, uint32_t crossStep, bool whole, const std::stop_token& stop,
                  std::shared_ptr<FileLevels>* file, std::vector<uint16_t>& cross,
                  EnvelopeCache& cache)
{
    std::unique_ptr<FrameSource> current = OpenEntry(entry);
    if (current == nullptr)
        return PartRead::Plain;
    const bool same = current->KeepsFramesOnContinue();
    if (key.skipped % kEnvelopeStep != 0 || (key.skipped > 0 && !same))
        return PartRead::Plain;
    cache.NoteRead();
    // Part frames: where the follower's window of the first cross-fade step starts.
    const uint32_t crossFrame = crossStep * kEnvelopeStep;
    const uint32_t from =
        crossStep < steps ? crossFrame - std::min<uint32_t>(crossFrame, LevelFollower::kSlots - 1)
                          : key.frames;
    const uint64_t partStart = key.skipped;
    const uint64_t partEnd = partStart + key.frames;
    uint64_t at = 0; // the file frame read next
    uint64_t end = partEnd;
    if (whole) {
        *file = std::make_shared<FileLevels>(same);
        end = entry.frames;
    } else {
        if (current->Skip(key.skipped) != SourceError::None)
            return PartRead::Plain;
        if (key.skipped > 0)
            current->ContinueAlone();
        if (current->Skip(from) != SourceError::None)
            return PartRead::Plain;
        at = partStart + from;
    }
    std::unique_ptr<FrameSource> incoming;
    LevelFollower level;
    std::vector<Frame> music(kBlock);
    std::vector<Frame> mixed(kBlock);
    cross.assign(steps - crossStep, 0);
    const bool fades = next != nullptr;
    while (at < end) {
        if (stop.stop_requested())
            return PartRead::Stopped;
        // Blocks end where the part's window starts, where its cross-fade starts and where it ends.
        uint64_t limit = end;
        for (const uint64_t edge : {partStart + from, partStart + key.crossStart, partEnd})
            if (edge > at)
                limit = std::min(limit, edge);
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(kBlock, limit - at));
        if (current->Read(music.data(), count) != SourceError::None)
            return PartRead::Plain;
        if (whole)
            (*file)->Add(music.data(), count);
        if (at >= partStart + from && at < partEnd) {
            const auto frame = static_cast<uint32_t>(at - partStart);
            if (fades && frame >= key.crossStart) {
                if (frame == key.crossStart && (incoming = OpenEntry(*next)) == nullptr)
                    return PartRead::Plain;
                if (incoming->Read(mixed.data(), count) != SourceError::None)
                    return PartRead::Plain;
                for (uint32_t k = 0; k < count; ++k)
                    music[k] =
                        CrossfadeMix(music[k], mixed[k],
                                     CrossfadeShare(frame + k - key.crossStart, key.fadeFrames));
            }
            for (uint32_t k = 0; k < count; ++k) {
                level.Push(music[k]);
                const uint32_t f = frame + k;
                if (f % kEnvelopeStep == 0 && f / kEnvelopeStep >= crossStep)
                    cross[f / kEnvelopeStep - crossStep] = static_cast<uint16_t>(level.GetLevel());
            }
        }
        at += count;
    }
    return PartRead::Done;
}

} // namespace

std::optional<std::vector<int>>
MusicEnvelope(const std::vector<PlaylistEntry>& entries, int fadeSeconds, int columns,
              std::stop_token stop, EnvelopeCache* cache,
              const std::function<void(const std::vector<int>&)>& early)
{
    if (columns <= 0)
        return std::vector<int>();
    const uint64_t total = TotalMixFrames(entries, fadeSeconds);
    const uint32_t fadeFrames = static_cast<uint32_t>(std::max(fadeSeconds, 0)) * kOutputRate;
    const std::vector<EntryPlace> places = PlaceEntries(entries, fadeSeconds);
    const auto wanted = static_cast<uint64_t>(columns);
    std::vector<int> columnLevels(static_cast<size_t>(columns), 0);
    const auto moment = [&](uint64_t k) { return k * total / wanted; };

    // A part whose levels are not all known yet.
    struct Part
    {
        size_t entry;
        EnvelopePartKey key;
        uint64_t ownStart;
        uint64_t firstColumn;
        uint64_t endColumn;
        std::shared_ptr<const FileLevels> file; // null: the file has not been read yet
        EnvelopeCache::Levels levels;
    };
    const auto show = [&](const Part& part, const EnvelopeCache::Levels& levels) {
        for (uint64_t c = part.firstColumn; c < part.endColumn; ++c)
            columnLevels[c] = levels[(moment(c) - part.ownStart) / kEnvelopeStep];
    };
    std::vector<Part> unknown;
    // The part's levels from its file's levels where they serve (kept when they are all of
    // them); true when no column needs more, false when its file or its cross-fade must be read.
    const auto fromFile = [&](Part& part) {
        part.file = cache != nullptr ? cache->FindFile(part.key.entry) : nullptr;
        if (part.file == nullptr || !FileServes(*part.file, part.key)) {
            part.file = nullptr;
            return false;
        }
        const auto steps = static_cast<uint32_t>(part.levels.size());
        part.file->PartLevels(part.key.skipped, steps, part.levels.data());
        const uint32_t crossStep = CrossStep(part.key, steps);
        if (crossStep == steps)
            cache->Keep(part.key, std::make_shared<const EnvelopeCache::Levels>(part.levels));
        // No column in the cross-fade: the columns are right without reading it.
        return crossStep == steps ||
               (moment(part.endColumn - 1) - part.ownStart) / kEnvelopeStep < crossStep;
    };

    uint64_t column = 0;
    uint32_t skipped = 0; // frames of the next entry that went out in the cross-fade into it
    for (size_t i = 0; i < places.size() && column < wanted; ++i) {
        const EntryPlace& place = places[i];
        const uint64_t end = std::min<uint64_t>(place.ownStart + place.ownFrames, total);
        const bool fades = place.crossStart != EntryPlace::kNoCrossfade;
        Part part{i, {}, place.ownStart, column, column, nullptr, {}};
        EnvelopePartKey& key = part.key;
        key.entry = MusicFileId::Of(entries[i].path, entries[i].frames);
        key.skipped = place.handedOver ? skipped : 0;
        key.frames = static_cast<uint32_t>(end - std::min(end, place.ownStart));
        if (fades) {
            key.crossStart = place.crossStart;
            key.fadeFrames = fadeFrames;
            key.next = MusicFileId::Of(entries[i + 1].path, entries[i + 1].frames);
        }
        skipped = fades ? place.ownFrames - place.crossStart : 0;
        while (part.endColumn < wanted && moment(part.endColumn) < end)
            ++part.endColumn;
        column = part.endColumn;
        if (part.firstColumn == part.endColumn)
            continue;
        if (const std::shared_ptr<const EnvelopeCache::Levels> kept =
                cache != nullptr ? cache->Find(key) : nullptr) {
            show(part, *kept);
            continue;
        }
        part.levels.assign((key.frames + kEnvelopeStep - 1) / kEnvelopeStep, 0);
        if (fromFile(part)) {
            show(part, part.levels);
            continue;
        }
        show(part, part.levels);
        unknown.push_back(std::move(part));
    }
    if (!unknown.empty() && early)
        early(columnLevels);

    // The parts left are worked out on every core at once; false when stopped.
    const auto workOut = [&](Part& part) {
        // The same part, or its file, may have been read meanwhile for an entry met before in
        // this playlist.
        if (const std::shared_ptr<const EnvelopeCache::Levels> kept =
                cache != nullptr ? cache->Find(part.key) : nullptr) {
            show(part, *kept);
            return true;
        }
        if (part.file == nullptr && fromFile(part)) {
            show(part, part.levels);
            return true;
        }
        const PlaylistEntry& entry = entries[part.entry];
        const PlaylistEntry* next = part.key.next.path.empty() ? nullptr : &entries[part.entry + 1];
        const uint64_t ownStart = part.ownStart;
        const auto steps = static_cast<uint32_t>(part.levels.size());
        const uint32_t crossStep = CrossStep(part.key, steps);
        PartRead read = PartRead::Plain;
        if (cache != nullptr) {
            std::shared_ptr<FileLevels> file;
            std::vector<uint16_t> cross;
            read = ReadPart(entry, next, part.key, steps, crossStep, part.file == nullptr, stop,
                            &file, cross, *cache);
            if (read == PartRead::Stopped)
                return false;
            if (read == PartRead::Done) {
                if (file != nullptr) {
                    file->PartLevels(part.key.skipped, crossStep, part.levels.data());
                    cache->KeepFile(part.key.entry, std::move(file));
                }
                std::copy(cross.begin(), cross.end(), part.levels.begin() + crossStep);
            }
        }
        if (read == PartRead::Plain) {
            if (cache != nullptr)
                cache->NoteRead();
            std::optional<EnvelopeCache::Levels> worked =
                PartLevels(entries, fadeSeconds, ownStart, part.key, stop);
            if (!worked)
                return false;
            part.levels = std::move(*worked);
        }
        show(part, part.levels);
        if (cache != nullptr)
            cache->Keep(part.key,
                        std::make_shared<const EnvelopeCache::Levels>(std::move(part.levels)));
        return true;
    };
    std::atomic<bool> stopped{false};
    ForEachOnEveryCore(unknown.size(), [&](size_t n) {
        if (!stopped && !workOut(unknown[n]))
            stopped = true;
    });
    if (stopped)
        return std::nullopt;
    if (stop.stop_requested())
        return std::nullopt;
    return columnLevels;
}
