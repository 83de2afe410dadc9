#include "engine/PlaylistEntry.h"

#include "audio/CWaveFile.h"
#include "engine/MixSettings.h"
#include "engine/SecondsToHMS.h"
#include "platform/CPlatformFile.h"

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

int ReadEntry(const std::string& path, PlaylistEntry& out)
{
    CWaveFile wav;
    if (wav.OpenRead(path, kOutputRate) != 0)
        return 1;
    const uint32_t frames = wav.GetFrameCount();
    const auto rate = static_cast<uint32_t>(wav.GetSampleRate());
    wav.Close();
    out.path = path;
    out.title = FileTitleFromPath(path);
    out.seconds = static_cast<int>(frames / rate);
    // Each input frame stands for a whole number of output frames (the reader's rule).
    const uint64_t outputFrames = uint64_t{frames} * (static_cast<uint32_t>(kOutputRate) / rate);
    out.frames = outputFrames > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(outputFrames);
    return 0;
}
