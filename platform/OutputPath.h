#pragma once

#include <string>

// What an output path names, and so how a mix may reach it.
enum class OutputKind
{
    File,           // a regular file, new or existing (a folder fails when it is created)
    NullDevice,     // the null device: everything written is discarded
    StandardOutput, // "-": the program's standard output, a pipe or a file
    Terminal,       // "-" while standard output is a terminal: no place for audio
    Special,        // any other device, a pipe or a socket
};

// The path that stands for standard output.
inline constexpr const char* kStandardOutputPath = "-";

OutputKind ClassifyOutputPath(const std::string& path);
