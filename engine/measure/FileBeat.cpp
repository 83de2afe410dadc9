/*
 * Opens a file, runs one beat check over all of it and gathers every window into the result.
 */
#include "engine/measure/FileBeat.h"

FileBeat CheckFileBeat(const std::string& path, const BeatCheckSettings& settings,
                       const BeatCheck::Progress& progress)
{
    FileBeat result;
    SourceOptions open;
    open.progress = progress;
    std::unique_ptr<FrameSource> source = OpenFrameSource(path, result.failure, open);
    if (!source)
        return result;
    result.seconds = static_cast<double>(source->GetFrameCount()) / FrameSource::kRate;
    const SourceError read = BeatCheck(settings).Run(
        *source, [&](const BeatWindow& w) { result.windows.push_back(w); }, progress);
    // The source's failure record is kept, but its error is replaced by the check's own outcome.
    result.failure = source->GetFailure();
    result.failure.error = read;
    return result;
}
