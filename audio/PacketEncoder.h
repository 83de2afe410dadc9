#pragma once

#include "audio/FfmpegFree.h"
#include "audio/OutputFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;

// One of FFmpeg's audio encoders with what feeds it: interleaved stereo floats at the mix's
// rate go through the converter (and the resampler, for Opus) into whole codec frames, and
// each packet the encoder makes goes to the taker given at Open. The packets' time stamps
// count the encoder's samples from the first sample given, less the encoder's delay.
// Results are FFmpeg's: 0, or a negative AVERROR (the taker's own, when it refused a packet).
class PacketEncoder
{
public:
    // Takes one packet (it may move its data away); 0, or an AVERROR that stops the encoder.
    using Taker = std::function<int(AVPacket*)>;

    PacketEncoder() = default;
    ~PacketEncoder();
    PacketEncoder(const PacketEncoder&) = delete;
    PacketEncoder& operator=(const PacketEncoder&) = delete;

    // Opens the encoder of `format` (a lossy row of OutputFormat::All) at `quality` for frames
    // at sampleRate; `globalHeader` where the container keeps the codec's header apart.
    int Open(const OutputFormat& format, double quality, int sampleRate, bool globalHeader,
             Taker take);
    // Encodes n frames (2n samples) after those given before.
    int Encode(const float* samples, size_t n);
    // The resampler's last frames, a last shorter frame and the encoder's delayed packets.
    int End();
    void Close();

    const AVCodecContext* Context() const { return m_pCodec.get(); }

    // Whether the encoder and its container are asked for bit-exact output: the Ogg and
    // MP4 writers otherwise put a random serial number or the time of writing in the file.
    static bool NeedsBitExact(OutputCodec codec);

private:
    // Frees the converter's planes.
    struct PlanesFree
    {
        void operator()(uint8_t** planes) const;
    };

    int SendFrame(int samples);
    int TakePackets();

    Taker m_take;
    FfmpegHandle<AVCodecContext> m_pCodec;
    FfmpegHandle<SwrContext> m_pSwr;
    FfmpegHandle<AVAudioFifo> m_pFifo;
    FfmpegHandle<AVFrame> m_pFrame;
    FfmpegHandle<AVPacket> m_pPacket;
    std::unique_ptr<uint8_t*, PlanesFree> m_pConverted; // the converter's output, per channel
    int m_nConvertedCapacity = 0;                       // in frames
    int64_t m_nNextPts = 0;                             // in the encoder's samples
};
