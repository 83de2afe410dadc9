/*
 * Tests CWaveFile as a reader: OpenRead(path, target rate) returns 0 or 1, and ReadFrame returns 0
 * with one stereo frame at the target rate. Mono is repeated on both channels, 8-bit samples are
 * scaled to 16-bit range, and lower rates are up-sampled by linear interpolation from silence.
 * Past the data, and after a refused open, ReadFrame delivers silence. ReadFrames must give the
 * same frames as repeated ReadFrame calls. GetReadPos and SetReadPos are byte offsets that let a
 * second reader continue an entry. The remaining tests cover which chunk layouts and formats are
 * refused, a file that shrinks mid-read (file_error::kChanged), and sharing a file with a writer.
 */
#include "audio/CWaveFile.h"
#include "platform/FileError.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using fixture::Bytes;

namespace {

// The target rate passed to every OpenRead; inputs at this rate are delivered frame for frame.
constexpr int kRate = 44100;

// Every frame the reader delivers for `count` calls, as (left, right) pairs.
std::vector<std::pair<int, int>> ReadFrames(CWaveFile& wave, int count)
{
    std::vector<std::pair<int, int>> frames;
    for (int i = 0; i < count; ++i) {
        Frame f{-1, -1};
        EXPECT_EQ(wave.ReadFrame(f), 0) << "frame " << i;
        frames.emplace_back(f.left, f.right);
    }
    return frames;
}

// The same value on both channels, as a mono input delivers it.
std::vector<std::pair<int, int>> Both(const std::vector<int>& values)
{
    std::vector<std::pair<int, int>> frames;
    for (int v : values)
        frames.emplace_back(v, v);
    return frames;
}

class WaveReader : public ::testing::Test
{
protected:
    // Every call rewrites the same in.wav, so a case replaces the previous file and m_wave is
    // reopened on it.
    std::string Write(const Bytes& bytes) { return m_dir.Write("in.wav", bytes); }
    fixture::TempDir m_dir;
    CWaveFile m_wave;
};

TEST_F(WaveReader, InputAtTargetRateDeliversItsFramesThenSilenceForever)
{
    // BuildPatternWav(k) holds the frames (7k, -5k), which the checks below expect.
    ASSERT_EQ(m_wave.OpenRead(Write(fixture::BuildPatternWav(20)), kRate), 0);
    EXPECT_EQ(m_wave.GetFrameCount(), 20u);
    EXPECT_EQ(m_wave.GetSampleRate(), 44100);
    const auto frames = ReadFrames(m_wave, 25);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(frames[k], std::make_pair(7 * k, -5 * k)) << k;
    // Past frame 20, ReadFrame still returns 0 and delivers zeros.
    for (int k = 20; k < 25; ++k)
        EXPECT_EQ(frames[k], std::make_pair(0, 0)) << k;
}

TEST_F(WaveReader, SampleLayoutsDecodeToStereoFrames)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        std::vector<int> samples;
        std::vector<std::pair<int, int>> expected;
    };
    // The 8-bit values are symmetric about the midpoint of 127 and 128: 0 and 255 map to -32767
    // and 32767, while 127 and 128 map to -128 and 128, so neither becomes 0.
    const std::vector<Case> cases = {
        {"16-bit mono repeats left on the right", 1, 16, {-32768, 32767}, Both({-32768, 32767})},
        {"16-bit stereo", 2, 16, {-1, 1, 300, -300}, {{-1, 1}, {300, -300}}},
        {"8-bit mono: 128 is 128, not 0",
         1,
         8,
         {0, 127, 128, 255},
         Both({-32767, -128, 128, 32767})},
        {"8-bit stereo", 2, 8, {0, 255, 128, 127}, {{-32767, 32767}, {128, -128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            m_wave.OpenRead(Write(fixture::BuildWav(c.channels, kRate, c.bits, c.samples)), kRate),
            0);
        EXPECT_EQ(ReadFrames(m_wave, static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST_F(WaveReader, LowerRatesAreUpSampledByLinearInterpolationFromSilence)
{
    struct Case
    {
        const char* name;
        int channels;
        int rate;
        std::vector<int> samples;
        std::vector<std::pair<int, int>> expected;
    };
    // The output rises from silence towards each input frame in steps of one over the rate ratio,
    // truncated toward zero. At 11025 into 44100, 0 to 402 in quarters gives 0, 100, 201, 301,
    // 402. The output turns to silence after the second-to-last input value, so 2000 and 803 never
    // appear.
    const std::vector<Case> cases = {
        {"22050 Hz mono", 1, 22050, {1000, 2000}, Both({0, 500, 1000, 0, 0, 0})},
        {"11025 Hz stereo, truncated toward zero",
         2,
         11025,
         {402, -402, 803, -803},
         {{0, 0}, {100, -100}, {201, -201}, {301, -301}, {402, -402}, {0, 0}}},
        {"22050 Hz with a falling step", 1, 22050, {-7, 7, 0}, Both({0, -3, -7, 0, 7, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            m_wave.OpenRead(Write(fixture::BuildWav(c.channels, c.rate, 16, c.samples)), kRate), 0);
        EXPECT_EQ(m_wave.GetSampleRate(), c.rate);
        EXPECT_EQ(ReadFrames(m_wave, static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST_F(WaveReader, TrailingPartialFrameIsNeverDelivered)
{
    // 10 bytes of 16-bit stereo data: two whole frames and half of a third.
    ASSERT_EQ(m_wave.OpenRead(Write(fixture::BuildWav(2, kRate, 16, {1, 2, 3, 4, 5})), kRate), 0);
    // Only whole frames are counted: 10 bytes at 4 bytes a frame make 2.
    EXPECT_EQ(m_wave.GetFrameCount(), 2u);
    const std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 4}, {0, 0}};
    EXPECT_EQ(ReadFrames(m_wave, 3), expected);
}

// With a format chunk of 18 bytes the data starts at offset 46, so frame 244 (offsets
// 1022 to 1025) takes its left sample from block 0 and its right sample from block 1.
TEST_F(WaveReader, FramesStraddlingCacheBlocksReadBothHalves)
{
    const int frames = 600;
    std::vector<int> samples;
    // Every frame has its own values, so a frame built from the wrong halves of two blocks shows
    // up.
    for (int k = 0; k < frames; ++k) {
        samples.push_back(1000 + k);
        samples.push_back(-1000 - k);
    }
    const Bytes file =
        fixture::BuildRiff({fixture::MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16, 2)),
                            fixture::MakeChunk("data", fixture::SampleBytes(samples, 16))});
    ASSERT_EQ(m_wave.OpenRead(Write(file), kRate), 0);
    // The read position is the byte offset of the first data byte: 12 for the RIFF header, 8 + 18
    // for the format chunk and 8 for the data header make 46.
    EXPECT_EQ(m_wave.GetReadPos(), 46);
    const auto got = ReadFrames(m_wave, frames);
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ(got[k], std::make_pair(1000 + k, -1000 - k)) << "frame " << k;
}

// A data chunk that claims more than the file holds counts only the whole frames there.
TEST_F(WaveReader, FramesTheFileDoesNotHoldAreNotCounted)
{
    Bytes file = fixture::BuildWav(1, 22050, 16, {1000, 2000});
    file[40] = 4 * 2;     // the data chunk claims 4 frames, the file holds 2
    file.push_back(0x7F); // and one byte of a third
    ASSERT_EQ(m_wave.OpenRead(Write(file), kRate), 0);
    // The count follows the bytes present: 5 data bytes hold two 16-bit mono frames, and the odd
    // byte is not counted.
    EXPECT_EQ(m_wave.GetFrameCount(), 2u);
    // The output matches the 22050 Hz case above, so the stray byte never reaches a frame.
    EXPECT_EQ(ReadFrames(m_wave, 6), Both({0, 500, 1000, 0, 0, 0}));
}

// A file that shrinks while it is read fails the read instead of turning into silence.
TEST_F(WaveReader, FileCutShortWhileReadingFailsTheRead)
{
    // Four times what the file layer reads ahead at once.
    const int frames = static_cast<int>(CPlatformFile::kBufferSize);
    const std::string path = Write(fixture::BuildPatternWav(frames));
    ASSERT_EQ(m_wave.OpenRead(path, kRate), 0);
    // The first frames are read so the file is open and a buffer is loaded before the cut.
    ReadFrames(m_wave, 10);
    // Keeps the 44-byte header and 4 bytes for each of the first half of the frames.
    std::filesystem::resize_file(path, 44 + 4 * (frames / 2));
    Frame f;
    int result = 0;
    int read = 10;
    // The loop stops at the first non-zero return, which leaves result at 1.
    while (read < frames && (result = m_wave.ReadFrame(f)) == 0)
        ++read;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_wave.GetError(), file_error::kChanged);
    // At least half of the frames come out because they are still in the file. More may come from
    // what was already buffered, but the failure arrives before the end.
    EXPECT_GE(read, frames / 2);
    EXPECT_LT(read, frames);
}

// Runs of frames come out as single reads give them: from blocks and across them, up-sampled,
// past the end of the data; a run cut short by a shrinking file counts the frames before it.
TEST_F(WaveReader, RunsOfFramesReadAsSingleFramesDo)
{
    std::vector<int> samples;
    // The values vary across -1000..999, so a misplaced frame is unlikely to match its neighbour
    // by chance.
    for (int k = 0; k < 2 * 700; ++k)
        samples.push_back((k * 37) % 2000 - 1000);
    // Data starting at 44 or 46 shifts where frames cross cache blocks. The mono layout runs
    // through the up-sampling. The junk chunk checks that runs stop at the end of the data chunk.
    const std::vector<std::pair<std::string, Bytes>> layouts = {
        {"data at 44", fixture::BuildWav(2, kRate, 16, samples)},
        {"data at 46",
         fixture::BuildRiff({fixture::MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16, 2)),
                             fixture::MakeChunk("data", fixture::SampleBytes(samples, 16))})},
        {"mono at 22050 Hz", fixture::BuildWav(1, 22050, 16, samples)},
        {"a chunk after the data",
         fixture::BuildRiff({fixture::MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16)),
                             fixture::MakeChunk("data", fixture::SampleBytes(samples, 16)),
                             fixture::MakeChunk("junk", Bytes(64, 0x55))})},
    };
    for (const auto& [name, file] : layouts) {
        for (const size_t piece : {1, 7, 300, 2000}) {
            SCOPED_TRACE(name + ", runs of " + std::to_string(piece));
            const std::string path = m_dir.Write(name + ".wav", file);
            CWaveFile single;
            CWaveFile runs;
            ASSERT_EQ(single.OpenRead(path, kRate), 0);
            ASSERT_EQ(runs.OpenRead(path, kRate), 0);
            // Enough output frames to pass the end by 50. Mono at 22050 holds 1400 frames, so it
            // needs 1400 × 2 + 50 = 2850. The stereo layouts hold 700 frames and need 750.
            const int total =
                static_cast<int>(single.GetFrameCount()) * (kRate / single.GetSampleRate()) + 50;
            const auto expected = ReadFrames(single, total);
            std::vector<Frame> got(static_cast<size_t>(total));
            for (size_t done = 0; done < got.size();) {
                const size_t n = std::min(piece, got.size() - done);
                // Runs past the end still return their full length, because silence counts as
                // delivered.
                ASSERT_EQ(runs.ReadFrames(got.data() + done, n), n);
                done += n;
            }
            for (size_t k = 0; k < got.size(); ++k)
                ASSERT_EQ(std::make_pair(int{got[k].left}, int{got[k].right}), expected[k])
                    << "frame " << k;
        }
    }

    const int frames = static_cast<int>(CPlatformFile::kBufferSize);
    const std::string path = Write(fixture::BuildPatternWav(frames));
    CWaveFile single;
    CWaveFile runs;
    ASSERT_EQ(single.OpenRead(path, kRate), 0);
    ASSERT_EQ(runs.OpenRead(path, kRate), 0);
    // The same cut as above, made after both readers are open but before either has read.
    std::filesystem::resize_file(path, 44 + 4 * (frames / 2));
    Frame f;
    size_t read = 0;
    while (read < static_cast<size_t>(frames) && single.ReadFrame(f) == 0)
        ++read;
    std::vector<Frame> got(static_cast<size_t>(frames));
    // A run stopped by the shrinking file returns the number of frames it delivered, which is the
    // count the single reads reached.
    EXPECT_EQ(runs.ReadFrames(got.data(), got.size()), read);
    EXPECT_EQ(runs.GetError(), file_error::kChanged);
    EXPECT_LT(read, static_cast<size_t>(frames));
}

// Sparse: a hole of 4 GiB reads as 8-bit zeros (-32767) and costs no disk space.
TEST_F(WaveReader, HugeDataSizeNeedsSixtyFourBitOffsets)
{
    // In 8-bit mono, 255 and 0 read as 32767 and -32767.
    Bytes file = fixture::BuildWav(1, kRate, 8, {255, 0});
    // The data size field at offsets 40..43 is set to 0xFFFFFFFF.
    file[40] = file[41] = file[42] = file[43] = 0xFF;
    const std::string path = Write(file);
    // The file is extended to hold every claimed byte. The zero bytes that fill it read as 8-bit
    // zeros.
    std::filesystem::resize_file(path, 44 + 0xFFFFFFFFull);
    ASSERT_EQ(m_wave.OpenRead(path, kRate), 0);
    EXPECT_EQ(m_wave.GetFrameCount(), 0xFFFFFFFFu);
    EXPECT_EQ(ReadFrames(m_wave, 3), (std::vector<std::pair<int, int>>{
                                         {32767, 32767}, {-32767, -32767}, {-32767, -32767}}));
    // This is 15 bytes before the end of the data at 44 + 0xFFFFFFFF, so 15 one-byte frames remain
    // before silence.
    const int64_t farAway = int64_t{44} + 0xFFFFFFF0;
    m_wave.SetReadPos(farAway);
    EXPECT_EQ(m_wave.GetReadPos(), farAway);
    std::vector<int> expected(15, -32767);
    expected.resize(20, 0);
    EXPECT_EQ(ReadFrames(m_wave, 20), Both(expected));
    // Reading past the end leaves the position at the end of the data instead of moving it
    // further.
    EXPECT_EQ(m_wave.GetReadPos(), int64_t{44} + 0xFFFFFFFF);
}

// The render run continues an entry on a second object where the first one stopped.
TEST_F(WaveReader, ReadPositionHandsOverToAnotherReader)
{
    const std::string path = Write(fixture::BuildPatternWav(20));
    ASSERT_EQ(m_wave.OpenRead(path, kRate), 0);
    ReadFrames(m_wave, 7);
    CWaveFile next;
    ASSERT_EQ(next.OpenRead(path, kRate), 0);
    // The second reader starts at the byte where the first one stopped, so both must give the same
    // next 14 frames and end at the same position.
    next.SetReadPos(m_wave.GetReadPos());
    EXPECT_EQ(ReadFrames(next, 14), ReadFrames(m_wave, 14));
    EXPECT_EQ(next.GetReadPos(), m_wave.GetReadPos());

    // At a lower rate the interpolation starts afresh from silence.
    const std::string slow =
        m_dir.Write("slow.wav", fixture::BuildWav(1, 22050, 16, {8, 16, 24, 32}));
    ASSERT_EQ(m_wave.OpenRead(slow, kRate), 0);
    ReadFrames(m_wave, 3); // 0, 4, 8: the first two input frames are read
    ASSERT_EQ(next.OpenRead(slow, kRate), 0);
    next.SetReadPos(m_wave.GetReadPos());
    // The second reader starts at the third input frame, 24, and interpolates from silence again:
    // 0, 12, 24. The first reader would have come from 16.
    EXPECT_EQ(ReadFrames(next, 4), Both({0, 12, 24, 0}));
}

TEST_F(WaveReader, StrayReadPositionsStayInsideTheData)
{
    ASSERT_EQ(m_wave.OpenRead(Write(fixture::BuildWav(2, kRate, 16, {5, 6, 7, 8})), kRate), 0);
    // A negative position is held at the start of the data, so the first frame is read.
    m_wave.SetReadPos(-3);
    EXPECT_EQ(ReadFrames(m_wave, 1), (std::vector<std::pair<int, int>>{{5, 6}}));
    // A position far past the data gives silence.
    m_wave.SetReadPos(INT64_MAX);
    EXPECT_EQ(ReadFrames(m_wave, 1), (std::vector<std::pair<int, int>>{{0, 0}}));
}

// Which chunk layouts an input may have. Every accepted case holds the 16-bit stereo
// frames (1234, -1234), (-5, 5).
TEST_F(WaveReader, ChunkLayoutsAreAcceptedOrRefused)
{
    using fixture::MakeChunk;
    const Bytes fmt = MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16));
    const Bytes data = MakeChunk("data", fixture::SampleBytes({1234, -1234, -5, 5}, 16));
    const Bytes fact = MakeChunk("fact", {0, 0, 0, 0});
    const Bytes list = MakeChunk("LIST", {'I', 'N', 'F', 'O', 'x'}); // odd: padded
    // Builds a format chunk with tag 0xFFFE and the given sub-format byte in the tail copied in at
    // offset 16, then cuts the payload to `size` bytes.
    auto extensible = [](uint8_t subFormat, int size) {
        Bytes payload = fixture::FormatPayload(2, kRate, 16, 24, 0xFFFE);
        const Bytes tail = {22, 0, 16,   0, 3,    0, 0, 0,    subFormat, 0,    0,    0,
                            0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0,         0x38, 0x9B, 0x71};
        std::copy(tail.begin(), tail.end(), payload.begin() + 16);
        payload.resize(static_cast<size_t>(size));
        return MakeChunk("fmt ", payload);
    };
    // Rewrites the four little-endian size bytes that follow the chunk id.
    auto withSize = [](Bytes chunk, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            chunk[4 + i] = static_cast<uint8_t>(size >> (8 * i));
        return chunk;
    };
    // A format chunk with an odd size of 17, written without or with a pad byte after it. The
    // cases below accept the unpadded one and refuse the padded one.
    const Bytes odd17 = MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16, 1), false);
    const Bytes odd17Padded = MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16, 1), true);

    struct Case
    {
        const char* name;
        std::vector<Bytes> chunks;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"format, data", {fmt, data}, true},
        {"format, fact of 4 bytes, data", {fmt, fact, data}, true},
        {"a chunk before the format chunk", {list, fmt, data}, true},
        {"chunks around the fact chunk", {fmt, list, fact, MakeChunk("JUNK", {}), data}, true},
        {"format chunk of 18 bytes",
         {MakeChunk("fmt ", fixture::FormatPayload(2, kRate, 16, 2)), data},
         true},
        {"odd format size is followed without a pad byte", {odd17, data}, true},
        {"a pad byte after an odd format chunk", {odd17Padded, data}, false},
        {"EXTENSIBLE with the PCM sub-format", {extensible(1, 40), data}, true},
        {"EXTENSIBLE with the float sub-format", {extensible(3, 40), data}, false},
        {"EXTENSIBLE shorter than 40 bytes", {extensible(1, 22), data}, false},
        {"data before the format chunk", {data, fmt, data}, false},
        {"no data chunk", {fmt, list}, false},
        {"no format chunk", {list, data}, false},
        {"fact before the format chunk", {fact, fmt, data}, false},
        {"two fact chunks", {fmt, fact, fact, data}, false},
        {"fact of 8 bytes", {fmt, MakeChunk("fact", Bytes(8, 0)), data}, false},
        {"two format chunks", {fmt, fmt, data}, false},
        {"unknown chunk claiming 0xFFFFFFFF bytes", {fmt, withSize(list, 0xFFFFFFFF), data}, false},
        {"format chunk claiming 0xFFFFFFFF bytes", {withSize(fmt, 0xFFFFFFFF), data}, false},
        {"format chunk claiming 0 bytes", {withSize(fmt, 0), data}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused file returns 1 and leaves the object closed; the check below that follows
        // confirms this.
        const int result = m_wave.OpenRead(Write(fixture::BuildRiff(c.chunks)), kRate);
        EXPECT_EQ(result, c.accepted ? 0 : 1);
        EXPECT_EQ(m_wave.IsOpen(), c.accepted);
        // Each accepted layout holds the same two frames, so one expectation serves all of them.
        if (c.accepted && result == 0) {
            EXPECT_EQ(m_wave.GetFrameCount(), 2u);
            const std::vector<std::pair<int, int>> expected = {{1234, -1234}, {-5, 5}, {0, 0}};
            EXPECT_EQ(ReadFrames(m_wave, 3), expected);
        }
    }
}

