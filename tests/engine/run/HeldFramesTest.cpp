#include "engine/run/HeldFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Frames k = {k, -k}; fails as Unreadable once `good` frames are delivered, delivering what
// it had before the failure, as the file readers do.
class CountingSource final : public FrameSource
{
public:
    explicit CountingSource(uint64_t good) : m_nGood(good) {}
    uint64_t GetFrameCount() const override { return 1u << 20; }
    SourceError Read(Frame* dst, size_t n) override
    {
        ++reads;
        for (size_t k = 0; k < n; ++k) {
            if (m_nDelivered == m_nGood) {
                std::fill(dst + k, dst + n, Frame{});
                m_failure = {SourceError::Unreadable, {}, m_nDelivered};
                return SourceError::Unreadable;
            }
            dst[k] = Frame{static_cast<int16_t>(m_nDelivered), static_cast<int16_t>(-m_nDelivered)};
            ++m_nDelivered;
        }
        return SourceError::None;
    }
    void ContinueAlone() override {}
    int reads = 0;

private:
    uint64_t m_nGood;
};

} // namespace

// Frames taken one by one are the source's frames in order, the failure comes exactly at the
// frame a single read would have failed on, and the source is never read beyond what the
// taker said it would take.
TEST(HeldFrames, TakesTheFramesSingleReadsWouldGiveAndReadsNoFurtherThanAllowed)
{
    struct Case
    {
        uint64_t good;   // frames before the failure
        uint32_t wanted; // frames the taker means to take
    };
    for (const Case c :
         {Case{5000, 3000}, Case{2047, 5000}, Case{0, 10}, Case{1024, 1025}, Case{3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.good << " good, " << c.wanted << " wanted");
        CountingSource source(c.good);
        HeldFrames held;
        uint32_t taken = 0;
        SourceError error = SourceError::None;
        for (; taken < c.wanted; ++taken) {
            Frame f;
            error = held.Take(source, c.wanted - taken, f);
            if (error != SourceError::None)
                break;
            ASSERT_EQ(f.left, static_cast<int16_t>(taken));
            ASSERT_EQ(f.right, static_cast<int16_t>(-static_cast<int32_t>(taken)));
            ASSERT_LE(source.GetDelivered(), c.wanted);
        }
        EXPECT_EQ(taken, std::min<uint64_t>(c.good, c.wanted));
        EXPECT_EQ(error, c.good < c.wanted ? SourceError::Unreadable : SourceError::None);
        // Read a block at a time, not a frame at a time.
        EXPECT_LE(source.reads, static_cast<int>(c.wanted / HeldFrames::kBlock) + 2);
        // A failure stays: nothing more is read.
        if (error != SourceError::None) {
            const int reads = source.reads;
            Frame f;
            EXPECT_EQ(held.Take(source, 100, f), SourceError::Unreadable);
            EXPECT_EQ(source.reads, reads);
        }
    }
}
