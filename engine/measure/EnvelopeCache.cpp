/*
 * An in-memory, least-recently-used store of level arrays for mix parts and whole files, guarded
 * by one mutex. A lookup moves its hit to the front of its list. A keep adds the entry's bytes and
 * then evicts from the back of the list, parts first. Levels are handed out as shared pointers, so
 * an evicted entry stays alive for whoever still holds it.
 */
#include "engine/measure/EnvelopeCache.h"

#include <algorithm>
#include <filesystem>

namespace {

// The levels of the first of `list` that matches, moved to the front as the most recently
// used; null when none does.
template <class Kept, class Match>
auto TakeToFront(std::list<Kept>& list, const Match& match) -> decltype(list.front().levels)
{
    const auto found = std::find_if(list.begin(), list.end(), match);
    if (found == list.end())
        return nullptr;
    // splice relinks the node in place, so the levels are not copied and the list's other
    // iterators stay valid.
    list.splice(list.begin(), list, found);
    return list.front().levels;
}

} // namespace

MusicFileId MusicFileId::Of(const std::string& path, uint32_t frames)
{
    MusicFileId id{path, -1, 0, frames};
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On either error the id keeps size -1 and modified 0, so it still compares equal to another
    // failed look at the same path and frame count.
    if (error)
        return id;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return id;
    id.size = static_cast<int64_t>(size);
    id.modified = static_cast<int64_t>(modified.time_since_epoch().count());
    return id;
}

std::shared_ptr<const EnvelopeCache::Levels> EnvelopeCache::Find(const EnvelopePartKey& key)
{
    const std::lock_guard hold(m_lock);
    return TakeToFront(m_parts, [&key](const Part& part) { return part.key == key; });
}

void EnvelopeCache::Keep(const EnvelopePartKey& key, std::shared_ptr<const Levels> levels)
{
    const std::lock_guard hold(m_lock);
    ++m_nKept;
    m_nBytes += levels->size() * sizeof(uint16_t);
    // There is no check that the key is already kept: a second Keep adds a newer entry in front,
    // and Find reaches that one first.
    m_parts.push_front({key, std::move(levels)});
    DropBeyondLimit();
}

std::shared_ptr<const FileLevels> EnvelopeCache::FindFile(const MusicFileId& id)
{
    const std::lock_guard hold(m_lock);
    return TakeToFront(m_files, [&id](const File& file) { return file.id == id; });
}

void EnvelopeCache::KeepFile(const MusicFileId& id, std::shared_ptr<const FileLevels> levels)
{
    const std::lock_guard hold(m_lock);
    m_nBytes += levels->GetBytes();
    m_files.push_front({id, std::move(levels)});
    DropBeyondLimit();
}

void EnvelopeCache::DropBeyondLimit()
{
    // The newest of each kind stays: it was kept to be used at once.
    while (m_nBytes > kMaxBytes && m_parts.size() > 1) {
        m_nBytes -= m_parts.back().levels->size() * sizeof(uint16_t);
        m_parts.pop_back();
    }
    while (m_nBytes > kMaxBytes && m_files.size() > 1) {
        m_nBytes -= m_files.back().levels->GetBytes();
        m_files.pop_back();
    }
}

uint64_t EnvelopeCache::GetKept() const
{
    const std::lock_guard hold(m_lock);
    return m_nKept;
}

void EnvelopeCache::NoteRead()
{
    const std::lock_guard hold(m_lock);
    ++m_nReads;
}

uint64_t EnvelopeCache::GetReads() const
{
    const std::lock_guard hold(m_lock);
    return m_nReads;
}
