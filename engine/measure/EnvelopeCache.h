#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A music file as it was when its levels were taken: a file changed since has another id.
struct MusicFileId
{
    std::string path;
    int64_t size = -1;    // bytes; -1 when the file could not be looked at
    int64_t modified = 0; // modification time, in the file system's clock ticks
    uint32_t frames = 0;  // the entry's length at the output rate

    static MusicFileId Of(const std::string& path, uint32_t frames);
    bool operator==(const MusicFileId&) const = default;
};

// One entry's own part of a mix, as far as its levels depend on it: the entry, how many of
// its frames went out in the cross-fade into it, how many frames the part has, where in the
// part the cross-fade into the next entry starts, and that entry.
struct EnvelopePartKey
{
    MusicFileId entry;
    uint32_t skipped = 0;
    uint32_t frames = 0;
    uint32_t crossStart = 0;
    uint32_t fadeFrames = 0;
    MusicFileId next; // empty path when the part does not cross-fade
    bool operator==(const EnvelopePartKey&) const = default;
};

// The levels of the parts of mixes already worked out (see MusicEnvelope), kept in memory so
// that a change of the fade or the playlist works out only the parts it changed. The parts
// used least recently are dropped beyond kMaxBytes. Safe to share between threads.
class EnvelopeCache
{
public:
    using Levels = std::vector<uint16_t>;
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    std::shared_ptr<const Levels> Find(const EnvelopePartKey& key);
    void Keep(const EnvelopePartKey& key, std::shared_ptr<const Levels> levels);
    // Parts kept so far, including those dropped since: each one was worked out by decoding.
    uint64_t GetKept() const;

private:
    struct Part
    {
        EnvelopePartKey key;
        std::shared_ptr<const Levels> levels;
    };

    mutable std::mutex m_lock;
    std::list<Part> m_parts; // most recently used first
    size_t m_nBytes = 0;
    uint64_t m_nKept = 0;
};
