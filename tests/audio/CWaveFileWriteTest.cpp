/*
 * Tests CWaveFile as a writer. CreateWrite opens the output, WriteFrame appends 16-bit stereo
 * frames, WriteSizes fills in the size fields, and Close finishes the file; each returns 0 or 1,
 * and GetError gives the system's error number. A write failure is sticky and leaves the size
 * fields 0, and KeepWrittenFrames can still keep the frames that reached the file. A planned total
 * that overflows the 32-bit size fields gives an RF64 file with a ds64 chunk, following the
 * FitsWav and OutputBytes rule. CreateStream writes the sizes up front and never patches them.
 */
#include "audio/CWaveFile.h"
#include "platform/FileError.h"
#include "support/FileSizeLimit.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

using fixture::Bytes;

namespace {

constexpr int kRate = 44100;

class WaveWriter : public ::testing::Test
{
protected:
    fixture::TempDir m_dir;
    // m_path is built from m_dir, so m_dir must stay declared above it; members are initialized in
    // declaration order.
    std::string m_path = m_dir.Path("out.wav");
    CWaveFile m_wave;
};

using fixture::FileSizeLimit;

TEST_F(WaveWriter, OutputIsACanonicalStereoFile)
{
    // The extremes check clipping-free range, and 258 and -258 check the byte order.
    const std::vector<int> samples = {0, -1, 32767, -32768, 258, -258};
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    EXPECT_TRUE(m_wave.IsOpen());
    for (size_t i = 0; i < samples.size(); i += 2)
        EXPECT_EQ(m_wave.WriteFrame(Frame{int16_t(samples[i]), int16_t(samples[i + 1])}), 0);
    EXPECT_EQ(m_wave.WriteSizes(3), 0);
    EXPECT_EQ(fixture::ReadBytes(m_path), fixture::BuildWav(2, kRate, 16, samples))
        << "every byte is in the file when WriteSizes returns";
    EXPECT_EQ(m_wave.Close(), 0);
    EXPECT_FALSE(m_wave.IsOpen());

    CWaveFile reader;
    ASSERT_EQ(reader.OpenRead(m_path, kRate), 0);
    EXPECT_EQ(reader.GetFrameCount(), 3u);
}

TEST_F(WaveWriter, EmptyOutputIsOnlyTheHeader)
{
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    EXPECT_EQ(m_wave.WriteSizes(0), 0);
    EXPECT_EQ(m_wave.Close(), 0);
    const Bytes file = fixture::ReadBytes(m_path);
    ASSERT_EQ(file.size(), 44u);
    // The RIFF size is the file's 44 bytes less the 8 of the RIFF header.
    EXPECT_EQ(fixture::GetU32(file, 4), 36u);
    EXPECT_EQ(fixture::GetU32(file, 40), 0u);
    EXPECT_EQ(fixture::GetU32(file, 24), 44100u);
    // The byte rate is 44100 × 2 channels × 2 bytes = 176400.
    EXPECT_EQ(fixture::GetU32(file, 28), 176400u);
}

// Many buffer loads of frames arrive complete and in order; a writer closed without
// WriteSizes leaves both size fields 0.
TEST_F(WaveWriter, FramesArriveInOrderAndSizesStayZeroWithoutWriteSizes)
{
    // 100000 frames is 400000 bytes, which takes many buffer loads.
    const int frames = 100000;
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ(m_wave.WriteFrame(Frame{int16_t(7 * k), int16_t(-5 * k)}), 0);
    EXPECT_EQ(m_wave.Close(), 0);
    Bytes expected = fixture::BuildPatternWav(frames);
    // Offsets 4 and 40 are the RIFF and data sizes, which stay 0 because WriteSizes is never
    // called.
    for (size_t at : {4, 40})
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 400000 bytes.
    EXPECT_TRUE(fixture::ReadBytes(m_path) == expected);
}

TEST_F(WaveWriter, CreateCutsAnExistingFileAndTheObjectIsReusable)
{
    m_dir.Write("out.wav", Bytes(5000, 0xAB));
    ASSERT_EQ(m_wave.CreateWrite(m_path, 22050), 0);
    ASSERT_EQ(m_wave.WriteFrame(Frame{1, 2}), 0);
    ASSERT_EQ(m_wave.WriteSizes(1), 0);
    // The second CreateWrite closes the first output and cuts the file again, so neither the 5000
    // old bytes nor the 22050 Hz frame remain.
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0) << "an open output is closed and recreated";
    ASSERT_EQ(m_wave.WriteSizes(0), 0);
    ASSERT_EQ(m_wave.Close(), 0);
    EXPECT_EQ(fixture::ReadBytes(m_path), fixture::BuildWav(2, kRate, 16, {}));
}

