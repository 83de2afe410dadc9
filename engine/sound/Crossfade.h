#pragma once

#include "audio/Frame.h"

#include <cstdint>

// The share of the next entry at frame intoFade of a cross-fade lasting fadeFrames: rising
// from 0 by 1 / fadeFrames a frame, 1 from the fade's end on, and 1 throughout without a fade
// (the next entry simply takes over).
inline double CrossfadeShare(uint32_t intoFade, uint32_t fadeFrames)
{
    if (fadeFrames == 0)
        return 1.0;
    const double x = intoFade / static_cast<double>(fadeFrames);
    return x > 1.0 ? 1.0 : x;
}

// One frame of a cross-fade: cur weighted by 1 - x, nxt by x, each sample scaled to full
// scale 1 and back, truncated toward zero.
inline Frame CrossfadeMix(Frame cur, Frame nxt, double x)
{
    const auto mix = [x](int16_t a, int16_t b) {
        return static_cast<int16_t>(
            static_cast<int>(((1.0 - x) * (a / 32767.0) + (b / 32767.0) * x) * 32767.0));
    };
    return Frame{mix(cur.left, nxt.left), mix(cur.right, nxt.right)};
}

// One frame of a cross-fade, sinceStart frames after it began: the next entry's share rises by
// 1 per fadeFrames and stays whole beyond them (and with no fade at all).
inline Frame CrossfadeFrame(Frame cur, Frame nxt, uint32_t sinceStart, uint32_t fadeFrames)
{
    return CrossfadeMix(cur, nxt, CrossfadeShare(sinceStart, fadeFrames));
}
