#pragma once

// Test helper: a file read back by FFmpeg, as a player would read it. Header-only; the
// test binary links libavformat, libavcodec and libavutil.

#include "audio/Frame.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

// What FFmpeg reads from a file: its first audio stream as 16-bit frames, and its
// chapters (start in milliseconds, title).
inline Decoded DecodeWithFfmpeg(const std::string& path)
{
    Decoded out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
        ADD_FAILURE() << "FFmpeg cannot open " << path;
        return out;
    }
    avformat_find_stream_info(format, nullptr);
    for (unsigned k = 0; k < format->nb_chapters; ++k) {
        const AVChapter* c = format->chapters[k];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        out.chapters.push_back(
            {av_rescale_q(c->start, c->time_base, AVRational{1, 1000}), title ? title->value : ""});
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    EXPECT_GE(stream, 0);
    if (stream >= 0 &&
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar) == 0 &&
        avcodec_open2(context, codec, nullptr) == 0) {
        EXPECT_EQ(context->sample_rate, 44100);
        EXPECT_EQ(context->ch_layout.nb_channels, 2);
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
        while (av_read_frame(format, packet) == 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) == 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return out;
}

} // namespace fixture
