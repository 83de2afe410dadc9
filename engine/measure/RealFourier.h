#pragma once

#include <cstddef>
#include <vector>

struct AVTXContext;

// The power spectrum of real samples through libavutil's real FFT (av_tx): one transform of a
// fixed power-of-two size, with its buffers, for one thread.
class RealFourier
{
public:
    explicit RealFourier(size_t size);
    ~RealFourier();
    RealFourier(const RealFourier&) = delete;
    RealFourier& operator=(const RealFourier&) = delete;

    size_t Size() const { return m_nSize; }
    // |X[k]|^2 for k in 0 .. Size() / 2 of in[0, n) times window[0, n), zero-padded to Size().
    void Power(const float* in, const float* window, size_t n, std::vector<float>& power);

private:
    size_t m_nSize;
    AVTXContext* m_pTx = nullptr;
    void (*m_fn)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    float* m_pIn = nullptr;  // av_malloc'd: the transform wants aligned buffers
    float* m_pOut = nullptr; // Size() / 2 + 1 complex values, interleaved
};
