/*
 * Writes the mix and its cues to a CWaveFile. Create or CreateStream first closes any earlier file
 * and drops the gathered block; frames reach the file through WriteBlock; Finish then adds the
 * cues and sizes.
 */
#include "audio/WavSink.h"

WavSink::~WavSink()
{
    Close();
}

int WavSink::Create(const std::string& path, int sampleRate, uint64_t frames,
                    const std::vector<CuePoint>& cues, const OutputTags&)
{
    Close();
    ResetBlock();
    m_cues = cues;
    // The cue chunks' bytes are counted up front, so the header can be chosen to fit them.
    return m_wave.CreateWrite(path, sampleRate, frames, CWaveFile::CueBytes(cues));
}

int WavSink::CreateStream(const std::string& path, int sampleRate, uint64_t frames)
{
    Close();
    ResetBlock();
    m_cues.clear();
    return m_wave.CreateStream(path, sampleRate, frames);
}

int64_t WavSink::KeepWrittenFrames(uint64_t frames)
{
    // The gathered frames never reached the file: they go with the failure.
    ResetBlock();
    return m_wave.KeepWrittenFrames(frames);
}

int WavSink::WriteBlock(const Frame* frames, size_t n)
{
    return m_wave.WriteFrames(frames, n);
}

int WavSink::Finish(uint64_t frames)
{
    if (Drain() != 0)
        return 1;
    std::vector<CuePoint> heard;
    // Only cues before the last frame are kept: with 1000 frames finished, a cue at frame 1000 is
    // dropped.
    for (const CuePoint& cue : m_cues)
        if (cue.frame < frames)
            heard.push_back(cue);
    if (m_wave.WriteCues(heard) != 0)
        return 1;
    return m_wave.WriteSizes(frames);
}

int WavSink::Close()
{
    if (!m_wave.IsOpen())
        return 0;
    const int drained = Drain();
    // The file is closed even when Drain failed, and either failure gives 1.
    return m_wave.Close() != 0 || drained != 0 ? 1 : 0;
}