TEST_F(WaveWriter, OutputThatCannotBeCreatedIsRefused)
{
    for (const std::string& path : {m_dir.Root().string(), m_dir.Path("missing/out.wav"),
                                    std::string("/dev/full"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_wave.CreateWrite(path, kRate), 1);
        EXPECT_FALSE(m_wave.IsOpen());
        // After a failed create, writes and size updates fail as well.
        EXPECT_EQ(m_wave.WriteFrame(Frame{1, 1}), 1);
        EXPECT_EQ(m_wave.WriteSizes(1), 1);
    }
}

TEST_F(WaveWriter, FailedWriteIsStickyAndLeavesTheSizesZero)
{
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    // Room for the header and 25000 frames. Active() is false when the limit cannot be lowered,
    // and then the test is skipped.
    const rlim_t limit = 44 + 100000;
    FileSizeLimit full(limit);
    if (!full.Active())
        GTEST_SKIP() << "cannot lower the file size limit";
    int failedAt = -1;
    // The failure may only show when a buffer is flushed, so the loop goes well past the limit.
    for (int k = 0; k < 200000 && failedAt < 0; ++k) {
        if (m_wave.WriteFrame(Frame{1, -1}) != 0)
            failedAt = k;
    }
    ASSERT_GE(failedAt, 0) << "no write failed";
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(m_wave.WriteFrame(Frame{}), 1) << "the failure is sticky";
    EXPECT_EQ(m_wave.WriteSizes(static_cast<uint32_t>(failedAt)), 1);
    EXPECT_EQ(m_wave.Close(), 1) << "closing reports the lost frames";
    const Bytes file = fixture::ReadBytes(m_path);
    ASSERT_GE(file.size(), 44u);
    // The file never grows past the limit, and its size fields stay 0.
    EXPECT_LE(file.size(), limit);
    EXPECT_EQ(fixture::GetU32(file, 4), 0u);
    EXPECT_EQ(fixture::GetU32(file, 40), 0u);
}

TEST_F(WaveWriter, SizesBeyondThirtyTwoBitsAreRefused)
{
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    ASSERT_EQ(m_wave.WriteFrame(Frame{9, 9}), 0);
    // 36 + 4 × 1073741815 = 4294967296, which is one more than a 32-bit field holds.
    EXPECT_EQ(m_wave.WriteSizes(1073741815), 1) << "36 + 4 * frames needs 33 bits";
    EXPECT_EQ(m_wave.Close(), 0);
    const Bytes file = fixture::ReadBytes(m_path);
    // 48 bytes is the header and the one frame; the refused WriteSizes left both size fields 0.
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(fixture::GetU32(file, 4), 0u);
    EXPECT_EQ(fixture::GetU32(file, 40), 0u);
}

uint64_t GetU64(const Bytes& in, size_t at)
{
    // Reads a little-endian 64-bit field as its low word followed by its high word.
    return fixture::GetU32(in, at) | uint64_t{fixture::GetU32(in, at + 4)} << 32;
}

TEST(WaveSizeRule, WavHoldsWhatFitsItsSizeFieldsAndRf64TheRest)
{
    struct Case
    {
        uint64_t frames;
        uint64_t trailer;
        bool fits;
        uint64_t fileBytes;
    };
    // 36 + 4 x frames + trailer must not exceed 4294967295.
    const Case cases[] = {
        {0, 0, true, 44},
        {1073741814, 0, true, 44 + 4294967256ull},
        {1073741814, 3, true, 44 + 4294967259ull},
        {1073741814, 4, false, 80 + 4294967260ull},
        {1073741815, 0, false, 80 + 4294967260ull},
        {3810240000, 0, false, 80 + 15240960000ull}, // 24 hours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        SCOPED_TRACE(c.trailer);
        EXPECT_EQ(CWaveFile::FitsWav(c.frames, c.trailer), c.fits);
        EXPECT_EQ(CWaveFile::OutputBytes(c.frames, c.trailer), c.fileBytes);
    }
}

// The choice is made on the planned total; the sizes (here of a mix whose frames are not
// really written) go to the ds64 chunk in 64 bits.
TEST_F(WaveWriter, PlannedTotalBeyondTheWavSizeFieldsWritesRf64)
{
    // The planned frame count and trailer choose the layout when the file is created.
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate, 1073741814, 0), 0);
    EXPECT_FALSE(m_wave.IsRf64());
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate, 1073741815, 0), 0);
    EXPECT_TRUE(m_wave.IsRf64());
    ASSERT_EQ(m_wave.WriteFrame(Frame{-2, 3}), 0);

    const Bytes empty = fixture::ReadBytes(m_path);
    // 80 header bytes: 12 for RF64/WAVE, 8 + 28 for ds64, 24 for the format chunk and 8 for the
    // data chunk head.
    ASSERT_EQ(empty.size(), 80u);
    EXPECT_EQ(std::string(empty.begin(), empty.begin() + 4), "RF64");
    EXPECT_EQ(fixture::GetU32(empty, 4), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(empty.begin() + 8, empty.begin() + 16), "WAVEds64");
    EXPECT_EQ(fixture::GetU32(empty, 16), 28u);
    // The ds64 chunk holds the RIFF size, the data size and the frame count, each in 64 bits.
    for (size_t at : {20, 28, 36})
        EXPECT_EQ(GetU64(empty, at), 0u) << "sizes stay 0 until they are known";
    const Bytes format = fixture::BuildWav(2, kRate, 16, {});
    // Bytes 48..75 match the WAV header's bytes 12..39.
    EXPECT_TRUE(std::equal(empty.begin() + 48, empty.begin() + 76, format.begin() + 12))
        << "the same format chunk and data chunk head as a WAV file";
    EXPECT_EQ(fixture::GetU32(empty, 76), 0xFFFFFFFFu);

    // 2^30 frames make 2^32 bytes of data.
    const uint64_t frames = 1073741824; // 4 GiB of data: one more than 32 bits hold
    ASSERT_EQ(m_wave.WriteSizes(frames), 0);
    ASSERT_EQ(m_wave.Close(), 0);
    const Bytes file = fixture::ReadBytes(m_path);
    ASSERT_EQ(file.size(), 84u);
    // The RIFF size is the file less its first 8 bytes: 72 header bytes plus the data.
    EXPECT_EQ(GetU64(file, 20), 72 + 4 * frames);
    EXPECT_EQ(GetU64(file, 28), 4 * frames);
    EXPECT_EQ(GetU64(file, 36), frames);
    EXPECT_EQ(fixture::GetU32(file, 44), 0u) << "no table of further sizes";
    EXPECT_EQ(fixture::GetU32(file, 4), 0xFFFFFFFFu);
    EXPECT_EQ(fixture::GetU32(file, 76), 0xFFFFFFFFu);
    // The one frame {-2, 3} as little-endian 16-bit values: 0xFFFE, then 0x0003.
    EXPECT_EQ(fixture::GetU32(file, 80), 0x0003FFFEu);
}

