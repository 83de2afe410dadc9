#include "engine/model/PlaylistEntry.h"

#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "platform/CPlatformFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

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

std::vector<SourceFailure> ReadEntries(const std::vector<std::string>& paths,
                                       std::vector<PlaylistEntry>& out,
                                       const CountProgress& progress)
{
    out.assign(paths.size(), PlaylistEntry{});
    std::vector<SourceFailure> failures(paths.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const CountProgress goOn = [&](double fraction) {
        if (stopped.load(std::memory_order_relaxed))
            return false;
        if (progress && !progress(fraction)) {
            stopped = true;
            return false;
        }
        return true;
    };
    const auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++)
            failures[i] = stopped ? SourceFailure{SourceError::Cancelled, {}, 0}
                                  : ReadEntry(paths[i], out[i], goOn);
    };
    const size_t threads =
        std::min<size_t>(paths.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    return failures;
}
