#pragma once

#include "audio/Frame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Why a file cannot serve as music, or stopped doing so.
enum class SourceError
{
    None,
    NotFound,          // no such file
    NoPermission,      // the file may not be read
    NotAudio,          // not a file any decoder recognizes (or a folder)
    NotRegularFile,    // a pipe, socket or character device: it may never end, or block
    NoAudioStream,     // a media file without sound
    UnsupportedCodec,  // detail: the codec's name
    UnsupportedFormat, // detail: what is not supported, as "48000 Hz" or "24 bits"
    Unreadable,        // atFrame: the output frame where reading failed
    Changed,           // the file shrank or was replaced while it was read
    Cancelled,         // the length count was stopped by the caller
};

struct SourceFailure
{
    SourceError error = SourceError::None;
    std::string detail;
    uint64_t atFrame = 0; // frames at 44100 Hz delivered before the failure
};

// Asked now and then while a file's length is counted by decoding it: the fraction done
// (0..1); false stops the count (the open then fails with SourceError::Cancelled).
using CountProgress = std::function<bool(double fraction)>;

// A music file as 44100 Hz, 16-bit stereo frames, read in order from its first frame.
class FrameSource
{
public:
    static constexpr int kRate = 44100;

    virtual ~FrameSource() = default;

    // Frames the source delivers at 44100 Hz; every read past them gives silence.
    virtual uint64_t GetFrameCount() const = 0;
    // Fills dst with the next n frames. SourceError::Unreadable when the file cannot be
    // read any more (GetFailure says where), SourceError::Changed when it shrank or was
    // replaced since it was opened; the frames not read are then silence.
    virtual SourceError Read(Frame* dst, size_t n) = 0;
    // Moves n frames on, exactly as reading them would; failures as Read's. Here by reading
    // them: a decoder's state at a frame is known only by decoding up to it.
    virtual SourceError Skip(uint64_t n);
    // The cross-fade into this source has ended and it plays on alone: it continues where
    // the cross-fade left it, as a reader reopened there would (the WAV reader's
    // interpolation of a lower rate then starts afresh from silence).
    virtual void ContinueAlone() = 0;
    // ContinueAlone changes nothing: every frame is what it is wherever the reader continues,
    // so the frames may be read ahead of the reader.
    virtual bool KeepsFramesOnContinue() const { return false; }
    // Its frames are decoded from compressed data: reading them costs more than copying.
    virtual bool TakesDecoding() const { return false; }
    // Damaged packets that the decoder concealed so far.
    virtual uint64_t GetConcealedPackets() const { return 0; }

    const SourceFailure& GetFailure() const { return m_failure; }
    // Frames at 44100 Hz read or skipped since the open; a failure's atFrame counts the same.
    uint64_t GetDelivered() const { return m_nDelivered; }

protected:
    SourceFailure m_failure;
    uint64_t m_nDelivered = 0;
};

struct SourceOptions
{
    // The frame count an earlier open found for the same file; 0: find it. Spares a
    // second count by decoding. The WAV reader always takes its own header's count.
    uint64_t knownFrames = 0;
    CountProgress progress;
};

// Opens path as music: the program's own WAV reader for the files it accepts, FFmpeg's
// decoders for every other format. Null with failure filled when the file is refused.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& path, SourceFailure& failure,
                                             const SourceOptions& options = {});
