/*
 * Builds the track's pieces from the curve's points: one straight piece for each pair of points
 * that spans at least one frame, each carrying the cycles made by its first frame, so CyclesAt
 * never integrates from frame 0. Find is the binary search Locate falls back to when the piece it
 * was given does not hold the frame.
 */
#include "engine/sound/LaneTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

LaneTrack::LaneTrack(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate, double scale)
    : m_halfPerRate(0.5 / static_cast<double>(rate))
{
    const std::vector<CurvePoint> points = CurvePointsOf(curve);
    // A mix of 0 frames is measured as 1 frame, so nothing below divides by zero.
    const double total = totalFrames == 0 ? 1.0 : static_cast<double>(totalFrames);
    // The first frame at or past x.
    const auto frameAt = [&](double x) {
        // Clamped to total, so a point past x = 1 lands on the mix's end. For example, with 1000
        // frames x = 0.2503 gives ceil(250.3) = 251.
        return static_cast<uint32_t>(std::min(std::ceil(x * total), total));
    };
    // The track is flat only when every point has the first point's y. With one point this holds
    // trivially.
    for (const CurvePoint& point : points)
        m_bFlat = m_bFlat && point.y == points.front().y;
    for (size_t i = 1; i < points.size(); ++i) {
        const CurvePoint& a = points[i - 1];
        const CurvePoint& b = points[i];
        const uint32_t begin = frameAt(a.x);
        const uint32_t end = frameAt(b.x);
        if (end <= begin)
            continue; // a step, or no frame between the points
        const double x = begin / total;
        // The value starts at the line's value at begin's own x, not at a.x. A point between
        // frames therefore still gives its piece's first frame the curve's exact value there.
        const double value = a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
        // The rise per frame. For example, a rise from 0 to 10 between x 0.1 and 0.2 of 1000
        // frames gives 10 / 100 = 0.1 a frame.
        const double slope = (b.y - a.y) / ((b.x - a.x) * total);
        double cycles = 0.0;
        if (!m_pieces.empty()) {
            const Piece& last = m_pieces.back();
            const double d = static_cast<double>(begin - last.begin);
            // The cycles made by begin come from the same trapezoid CyclesAt takes, over the
            // previous piece's d frames. The sum is wrapped to 0 .. 1 so the carried value never
            // grows with the mix.
            cycles = Fraction(last.cycles +
                              d * (last.value + (last.value + d * last.slope)) * m_halfPerRate);
        }
        m_pieces.push_back({begin, end, value * scale, slope * scale, cycles});
    }
    if (m_pieces.empty())
        m_pieces.push_back({0, 0, points.back().y * scale, 0.0, 0.0});
    // Past the last point (and the mix's end) the last piece goes on.
    m_pieces.back().end = std::numeric_limits<uint32_t>::max();
}

int LaneTrack::Find(uint32_t n) const
{
    const auto after =
        std::upper_bound(m_pieces.begin(), m_pieces.end(), n,
                         [](uint32_t frame, const Piece& p) { return frame < p.begin; });
    // This is the last piece that begins at or before n. For example, begins 0, 300 and 900 with n
    // = 500 put upper_bound at index 2, so the piece is 1.
    return static_cast<int>(after - m_pieces.begin()) - 1;
}
