/*
 * Shifts stereo music in frequency by a beat curve, blending the shifted music with the dry frames
 * by a depth. Apply walks the output frames in runs that never cross a block of
 * HilbertFilter::kBlock frames. For each block, LoadBlock fills m_input with the music the filter
 * needs, reading it through a second reader (m_pAhead). It then makes the block's quadrature in
 * m_left and m_right. Place chooses the next output frame and forces a reload, and without it
 * Apply starts at frame 0. Each Apply call continues from where the last one stopped.
 */
#include "engine/sound/MusicShift.h"

#include "audio/FrameSource.h"
#include "engine/model/MixUnits.h"
#include "engine/sound/FastSine.h"
#include "engine/sound/MixMusic.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians per cycle: LaneTrack::CyclesAt counts cycles, and fastsine takes radians.
constexpr double kTwoPi = 6.283185307179586;
// Adding a quarter turn turns a sine into a cosine, so one fast-sine routine yields both.
constexpr double kQuarterTurn = 1.5707963267948966;
// Frames whose sines are taken together.
constexpr uint32_t kRun = 256;

// Rounds to nearest and clamps to the 16-bit range, so a blend that overshoots saturates instead
// of wrapping: 40000.4 gives 32767 and -40000.6 gives -32768.
int16_t Sample(double value)
{
    return static_cast<int16_t>(std::clamp(std::round(value), -32768.0, 32767.0));
}

} // namespace

// m_input holds kSize frames and each ear's quadrature holds kBlock values; LoadBlock and Apply
// index within exactly these sizes.
MusicShift::MusicShift(const std::vector<PlaylistEntry>& entries, int fadeSeconds, bool readAhead,
                       const CBeatCurve& beat, uint32_t totalFrames, double depth)
    : m_entries(entries), m_nFadeSeconds(fadeSeconds), m_bReadAhead(readAhead),
      m_halfBeat(beat, totalFrames, FrameSource::kRate, 0.5 * kBeatScaleHz), m_dDepth(depth),
      m_pAhead(std::make_unique<MixMusic>()), m_input(HilbertFilter::kSize),
      m_left(HilbertFilter::kBlock), m_right(HilbertFilter::kBlock)
{
}

MusicShift::~MusicShift() = default;

void MusicShift::Place(uint32_t frame)
{
    m_nFrame = frame;
    m_bLoaded = false;
}

// Crosses from one playlist part to the next until n frames are read. It stops at the mix's end,
// when no next part begins, or when a read returns nothing. Whatever is left is silence, so all n
// frames of out are always written.
void MusicShift::ReadAhead(Frame* out, uint32_t n)
{
    uint32_t done = 0;
    while (done < n && !m_pAhead->AtEnd()) {
        if (m_pAhead->PartDone()) {
            if (!m_pAhead->BeginNext())
                break;
            continue;
        }
        const uint32_t got = m_pAhead->Read(out + done, n - done);
        if (got == 0)
            break;
        done += got;
    }
    std::fill(out + done, out + n, Frame{});
}

// The window for block b starts kReach frames before the block, so the filter sees both sides of
// each frame it shifts.
void MusicShift::LoadBlock(uint32_t b)
{
    constexpr uint32_t kReach = HilbertFilter::kReach;
    constexpr uint32_t kBlock = HilbertFilter::kBlock;
    constexpr uint32_t kSize = HilbertFilter::kSize;
    // Only for the block right after the loaded one. m_pAhead then stands exactly at the end of
    // the previous window, so keeping its last kSize - kBlock frames and reading kBlock more gives
    // the new window without placing the reader again.
    if (m_bLoaded && b == m_nBlock + 1) {
        // The frames the blocks share move down; the new ones follow.
        std::copy(m_input.begin() + kBlock, m_input.end(), m_input.begin());
        ReadAhead(m_input.data() + (kSize - kBlock), kBlock);
    } else {
        // The block's frames from its first, silence before the mix's start.
        const int64_t first = int64_t{b} * kBlock - kReach;
        const auto before = static_cast<uint32_t>(std::max<int64_t>(0, -first));
        MixMusicOptions options;
        options.readAhead = m_bReadAhead;
        options.silenceFailures = true;
        m_pAhead->Place(m_entries, m_nFadeSeconds,
                        static_cast<uint32_t>(std::max<int64_t>(0, first)), 0, options);
        std::fill_n(m_input.begin(), before, Frame{});
        ReadAhead(m_input.data() + before, kSize - before);
    }
    // Runs after both branches, once the whole window is in place.
    m_filter.Block(m_input.data(), m_left.data(), m_right.data());
    m_nBlock = b;
    m_bLoaded = true;
}

void MusicShift::Apply(Frame* frames, uint32_t n)
{
    constexpr uint32_t kBlock = HilbertFilter::kBlock;
    double phases[kRun] = {};
    double quarter[kRun] = {};
    double sines[kRun];
    double cosines[kRun];
    const double keep = 1.0 - m_dDepth;
    uint32_t k = 0;
    while (k < n) {
        // The block follows from the output frame alone, so any starting frame given to Place
        // gives the same blocks.
        const uint32_t b = m_nFrame / kBlock;
        // A jump from Place, or the first call, reloads the block; stepping into the next block
        // takes the cheaper sliding path in LoadBlock.
        if (!m_bLoaded || b != m_nBlock)
            LoadBlock(b);
        const uint32_t at = m_nFrame - b * kBlock;
        // The run is bounded by the arrays' size, the frames still asked for, and the end of the
        // block, so m_left[at + i] stays inside the block's quadrature. With at = kBlock - 10, m
        // is 10 and the next pass loads the next block.
        const uint32_t m = std::min({n - k, kRun, kBlock - at});
        for (uint32_t i = 0; i < m; ++i) {
            phases[i] = m_halfBeat.CyclesAt(m_nFrame + i, m_nPiece) * kTwoPi;
            quarter[i] = phases[i] + kQuarterTurn;
        }
        fastsine::Sines(phases, sines, m);
        fastsine::Sines(quarter, cosines, m);
        for (uint32_t i = 0; i < m; ++i) {
            Frame& frame = frames[k + i];
            const double left = frame.left;
            const double right = frame.right;
            // Left ear: x cos(phi) + x' sin(phi); the right ear flips the quadrature's sign, so
            // the ears move apart by the whole phase.
            const double down = left * cosines[i] + m_left[at + i] * sines[i];
            const double up = right * cosines[i] - m_right[at + i] * sines[i];
            // Depth 0 gives back the input merely rounded; depth 1 gives the shifted music alone.
            frame =
                Frame{Sample(keep * left + m_dDepth * down), Sample(keep * right + m_dDepth * up)};
        }
        k += m;
        // Advancing here lets consecutive Apply calls continue frame for frame without a Place.
        m_nFrame += m;
    }
}
