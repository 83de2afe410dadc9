#pragma once

// Test and benchmark helper: a frame source whose frames a function makes as they are read, so
// that a signal of any length is checked without a file and without holding it. Header-only.

#include "audio/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace fixture {

// The two ears' samples of frame n (full scale 1.0; rounded to 16 bits and clamped).
using Signal = std::function<void(uint64_t n, double* left, double* right)>;

class SignalSource final : public FrameSource
{
public:
    SignalSource(Signal signal, uint64_t frames) : m_signal(std::move(signal)), m_nFrames(frames) {}

    uint64_t GetFrameCount() const override { return m_nFrames; }
    SourceError Read(Frame* dst, size_t n) override
    {
        for (size_t i = 0; i < n; ++i) {
            double l = 0.0;
            double r = 0.0;
            if (m_nDelivered < m_nFrames)
                m_signal(m_nDelivered, &l, &r);
            dst[i] = Frame{Round(l), Round(r)};
            ++m_nDelivered;
        }
        return SourceError::None;
    }
    void ContinueAlone() override {}

    static int16_t Round(double v)
    {
        return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
    }

private:
    Signal m_signal;
    uint64_t m_nFrames;
};

} // namespace fixture
