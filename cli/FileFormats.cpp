/*
 * Lists the music formats by the endings of their names, each with its MIME type. The formats read
 * are a fixed table; the formats written are picked from it by matching each output format's
 * extension to a read ending.
 */
#include "cli/FileFormats.h"

#include "audio/OutputFormat.h"

#include <cstring>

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
    // The output formats' table, each with the MIME type its ending has as an input.
    static const std::vector<FileFormat> formats = [] {
        std::vector<FileFormat> written;
        for (const OutputFormat& output : OutputFormat::All())
            for (const FileFormat& read : ReadFormats())
                if (std::strcmp(read.ending, output.extension + 1) == 0)
                    written.push_back(read);
        return written;
    }();
    return formats;
}

std::vector<std::string> Endings(const std::vector<FileFormat>& formats)
{
    std::vector<std::string> endings;
    for (const FileFormat& format : formats)
        endings.push_back(format.ending);
    return endings;
}
