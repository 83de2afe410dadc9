#include "audio/PacketEncoder.h"

#include "audio/OutputSink.h"
#include "audio/Resampling.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Frames handed to the converter at once, and the most it can give back for them whatever
// it resamples to.
constexpr size_t kChunkFrames = OutputSink::kBlockFrames;
constexpr int kConvertedFrames = 4 * static_cast<int>(kChunkFrames);

// The rate the encoder takes: the mix's, or the nearest above it it supports (Opus only
// codes 48000 Hz and divisions of it).
int EncoderRate(const AVCodec* encoder, int rate)
{
    if (encoder->supported_samplerates == nullptr)
        return rate;
    int above = 0;
    int largest = 0;
    for (const int* r = encoder->supported_samplerates; *r != 0; ++r) {
        if (*r == rate)
            return rate;
        if (*r > rate && (above == 0 || *r < above))
            above = *r;
        largest = std::max(largest, *r);
    }
    return above != 0 ? above : largest;
}

AVSampleFormat EncoderSampleFormat(const AVCodec* encoder)
{
    const AVSampleFormat* formats = encoder->sample_fmts;
    if (formats == nullptr)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT})
        for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted)
                return wanted;
    return formats[0];
}

// The channels are coded apart, since the beat lives in the difference between them:
// FFmpeg's AAC encoder codes left and right each on its own (no intensity stereo, noise
// substitution or mid/side; the first two are on by default), Opus goes without the phase
// inversion of its intensity stereo. LAME's joint stereo is mid/side, a lossless matrixing
// (LAME has no intensity stereo), and Vorbis couples the channels losslessly below its
// point-stereo frequency, far above any carrier.
//
// The AAC encoder's fast coder: a third of the default two-loop coder's time (10-minute
// mix: 5.9 s against 18.7 s of CPU) for 0.3 % more bytes at 256 kbit/s, the beat check's
// figures the same (carrier 150.00 Hz, beat 3.902 Hz) and the channels as far apart.
//
// LAME keeps no bits in its reservoir: each MP3 frame holds its own data, so that frames
// of encoders started at different points of the mix join into one stream.
void SetCodecOptions(OutputCodec codec, AVDictionary** options)
{
    switch (codec) {
    case OutputCodec::Aac:
        av_dict_set(options, "aac_is", "0", 0);
        av_dict_set(options, "aac_pns", "0", 0);
        av_dict_set(options, "aac_ms", "0", 0);
        av_dict_set(options, "aac_coder", "fast", 0);
        break;
    case OutputCodec::Opus:
        av_dict_set(options, "application", "audio", 0);
        av_dict_set(options, "apply_phase_inv", "0", 0);
        break;
    case OutputCodec::Mp3:
        av_dict_set(options, "reservoir", "0", 0);
        break;
    default:
        break;
    }
}

} // namespace

void PacketEncoder::PlanesFree::operator()(uint8_t** planes) const
{
    av_freep(&planes[0]);
    av_freep(&planes);
}

PacketEncoder::~PacketEncoder()
{
    Close();
}

bool PacketEncoder::NeedsBitExact(OutputCodec codec)
{
    return codec != OutputCodec::Mp3;
}

int PacketEncoder::Open(const OutputFormat& format, double quality, int sampleRate,
                        bool globalHeader, Taker take)
{
    Close();
    m_take = std::move(take);
    const AVCodec* encoder = avcodec_find_encoder_by_name(format.encoder);
    if (encoder == nullptr)
        return AVERROR_ENCODER_NOT_FOUND;
    m_pCodec.reset(avcodec_alloc_context3(encoder));
    if (m_pCodec == nullptr)
        return AVERROR(ENOMEM);
    m_pCodec->sample_rate = EncoderRate(encoder, sampleRate);
    m_pCodec->time_base = AVRational{1, m_pCodec->sample_rate};
    m_pCodec->sample_fmt = EncoderSampleFormat(encoder);
    av_channel_layout_default(&m_pCodec->ch_layout, 2);
    if (format.quality.IsBitrate()) {
        m_pCodec->bit_rate = std::llround(quality * 1000.0);
    } else {
        // LAME's VBR level and the Vorbis quality, as FFmpeg takes them.
        m_pCodec->flags |= AV_CODEC_FLAG_QSCALE;
        m_pCodec->global_quality = static_cast<int>(std::lround(quality * FF_QP2LAMBDA));
    }
    if (globalHeader)
        m_pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (NeedsBitExact(format.codec))
        m_pCodec->flags |= AV_CODEC_FLAG_BITEXACT;
    AVDictionary* options = nullptr;
    SetCodecOptions(format.codec, &options);
    int code = avcodec_open2(m_pCodec.get(), encoder, &options);
    // An option this FFmpeg does not know would leave the channels to the encoder.
    const bool unknownOption = av_dict_count(options) != 0;
    av_dict_free(&options);
    if (code >= 0 && unknownOption)
        code = AVERROR_OPTION_NOT_FOUND;
    if (code < 0)
        return code;

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    code =
        swr_alloc_set_opts2(&swr, &m_pCodec->ch_layout, m_pCodec->sample_fmt, m_pCodec->sample_rate,
                            &stereo, AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr);
    m_pSwr.reset(swr);
    if (code >= 0 && m_pCodec->sample_rate != sampleRate)
        UseSoxrResampling(swr);
    if (code >= 0)
        code = swr_init(swr);
    if (code < 0)
        return code;

    const int frameSize =
        m_pCodec->frame_size > 0 ? m_pCodec->frame_size : static_cast<int>(kChunkFrames);
    m_pFifo.reset(av_audio_fifo_alloc(m_pCodec->sample_fmt, 2, 2 * kConvertedFrames));
    m_pFrame.reset(av_frame_alloc());
    m_pPacket.reset(av_packet_alloc());
    if (m_pFifo == nullptr || m_pFrame == nullptr || m_pPacket == nullptr)
        return AVERROR(ENOMEM);
    m_pFrame->nb_samples = frameSize;
    m_pFrame->format = m_pCodec->sample_fmt;
    m_pFrame->sample_rate = m_pCodec->sample_rate;
    code = av_channel_layout_copy(&m_pFrame->ch_layout, &m_pCodec->ch_layout);
    if (code >= 0)
        code = av_frame_get_buffer(m_pFrame.get(), 0);
    uint8_t** converted = nullptr;
    if (code >= 0)
        code = av_samples_alloc_array_and_samples(&converted, nullptr, 2, kConvertedFrames,
                                                  m_pCodec->sample_fmt, 0);
    m_pConverted.reset(converted);
    if (code < 0)
        return code;
    m_nConvertedCapacity = kConvertedFrames;
    m_nNextPts = 0;
    return 0;
}

