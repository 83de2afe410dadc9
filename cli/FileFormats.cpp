#include "cli/FileFormats.h"

const std::vector<FileFormat>& ReadFormats()
{
    static const std::vector<FileFormat> formats = {
        {"wav", "audio/x-wav"},       {"flac", "audio/flac"},  {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},         {"aac", "audio/aac"},    {"ogg", "audio/x-vorbis+ogg"},
        {"opus", "audio/x-opus+ogg"}, {"aif", "audio/x-aiff"}, {"aiff", "audio/x-aiff"},
        {"wv", "audio/x-wavpack"},
    };
    return formats;
}

const std::vector<FileFormat>& WrittenFormats()
{
    static const std::vector<FileFormat> formats = {
        {"wav", "audio/x-wav"},
        {"flac", "audio/flac"},
    };
    return formats;
}
