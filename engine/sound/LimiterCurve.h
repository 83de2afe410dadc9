#pragma once

#include <cstdint>
#include <vector>

// A limiter's gain over a whole mix, planned before the mix is written: a point every
// kStepFrames frames, straight between points, so that the gain at any frame is known from
// the frame's place alone (every number of jobs and every excerpt read the same gains). A
// point holds the gain in steps of 2^-15; unity is exact, so frames the limiter leaves alone
// take the mix's gain unchanged. Empty: no limiting anywhere.
class LimiterCurve
{
public:
    static constexpr uint32_t kStepFrames = 128; // 2.9 ms
    static constexpr uint16_t kUnity = 32768;

    // Points for every step of a mix (the last one after its last frame); kUnity is 1.0.
    void Assign(std::vector<uint16_t> points) { m_points = std::move(points); }
    void Clear() { m_points.clear(); }
    bool Empty() const { return m_points.empty(); }
    const std::vector<uint16_t>& Points() const { return m_points; }

    // The gain at frame `at` of the mix, 0..1.
    double At(uint64_t at) const
    {
        const uint64_t step = at / kStepFrames;
        const double a = m_points[step];
        const double b = m_points[step + 1];
        const double along = static_cast<double>(at % kStepFrames) / kStepFrames;
        return (a + (b - a) * along) * (1.0 / kUnity);
    }

private:
    std::vector<uint16_t> m_points;
};
