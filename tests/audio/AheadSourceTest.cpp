/*
 * Each test opens an audio file through OpenFrameSource and wraps one source in an AheadSource,
 * which reads on a thread of its own. It then checks that source against a second one read
 * directly from the same file. The first test encodes a tone in several formats and damages or
 * cuts some files after their frames are counted. It then compares the two sources read by read at
 * several read sizes: each read's error and frames, the delivered count, and finally the failure
 * and concealed packets. The second test makes short reads and destroys the AheadSource with most
 * of a long file still unread.
 */
#include "audio/AheadSource.h"
#include "audio/FrameSource.h"
#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using fixture::AudioFormat;

namespace {

constexpr int kRate = FrameSource::kRate;

// The frame count goes through SourceOptions.knownFrames; the default 0 is used when the intact
// file is first opened to count its frames.
std::unique_ptr<FrameSource> Open(const std::string& path, uint64_t knownFrames = 0)
{
    SourceOptions options;
    options.knownFrames = knownFrames;
    SourceFailure failure;
    auto source = OpenFrameSource(path, failure, options);
    EXPECT_NE(source, nullptr) << path;
    return source;
}

} // namespace

// Read ahead on its own thread, a source gives what it gives read directly, read after read,
// whatever the reads' sizes: the frames, a failure after the same frames (music lost in a
// damaged middle, a file cut after its length was counted), the frames delivered, silence
// past the end.
TEST(AheadSource, ReadsAsTheSourceItselfReads)
{
    fixture::TempDir dir;
    const struct
    {
        const char* file;
        AudioFormat format;
        int seconds;
        bool damaged;
        bool cut;
    } cases[] = {
        {"resampled.flac", {"flac", "flac", 48000}, 3, false, false},
        {"lossy.mp3", {"mp3", "libmp3lame"}, 2, false, false},
        {"lossy.ogg", {"ogg", "libvorbis", kRate, 1}, 2, false, false},
        {"damaged.flac", {"flac", "flac"}, 4, true, false},
        {"cut.flac", {"flac", "flac"}, 4, false, true},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.file);
        ASSERT_EQ(fixture::EncodeAudio(path, c.format,
                                       fixture::ToneSamples(c.format.rate * c.seconds,
                                                            c.format.channels, c.format.rate)),
                  "");
        // The frames are counted before the bytes are damaged, so for the cut file the count later
        // given to both sources is more than the file still holds.
        const uint64_t whole = Open(path)->GetFrameCount();
        fixture::Bytes bytes = fixture::ReadBytes(path);
        if (c.damaged)
            for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i)
                bytes[i] = static_cast<uint8_t>(i * 7919 >> 3);
        if (c.cut)
            bytes.resize(bytes.size() / 2);
        fixture::WriteBytes(path, bytes);
        // Read sizes range from a single frame to 100000 frames, so both sources are compared at
        // every size.
        for (const size_t size : {size_t{1}, size_t{333}, size_t{4096}, size_t{100000}}) {
            SCOPED_TRACE(std::string(c.file) + ", reads of " + std::to_string(size));
            // Both sources are opened with the same known count so their frame counts agree before
            // any read.
            const auto direct = Open(path, whole);
            AheadSource ahead(Open(path, whole));
            ASSERT_EQ(ahead.GetFrameCount(), direct->GetFrameCount());
            std::vector<Frame> expected(size);
            std::vector<Frame> got(size);
            // The loop runs to two reads past the counted frames, so at least one read lies wholly
            // past the end and must match the direct source's silence there.
            for (uint64_t read = 0; read < whole + 2 * size; read += size) {
                const SourceError error = direct->Read(expected.data(), size);
                // Errors are compared on every call, not only at the end, so a failure must appear
                // on the same read in both sources.
                ASSERT_EQ(ahead.Read(got.data(), size), error) << "at " << read;
                ASSERT_EQ(std::memcmp(got.data(), expected.data(), size * sizeof(Frame)), 0)
                    << "at " << read;
                ASSERT_EQ(ahead.GetDelivered(), direct->GetDelivered());
            }
            EXPECT_EQ(ahead.GetFailure().error, direct->GetFailure().error);
            EXPECT_EQ(ahead.GetFailure().atFrame, direct->GetFailure().atFrame);
            EXPECT_EQ(ahead.GetConcealedPackets(), direct->GetConcealedPackets());
            // This checks that the damage took effect: damaged and cut files end Unreadable, and
            // the intact ones end with no failure.
            EXPECT_EQ(direct->GetFailure().error,
                      c.damaged || c.cut ? SourceError::Unreadable : SourceError::None);
        }
    }
}

// A reader that stops early lets the thread go at once, however much is left to read.
TEST(AheadSource, StopsWithTheReader)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("long.flac");
    ASSERT_EQ(
        fixture::EncodeAudio(path, {"flac", "flac"}, fixture::ToneSamples(kRate * 20, 2, kRate)),
        "");
    // Read sizes are none, a few frames and three blocks. Each AheadSource is destroyed at the end
    // of its iteration with most of 20 seconds unread, so a thread that did not stop would hang
    // the test.
    for (const size_t read : {size_t{0}, size_t{10}, AheadSource::kBlockFrames * 3}) {
        AheadSource ahead(Open(path));
        std::vector<Frame> frames(read);
        EXPECT_EQ(ahead.Read(frames.data(), frames.size()), SourceError::None);
    }
}
