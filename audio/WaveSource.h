#pragma once

#include "audio/CWaveFile.h"
#include "audio/FrameSource.h"

// The program's own WAV reader as a frame source: the files it accepts (PCM 8/16-bit,
// mono or stereo, 11025/22050/44100 Hz) play exactly as it reads them.
class WaveSource final : public FrameSource
{
public:
    // Opens path at 44100 Hz; 1 when the reader refuses it (see CWaveFile::GetRefusal).
    int Open(const std::string& path);
    const CWaveFile& GetWave() const { return m_wave; }

    uint64_t GetFrameCount() const override { return m_nFrames; }
    SourceError Read(Frame* dst, size_t n) override;
    // Exact without reading the frames skipped.
    SourceError Skip(uint64_t n) override;
    void ContinueAlone() override { m_wave.SetReadPos(m_wave.GetReadPos()); }
    // Only a lower rate is interpolated, and the interpolation starts afresh on a hand-over.
    bool KeepsFramesOnContinue() const override { return m_wave.GetSampleRate() == kRate; }

private:
    SourceError Failed();

    CWaveFile m_wave;
    uint64_t m_nFrames = 0; // at 44100 Hz: the data chunk's frames times the up-sampling
};
