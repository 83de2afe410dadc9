#pragma once

#include "audio/Frame.h"

#include <cstddef>

namespace blend {

// BlendFrameSure for n frames at once, several to a vector register: out[k] is the frame of
// music[k] under the tone samples left[k] and right[k] when the tone takes the share share[k]
// (the ramp times the gain). Returns how many of the frames are not sure; the caller then
// takes those frames again one by one. So rare are they (a frame's unrounded samples must lie
// within about 1e-8 of a whole number) that a block holds none, except where the tone's share
// is 0 and the music's own samples are whole.
std::size_t BlendBlock(const Frame* music, const double* left, const double* right,
                       const double* share, double slack, Frame* out, std::size_t n);

} // namespace blend
