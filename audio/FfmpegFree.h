#pragma once

#include <memory>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

// Frees an FFmpeg object with the library's own function, for holding it in a unique_ptr
// (FfmpegHandle). A format context is an opened input's: it is closed as one, which leaves
// the caller's I/O context open.
struct FfmpegFree
{
    void operator()(AVIOContext* io) const;
    void operator()(AVFormatContext* input) const;
    void operator()(AVCodecContext* codec) const;
    void operator()(AVPacket* packet) const;
    void operator()(AVFrame* frame) const;
    void operator()(SwrContext* swr) const;
    void operator()(AVAudioFifo* fifo) const;
};

template <typename T> using FfmpegHandle = std::unique_ptr<T, FfmpegFree>;
