#pragma once

#include <string>

// What an encoded output says about the mix besides its sound (UTF-8; an empty one is left
// out). WAV and FLAC outputs hold the mix and its cues only, so they take no tags.
struct OutputTags
{
    std::string title;
    std::string comment;
};
