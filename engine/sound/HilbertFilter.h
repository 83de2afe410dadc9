#pragma once

#include "audio/Frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVTXContext;

// The quadrature (Hilbert transform) of both ears of the music, block by block: the music's
// frames with it are its analytic signal, whose partials can be moved in frequency one way only.
//
// The transformer is a Kaiser-windowed ideal one of 2 * kReach + 1 taps, centred (no delay):
// frame n's quadrature takes the frames n - kReach .. n + kReach. Its gain stays within 1 %
// of 1 from 35 Hz to 22 kHz - 35 Hz (the window's beta, 4.1, sets that ripple against the
// width of the turn at 0 Hz), so that a sideband it leaves lies more than 40 dB under the
// wanted one from 40 Hz to 16 kHz.
//
// The convolution goes through libavutil's FFT (overlap-save, both ears in one complex
// transform): block b gives the frames [b * kBlock, (b + 1) * kBlock) from the kSize frames
// around them. Its roundings depend on the block, so the blocks are fixed on the mix's frames
// and every reader of a frame gets the same value.
class HilbertFilter
{
public:
    static constexpr uint32_t kReach = 1024;               // frames either side
    static constexpr uint32_t kSize = 8192;                // the transform's points
    static constexpr uint32_t kBlock = kSize - 2 * kReach; // frames a block gives

    HilbertFilter();
    ~HilbertFilter();
    HilbertFilter(const HilbertFilter&) = delete;
    HilbertFilter& operator=(const HilbertFilter&) = delete;

    // The quadrature of in[kReach .. kReach + kBlock) from in[0 .. kSize): left[k] and right[k]
    // for k < kBlock, in the samples' own scale. Allocates nothing.
    void Block(const Frame* in, double* left, double* right);

    // The transformer's taps, h[k] for k = -kReach .. kReach at [k + kReach].
    static std::vector<double> Taps();

private:
    AVTXContext* m_pForward = nullptr;
    AVTXContext* m_pInverse = nullptr;
    void (*m_forward)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    void (*m_inverse)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    double* m_pSpectrum = nullptr; // the taps' transform, kSize complex values, scaled 1 / kSize
    double* m_pIn = nullptr;       // kSize complex values: left + j right
    double* m_pOut = nullptr;      // the same, transformed
};
