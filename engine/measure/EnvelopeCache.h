#pragma once

#include "engine/measure/FileLevels.h"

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

// The levels of the parts of mixes already worked out, and of whole files read for them (see
// MusicEnvelope), kept in memory so that a change of the fade or the playlist reads only what
// it needs: a part cut anew is worked out from its file's levels, and only its cross-fade is
// read again. What was used least recently is dropped beyond kMaxBytes, parts before files.
// Safe to share between threads.
class EnvelopeCache
{
public:
    using Levels = std::vector<uint16_t>;
    static constexpr size_t kMaxBytes = size_t{256} << 20;

    std::shared_ptr<const Levels> Find(const EnvelopePartKey& key);
    void Keep(const EnvelopePartKey& key, std::shared_ptr<const Levels> levels);
    std::shared_ptr<const FileLevels> FindFile(const MusicFileId& id);
    void KeepFile(const MusicFileId& id, std::shared_ptr<const FileLevels> levels);
    // Parts kept so far, including those dropped since.
    uint64_t GetKept() const;
    // Music files opened and read for levels so far (a file, a part, a cross-fade: each counts
    // its entry once).
    void NoteRead();
    uint64_t GetReads() const;

private:
    struct Part
    {
        EnvelopePartKey key;
        std::shared_ptr<const Levels> levels;
    };
    struct File
    {
        MusicFileId id;
        std::shared_ptr<const FileLevels> levels;
    };

    void DropBeyondLimit();

    mutable std::mutex m_lock;
    std::list<Part> m_parts; // most recently used first
    std::list<File> m_files; // most recently used first
    size_t m_nBytes = 0;
    uint64_t m_nKept = 0;
    uint64_t m_nReads = 0;
};
