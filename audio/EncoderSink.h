#pragma once

#include "audio/BlockQueue.h"
#include "audio/FfmpegFree.h"
#include "audio/OutputFormat.h"
#include "audio/OutputSink.h"
#include "audio/PacketEncoder.h"
#include "audio/SegmentEncoder.h"
#include "platform/CPlatformFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

struct AVDictionary;

// A lossy output (MP3, Ogg Vorbis, Opus, AAC in M4A): encoded by FFmpeg's libavcodec and
// muxed by libavformat into the file through CPlatformFile. A format with a segment length
// is encoded in segments on `threads` threads at once (SegmentEncoder), the same bytes at
// any number of them; the others go through a bounded queue to one encoding thread of the
// sink's own. Either way the mix waits for the encoders only when they are behind, and a
// failure there is reported by the next write or by Finish.
//
// The file records the encoder's delay and padding the way players honour them (the LAME
// tag, the Opus pre-skip, the MP4 edit list), so it plays the mix's length. Each cue is a
// chapter (ID3v2 CHAP and CTOC, the MP4 chapter list, CHAPTERnnn comments in Ogg), and the
// tags are the title and comment tags. A stream (CreateStream) is written without seeking
// back: an MP3 without its LAME tag, a fragmented MP4. The same frames, cues and tags make
// the same bytes in every format.
class EncoderSink final : public OutputSink
{
public:
    // Blocks of kBlockFrames between the mix and the encoder: about 0.75 s of sound.
    static constexpr size_t kQueueBlocks = 32;

    // `format` is one of the lossy rows of OutputFormat::All(); Create refuses a quality
    // outside its range (EINVAL). `segmented` false codes even a format with segments with
    // one encoder from start to end, as a reference to hold the joined stream against.
    EncoderSink(const OutputFormat& format, double quality, int threads = 1, bool segmented = true);
    ~EncoderSink() override;

    int Create(const std::string& path, int sampleRate, uint64_t frames,
               const std::vector<CuePoint>& cues, const OutputTags& tags = {}) override;
    int CreateStream(const std::string& path, int sampleRate, uint64_t frames) override;
    bool TakesFloat() const override { return true; }
    // Completes the file; a mix that ended early keeps the chapters it reached, and the
    // last of them ends where the file does.
    int Finish(uint64_t frames) override;
    int Close() override;
    // An encoded stream cannot be cut at a frame and completed: -1.
    int64_t KeepWrittenFrames(uint64_t) override { return -1; }
    // The file's errno value; EINVAL for a quality out of range, ENOMEM; else
    // file_error::kFormatUnavailable when this FFmpeg lacks the encoder or the container,
    // file_error::kEncoderFailed when they failed on their own.
    int GetError() const override { return m_nError.load(); }

private:
    // Frees what the sink alone makes: its I/O context over the file (buffer and all), its
    // muxer (leaving the I/O context).
    struct OutputFree
    {
        void operator()(AVIOContext* io) const;
        void operator()(AVFormatContext* muxer) const;
    };
    template <typename T> using Owned = std::unique_ptr<T, OutputFree>;

    int Open(const std::string& path, int sampleRate, uint64_t frames,
             const std::vector<CuePoint>& cues, const OutputTags& tags, bool stream);
    int OpenEncoder(int sampleRate);
    int OpenMuxer(bool stream);
    int WriteBlock(const Frame* frames, size_t n) override;
    int WriteFloatBlock(const float* samples, size_t n) override;
    void Encode();
    int WritePacket(AVPacket* packet);
    int EndStream(uint64_t frames, bool finish);
    void RewriteChapters(uint64_t frames);
    void SetChapters(AVFormatContext* muxer, uint64_t end) const;
    int MuxerFlags() const;
    AVDictionary* MuxerOptions() const;
    int Fail(int averror);
    void Release();

    const OutputFormat& m_format;
    const double m_quality;
    const int m_nThreads;
    const bool m_bSegmentable;
    bool m_bSegmented = false; // this stream goes through m_segments
    std::string m_path;
    int m_nRate = 0;
    uint64_t m_nPlanned = 0;
    uint64_t m_nWritten = 0;
    std::vector<CuePoint> m_chapters; // the cues before the planned end
    OutputTags m_tags;
    std::atomic<int> m_nError{0};
    int64_t m_nPadding = 0; // the samples past the mix's end in the last packet written

    CPlatformFile m_file;
    Owned<AVIOContext> m_pIo; // writes into m_file
    Owned<AVFormatContext> m_pMuxer;
    // The one encoder, else the encoder whose parameters the container records.
    PacketEncoder m_codec;
    SegmentEncoder m_segments;
    float m_samples[2 * kBlockFrames] = {}; // 16-bit frames as floats, for the segments

    BlockQueue m_queue;
    std::thread m_encoder;
};
