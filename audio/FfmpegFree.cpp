/*
 * Frees each FFmpeg object that an FfmpegHandle holds with the library's function for its kind;
 * each call gets the address of a local copy, so only that copy is set to null.
 */
#include "audio/FfmpegFree.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

void FfmpegFree::operator()(AVIOContext* io) const
{
    avio_closep(&io);
}

void FfmpegFree::operator()(AVFormatContext* input) const
{
    avformat_close_input(&input);
}

void FfmpegFree::operator()(AVCodecContext* codec) const
{
    avcodec_free_context(&codec);
}

void FfmpegFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void FfmpegFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void FfmpegFree::operator()(SwrContext* swr) const
{
    swr_free(&swr);
}

void FfmpegFree::operator()(AVAudioFifo* fifo) const
{
    // Unlike the others, this function takes the pointer itself, not its address.
    av_audio_fifo_free(fifo);
}
