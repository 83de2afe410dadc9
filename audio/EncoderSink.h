#pragma once

#include "audio/BlockQueue.h"
#include "audio/FfmpegFree.h"
#include "audio/OutputFormat.h"
#include "audio/OutputSink.h"
#include "platform/CPlatformFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

struct AVDictionary;

// A lossy output (MP3, Ogg Vorbis, Opus, AAC in M4A): encoded by FFmpeg's libavcodec and
// muxed by libavformat into the file through CPlatformFile. The frames go through a
// bounded queue to an encoding thread of the sink's own, so the mix waits for the encoder
// only when the queue is full; a failure there is reported by the next write or by Finish.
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
    // outside its range (EINVAL).
    EncoderSink(const OutputFormat& format, double quality);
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
    // muxer (leaving the I/O context), the converter's planes.
    struct OutputFree
    {
        void operator()(AVIOContext* io) const;
        void operator()(AVFormatContext* muxer) const;
        void operator()(uint8_t** planes) const;
    };
    template <typename T> using Owned = std::unique_ptr<T, OutputFree>;

    int Open(const std::string& path, int sampleRate, uint64_t frames,
             const std::vector<CuePoint>& cues, const OutputTags& tags, bool stream);
    int OpenEncoder(int sampleRate);
    int OpenMuxer(bool stream);
    int WriteBlock(const Frame* frames, size_t n) override;
    int WriteFloatBlock(const float* samples, size_t n) override;
    void Encode();
    int EncodeSamples(const float* samples, size_t n);
    int EncodeEnd();
    int SendFrame(int samples);
    int WritePackets();
    int EndStream(uint64_t frames, bool finish);
    void RewriteChapters(uint64_t frames);
    void SetChapters(AVFormatContext* muxer, uint64_t end) const;
    int MuxerFlags() const;
    AVDictionary* MuxerOptions() const;
    int Fail(int averror);
    void Release();

    const OutputFormat& m_format;
    const double m_quality;
    std::string m_path;
    int m_nRate = 0;
    uint64_t m_nPlanned = 0;
    uint64_t m_nWritten = 0;
    std::vector<CuePoint> m_chapters; // the cues before the planned end
    OutputTags m_tags;
    std::atomic<int> m_nError{0};

    CPlatformFile m_file;
    Owned<AVIOContext> m_pIo; // writes into m_file
    Owned<AVFormatContext> m_pMuxer;
    FfmpegHandle<AVCodecContext> m_pCodec;
    FfmpegHandle<SwrContext> m_pSwr;
    FfmpegHandle<AVAudioFifo> m_pFifo;
    FfmpegHandle<AVFrame> m_pFrame;
    FfmpegHandle<AVPacket> m_pPacket;
    Owned<uint8_t*> m_pConverted; // the converter's output, per channel
    int m_nConvertedCapacity = 0; // in frames
    int64_t m_nNextPts = 0;       // in the encoder's samples

    BlockQueue m_queue;
    std::thread m_encoder;
};
