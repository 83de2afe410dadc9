#pragma once

#include <string>
#include <vector>

// The music file formats by the endings of their names, for the shell's completion of
// velmira-render's files and for the desktop's "open with": the formats read as inputs and
// the formats an output is written in.
struct FileFormat
{
    const char* ending;   // lower case, without the dot: "flac"
    const char* mimeType; // the shared MIME database's name for files with this ending
};

// The common formats the reader decodes (FFmpeg decodes more; these are the ones offered).
const std::vector<FileFormat>& ReadFormats();

// The formats an output is written in, chosen by its name's ending (audio/OutputFormat.h).
const std::vector<FileFormat>& WrittenFormats();

// The formats' endings, in their order.
std::vector<std::string> Endings(const std::vector<FileFormat>& formats);