TEST_F(WaveReader, FormatRulesRefuseWhatCannotBeDelivered)
{
    struct Case
    {
        const char* name;
        int tag, channels, rate, bits;
    };
    // Formats that are refused: tag 3, no channels or 3 channels, a rate above the target, 8000
    // Hz, and 24 or 12 bits.
    const std::vector<Case> cases = {
        {"float samples", 3, 2, kRate, 16}, {"no channels", 1, 0, kRate, 16},
        {"3 channels", 1, 3, kRate, 16},    {"48000 Hz", 1, 2, 48000, 16},
        {"8000 Hz", 1, 1, 8000, 8},         {"24 bits", 1, 2, kRate, 24},
        {"12 bits", 1, 1, kRate, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data holds 12 zero bytes, so a refusal can come only from the format fields.
        const Bytes file = fixture::BuildRiff(
            {fixture::MakeChunk("fmt ",
                                fixture::FormatPayload(c.channels, c.rate, c.bits, 0, c.tag)),
             fixture::MakeChunk("data", Bytes(12, 0))});
        EXPECT_EQ(m_wave.OpenRead(Write(file), kRate), 1);
        EXPECT_FALSE(m_wave.IsOpen());
    }
}

TEST_F(WaveReader, TruncatedOrForeignHeadersAreRefused)
{
    // 44 header bytes and two 16-bit samples: 48 bytes in all.
    const Bytes good = fixture::BuildWav(2, kRate, 16, {1, 2});
    Bytes riffx = good;
    riffx[3] = 'X';
    Bytes avi = good;
    std::copy_n("AVI ", 4, avi.begin() + 8);
    std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty file", {}},
        {"RIFFX byte order", riffx},
        {"not WAVE", avi},
    };
    // Cut before the first data byte: inside "RIFF", the format fields, the data header.
    for (size_t length : {3, 11, 15, 30, 39, 43})
        cases.emplace_back("truncated header", Bytes(good.begin(), good.begin() + length));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(std::string(name) + ", " + std::to_string(bytes.size()) + " bytes");
        EXPECT_EQ(m_wave.OpenRead(Write(bytes), kRate), 1);
        EXPECT_FALSE(m_wave.IsOpen());
    }
    // The 44-byte header claims 4 data bytes that are missing, and the file still opens.
    EXPECT_EQ(m_wave.OpenRead(Write(Bytes(good.begin(), good.begin() + 44)), kRate), 0)
        << "a header with its data cut off is still a valid file";
}

