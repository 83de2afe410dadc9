#include "engine/measure/MusicEnvelope.h"

#include "audio/FrameSource.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixSettings.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/MixMusic.h"
#include "platform/EveryCore.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Frames read at a time; the stop request is looked at between blocks.
constexpr uint32_t kBlock = 4096;

// The mix's music placed at output frame `frame`, past any entries without frames there.
// False after a failure.
bool PlaceMusic(MixMusic& mix, const std::vector<PlaylistEntry>& entries, int fadeSeconds,
                uint64_t frame, MixMusic::Options options = {})
{
    if (!mix.Place(entries, fadeSeconds, static_cast<uint32_t>(frame), 0, options))
        return false;
    while (!mix.AtEnd() && mix.PartDone())
        if (!mix.BeginNext())
            return false;
    return true;
}

// The levels of the part's frames [from, key.frames) read from the mix's music into `put`
// (frame, level) at each step, the follower starting at `from`. False when the music failed
// (with silenceFailures it does not) or stop was requested (`stopped` set).
template <typename Put>
bool ReadLevels(MixMusic& mix, uint32_t from, const EnvelopePartKey& key,
                const std::stop_token& stop, bool& stopped, Put put)
{
    LevelFollower level;
    std::vector<Frame> music(kBlock);
    uint32_t frame = from;
    while (frame < key.frames) {
        if (stop.stop_requested()) {
            stopped = true;
            return false;
        }
        const uint32_t count = mix.Read(music.data(), std::min(kBlock, key.frames - frame));
        if (count == 0)
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            level.Push(music[k]);
            if ((frame + k) % kEnvelopeStep == 0)
                put(frame + k, static_cast<uint16_t>(level.GetLevel()));
        }
        frame += count;
    }
    return true;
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
    PlaceMusic(mix, entries, fadeSeconds, ownStart, options);
    EnvelopeCache::Levels levels((key.frames + kEnvelopeStep - 1) / kEnvelopeStep);
    bool stopped = false;
    ReadLevels(mix, 0, key, stop, stopped,
               [&](uint32_t f, uint16_t v) { levels[f / kEnvelopeStep] = v; });
    if (stopped)
        return std::nullopt;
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

// Reads the mix's music for the levels of the part's steps from `crossStep` on (into cross),
// from where the follower's window of the first of them begins; with `whole`, reads the
// entry's whole file from its start as well, its levels into *file.
PartRead ReadPart(const std::vector<PlaylistEntry>& entries, size_t index, int fadeSeconds,
                  uint64_t ownStart, const EnvelopePartKey& key, uint32_t steps, uint32_t crossStep,
                  bool whole, const std::stop_token& stop, std::shared_ptr<FileLevels>* file,
                  std::vector<uint16_t>& cross, EnvelopeCache& cache)
{
    if (key.skipped % kEnvelopeStep != 0)
        return PartRead::Plain;
    if (whole) {
        SourceFailure failure;
        std::unique_ptr<FrameSource> source = MixMusic::OpenEntry(entries[index], failure);
        if (source == nullptr)
            return PartRead::Plain;
        const bool same = source->KeepsFramesOnContinue();
        if (key.skipped > 0 && !same)
            return PartRead::Plain;
        cache.NoteRead();
        *file = std::make_shared<FileLevels>(same);
        std::vector<Frame> music(kBlock);
        for (uint64_t at = 0; at < entries[index].frames;) {
            if (stop.stop_requested())
                return PartRead::Stopped;
            const auto count =
                static_cast<uint32_t>(std::min<uint64_t>(kBlock, entries[index].frames - at));
            if (source->Read(music.data(), count) != SourceError::None)
                return PartRead::Plain;
            (*file)->Add(music.data(), count);
            at += count;
        }
    }
    cross.assign(steps - crossStep, 0);
    if (crossStep == steps)
        return PartRead::Done;
    // Part frames: where the follower's window of the first cross-fade step starts.
    const uint32_t crossFrame = crossStep * kEnvelopeStep;
    const uint32_t from = crossFrame - std::min<uint32_t>(crossFrame, LevelFollower::kSlots - 1);
    MixMusic mix;
    if (!PlaceMusic(mix, entries, fadeSeconds, ownStart + from))
        return PartRead::Plain;
    if (!whole)
        cache.NoteRead();
    bool stopped = false;
    const bool read = ReadLevels(mix, from, key, stop, stopped, [&](uint32_t f, uint16_t v) {
        if (f / kEnvelopeStep >= crossStep)
            cross[f / kEnvelopeStep - crossStep] = v;
    });
    if (stopped)
        return PartRead::Stopped;
    return read ? PartRead::Done : PartRead::Plain;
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
        const auto steps = static_cast<uint32_t>(part.levels.size());
        const uint32_t crossStep = CrossStep(part.key, steps);
        PartRead read = PartRead::Plain;
        if (cache != nullptr) {
            std::shared_ptr<FileLevels> file;
            std::vector<uint16_t> cross;
            read = ReadPart(entries, part.entry, fadeSeconds, part.ownStart, part.key, steps,
                            crossStep, part.file == nullptr, stop, &file, cross, *cache);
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
                PartLevels(entries, fadeSeconds, part.ownStart, part.key, stop);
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
