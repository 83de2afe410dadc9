/*
 * Writes test audio files through FFmpeg's libraries: the muxer and encoder are set up from an
 * AudioFormat, the caller's interleaved double samples are fetched block by block through a fill
 * callback, converted by libswresample to the encoder's sample format, encoded and written, and
 * finally the encoder is flushed and the trailer written. Encoding owns every library object, so
 * an early return at any step frees them in its destructor. The vector overload, the one-hour MP3
 * and the Ogg playlist all build on the callback form.
 */
#include "EncodeAudio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace fixture {

namespace {

// Owns the libraries' objects of one encoding.
struct Encoding
{
    AVFormatContext* muxer = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;

    // Each free call takes the address of its pointer and accepts null, so an Encoding abandoned
    // half set up is released like a finished one; the file handle is closed before the muxer
    // context that holds it.
    ~Encoding()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&swr);
        avcodec_free_context(&codec);
        if (muxer != nullptr) {
            avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
    }

    // Pulls every packet the encoder has ready and writes it; EAGAIN means it wants more input and
    // EOF that a flush has finished, and both end the loop with no error.
    std::string Drain()
    {
        for (;;) {
            const int code = avcodec_receive_packet(codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return {};
            if (code < 0)
                return "receive_packet failed";
            // Packet times count in the codec's 1/rate units and are rescaled to the stream's time
            // base, which the muxer may change when it writes the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(muxer, packet) < 0)
                return "write_frame failed";
        }
    }
};

} // namespace

std::string EncodeAudio(const std::string& path, const AudioFormat& format,
                        const std::vector<double>& samples)
{
    // Integer division drops any trailing partial frame of samples.
    const int64_t frames = static_cast<int64_t>(samples.size()) / format.channels;
    return EncodeAudio(path, format, frames, [&](int64_t first, int count, double* out) {
        std::copy_n(samples.begin() + first * format.channels, count * format.channels, out);
    });
}

std::string EncodeAudio(const std::string& path, const AudioFormat& format, int64_t frames,
                        const std::function<void(int64_t first, int count, double* out)>& fill)
{
    // This silences FFmpeg's logging for the whole process, not only this call.
    av_log_set_level(AV_LOG_QUIET);
    Encoding e;
    const AVCodec* encoder = avcodec_find_encoder_by_name(format.encoder);
    if (encoder == nullptr)
        return std::string("no encoder ") + format.encoder;
    if (avformat_alloc_output_context2(&e.muxer, nullptr, format.muxer, path.c_str()) < 0)
        return std::string("no muxer ") + format.muxer;
    e.codec = avcodec_alloc_context3(encoder);
    e.codec->sample_rate = format.rate;
    e.codec->time_base = AVRational{1, format.rate};
    av_channel_layout_default(&e.codec->ch_layout, format.channels);
    // A named sampleFormat is looked up by FFmpeg's name; otherwise the encoder's first listed
    // format is used.
    e.codec->sample_fmt = format.sampleFormat != nullptr ? av_get_sample_fmt(format.sampleFormat)
                                                         : encoder->sample_fmts[0];
    // Lets encoders that FFmpeg marks as experimental open.
    e.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (format.bitRate > 0)
        e.codec->bit_rate = format.bitRate;
    // Containers that keep codec setup in their header need it out of band, so the encoder is
    // asked for a global header.
    if (e.muxer->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, encoder, nullptr) < 0)
        return "cannot open the encoder";
    e.stream = avformat_new_stream(e.muxer, nullptr);
    // The parameters are copied after avcodec_open2, once the encoder has filled in its extradata
    // and frame size.
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.muxer->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot create " + path;
    AVDictionary* options = nullptr;
    // Options come as key=value pairs joined by ':', as in "write_xing=0:id3v2_version=0".
    if (format.muxerOptions != nullptr &&
        av_dict_parse_string(&options, format.muxerOptions, "=", ":", 0) < 0)
        return std::string("bad muxer options ") + format.muxerOptions;
    const int written = avformat_write_header(e.muxer, &options);
    av_dict_free(&options);
    if (written < 0)
        return "cannot write the header";

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, format.channels);
    // Rate and layout match on both sides, so only the sample format changes, from interleaved
    // double to what the encoder takes.
    swr_alloc_set_opts2(&e.swr, &layout, e.codec->sample_fmt, format.rate, &layout,
                        AV_SAMPLE_FMT_DBL, format.rate, 0, nullptr);
    if (swr_init(e.swr) < 0)
        return "cannot convert to the encoder's format";

    // Encoders with a fixed frame size get exactly that many samples per frame except the last;
    // those reporting 0 accept any count and get 1024. With 1024, 2500 frames go out as blocks of
    // 1024, 1024 and 452.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    std::vector<double> block(static_cast<size_t>(frameSize) * format.channels);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    for (int64_t at = 0; at < frames; at += frameSize) {
        const int count = static_cast<int>(std::min<int64_t>(frameSize, frames - at));
        // The encoder may still reference the previous buffer, so the frame is released and given
        // a fresh buffer for each block instead of being overwritten.
        av_frame_unref(e.frame);
        e.frame->nb_samples = count;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = format.rate;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0)
            return "no frame buffer";
        // block is sized for a full frame; the callback fills count * channels doubles at its
        // front.
        fill(at, count, block.data());
        const auto* in = reinterpret_cast<const uint8_t*>(block.data());
        if (swr_convert(e.swr, e.frame->extended_data, count, &in, count) != count)
            return "conversion failed";
        // pts counts sample frames, matching the codec time base of 1/rate.
        e.frame->pts = at;
        if (avcodec_send_frame(e.codec, e.frame) < 0)
            return "send_frame failed";
        if (std::string fault = e.Drain(); !fault.empty())
            return fault;
    }
    // A null frame flushes the encoder, and Drain then writes the held-back packets until EOF.
    avcodec_send_frame(e.codec, nullptr);
    if (std::string fault = e.Drain(); !fault.empty())
        return fault;
    if (av_write_trailer(e.muxer) < 0)
        return "cannot write the trailer";
    av_channel_layout_uninit(&layout);
    return {};
}

