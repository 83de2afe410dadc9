#pragma once

#include "audio/FrameSource.h"
#include "engine/measure/BeatCheck.h"

#include <string>
#include <vector>

// The beat check of one file as every caller makes it (velmira-check, velmira-render's
// --verify, the window's Check a file and its check after a mix): the file opened as music is,
// its windows, its length.
struct FileBeat
{
    std::vector<BeatWindow> windows;
    double seconds = 0.0; // the file's length
    // SourceError::None once every window is found; else why the file could not be read
    // (Cancelled when progress stopped the check).
    SourceFailure failure;

    bool Checked() const { return failure.error == SourceError::None; }
};

// Opens path and checks it whole. progress (0 .. 1, false stops) is told of a length count
// while opening, then of the check.
FileBeat CheckFileBeat(const std::string& path, const BeatCheckSettings& settings,
                       const BeatCheck::Progress& progress = {});
