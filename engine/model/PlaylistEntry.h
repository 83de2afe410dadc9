#pragma once

#include "audio/FrameSource.h"

#include <cstdint>
#include <string>
#include <vector>

// One playlist entry, as data: the list box shows Text(), the render run opens path.
struct PlaylistEntry
{
    std::string path;    // full path of the file, as it was chosen
    std::string title;   // the file's name without folder and extension
    int seconds = 0;     // length in whole seconds (the last fraction dropped)
    uint32_t frames = 0; // length in frames at the output rate

    // "[hh:mm:ss]  title".
    std::string Text() const;
};

// "[%2.2d:%2.2d:%2.2d]  title" of a length in whole seconds.
std::string MakeEntryText(int seconds, const std::string& title);

// The file's name without its folder and extension; empty when the file cannot be
// opened for reading.
std::string FileTitleFromPath(const std::string& path);

// Validates path as a playlist entry (a music file of any format the frame sources read)
// and fills out with its real length at the output rate. SourceError::None when accepted,
// otherwise why not. A length that must be counted by decoding reports to progress.
SourceFailure ReadEntry(const std::string& path, PlaylistEntry& out,
                        const CountProgress& progress = {});

// ReadEntry for every path, the lengths that must be counted by decoding counted on all cores
// at once: out[i] and the result's [i] are paths[i]'s. progress is given the batch's fraction
// (the files read, and the part counted of those being counted, over all the files) whenever
// a count moves on and once as each file is read; it is asked from the reading threads, so it
// must be safe to call from any of them. Once it answers false, the counts under way and the
// files still to start end as SourceError::Cancelled too.
std::vector<SourceFailure> ReadEntries(const std::vector<std::string>& paths,
                                       std::vector<PlaylistEntry>& out,
                                       const CountProgress& progress = {});
