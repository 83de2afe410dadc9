#pragma once

#include "audio/ChapterComments.h"
#include "audio/OutputSink.h"
#include "platform/CPlatformFile.h"

#include <FLAC/stream_encoder.h>

#include <cstdint>

// The FLAC output, encoded by libFLAC: the same 16-bit stereo frames, losslessly, with
// the cues as chapter comments (CHAPTERnnn = hh:mm:ss.mmm, CHAPTERnnnNAME = label, up to
// kMaxChapters of them).
class FlacSink : public OutputSink
{
public:
    static constexpr size_t kMaxChapters = chapter_comments::kMaxChapters;

    // The file as the encoder's callbacks see it.
    struct Output
    {
        CPlatformFile file;
        uint64_t position = 0; // bytes from the start of the file
    };

    FlacSink() = default;
    ~FlacSink() override;

    // The tags are not written: the file holds the mix and its cues as it always has.
    int Create(const std::string& path, int sampleRate, uint64_t frames,
               const std::vector<CuePoint>& cues, const OutputTags& tags = {}) override;
    int CreateStream(const std::string& path, int sampleRate, uint64_t frames) override;
    int Finish(uint64_t frames) override;
    int Close() override;
    // A FLAC stream cannot be cut between frames of its own: -1.
    int64_t KeepWrittenFrames(uint64_t) override { return -1; }
    int GetError() const override { return m_output.file.GetError(); }

private:
    int Open(const std::string& path, int sampleRate, uint64_t frames,
             const std::vector<CuePoint>& cues, bool stream);
    int WriteBlock(const Frame* frames, size_t n) override;
    int EndStream();
    int DropChaptersFrom(size_t first) const;

    Output m_output;
    std::string m_path;
    FLAC__StreamEncoder* m_pEncoder = nullptr;
    FLAC__StreamMetadata* m_pComments = nullptr;
    std::vector<CuePoint> m_chapters; // the cues marked when the file was created
    int32_t m_samples[2 * kBlockFrames] = {};
};