TEST_F(WaveReader, PathsThatAreNoReadableFileAreRefused)
{
    const std::string file = Write(fixture::BuildWav(1, kRate, 16, {1}));
    const std::string fifo = m_dir.Path("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The paths are a missing file, a directory, a FIFO, a path below a regular file, a device,
    // and the empty string.
    for (const std::string& path :
         {m_dir.Path("missing.wav"), m_dir.Root().string(), fifo, file + "/inside.wav",
          std::string("/dev/zero"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_wave.OpenRead(path, kRate), 1);
        EXPECT_FALSE(m_wave.IsOpen());
    }
    // After the refusals a read still returns 0 and overwrites the frame with silence.
    Frame f{3, 3};
    EXPECT_EQ(m_wave.ReadFrame(f), 0);
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(m_wave.OpenRead(file, kRate), 0) << "the object stays usable after refusals";
}

TEST_F(WaveReader, FileWithoutReadPermissionIsRefused)
{
    // Skipped for root, since root can read a file whatever its permissions.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const std::string path = Write(fixture::BuildWav(1, kRate, 16, {1}));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(m_wave.OpenRead(path, kRate), 1);
}

// Readers share a file; the output writer shuts them out and they shut it out.
TEST_F(WaveReader, FileBeingWrittenCannotBeRead)
{
    const std::string path = Write(fixture::BuildWav(1, kRate, 16, {1}));
    CWaveFile writer;
    ASSERT_EQ(writer.CreateWrite(m_dir.Path("out.wav"), kRate), 0);
    // A file held by the writer cannot be opened for reading until the writer is closed.
    EXPECT_EQ(m_wave.OpenRead(m_dir.Path("out.wav"), kRate), 1);
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_EQ(m_wave.OpenRead(m_dir.Path("out.wav"), kRate), 0);

    CWaveFile other;
    ASSERT_EQ(m_wave.OpenRead(path, kRate), 0);
    EXPECT_EQ(other.OpenRead(path, kRate), 0) << "two readers share a file";
    EXPECT_EQ(writer.CreateWrite(path, kRate), 1);
    // 46 bytes is the 44-byte header plus the one 16-bit sample, so the refused CreateWrite left
    // the input whole.
    EXPECT_EQ(fixture::ReadBytes(path).size(), 46u) << "a refused writer must not cut the input";
}

TEST_F(WaveReader, ObjectCanBeReopenedOnAnotherFile)
{
    const std::string a = m_dir.Write("a.wav", fixture::BuildWav(1, 22050, 16, {100, 200}));
    const std::string b = m_dir.Write("b.wav", fixture::BuildWav(2, kRate, 8, {255, 0}));
    ASSERT_EQ(m_wave.OpenRead(a, kRate), 0);
    ReadFrames(m_wave, 1);
    ASSERT_EQ(m_wave.OpenRead(b, kRate), 0);
    // Reopening takes the new file's rate, and b at the target rate needs no interpolation.
    EXPECT_EQ(m_wave.GetSampleRate(), kRate);
    EXPECT_EQ(ReadFrames(m_wave, 2), (std::vector<std::pair<int, int>>{{32767, -32767}, {0, 0}}));
    EXPECT_EQ(m_wave.Close(), 0);
    // A second Close on a closed object also returns 0.
    EXPECT_EQ(m_wave.Close(), 0);
    ASSERT_EQ(m_wave.OpenRead(a, kRate), 0);
    // Reopened on a, the interpolation again starts from silence: 0, 50, 100.
    EXPECT_EQ(ReadFrames(m_wave, 4), Both({0, 50, 100, 0}));
}

} // namespace