// A stream cannot be patched: its sizes are written up front, and a stream cut short
// simply ends early.
TEST_F(WaveWriter, StreamCarriesItsSizesUpFront)
{
    // The header claims 3 frames from the start. WriteSizes(2) does not change it, so the file
    // keeps the 3-frame header over 2 frames of data.
    ASSERT_EQ(m_wave.CreateStream(m_path, kRate, 3), 0);
    ASSERT_EQ(m_wave.WriteFrame(Frame{1, 2}), 0);
    ASSERT_EQ(m_wave.WriteFrame(Frame{3, 4}), 0);
    EXPECT_EQ(m_wave.WriteSizes(2), 0);
    EXPECT_EQ(m_wave.Close(), 0);
    Bytes expected = fixture::BuildWav(2, kRate, 16, {1, 2, 3, 4, 0, 0});
    expected.resize(44 + 8);
    EXPECT_EQ(fixture::ReadBytes(m_path), expected);

    // /dev/null works as a stream target because a stream is only ever appended to.
    ASSERT_EQ(m_wave.CreateStream("/dev/null", kRate, 3), 0);
    EXPECT_EQ(m_wave.WriteFrame(Frame{1, 2}), 0);
    EXPECT_EQ(m_wave.WriteSizes(1), 0);
    EXPECT_EQ(m_wave.Close(), 0);
}

// The frames that reached the file before a write failed can still make a valid file.
TEST_F(WaveWriter, FramesWrittenBeforeAFailureCanBeKept)
{
    ASSERT_EQ(m_wave.CreateWrite(m_path, kRate), 0);
    const rlim_t limit = 44 + 100001; // room for 25000 frames and a byte
    FileSizeLimit full(limit);
    if (!full.Active())
        GTEST_SKIP() << "cannot lower the file size limit";
    uint32_t written = 0;
    while (written < 200000 && m_wave.WriteFrame(Frame{1, -1}) == 0)
        ++written;
    EXPECT_EQ(m_wave.GetError(), EFBIG);
    // 100001 bytes past the header hold 25000 whole frames. The count returned is what the file
    // holds, whatever number WriteFrame accepted before failing.
    EXPECT_EQ(m_wave.KeepWrittenFrames(written), 25000);
    EXPECT_EQ(m_wave.WriteSizes(25000), 0);
    EXPECT_EQ(m_wave.Close(), 0);
    const Bytes file = fixture::ReadBytes(m_path);
    // The file is trimmed to the kept frames, dropping the odd byte.
    ASSERT_EQ(file.size(), 44u + 100000u);
    EXPECT_EQ(fixture::GetU32(file, 40), 100000u);
}

TEST_F(WaveWriter, FailuresCarryTheSystemsReason)
{
    struct Case
    {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {m_dir.Root().string(), EISDIR},
        {m_dir.Path("missing/out.wav"), ENOENT},
        {"/dev/full", ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_wave.CreateWrite(c.path, kRate), 1);
        EXPECT_EQ(m_wave.GetError(), c.error);
    }
    // A stream planned at 33-bit sizes is created as RF64.
    EXPECT_EQ(m_wave.CreateStream(m_path, kRate, 1073741815), 0) << "sizes of 33 bits";
    EXPECT_TRUE(m_wave.IsRf64());
}

} // namespace
