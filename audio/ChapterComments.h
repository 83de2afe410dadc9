#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Chapters as Vorbis comments (FLAC, Ogg Vorbis, Ogg Opus): CHAPTERnnn = hh:mm:ss.mmm and
// CHAPTERnnnNAME = title, numbered from 001.
namespace chapter_comments {

// Chapter numbers have three digits.
constexpr size_t kMaxChapters = 999;

// "CHAPTER001" for number 1; the title's key adds "NAME".
std::string Key(size_t number);
// hh:mm:ss.mmm of a frame at sampleRate, the milliseconds rounded down.
std::string Time(uint64_t frame, int sampleRate);

} // namespace chapter_comments
