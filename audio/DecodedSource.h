#pragma once

#include "audio/FfmpegFree.h"
#include "audio/FrameSource.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

// Any audio file FFmpeg decodes: the first audio stream (cover art and other streams are
// skipped), converted to 44100 Hz 16-bit stereo. A 16-bit stereo or mono stream at
// 44100 Hz is copied as it is; anything else goes through libswresample (soxr for a
// different rate, the library's standard matrix for more than two channels) into
// doubles that are rounded to 16 bits and clamped here. Mono plays on both channels.
// Decodes in packets as it is read: memory stays flat whatever the file's length.
class DecodedSource final : public FrameSource
{
public:
    // Sample rates outside this range are refused rather than resampled.
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 768000;

    DecodedSource() = default;
    ~DecodedSource() override;
    DecodedSource(const DecodedSource&) = delete;
    DecodedSource& operator=(const DecodedSource&) = delete;

    // Opens path and settles its frame count: from the header of a lossless format that
    // stores it when the file's last frames end where the header says; from what the
    // container states exactly of a lossy stream (an Ogg stream's time stamps, an MP3's
    // Xing/LAME frame count, delay and padding, an MP4's sample table and edit list) when
    // the file holds all of it; otherwise by decoding the whole file once. SourceError::None, or
    // why not (GetFailure has the detail). Music that ends before the count while it is read is a
    // failure (Unreadable) at the first packet lost, or where it ended.
    SourceError Open(const std::string& path, const SourceOptions& options);
    // True for an open MP4 (M4A) file.
    bool IsMp4() const;

    uint64_t GetFrameCount() const override { return m_nFrames; }
    SourceError Read(Frame* dst, size_t n) override;
    void ContinueAlone() override {}
    bool KeepsFramesOnContinue() const override { return true; }
    bool TakesDecoding() const override { return true; }
    uint64_t GetConcealedPackets() const override { return m_nConcealed; }

private:
    enum class Step
    {
        Frame,
        End,
        Failed
    };

    SourceError Fail(SourceError error, std::string detail = {});
    SourceError OpenStream(const std::string& path);
    bool HeaderCountIsExact() const;
    bool HeaderEndIsReal();
    int64_t StatedFrames();
    int64_t OggFrames();
    int64_t Mp3Frames();
    int64_t Mp4Frames();
    int64_t DecodedEnd();
    SourceError CountByDecoding(const CountProgress& progress);
    void Close();
    void NoteLoss();
    Step DecodeNext();
    bool Refill();
    bool ConvertFrame();
    bool Configure();
    void CopyFrame();
    int Resample(const uint8_t* const* input, int samples, int room);
    void Flush();

    // Freed in the reverse order: the input before its I/O context.
    FfmpegHandle<AVIOContext> m_pIo;
    FfmpegHandle<AVFormatContext> m_pFormat;
    FfmpegHandle<AVCodecContext> m_pCodec;
    FfmpegHandle<AVPacket> m_pPacket;
    FfmpegHandle<AVFrame> m_pFrame;
    FfmpegHandle<SwrContext> m_pSwr;
    int m_nStream = -1;
    int64_t m_nFileSize = 0;  // bytes when opened
    bool m_bDraining = false; // the container has ended; the decoder gives what it holds
    bool m_bEnded = false;    // every frame of the file has been delivered
    int m_nBadReads = 0;      // container errors in a row
    uint64_t m_nFirstLossAt = UINT64_MAX; // frames converted before the first packet lost

    // The decoded frames' layout the conversion was set up for.
    int m_nInFormat = -1;
    int m_nInRate = 0;
    AVChannelLayout m_inLayout{};
    int m_nOutChannels = 2; // 1: mono, doubled when rounded
    bool m_bCopy = false;   // 16-bit at 44100 Hz, one or two channels: no conversion

    // Converted frames: [m_nPendingAt, m_nPendingEnd) not yet read. The buffer only grows,
    // to the largest packet seen, so reading allocates nothing once it has its size.
    std::vector<Frame> m_pending;
    size_t m_nPendingAt = 0;
    size_t m_nPendingEnd = 0;
    std::vector<double> m_converted; // libswresample's output, interleaved

    uint64_t m_nFrames = 0;
    uint64_t m_nConcealed = 0;
};
