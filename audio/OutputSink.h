#pragma once

#include "audio/CuePoint.h"
#include "audio/Frame.h"
#include "audio/OutputTags.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where a mix's frames go: an output file of the kind its name asks for. Frames are
// gathered in a block inside the object and handed on a block at a time, so that the
// per-frame call stays a store and a comparison whatever the file's format.
// Results: 0 for success, 1 for failure; no messages are shown here.
class OutputSink
{
public:
    // Frames gathered before they are handed to the file.
    static constexpr size_t kBlockFrames = 1024;

    virtual ~OutputSink() = default;
    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // The writer of the format the name's extension asks for (OutputFormat.h), a lossy one
    // encoding at `quality` (its format's default when none) on up to `threads` threads; a
    // WAV (or RF64) writer for a name of no known format, such as "-" or a device.
    static std::unique_ptr<OutputSink>
    ForPath(const std::string& path, std::optional<double> quality = std::nullopt, int threads = 1);

    // Creates (or cuts to length 0) the output for a mix planned to hold `frames` frames
    // of 16-bit stereo at sampleRate, marked at `cues` (in ascending frames), with `tags`
    // where the format holds them. 1 leaves nothing open.
    virtual int Create(const std::string& path, int sampleRate, uint64_t frames,
                       const std::vector<CuePoint>& cues, const OutputTags& tags = {}) = 0;
    // Writes to the standard output (path empty) or to a device such as the null device:
    // nothing is written twice, so a stream carries no cues, and one cut short simply ends
    // early.
    virtual int CreateStream(const std::string& path, int sampleRate, uint64_t frames) = 0;

    // Appends one frame. Returns 1 once any write of the output has failed.
    int WriteFrame(Frame f)
    {
        if (m_nFill == kBlockFrames && Drain() != 0)
            return 1;
        m_block[m_nFill++] = f;
        return 0;
    }
    // Appends n frames as n calls of WriteFrame would; how many were taken before a write
    // failed (n when none did).
    size_t WriteFrames(const Frame* frames, size_t n);
    // True when the output takes frames in floating point (WriteFloatFrames) without
    // rounding them to 16 bits first: the lossy encoders.
    virtual bool TakesFloat() const { return false; }
    // Appends n frames of interleaved left and right samples (full scale 1.0) after the
    // frames given before, where TakesFloat. 1 once any write has failed.
    int WriteFloatFrames(const float* samples, size_t n);

    // Writes every frame given, then completes the file as holding `frames` frames (the
    // number given) with the cues that start before its end. 1 when any of it cannot be
    // written; the file then says, where its format can, that it is incomplete.
    virtual int Finish(uint64_t frames) = 0;
    // Writes the frames given, when Finish did not, and closes the file. 0, or 1 when they
    // could not be written. Harmless when nothing is open.
    virtual int Close() = 0;
    // After a failed write: cuts the output to the whole frames that reached it, at most
    // `frames`, so that Finish can complete it; their number, or -1 when the format or the
    // file does not allow it.
    virtual int64_t KeepWrittenFrames(uint64_t frames) = 0;
    // Why the last operation failed: an errno value or a file_error code (FileError.h).
    virtual int GetError() const = 0;

protected:
    // Hands the gathered frames to WriteBlock; sticky once it has failed.
    int Drain();
    virtual int WriteBlock(const Frame* frames, size_t n) = 0;
    virtual int WriteFloatBlock(const float*, size_t) { return 1; }
    // Forgets the gathered frames and any failure, for a new output.
    void ResetBlock();

private:
    Frame m_block[kBlockFrames];
    size_t m_nFill = 0;
    bool m_bFailed = false;
};
