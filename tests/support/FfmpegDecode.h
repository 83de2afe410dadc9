/*
 * Reads audio files back through FFmpeg for tests. Both readers open the file, collect the
 * chapters as millisecond starts with titles, pick the best audio stream, feed each of its packets
 * to the decoder and gather every frame it yields, then flush with a null packet. DecodeWithFfmpeg
 * keeps 16-bit stereo frames and records a failure unless the stream is 44100 Hz stereo 16-bit;
 * DecodeAudioFile takes any decodable stream as planar float stereo at its own rate and also
 * reports codec, container length, last chapter end and title and comment tags. Failures are
 * recorded through gtest and leave the result partly filled.
 */
#pragma once

// Test helper: a file read back by FFmpeg, as a player would read it. Header-only; the
// test binary links libavformat, libavcodec, libswresample and libavutil.

#include "audio/Frame.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct Chapter
{
    int64_t startMs;
    std::string title;
    bool operator==(const Chapter&) const = default;
};

struct Decoded
{
    std::vector<Frame> frames;
    std::vector<Chapter> chapters;
};

// Starts are rescaled from each chapter's own time base to milliseconds, so a start of 441000 at
// 1/44100 becomes 10000; a chapter without a title gets an empty one.
inline std::vector<Chapter> ChaptersOf(const AVFormatContext* format)
{
    std::vector<Chapter> chapters;
    for (unsigned k = 0; k < format->nb_chapters; ++k) {
        const AVChapter* c = format->chapters[k];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        chapters.push_back(
            {av_rescale_q(c->start, c->time_base, AVRational{1, 1000}), title ? title->value : ""});
    }
    return chapters;
}

