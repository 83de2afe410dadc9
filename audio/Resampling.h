#pragma once

struct SwrContext;

// The program's one resampling quality, for music read at another rate and for the Opus
// encoder's 48000 Hz: soxr at its very high precision (28 bits). Set before swr_init.
void UseSoxrResampling(SwrContext* swr);