int PacketEncoder::Encode(const float* samples, size_t n)
{
    while (n != 0) {
        const size_t take = std::min(n, kChunkFrames);
        const auto* in = reinterpret_cast<const uint8_t*>(samples);
        const int converted = swr_convert(m_pSwr.get(), m_pConverted.get(), m_nConvertedCapacity,
                                          &in, static_cast<int>(take));
        if (converted < 0)
            return converted;
        if (converted > 0 &&
            av_audio_fifo_write(m_pFifo.get(), reinterpret_cast<void**>(m_pConverted.get()),
                                converted) < 0)
            return AVERROR(ENOMEM);
        while (av_audio_fifo_size(m_pFifo.get()) >= m_pFrame->nb_samples)
            if (const int code = SendFrame(m_pFrame->nb_samples); code < 0)
                return code;
        samples += 2 * take;
        n -= take;
    }
    return 0;
}

int PacketEncoder::End()
{
    for (;;) {
        const int converted =
            swr_convert(m_pSwr.get(), m_pConverted.get(), m_nConvertedCapacity, nullptr, 0);
        if (converted < 0)
            return converted;
        if (converted == 0)
            break;
        if (av_audio_fifo_write(m_pFifo.get(), reinterpret_cast<void**>(m_pConverted.get()),
                                converted) < 0)
            return AVERROR(ENOMEM);
    }
    const int frameSize = m_pFrame->nb_samples;
    while (av_audio_fifo_size(m_pFifo.get()) > 0)
        if (const int code = SendFrame(std::min(frameSize, av_audio_fifo_size(m_pFifo.get())));
            code < 0)
            return code;
    const int code = avcodec_send_frame(m_pCodec.get(), nullptr);
    if (code < 0)
        return code;
    return TakePackets();
}

int PacketEncoder::SendFrame(int samples)
{
    const int frameSize = m_pFrame->nb_samples;
    int code = av_frame_make_writable(m_pFrame.get());
    if (code < 0)
        return code;
    if (av_audio_fifo_read(m_pFifo.get(), reinterpret_cast<void**>(m_pFrame->data), samples) !=
        samples)
        return AVERROR(EIO);
    // An encoder that takes no shorter last frame gets it filled with silence.
    if (samples < frameSize && !(m_pCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
        av_samples_set_silence(m_pFrame->data, samples, frameSize - samples, 2,
                               m_pCodec->sample_fmt);
        samples = frameSize;
    }
    m_pFrame->nb_samples = samples;
    m_pFrame->pts = m_nNextPts;
    m_nNextPts += samples;
    code = avcodec_send_frame(m_pCodec.get(), m_pFrame.get());
    m_pFrame->nb_samples = frameSize;
    if (code < 0)
        return code;
    return TakePackets();
}

int PacketEncoder::TakePackets()
{
    for (;;) {
        const int code = avcodec_receive_packet(m_pCodec.get(), m_pPacket.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return 0;
        if (code < 0)
            return code;
        const int taken = m_take(m_pPacket.get());
        av_packet_unref(m_pPacket.get());
        if (taken < 0)
            return taken;
    }
}

void PacketEncoder::Close()
{
    m_pConverted.reset();
    m_nConvertedCapacity = 0;
    m_pFifo.reset();
    m_pFrame.reset();
    m_pPacket.reset();
    m_pSwr.reset();
    m_pCodec.reset();
}
