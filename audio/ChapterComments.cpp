/*
 * Formats chapter Vorbis comments: keys zero-padded to three digits, and times truncated to whole
 * milliseconds.
 */
#include "audio/ChapterComments.h"

#include <cstdio>

namespace chapter_comments {

std::string Key(size_t number)
{
    char key[32];
    // A number above 999 prints all of its digits.
    std::snprintf(key, sizeof key, "CHAPTER%03zu", number);
    return key;
}

std::string Time(uint64_t frame, int sampleRate)
{
    // For example, frame 66150 at 44100 Hz gives 1500 ms, which formats as "00:00:01.500".
    const uint64_t ms = frame * 1000 / static_cast<uint64_t>(sampleRate);
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                  static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

} // namespace chapter_comments
