/*
 * Measures a stereo float signal through an FFmpeg filter graph of abuffer, ebur128 and
 * abuffersink, which are built, linked and configured before any samples go in. The samples are
 * pushed as planar float frames, and the sink is drained after each push and once more after the
 * end-of-stream flush. The last integrated reading seen is kept, and the largest linear true peak
 * of either channel is converted to dBTP at the end. If setup fails, a non-fatal test failure is
 * recorded and both figures stay at -HUGE_VAL.
 */
#pragma once

// Test helper: a sound's integrated loudness and true peak as FFmpeg's own meter reads them
// (libavfilter's ebur128 filter, independent of the libebur128 the program measures with).
// Header-only; the test binary links libavfilter.

#include <gtest/gtest.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fixture {

struct FfmpegLoudness
{
    // Both fields keep -HUGE_VAL when the graph cannot be built or no output frame carries the
    // matching metadata key.
    double integratedLufs = -HUGE_VAL;
    double truePeakDbtp = -HUGE_VAL; // the larger channel's
};

// Both channels (full scale 1.0) at `rate` through "ebur128=peak=true".
inline FfmpegLoudness MeasureWithFfmpeg(const std::vector<float>& left,
                                        const std::vector<float>& right, int rate)
{
    FfmpegLoudness measured;
    av_log_set_level(AV_LOG_ERROR); // not the meter's summary
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* source = nullptr;
    AVFilterContext* meter = nullptr;
    AVFilterContext* sink = nullptr;
    char args[160];
    std::snprintf(args, sizeof args,
                  "sample_rate=%d:sample_fmt=fltp:channel_layout=stereo:time_base=1/%d", rate,
                  rate);
    // The chain stops at the first failing step, and the graph is freed on that path too.
    const bool built =
        graph != nullptr &&
        avfilter_graph_create_filter(&source, avfilter_get_by_name("abuffer"), "in", args, nullptr,
                                     graph) >= 0 &&
        avfilter_graph_create_filter(&meter, avfilter_get_by_name("ebur128"), "meter",
                                     "peak=true:metadata=1", nullptr, graph) >= 0 &&
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, graph) >= 0 &&
        avfilter_link(source, 0, meter, 0) >= 0 && avfilter_link(meter, 0, sink, 0) >= 0 &&
        avfilter_graph_config(graph, nullptr) >= 0;
    if (!built) {
        ADD_FAILURE() << "FFmpeg's ebur128 filter cannot be set up";
        avfilter_graph_free(&graph);
        return measured;
    }
    // Holds the linear true peak, as the largest value over both channels and all frames; 0 means
    // none was read.
    double peak = 0.0;
    AVFrame* out = av_frame_alloc();
    // Each drained frame overwrites the integrated value, so the reading taken after the flush is
    // the one returned.
    const auto take = [&] {
        while (av_buffersink_get_frame(sink, out) >= 0) {
            if (const AVDictionaryEntry* e = av_dict_get(out->metadata, "lavfi.r128.I", nullptr, 0))
                measured.integratedLufs = std::strtod(e->value, nullptr);
            for (const char* key : {"lavfi.r128.true_peaks_ch0", "lavfi.r128.true_peaks_ch1"})
                if (const AVDictionaryEntry* e = av_dict_get(out->metadata, key, nullptr, 0))
                    peak = std::max(peak, std::strtod(e->value, nullptr));
            av_frame_unref(out);
        }
    };
    constexpr size_t kFrames = 1024;
    const size_t count = std::min(left.size(), right.size());
    // The shorter channel sets the length: 2500 frames go in as 1024, 1024 and 452, and each pts
    // is the first frame's index, matching the 1/rate time base.
    for (size_t at = 0; at < count; at += kFrames) {
        AVFrame* in = av_frame_alloc();
        in->format = AV_SAMPLE_FMT_FLTP;
        in->sample_rate = rate;
        in->nb_samples = static_cast<int>(std::min(kFrames, count - at));
        av_channel_layout_default(&in->ch_layout, 2);
        in->pts = static_cast<int64_t>(at);
        EXPECT_GE(av_frame_get_buffer(in, 0), 0);
        std::copy_n(left.data() + at, in->nb_samples, reinterpret_cast<float*>(in->data[0]));
        std::copy_n(right.data() + at, in->nb_samples, reinterpret_cast<float*>(in->data[1]));
        EXPECT_GE(av_buffersrc_add_frame(source, in), 0);
        av_frame_free(&in);
        take();
    }
    // A null frame marks the end of the stream, so the filter emits its remaining frames and final
    // readings.
    EXPECT_GE(av_buffersrc_add_frame(source, nullptr), 0);
    take();
    av_frame_free(&out);
    avfilter_graph_free(&graph);
    // A peak of 0.5 gives 20·log10(0.5) ≈ -6.02 dBTP.
    measured.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    return measured;
}

} // namespace fixture
