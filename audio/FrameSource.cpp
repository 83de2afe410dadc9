#include "audio/FrameSource.h"

#include "audio/DecodedSource.h"
#include "audio/WaveSource.h"

#include "platform/InputPath.h"

namespace {

// Whether the file can be opened for reading at all, and if not, why: the error of each
// InputKind, in its order.
SourceError CheckReadable(const std::string& path)
{
    static constexpr SourceError kErrors[] = {
        SourceError::None,       SourceError::NotFound, SourceError::NoPermission,
        SourceError::Unreadable, SourceError::NotAudio, SourceError::NotRegularFile,
    };
    return kErrors[static_cast<int>(ClassifyInputPath(path))];
}

} // namespace

SourceError FrameSource::Skip(uint64_t n)
{
    constexpr size_t kBatch = 1024;
    Frame dropped[kBatch];
    while (n > 0) {
        const size_t count = n < kBatch ? static_cast<size_t>(n) : kBatch;
        const SourceError error = Read(dropped, count);
        if (error != SourceError::None)
            return error;
        n -= count;
    }
    return SourceError::None;
}

std::unique_ptr<FrameSource> OpenFrameSource(const std::string& path, SourceFailure& failure,
                                             const SourceOptions& options)
{
    failure = {};
    failure.error = CheckReadable(path);
    if (failure.error != SourceError::None)
        return nullptr;
    auto wave = std::make_unique<WaveSource>();
    if (wave->Open(path) == 0)
        return wave;
    auto decoded = std::make_unique<DecodedSource>();
    if (decoded->Open(path, options) == SourceError::None) {
        // An MP4 whose edit list leaves none of its music is no audio to mix: an entry of
        // no length would only be a chapter on top of the next.
        if (decoded->GetFrameCount() != 0 || !decoded->IsMp4())
            return decoded;
        failure = {SourceError::NoAudioStream, {}, 0};
        return nullptr;
    }
    failure = decoded->GetFailure();
    // A WAV file that no decoder takes either: the reader knows what it did not accept.
    const std::string& refusal = wave->GetWave().GetRefusal();
    if (!refusal.empty() &&
        (failure.error == SourceError::NotAudio || failure.error == SourceError::NoAudioStream ||
         failure.error == SourceError::UnsupportedCodec))
        failure = {SourceError::UnsupportedFormat, refusal, 0};
    return nullptr;
}
