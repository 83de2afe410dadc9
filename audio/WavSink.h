#pragma once

#include "audio/CWaveFile.h"
#include "audio/OutputSink.h"

// The WAV output: the 44-byte header and the frames, or RF64 when the planned mix with
// its cue chunks does not fit the 32-bit size fields; the cue and label chunks follow
// the data.
class WavSink : public OutputSink
{
public:
    ~WavSink() override;

    // The tags are not written: the file holds the mix and its cues as it always has.
    int Create(const std::string& path, int sampleRate, uint64_t frames,
               const std::vector<CuePoint>& cues, const OutputTags& tags = {}) override;
    int CreateStream(const std::string& path, int sampleRate, uint64_t frames) override;
    int Finish(uint64_t frames) override;
    int Close() override;
    int64_t KeepWrittenFrames(uint64_t frames) override;
    int GetError() const override { return m_wave.GetError(); }

    bool IsRf64() const { return m_wave.IsRf64(); }

private:
    int WriteBlock(const Frame* frames, size_t n) override;

    CWaveFile m_wave;
    std::vector<CuePoint> m_cues;
};
