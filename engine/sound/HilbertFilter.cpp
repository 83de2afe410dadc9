#include "engine/sound/HilbertFilter.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kKaiserBeta = 4.1;

// kSize complex values, aligned as the transform wants them.
double* NewComplex()
{
    auto* values =
        static_cast<double*>(av_mallocz(2 * size_t{HilbertFilter::kSize} * sizeof(double)));
    if (values == nullptr)
        throw std::bad_alloc();
    return values;
}

} // namespace

std::vector<double> HilbertFilter::Taps()
{
    const int reach = static_cast<int>(kReach);
    std::vector<double> taps(2 * kReach + 1, 0.0);
    const double norm = std::cyl_bessel_i(0.0, kKaiserBeta);
    // The ideal transformer's taps are 2 / (pi k) at odd k and 0 at even k.
    for (int k = 1; k <= reach; k += 2) {
        const double r = static_cast<double>(k) / reach;
        const double window = std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
        const double tap = 2.0 / (kPi * k) * window;
        taps[static_cast<size_t>(reach + k)] = tap;
        taps[static_cast<size_t>(reach - k)] = -tap;
    }
    return taps;
}

HilbertFilter::HilbertFilter()
{
    const double scale = 1.0;
    av_tx_fn forward = nullptr;
    av_tx_fn inverse = nullptr;
    if (av_tx_init(&m_pForward, &forward, AV_TX_DOUBLE_FFT, 0, static_cast<int>(kSize), &scale, 0) <
            0 ||
        av_tx_init(&m_pInverse, &inverse, AV_TX_DOUBLE_FFT, 1, static_cast<int>(kSize), &scale, 0) <
            0) {
        av_tx_uninit(&m_pForward);
        throw std::runtime_error("the FFT of " + std::to_string(kSize) +
                                 " points is not available");
    }
    m_forward = forward;
    m_inverse = inverse;
    m_pSpectrum = NewComplex();
    m_pIn = NewComplex();
    m_pOut = NewComplex();
    // The taps laid round the transform's circle, tap k at k mod kSize, so that the block's
    // point i holds frame i's quadrature wherever the taps reach no further than the block.
    const std::vector<double> taps = Taps();
    for (size_t i = 0; i < taps.size(); ++i) {
        const int k = static_cast<int>(i) - static_cast<int>(kReach);
        m_pIn[2 * static_cast<size_t>((k + static_cast<int>(kSize)) % static_cast<int>(kSize))] =
            taps[i];
    }
    m_forward(m_pForward, m_pSpectrum, m_pIn, 2 * sizeof(double));
    for (size_t i = 0; i < 2 * size_t{kSize}; ++i)
        m_pSpectrum[i] /= kSize;
}

HilbertFilter::~HilbertFilter()
{
    av_free(m_pSpectrum);
    av_free(m_pIn);
    av_free(m_pOut);
    av_tx_uninit(&m_pForward);
    av_tx_uninit(&m_pInverse);
}

void HilbertFilter::Block(const Frame* in, double* left, double* right)
{
    // Both ears at once: the taps are real, so the left's quadrature stays in the real part
    // and the right's in the imaginary part.
    for (size_t i = 0; i < kSize; ++i) {
        m_pIn[2 * i] = in[i].left;
        m_pIn[2 * i + 1] = in[i].right;
    }
    m_forward(m_pForward, m_pOut, m_pIn, 2 * sizeof(double));
    for (size_t k = 0; k < kSize; ++k) {
        const double a = m_pOut[2 * k];
        const double b = m_pOut[2 * k + 1];
        const double c = m_pSpectrum[2 * k];
        const double d = m_pSpectrum[2 * k + 1];
        m_pOut[2 * k] = a * c - b * d;
        m_pOut[2 * k + 1] = a * d + b * c;
    }
    m_inverse(m_pInverse, m_pIn, m_pOut, 2 * sizeof(double));
    for (size_t k = 0; k < kBlock; ++k) {
        left[k] = m_pIn[2 * (kReach + k)];
        right[k] = m_pIn[2 * (kReach + k) + 1];
    }
}
