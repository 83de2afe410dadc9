/*
 * Stateless numeric helpers for the beat check: a sliding maximum, a round-up to a power of two, a
 * Blackman-Harris window sampled at half-sample offsets, and a sub-bin peak estimate.
 */
#include "engine/measure/BeatMath.h"

namespace beatmath {

// out[k] = the largest of in[k - reach .. k + reach], in three passes (van Herk).
void WidenToLargest(const std::vector<float>& in, size_t reach, std::vector<float>& out)
{
    const size_t n = in.size();
    // Blocks of 2 * reach + 1 samples: ahead holds each block's running maximum from its start,
    // behind from its end (reach 2 gives blocks 0..4, 5..9, and so on).
    const size_t block = 2 * reach + 1;
    std::vector<float> ahead(n);
    std::vector<float> behind(n);
    for (size_t start = 0; start < n; start += block) {
        const size_t end = std::min(n, start + block);
        ahead[start] = in[start];
        for (size_t i = start + 1; i < end; ++i)
            ahead[i] = std::max(ahead[i - 1], in[i]);
        behind[end - 1] = in[end - 1];
        for (size_t i = end - 1; i-- > start;)
            behind[i] = std::max(behind[i + 1], in[i]);
    }
    out.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t lo = k > reach ? k - reach : 0;
        const size_t hi = std::min(n - 1, k + reach);
        // When lo and hi lie in neighbouring blocks, behind[lo] covers lo to the end of its block
        // and ahead[hi] covers the start of hi's block to hi, so together they cover the whole
        // window.
        out[k] = std::max(behind[lo], ahead[hi]);
    }
}

size_t NextPowerOfTwo(size_t n)
{
    size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

void BlackmanHarris(std::vector<float>& w, size_t n)
{
    constexpr double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    w.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double x =
            2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        w[i] = static_cast<float>(a[0] - a[1] * std::cos(x) + a[2] * std::cos(2 * x) -
                                  a[3] * std::cos(3 * x));
    }
}

// Where between bins k - 1, k, k + 1 the peak of a smooth lobe lies (-0.5 .. 0.5).
double PeakOffset(const std::vector<float>& power, size_t k)
{
    if (k == 0 || k + 1 >= power.size())
        return 0.0;
    const double tiny = 1e-30;
    const double a = std::log(power[k - 1] + tiny);
    const double b = std::log(power[k] + tiny);
    const double c = std::log(power[k + 1] + tiny);
    // Fits a parabola through the log powers, and d < 0 means it has a top; logs -1, 0, -3 give
    // 0.5 * 2 / -4 = -0.25, towards the stronger bin k - 1.
    const double d = a - 2.0 * b + c;
    if (d >= 0.0)
        return 0.0;
    return std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
}

} // namespace beatmath
