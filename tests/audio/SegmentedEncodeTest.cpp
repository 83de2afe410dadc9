#include "audio/EncoderSink.h"
#include "audio/FrameSource.h"
#include "audio/OutputFormat.h"
#include "engine/measure/FileBeat.h"
#include "support/FfmpegDecode.h"
#include "support/FileSizeLimit.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using fixture::DecodeAudioFile;
using fixture::DecodedAudio;

namespace {

constexpr int kRate = 44100;
constexpr double kCarrier = 150.0;
constexpr double kBeat = 7.0;
const std::vector<CuePoint> kCues = {{0, "First"}, {5 * kRate, "Second"}};
const OutputTags kTags = {"Segments", "Velmira Mixer: carrier 150 Hz, flat 7 Hz beat"};

// The lossy formats their encoders code in segments.
std::vector<const OutputFormat*> SegmentedFormats()
{
    std::vector<const OutputFormat*> formats;
    for (const OutputFormat& format : OutputFormat::All())
        if (format.lossy && format.segmentFrames != 0)
            formats.push_back(&format);
    return formats;
}

// A beat under music that moves: the carrier on the left, carrier + beat on the right, and
// a drum-like burst of decaying noise every 0.3 s over a chord that swells, so that the
// encoders switch to short blocks and spend bits unevenly, joins included.
std::vector<float> BeatUnderMusic(uint64_t frames)
{
    const double pi = std::numbers::pi;
    std::vector<float> out(2 * frames);
    uint32_t seed = 1;
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double since = std::fmod(t, 0.3);
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
        const double drum = 0.2 * std::exp(-since * 40) * noise;
        const double swell = 0.05 * (1 + std::sin(2 * pi * 0.1 * t));
        const double chord = swell * (std::sin(2 * pi * 440 * t) + std::sin(2 * pi * 554.4 * t));
        out[2 * n] = static_cast<float>(0.2 * std::sin(2 * pi * kCarrier * t) + chord + drum);
        out[2 * n + 1] =
            static_cast<float>(0.2 * std::sin(2 * pi * (kCarrier + kBeat) * t) + chord - drum);
    }
    return out;
}

// The samples a file of `frames` frames of the mix decodes to at `rate` (Opus decodes at
// 48 kHz).
uint64_t AtRate(uint64_t frames, int rate)
{
    return static_cast<uint64_t>(std::llround(static_cast<double>(frames) * rate / kRate));
}

// The file decodes to the mix's exact length, as FFmpeg's decoder and as the program's own
// reader count it. FFmpeg's MP4 reader (5.1) keeps the AAC encoder's padding at the end (up to
// one frame); the edit list, which the program's reader and players honour, holds the length.
void ExpectExactLength(const std::string& path, const DecodedAudio& decoded, uint64_t frames)
{
    const uint64_t expected = AtRate(frames, decoded.rate);
    if (decoded.codec == "aac") {
        EXPECT_GE(decoded.left.size(), expected);
        EXPECT_LT(decoded.left.size(), expected + 1024);
    } else {
        EXPECT_EQ(decoded.left.size(), expected);
    }
    SourceFailure failure;
    const std::unique_ptr<FrameSource> source = OpenFrameSource(path, failure);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFrameCount(), frames);
}

class SegmentedMix : public ::testing::Test
{
protected:
    // `frames` of the music planned at `planned` frames, on `threads` threads (or with one
    // encoder from start to end), finished.
    std::string Write(const OutputFormat& format, uint64_t planned, uint64_t frames, int threads,
                      bool segmented, const std::string& name) const
    {
        const std::string path = m_dir.Path(name + format.extension);
        const std::vector<float>& music = Music(planned);
        EncoderSink sink(format, format.quality.defaultValue, threads, segmented);
        EXPECT_EQ(sink.Create(path, kRate, planned, kCues, kTags), 0) << sink.GetError();
        // In pieces that are no whole number of blocks or segments.
        for (uint64_t at = 0; at < frames; at += 7777)
            EXPECT_EQ(
                sink.WriteFloatFrames(music.data() + 2 * at, std::min<uint64_t>(7777, frames - at)),
                0);
        EXPECT_EQ(sink.Finish(frames), 0) << sink.GetError();
        EXPECT_EQ(sink.Close(), 0);
        return path;
    }

    static const std::vector<float>& Music(uint64_t frames)
    {
        static std::vector<float> music;
        if (music.size() < 2 * frames)
            music = BeatUnderMusic(frames);
        return music;
    }

    fixture::TempDir m_dir;
};

