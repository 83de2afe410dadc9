/*
 * Switches a converter to soxr at 28-bit precision before swr_init runs.
 */
#include "audio/Resampling.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

void UseSoxrResampling(SwrContext* swr)
{
    av_opt_set(swr, "resampler", "soxr", 0);
    av_opt_set_int(swr, "precision", 28, 0);
}
