#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePoint.h"

#include <cstdint>
#include <vector>

// A curve (the beat's or a lane's) read frame by frame over a mix of totalFrames frames: its
// value at frame n is the curve at x = n / totalFrames times a scale, as the beat is read,
// and the cycles a tone following the value in Hz has made by then. Both are functions of
// the frame alone, so every thread and every excerpt reads the same values; the segment a
// reader passes in only saves the search (CBeatCurve::EvaluateNear).
//
// Made once per run (it copies the points); the reads allocate nothing.
class LaneTrack
{
public:
    LaneTrack(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate, double scale);

    double At(uint32_t n, int& segment) const
    {
        return m_curve.EvaluateNear(Position(n), segment) * m_scale;
    }
    // The phase, in cycles 0 .. 1, at frame n of a tone that starts at phase 0 on frame 0 and
    // whose frequency in Hz follows the value: the integral of the piecewise-linear value over
    // the time to frame n, its whole cycles dropped at each point so that it stays precise.
    double CyclesAt(uint32_t n, int& segment) const;
    // Whether the value is the same all through the mix.
    bool IsFlat() const;

private:
    double Position(uint32_t n) const
    {
        return static_cast<double>(n) / static_cast<double>(m_nTotalFrames);
    }

    CBeatCurve m_curve;
    std::vector<CurvePoint> m_points; // the curve's, for the integral
    // Cycles (whole ones dropped) from the start to each point; s per unit of x times scale.
    std::vector<double> m_cycles;
    double m_cyclesPerX = 0.0;
    uint32_t m_nTotalFrames;
    double m_scale;
};
