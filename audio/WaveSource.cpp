/*
 * Reads a WAV through CWaveFile at 44100 Hz, counting the frames delivered so that a failure
 * records where it happened.
 */
#include "audio/WaveSource.h"

#include "platform/FileError.h"

#include <algorithm>

int WaveSource::Open(const std::string& path)
{
    m_nDelivered = 0;
    if (m_wave.OpenRead(path, kRate) != 0)
        return 1;
    // The integer up-sampling ratio: 1000 frames at 22050 Hz count as 2000.
    m_nFrames =
        uint64_t{m_wave.GetFrameCount()} * static_cast<uint64_t>(kRate / m_wave.GetSampleRate());
    return 0;
}

SourceError WaveSource::Read(Frame* dst, size_t n)
{
    const size_t got = m_wave.ReadFrames(dst, n);
    m_nDelivered += got;
    if (got == n)
        return SourceError::None;
    // A short read leaves silence in the rest of dst before reporting the failure.
    std::fill(dst + got, dst + n, Frame{});
    return Failed();
}

SourceError WaveSource::Skip(uint64_t n)
{
    if (m_wave.SkipFrames(n) != 0)
        return Failed();
    // Frames skipped are counted only when the skip succeeded.
    m_nDelivered += n;
    return SourceError::None;
}

SourceError WaveSource::Failed()
{
    const SourceError error =
        m_wave.GetError() == file_error::kChanged ? SourceError::Changed : SourceError::Unreadable;
    m_failure = {error, {}, m_nDelivered};
    return error;
}