// Every job count makes the same bytes, and the file plays the mix's exact length, for a
// mix that ends in its first segment, on a segment's end, a frame past it, in the overlap
// before the next one, and a few segments long, also when it is cut short (a cancel).
TEST_F(SegmentedMix, SameBytesAtEveryJobCountAndExactLength)
{
    for (const OutputFormat* format : SegmentedFormats()) {
        const uint64_t segment = format->segmentFrames;
        const uint64_t preRoll = format->segmentPreRoll;
        struct Case
        {
            uint64_t planned;
            uint64_t frames;
        };
        const Case cases[] = {
            {segment / 3, segment / 3},
            {segment, segment},
            {segment + 1, segment + 1},
            {2 * segment - preRoll / 2, 2 * segment - preRoll / 2},
            {2 * segment + segment / 2, 2 * segment + segment / 2},
            {2 * segment + segment / 2, segment + segment / 4},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format->name) + ", " + std::to_string(c.frames) + " of " +
                         std::to_string(c.planned) + " frames");
            const fixture::Bytes one =
                fixture::ReadBytes(Write(*format, c.planned, c.frames, 1, true, "one"));
            for (const int threads : {2, 3, 8})
                EXPECT_TRUE(fixture::ReadBytes(
                                Write(*format, c.planned, c.frames, threads, true, "many")) == one)
                    << threads << " threads";
            const std::string path = m_dir.Path(std::string("one") + format->extension);
            const DecodedAudio decoded = DecodeAudioFile(path);
            ExpectExactLength(path, decoded, c.frames);
            EXPECT_EQ(decoded.title, kTags.title);
            EXPECT_EQ(decoded.chapters.size(), c.frames > kCues[1].frame ? 2u : 1u);
        }
    }
}

// Decoded, the joined stream differs from one encoder's no more at its joins than elsewhere:
// the largest difference within 5 ms of a join is at most 1.5 times the typical largest
// difference of 10 ms away from them. The beat check finds the one-encoder file's figures.
TEST_F(SegmentedMix, JoinsAreInaudibleAndKeepTheBeat)
{
    for (const OutputFormat* format : SegmentedFormats()) {
        SCOPED_TRACE(format->name);
        const uint64_t segment = format->segmentFrames;
        const uint64_t frames = 3 * segment + segment / 2;
        const std::string joined = Write(*format, frames, frames, 3, true, "joined");
        const std::string whole = Write(*format, frames, frames, 1, false, "whole");
        const DecodedAudio a = DecodeAudioFile(joined);
        const DecodedAudio b = DecodeAudioFile(whole);
        ExpectExactLength(joined, a, frames);
        ExpectExactLength(whole, b, frames);
        ASSERT_EQ(a.left.size(), b.left.size());

        // At the decoded rate.
        const uint64_t length = AtRate(segment, a.rate);
        const size_t kSpan = static_cast<size_t>(a.rate / 200); // 5 ms
        std::vector<double> away;
        double atJoins = 0.0;
        for (size_t from = 0; from + 2 * kSpan <= a.left.size(); from += 2 * kSpan) {
            double largest = 0.0;
            for (size_t n = from; n < from + 2 * kSpan; ++n)
                largest = std::max({largest, std::fabs(double{a.left[n]} - b.left[n]),
                                    std::fabs(double{a.right[n]} - b.right[n])});
            const size_t middle = from + kSpan;
            const uint64_t nearest = (middle + length / 2) / length * length;
            const uint64_t distance = middle > nearest ? middle - nearest : nearest - middle;
            if (nearest != 0 && distance < 2 * kSpan)
                atJoins = std::max(atJoins, largest);
            else if (nearest == 0 || distance > 20 * kSpan)
                away.push_back(largest);
        }
        std::nth_element(away.begin(), away.begin() + away.size() / 2, away.end());
        const double typical = away[away.size() / 2];
        std::printf("%s: largest difference at joins %.5f, typical away %.5f\n", format->name,
                    atJoins, typical);
        EXPECT_LE(atJoins, 1.5 * typical);

        const FileBeat joinedBeat = CheckFileBeat(joined, {});
        const FileBeat wholeBeat = CheckFileBeat(whole, {});
        ASSERT_TRUE(joinedBeat.Checked());
        ASSERT_TRUE(wholeBeat.Checked());
        ASSERT_EQ(joinedBeat.windows.size(), wholeBeat.windows.size());
        for (size_t k = 0; k < joinedBeat.windows.size(); ++k) {
            const BeatWindow& x = joinedBeat.windows[k];
            const BeatWindow& y = wholeBeat.windows[k];
            SCOPED_TRACE(x.time);
            ASSERT_EQ(x.form.has_value(), y.form.has_value());
            if (!x.form)
                continue;
            EXPECT_NEAR(x.beatHz, y.beatHz, 0.01);
            EXPECT_NEAR(x.carrierLeftHz, y.carrierLeftHz, 0.01);
            EXPECT_NEAR(x.carrierRightHz, y.carrierRightHz, 0.01);
        }
    }
}

// A disk that fills up while the segments are written: the failure reaches Finish with the
// file's reason, whatever thread wrote.
TEST_F(SegmentedMix, FullDiskIsReportedWithItsReason)
{
    for (const OutputFormat* format : SegmentedFormats()) {
        SCOPED_TRACE(format->name);
        const uint64_t frames = 2 * format->segmentFrames;
        const std::vector<float>& music = Music(frames);
        EncoderSink sink(*format, format->quality.defaultValue, 3);
        {
            const fixture::FileSizeLimit full(64 * 1024);
            ASSERT_TRUE(full.Active());
            ASSERT_EQ(sink.Create(m_dir.Path(std::string("full") + format->extension), kRate,
                                  frames, kCues, kTags),
                      0);
            sink.WriteFloatFrames(music.data(), frames);
            EXPECT_EQ(sink.Finish(frames), 1);
        }
        EXPECT_EQ(sink.GetError(), EFBIG);
        EXPECT_EQ(sink.Close(), 0);
    }
}

} // namespace
