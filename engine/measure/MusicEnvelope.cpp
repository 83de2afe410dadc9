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

// The follower's level at the moments of the columns, as the output frames go by.
class Moments
{
public:
    Moments(uint64_t totalFrames, int columns)
        : m_total(totalFrames), m_columns(static_cast<uint64_t>(columns)),
          m_levels(static_cast<size_t>(columns), 0)
    {
    }

    // The follower has taken output frame `frame`.
    void Took(uint64_t frame, int level)
    {
        while (m_next < m_columns && Moment(m_next) == frame)
            m_levels[m_next++] = level;
    }
    std::vector<int> Levels() && { return std::move(m_levels); }

private:
    uint64_t Moment(uint64_t k) const { return k * m_total / m_columns; }

    uint64_t m_total;
    uint64_t m_columns;
    uint64_t m_next = 0;
    std::vector<int> m_levels;
};

} // namespace

std::optional<std::vector<int>> MusicEnvelope(const std::vector<PlaylistEntry>& entries,
                                              int fadeSeconds, int columns, std::stop_token stop)
{
    if (columns <= 0)
        return std::vector<int>();
    const uint64_t total = TotalMixFrames(entries, fadeSeconds);
    const uint32_t fadeFrames = static_cast<uint32_t>(std::max(fadeSeconds, 0)) * kOutputRate;
    const std::vector<EntryPlace> places = PlaceEntries(entries, fadeSeconds);
    Moments moments(total, columns);
    LevelFollower level;
    std::vector<Frame> music(kBlock);
    std::vector<Frame> next(kBlock);
    std::unique_ptr<FrameSource> current;
    std::unique_ptr<FrameSource> incoming;
    uint64_t out = 0;

    for (size_t i = 0; i < places.size() && out < total; ++i) {
        const EntryPlace& place = places[i];
        if (place.handedOver && current != nullptr)
            current->ContinueAlone();
        else if (!place.handedOver)
            current = OpenEntry(entries[i]);
        level.Reset();
        uint32_t frame = 0;
        while (frame < place.ownFrames && out < total) {
            if (stop.stop_requested())
                return std::nullopt;
            const bool crossing = frame >= place.crossStart;
            if (frame == place.crossStart)
                incoming = OpenEntry(entries[i + 1]);
            // A block ends where the cross-fade starts, so that it starts on its own frame.
            uint64_t n = std::min<uint64_t>({kBlock, place.ownFrames - frame, total - out});
            if (!crossing && place.crossStart != EntryPlace::kNoCrossfade)
                n = std::min<uint64_t>(n, place.crossStart - frame);
            const auto count = static_cast<uint32_t>(n);
            ReadOrSilence(current, music.data(), count);
            if (crossing) {
                ReadOrSilence(incoming, next.data(), count);
                for (uint32_t k = 0; k < count; ++k)
                    music[k] =
                        CrossfadeMix(music[k], next[k],
                                     CrossfadeShare(frame + k - place.crossStart, fadeFrames));
            }
            for (uint32_t k = 0; k < count; ++k) {
                level.Push(music[k]);
                moments.Took(out + k, level.GetLevel());
            }
            frame += count;
            out += count;
        }
        if (place.crossStart != EntryPlace::kNoCrossfade)
            current = std::move(incoming);
        else
            current.reset();
    }
    if (stop.stop_requested())
        return std::nullopt;
    return std::move(moments).Levels();
}
