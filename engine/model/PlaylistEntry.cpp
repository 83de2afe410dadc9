#include "engine/model/PlaylistEntry.h"

#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "platform/CPlatformFile.h"

#include <algorithm>
#include <filesystem>

std::string PlaylistEntry::Text() const
{
    return MakeEntryText(seconds, title);
}

std::string MakeEntryText(int seconds, const std::string& title)
{
    return "[" + FormatHMS(seconds) + "]  " + title;
}

std::string FileTitleFromPath(const std::string& path)
{
    // Opened as the reader opens it: shared, with writers shut out.
    CPlatformFile file;
    if (file.OpenRead(path) != 0)
        return "";
    file.Close();
    return std::filesystem::path(path).stem().string();
}

SourceFailure ReadEntry(const std::string& path, PlaylistEntry& out, const CountProgress& progress)
{
    SourceFailure failure;
    SourceOptions options;
    options.progress = progress;
    const std::unique_ptr<FrameSource> source = OpenFrameSource(path, failure, options);
    if (source == nullptr)
        return failure;
    const uint64_t frames = std::min<uint64_t>(source->GetFrameCount(), UINT32_MAX);
    out.path = path;
    out.title = FileTitleFromPath(path);
    // For a WAV file, frames / its own rate: every input frame stands for a whole number of
    // output frames.
    out.seconds = static_cast<int>(frames / kOutputRate);
    out.frames = static_cast<uint32_t>(frames);
    return failure;
}
