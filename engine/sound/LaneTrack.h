#pragma once

#include "engine/model/CBeatCurve.h"

#include <cstdint>
#include <vector>

// A curve (a lane, or the beat) read frame by frame over a mix of totalFrames frames: between
// two of its points the value moves by the same step every frame, from the curve's value at
// the first frame at or past the earlier point (x = frame / totalFrames, as the beat is read),
// times a scale. The cycles a tone whose frequency in Hz follows the value has made by a frame
// are the integral of that line, carried on from piece to piece. Both are functions of the
// frame alone, so every thread and every excerpt reads the same values; the piece a reader
// passes in only saves the search.
//
// Made once per run; the reads are inline, allocate nothing and cost a multiply and an add
// (the cycles a few more) while they stay within a piece.
class LaneTrack
{
public:
    LaneTrack(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate, double scale);

    double At(uint32_t n, int& piece) const
    {
        const Piece& p = Locate(n, piece);
        return p.value + static_cast<double>(n - p.begin) * p.slope;
    }
    // The phase, in cycles 0 .. 1, at frame n of a tone that starts at phase 0 on frame 0 and
    // whose frequency in Hz follows the value (which is never negative).
    double CyclesAt(uint32_t n, int& piece) const
    {
        const Piece& p = Locate(n, piece);
        const double d = static_cast<double>(n - p.begin);
        return Fraction(p.cycles + d * (p.value + (p.value + d * p.slope)) * m_halfPerRate);
    }
    // Whether the value is the same all through the mix.
    bool IsFlat() const { return m_bFlat; }

    // The part of a non-negative number past its whole cycles.
    static double Fraction(double cycles)
    {
        return cycles - static_cast<double>(static_cast<int64_t>(cycles));
    }

private:
    // The frames [begin, end) between two points: the value at begin, its step a frame, and
    // the cycles made by begin.
    struct Piece
    {
        uint32_t begin;
        uint32_t end;
        double value;
        double slope;
        double cycles;
    };

    const Piece& Locate(uint32_t n, int& piece) const
    {
        const Piece& p = m_pieces[static_cast<size_t>(piece)];
        if (n >= p.begin && n < p.end)
            return p;
        piece = Find(n);
        return m_pieces[static_cast<size_t>(piece)];
    }
    int Find(uint32_t n) const;

    std::vector<Piece> m_pieces; // in frame order; the first begins at 0, the last never ends
    double m_halfPerRate;        // 0.5 / rate: the trapezoid's half, frames into seconds
    bool m_bFlat = true;
};
