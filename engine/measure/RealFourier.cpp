/*
 * Computes power spectra with one libavutil real transform of fixed size and its aligned buffers.
 * Power windows and zero-pads the input, runs the transform, and squares each of the Size() / 2 +
 * 1 bins. A failure of either setup step throws after freeing what was made.
 */
#include "engine/measure/RealFourier.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

RealFourier::RealFourier(size_t size) : m_nSize(size)
{
    // A scale of 1 leaves the transform unnormalized, so powers grow with the window's sum.
    const float scale = 1.0f;
    av_tx_fn fn = nullptr;
    if (av_tx_init(&m_pTx, &fn, AV_TX_FLOAT_RDFT, 0, static_cast<int>(size), &scale, 0) < 0)
        throw std::runtime_error("the FFT of " + std::to_string(size) + " points is not available");
    m_fn = fn;
    m_pIn = static_cast<float*>(av_malloc(size * sizeof(float)));
    // The output holds Size() / 2 + 1 complex bins, interleaved, hence two floats past Size().
    m_pOut = static_cast<float*>(av_malloc((size + 2) * sizeof(float)));
    if (m_pIn == nullptr || m_pOut == nullptr) {
        av_free(m_pIn);
        av_free(m_pOut);
        av_tx_uninit(&m_pTx);
        throw std::bad_alloc();
    }
}

RealFourier::~RealFourier()
{
    av_free(m_pIn);
    av_free(m_pOut);
    av_tx_uninit(&m_pTx);
}

void RealFourier::Power(const float* in, const float* window, size_t n, std::vector<float>& power)
{
    // Input longer than the transform is cut to its first Size() samples; the rest of the buffer
    // is zeroed.
    n = std::min(n, m_nSize);
    for (size_t i = 0; i < n; ++i)
        m_pIn[i] = in[i] * window[i];
    std::fill(m_pIn + n, m_pIn + m_nSize, 0.0f);
    m_fn(m_pTx, m_pOut, m_pIn, sizeof(float));
    power.resize(m_nSize / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = m_pOut[2 * k] * m_pOut[2 * k] + m_pOut[2 * k + 1] * m_pOut[2 * k + 1];
}
