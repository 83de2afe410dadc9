#include "engine/sound/BlendBlock.h"

#include "engine/sound/BlendConstants.h"
#include "platform/VectorClones.h"

namespace blend {

namespace {

// BlendFrameSure frame after frame in the source; the compiler spreads the frames over the
// lanes. The share is the ramp, so the ramp given is 1.
VELMIRA_VECTOR_CLONES std::size_t BlendLoop(const Frame* __restrict music,
                                            const double* __restrict left,
                                            const double* __restrict right,
                                            const double* __restrict share, double slack,
                                            Frame* __restrict out, std::size_t n)
{
    std::size_t unsure = 0;
    for (std::size_t k = 0; k < n; ++k) {
        bool s = false;
        out[k] = BlendFrameSure(music[k], left[k], right[k], share[k], 1.0, slack, &s);
        unsure += !s;
    }
    return unsure;
}

} // namespace

std::size_t BlendBlock(const Frame* music, const double* left, const double* right,
                       const double* share, double slack, Frame* out, std::size_t n)
{
    return BlendLoop(music, left, right, share, slack, out, n);
}

} // namespace blend