// What FFmpeg reads from a file: its first audio stream as 16-bit frames, and its
// chapters (start in milliseconds, title).
inline Decoded DecodeWithFfmpeg(const std::string& path)
{
    Decoded out;
    AVFormatContext* format = nullptr;
    // avformat_open_input frees the context itself on failure, so nothing else needs closing here.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
        ADD_FAILURE() << "FFmpeg cannot open " << path;
        return out;
    }
    // Probing reads into the streams so that av_find_best_stream and the decoder parameters also
    // see streams whose header alone does not describe them.
    avformat_find_stream_info(format, nullptr);
    out.chapters = ChaptersOf(format);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    EXPECT_GE(stream, 0);
    // The index is checked before streams is indexed; without a stream the decode is skipped and
    // only the EXPECT above records it.
    if (stream >= 0 &&
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar) == 0 &&
        avcodec_open2(context, codec, nullptr) == 0) {
        EXPECT_EQ(context->sample_rate, 44100);
        EXPECT_EQ(context->ch_layout.nb_channels, 2);
        // Takes every frame the decoder has ready; packed stereo interleaves left and right in
        // data[0], while planar S16 keeps them in data[0] and data[1].
        auto take = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                const auto format = static_cast<AVSampleFormat>(frame->format);
                EXPECT_TRUE(format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P);
                const bool planar = format == AV_SAMPLE_FMT_S16P;
                for (int k = 0; k < frame->nb_samples; ++k) {
                    const auto* left = reinterpret_cast<const int16_t*>(frame->data[0]);
                    const auto* right =
                        planar ? reinterpret_cast<const int16_t*>(frame->data[1]) : left;
                    out.frames.push_back(planar ? Frame{left[k], right[k]}
                                                : Frame{left[2 * k], left[2 * k + 1]});
                }
            }
        };
        // Packets of other streams are skipped but still unreferenced, so each read starts from an
        // empty packet.
        while (av_read_frame(format, packet) == 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) == 0)
                take();
            av_packet_unref(packet);
        }
        // A null packet starts draining, and the last take collects the frames the decoder held
        // back.
        avcodec_send_packet(context, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

// A lossy file as FFmpeg's own decoders play it: the codec, the stream's rate and channels,
// the samples in floating point at that rate, the container's length (as ffprobe shows
// it), chapters and tags (from the container or, in Ogg, the stream).
struct DecodedAudio
{
    std::string codec;
    int rate = 0;
    int channels = 0;
    std::vector<float> left;
    std::vector<float> right;
    double containerSeconds = 0.0;
    std::vector<Chapter> chapters;
    int64_t lastChapterEndMs = -1; // where the container says the last chapter ends
    std::string title;
    std::string comment;

    // Length in seconds from the decoded left channel, e.g. 88200 samples at 44100 Hz is 2.0 s; it
    // is 0 when nothing was decoded, since rate then stays 0.
    double Seconds() const { return rate > 0 ? static_cast<double>(left.size()) / rate : 0.0; }
};

inline DecodedAudio DecodeAudioFile(const std::string& path)
{
    DecodedAudio out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
        ADD_FAILURE() << "FFmpeg cannot open " << path;
        return out;
    }
    avformat_find_stream_info(format, nullptr);
    out.chapters = ChaptersOf(format);
    if (format->nb_chapters != 0) {
        const AVChapter* last = format->chapters[format->nb_chapters - 1];
        // The last chapter's end in milliseconds; with no chapters it stays -1.
        out.lastChapterEndMs = av_rescale_q(last->end, last->time_base, AVRational{1, 1000});
    }
    // duration is in AV_TIME_BASE units, microseconds; an unknown duration leaves containerSeconds
    // at 0.
    if (format->duration != AV_NOPTS_VALUE)
        out.containerSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0) {
        ADD_FAILURE() << "no audio stream in " << path;
        avformat_close_input(&format);
        return out;
    }
    // The stream's tags are read after the container's and overwrite them, so Ogg files, which
    // keep tags in the stream, still report a title and comment.
    for (const AVDictionary* tags : {format->metadata, format->streams[stream]->metadata}) {
        if (const AVDictionaryEntry* e = av_dict_get(tags, "title", nullptr, 0))
            out.title = e->value;
        if (const AVDictionaryEntry* e = av_dict_get(tags, "comment", nullptr, 0))
            out.comment = e->value;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* swr = nullptr;
    if (avcodec_parameters_to_context(context, format->streams[stream]->codecpar) == 0 &&
        avcodec_open2(context, codec, nullptr) == 0) {
        out.codec = avcodec_get_name(context->codec_id);
        out.rate = context->sample_rate;
        out.channels = context->ch_layout.nb_channels;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Any input layout and sample format become planar float stereo at the same rate, one
        // plane per channel.
        swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLTP, out.rate, &context->ch_layout,
                            context->sample_fmt, out.rate, 0, nullptr);
        EXPECT_EQ(swr_init(swr), 0);
        std::vector<float> left;
        std::vector<float> right;
        auto take = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                // The scratch planes are resized to each frame's sample count before converting
                // and appended afterwards; at an unchanged rate swr_convert is expected to return
                // that same count.
                left.resize(static_cast<size_t>(frame->nb_samples));
                right.resize(left.size());
                uint8_t* planes[] = {reinterpret_cast<uint8_t*>(left.data()),
                                     reinterpret_cast<uint8_t*>(right.data())};
                const int n = swr_convert(swr, planes, frame->nb_samples,
                                          const_cast<const uint8_t**>(frame->extended_data),
                                          frame->nb_samples);
                // A fatal assertion inside the lambda returns only from the lambda, not from
                // DecodeAudioFile.
                ASSERT_EQ(n, frame->nb_samples);
                out.left.insert(out.left.end(), left.begin(), left.end());
                out.right.insert(out.right.end(), right.begin(), right.end());
            }
        };
        while (av_read_frame(format, packet) == 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) == 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        take();
    } else {
        ADD_FAILURE() << "FFmpeg cannot decode " << path;
    }
    // These free calls take the address of their pointer and accept null, so the same cleanup runs
    // whether or not the decoder opened.
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

} // namespace fixture
