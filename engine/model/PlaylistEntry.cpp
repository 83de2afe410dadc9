#include "engine/model/PlaylistEntry.h"

#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "platform/CPlatformFile.h"
#include "platform/EveryCore.h"

#include <algorithm>
#include <atomic>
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

std::vector<SourceFailure> ReadEntries(const std::vector<std::string>& paths,
                                       std::vector<PlaylistEntry>& out,
                                       const CountProgress& progress)
{
    out.assign(paths.size(), PlaylistEntry{});
    std::vector<SourceFailure> failures(paths.size());
    // The batch's progress in fixed point, kWhole a file: each file's own share is kept by the
    // one thread that reads it, the sum is shared.
    constexpr uint64_t kWhole = 1u << 20;
    std::vector<uint64_t> shares(paths.size(), 0);
    std::atomic<uint64_t> done{0};
    std::atomic<bool> stopped{false};
    const auto report = [&](size_t i, double fraction) {
        if (stopped.load(std::memory_order_relaxed))
            return false;
        const uint64_t share = static_cast<uint64_t>(std::clamp(fraction, 0.0, 1.0) * kWhole);
        const uint64_t sum = done += share - std::min(share, shares[i]);
        shares[i] = std::max(share, shares[i]);
        if (progress &&
            !progress(static_cast<double>(sum) / static_cast<double>(kWhole * paths.size()))) {
            stopped = true;
            return false;
        }
        return true;
    };
    ForEachOnEveryCore(paths.size(), [&](size_t i) {
        if (stopped) {
            failures[i] = {SourceError::Cancelled, {}, 0};
            return;
        }
        failures[i] = ReadEntry(paths[i], out[i],
                                [&report, i](double fraction) { return report(i, fraction); });
        report(i, 1.0); // a length from the header asks nothing on the way
    });
    return failures;
}