std::vector<double> ToneSamples(int frames, int channels, int rate, double amplitude)
{
    std::vector<double> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // Channel c sounds at 220 * (c + 1) Hz, so stereo gets 220 Hz on the left and 440 Hz
            // on the right.
            const double hz = 220.0 * (c + 1);
            const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
            // Scaling by 32767 and dividing by 32768 makes each sample a whole k / 32768: at
            // amplitude 0.5 and a sine peak of 1, 16383.5 rounds to 16384, which gives exactly
            // 0.5.
            out[static_cast<size_t>(i) * channels + c] = std::round(v * 32767) / 32768;
        }
    return out;
}

std::string EncodeHourOfUncountedMp3(const std::string& path)
{
    // No ID3 tag either, so that the copies join into one stream of frames.
    if (std::string fault = EncodeAudio(
            path, {"mp3", "libmp3lame", 44100, 2, nullptr, "write_xing=0:id3v2_version=0"},
            ToneSamples(44100, 2, 44100));
        !fault.empty())
        return fault;
    // The one-second file is read back whole, then truncated and written 3600 times over, giving
    // an hour of frames with no frame count in any header.
    std::string second;
    {
        std::ifstream in(path, std::ios::binary);
        second.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream hour(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 3600; ++i)
        hour.write(second.data(), static_cast<std::streamsize>(second.size()));
    hour.close();
    return hour.good() ? std::string() : "cannot write " + path;
}

std::vector<std::string> OggPlaylist(const std::string& folder, int64_t seconds)
{
    constexpr int kRate = 44100;
    std::vector<std::string> paths;
    // The length is part of the file name, so playlists of different lengths can share a folder; a
    // file already there is taken as complete and kept.
    for (int i = 0; i < kPlaylistFiles; ++i) {
        const std::string path =
            (std::filesystem::path(folder) /
             ("track" + std::to_string(i) + "_" + std::to_string(seconds) + ".ogg"))
                .string();
        paths.push_back(path);
        if (std::filesystem::exists(path))
            continue;
        // Track i sounds at 110 + 20 * i Hz on the left and 1.5 times that on the right, at half
        // scale; the callback writes two values per frame, which matches AudioFormat's defaults of
        // two channels at 44100 Hz.
        const double hz = 110.0 + 20.0 * i;
        EncodeAudio(path, {"ogg", "libvorbis"}, seconds * kRate,
                    [&](int64_t first, int count, double* out) {
                        for (int k = 0; k < count; ++k) {
                            const double t = static_cast<double>(first + k) / kRate;
                            out[2 * k] = 0.5 * std::sin(2 * std::numbers::pi * hz * t);
                            out[2 * k + 1] = 0.5 * std::sin(2 * std::numbers::pi * 1.5 * hz * t);
                        }
                    });
    }
    return paths;
}

} // namespace fixture
