#include "audio/EncoderSink.h"
#include "audio/FrameSource.h"
#include "audio/OutputFormat.h"
#include "audio/OutputSink.h"
#include "support/EncodedCheck.h"
#include "support/FileSizeLimit.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using fixture::Beat;
using fixture::Chapter;
using fixture::DecodeAudioFile;
using fixture::DecodedAudio;
using FormatCase = fixture::EncodedFormatCase;
using fixture::kAacFrameSeconds;
using fixture::kEncodedFormatCases;

namespace {

constexpr int kRate = 44100;
constexpr uint64_t kFrames = 3 * kRate;
constexpr double kSeconds = 3.0;
constexpr double kCarrier = 150.0;
constexpr double kBeat = 7.0;
// One entry a second.
const std::vector<CuePoint> kCues = {
    {0, "Morning"}, {kRate, "Zweites Stück"}, {2 * kRate, "Third"}};
const std::vector<Chapter> kChapters = {{0, "Morning"}, {1000, "Zweites Stück"}, {2000, "Third"}};
const OutputTags kTags = {"Evening — a test mix", "Velmira Mixer: carrier 150 Hz, flat 7 Hz beat"};

// A flat beat under near-silent music: the carrier on the left, carrier + beat on the
// right, each at -12 dBFS, and quiet tones (-45 dBFS) that differ between the channels.
std::vector<Frame> BeatUnderQuietMusic(uint64_t frames)
{
    const double pi = std::numbers::pi;
    std::vector<Frame> out(frames);
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double left = 0.25 * std::sin(2 * pi * kCarrier * t) +
                            0.0056 * (std::sin(2 * pi * 440 * t) + std::sin(2 * pi * 1320 * t));
        const double right =
            0.25 * std::sin(2 * pi * (kCarrier + kBeat) * t) + 0.0056 * std::sin(2 * pi * 660 * t);
        out[n] = {static_cast<int16_t>(std::lrint(left * 32767)),
                  static_cast<int16_t>(std::lrint(right * 32767))};
    }
    return out;
}

std::vector<float> Channel(const std::vector<Frame>& frames, bool right)
{
    std::vector<float> out;
    for (const Frame& f : frames)
        out.push_back(static_cast<float>(right ? f.right : f.left) / 32768.0f);
    return out;
}

// Two seconds from the middle, clear of the encoders' first and last frames.
Beat MeasureBeat(const std::vector<float>& left, const std::vector<float>& right, int rate)
{
    return fixture::MeasureBeat(left, right, rate, kCarrier, kBeat, static_cast<size_t>(rate / 2),
                                static_cast<size_t>(2 * rate));
}

const Beat& SourceBeat()
{
    static const Beat beat = [] {
        const std::vector<Frame> frames = BeatUnderQuietMusic(kFrames);
        return MeasureBeat(Channel(frames, false), Channel(frames, true), kRate);
    }();
    return beat;
}

std::string Describe(const FormatCase& c, double quality)
{
    return std::string(OutputFormat::Of(c.codec).name) + " at quality " + std::to_string(quality);
}

class EncodedMix : public ::testing::Test
{
protected:
    std::string PathFor(const OutputFormat& format) const
    {
        return m_dir.Path(std::string("mix") + format.extension);
    }

    // The mix planned at kFrames, of which `written` frames are written and finished.
    std::string Write(const OutputFormat& format, double quality, uint64_t written) const
    {
        const std::string path = PathFor(format);
        EncoderSink sink(format, quality);
        EXPECT_EQ(sink.Create(path, kRate, kFrames, kCues, kTags), 0) << sink.GetError();
        for (const Frame& f : BeatUnderQuietMusic(written))
            EXPECT_EQ(sink.WriteFrame(f), 0);
        EXPECT_EQ(sink.Finish(written), 0) << sink.GetError();
        EXPECT_EQ(sink.Close(), 0);
        return path;
    }

    fixture::TempDir m_dir;
};

// Every lossy format at its default quality and at either end of its range: the file
// decodes to the mix's length with its chapters, title and comment, and the beat comes
// through as the source has it.
TEST_F(EncodedMix, KeepsLengthChaptersTagsAndTheBeatAtEveryQuality)
{
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        const QualityScale& scale = format.quality;
        for (const double quality : {scale.defaultValue, scale.minimum, scale.maximum}) {
            SCOPED_TRACE(Describe(c, quality));
            const DecodedAudio decoded = DecodeAudioFile(Write(format, quality, kFrames));
            EXPECT_EQ(decoded.codec, c.decodedCodec);
            EXPECT_EQ(decoded.channels, 2);
            fixture::ExpectEncodedLength(c, decoded, kSeconds);
            fixture::ExpectEncodedChapters(c, decoded, kChapters, kSeconds);
            EXPECT_EQ(decoded.title, kTags.title);
            EXPECT_EQ(decoded.comment, kTags.comment);

            fixture::ExpectSameBeat(MeasureBeat(decoded.left, decoded.right, decoded.rate),
                                    SourceBeat());
        }
    }
}

// A run cancelled half-way (Finish with fewer frames than planned) leaves a complete file
// of the frames written, with the chapters it reached; one cancelled before its first
// frame is still a file FFmpeg opens.
TEST_F(EncodedMix, CutShortIsCompleteWithTheChaptersItReached)
{
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        SCOPED_TRACE(format.name);
        const DecodedAudio half =
            DecodeAudioFile(Write(format, format.quality.defaultValue, kFrames / 2));
        EXPECT_EQ(half.codec, c.decodedCodec);
        fixture::ExpectEncodedLength(c, half, kSeconds / 2);
        fixture::ExpectEncodedChapters(c, half, {kChapters[0], kChapters[1]}, kSeconds / 2);
        EXPECT_EQ(half.title, kTags.title);

        const DecodedAudio none = DecodeAudioFile(Write(format, format.quality.defaultValue, 0));
        EXPECT_EQ(none.codec, c.decodedCodec);
        EXPECT_LE(none.Seconds(), kAacFrameSeconds);
    }
}

// Frames given in floating point (full scale 1.0) follow those given as 16-bit frames in
// order; the same values either way encode to the same sound.
TEST_F(EncodedMix, FloatFramesFollowSixteenBitFramesInOrder)
{
    const std::vector<Frame> frames = BeatUnderQuietMusic(kFrames);
    std::vector<float> samples;
    for (const Frame& f : frames) {
        samples.push_back(static_cast<float>(f.left) / 32768.0f);
        samples.push_back(static_cast<float>(f.right) / 32768.0f);
    }
    // Not a whole number of the sink's blocks, so frames wait in a block when floats come.
    const size_t half = kFrames / 2 + 7;
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        SCOPED_TRACE(format.name);
        const DecodedAudio sixteen =
            DecodeAudioFile(Write(format, format.quality.defaultValue, kFrames));

        const std::string path = PathFor(format);
        EncoderSink sink(format, format.quality.defaultValue);
        ASSERT_TRUE(sink.TakesFloat());
        ASSERT_EQ(sink.Create(path, kRate, kFrames, kCues, kTags), 0);
        ASSERT_EQ(sink.WriteFrames(frames.data(), half), half);
        ASSERT_EQ(sink.WriteFloatFrames(samples.data() + 2 * half, kFrames - half), 0);
        ASSERT_EQ(sink.Finish(kFrames), 0);
        ASSERT_EQ(sink.Close(), 0);
        const DecodedAudio mixed = DecodeAudioFile(path);
        EXPECT_TRUE(mixed.left == sixteen.left);
        EXPECT_TRUE(mixed.right == sixteen.right);
    }
}

// The same mix makes the same bytes every time, a second apart too (MP4 keeps times, Ogg a
// stream serial number), whole and as a cut-short file whose chapters are rewritten.
TEST_F(EncodedMix, SameMixRepeatsExactly)
{
    for (const uint64_t written : {kFrames, kFrames / 2}) {
        std::vector<fixture::Bytes> first;
        for (const FormatCase& c : kEncodedFormatCases)
            first.push_back(
                fixture::ReadBytes(Write(OutputFormat::Of(c.codec),
                                         OutputFormat::Of(c.codec).quality.defaultValue, written)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        for (size_t k = 0; k < std::size(kEncodedFormatCases); ++k) {
            const OutputFormat& format = OutputFormat::Of(kEncodedFormatCases[k].codec);
            SCOPED_TRACE(std::string(format.name) + ", frames " + std::to_string(written));
            EXPECT_TRUE(fixture::ReadBytes(Write(format, format.quality.defaultValue, written)) ==
                        first[k]);
        }
    }
}

// A playlist of more entries than Vorbis comments can number: MP3 and M4A hold every chapter;
// Ogg Vorbis and Opus the first 999, as FLAC does.
TEST_F(EncodedMix, ChaptersPastTheThreeDigitNumbers)
{
    std::vector<CuePoint> cues;
    for (uint64_t k = 0; k < 1001; ++k)
        cues.push_back({k * 128, "Entry " + std::to_string(k + 1)});
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        SCOPED_TRACE(format.name);
        const std::string path = PathFor(format);
        {
            EncoderSink sink(format, format.quality.defaultValue);
            ASSERT_EQ(sink.Create(path, kRate, kFrames, cues, kTags), 0);
            const std::vector<Frame> frames = BeatUnderQuietMusic(kFrames);
            ASSERT_EQ(sink.WriteFrames(frames.data(), frames.size()), frames.size());
            ASSERT_EQ(sink.Finish(kFrames), 0);
        }
        const DecodedAudio decoded = DecodeAudioFile(path);
        const size_t held = std::min(cues.size(), format.MaxChapters());
        EXPECT_EQ(held, format.codec == OutputCodec::Mp3 || format.codec == OutputCodec::Aac
                            ? 1001u
                            : 999u);
        ASSERT_EQ(decoded.chapters.size(), held);
        EXPECT_EQ(decoded.chapters.back().title, cues[held - 1].label);
        EXPECT_NEAR(decoded.chapters.back().startMs, (held - 1) * 128 * 1000.0 / kRate, 1);
    }
}

// The M4A's edit list gives the mix's length to the frame, not rounded to milliseconds, and
// the program reads it back so: the encoder's padding is no music.
TEST_F(EncodedMix, M4aRecordsItsLengthToTheFrame)
{
    const OutputFormat& format = OutputFormat::Of(OutputCodec::Aac);
    for (const uint64_t frames : {uint64_t{kRate + 4}, uint64_t{132300}}) {
        SCOPED_TRACE(frames);
        const std::string path = PathFor(format);
        {
            EncoderSink sink(format, format.quality.defaultValue);
            ASSERT_EQ(sink.Create(path, kRate, frames, kCues, kTags), 0);
            const std::vector<Frame> mix = BeatUnderQuietMusic(frames);
            ASSERT_EQ(sink.WriteFrames(mix.data(), mix.size()), mix.size());
            ASSERT_EQ(sink.Finish(frames), 0);
        }
        const fixture::Bytes bytes = fixture::ReadBytes(path);
        const auto find = [&bytes](const char* tag) {
            const auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
            EXPECT_NE(at, bytes.end()) << tag;
            return static_cast<size_t>(at - bytes.begin()) + 4;
        };
        const auto u32 = [&bytes](size_t at) {
            return uint64_t{bytes[at]} << 24 | uint64_t{bytes[at + 1]} << 16 |
                   uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        // mvhd: version and flags, two times, the time scale; elst (version 0): version and
        // flags, the entry count, the first entry's duration in the movie's time scale.
        const uint64_t scale = u32(find("mvhd") + 12);
        const uint64_t duration = u32(find("elst") + 8);
        ASSERT_GT(scale, 0u);
        EXPECT_EQ(duration * kRate % scale, 0u) << duration << " / " << scale;
        EXPECT_EQ(duration * kRate / scale, frames) << duration << " / " << scale;

        SourceFailure failure;
        const std::unique_ptr<FrameSource> source = OpenFrameSource(path, failure);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetFrameCount(), frames);
    }
}

// The space an M4A is said to need before it is written is never less than it takes: loud
// noise, which leaves the encoder no bits to spare, at either end of the range and between.
TEST_F(EncodedMix, M4aSizeEstimateIsOnTheSafeSide)
{
    const OutputFormat& format = OutputFormat::Of(OutputCodec::Aac);
    const uint64_t frames = 20 * kRate;
    std::vector<Frame> noise(frames);
    uint32_t seed = 12345;
    for (Frame& f : noise) {
        seed = seed * 1664525u + 1013904223u;
        f = {static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768),
             static_cast<int16_t>(static_cast<int32_t>(seed & 0xFFFF) - 32768)};
    }
    for (const double quality :
         {format.quality.minimum, format.quality.defaultValue, format.quality.maximum}) {
        SCOPED_TRACE(quality);
        const std::string path = PathFor(format);
        {
            EncoderSink sink(format, quality);
            ASSERT_EQ(sink.Create(path, kRate, frames, kCues, kTags), 0);
            ASSERT_EQ(sink.WriteFrames(noise.data(), noise.size()), noise.size());
            ASSERT_EQ(sink.Finish(frames), 0);
        }
        const uint64_t estimate = format.EstimatedBytes(frames, quality);
        const uint64_t size = std::filesystem::file_size(path);
        EXPECT_LE(size, estimate);
        EXPECT_GE(size, estimate * 8 / 10);
    }
}

// A stream (standard output, a pipe) is written without going back: it still decodes to
// about the mix's length (an MP3 without its LAME tag keeps the encoder's delay).
TEST_F(EncodedMix, StreamDecodesWithoutGoingBack)
{
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        SCOPED_TRACE(format.name);
        const std::string path = PathFor(format);
        EncoderSink sink(format, format.quality.defaultValue);
        ASSERT_EQ(sink.CreateStream(path, kRate, kFrames), 0);
        for (const Frame& f : BeatUnderQuietMusic(kFrames))
            ASSERT_EQ(sink.WriteFrame(f), 0);
        ASSERT_EQ(sink.Finish(kFrames), 0);
        ASSERT_EQ(sink.Close(), 0);
        const DecodedAudio decoded = DecodeAudioFile(path);
        EXPECT_EQ(decoded.codec, c.decodedCodec);
        EXPECT_NEAR(decoded.Seconds(), kSeconds, 0.1);
    }
}

// An output that cannot be made is refused with its reason, and everything after it fails
// at once instead of waiting for an encoder that never started.
TEST_F(EncodedMix, OutputThatCannotBeCreatedIsRefusedWithItsReason)
{
    struct Case
    {
        const char* what;
        const char* name; // in the test's folder, before the format's extension
        bool belowRange;  // the quality one below the format's range, else its default
        int error;
    };
    const Case cases[] = {
        {"missing folder", "missing/mix", false, ENOENT},
        {"a folder", "folder", false, EISDIR},
        {"quality out of range", "mix", true, EINVAL},
    };
    for (const FormatCase& fc : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(fc.codec);
        std::filesystem::create_directory(m_dir.Path(std::string("folder") + format.extension));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.name) + ", " + c.what);
            const double quality =
                c.belowRange ? format.quality.minimum - 1 : format.quality.defaultValue;
            EncoderSink sink(format, quality);
            const std::string path = m_dir.Path(c.name + std::string(format.extension));
            EXPECT_EQ(sink.Create(path, kRate, kFrames, kCues, kTags), 1);
            EXPECT_EQ(sink.GetError(), c.error);
            const std::vector<Frame> frames = BeatUnderQuietMusic(2 * OutputSink::kBlockFrames);
            EXPECT_LT(sink.WriteFrames(frames.data(), frames.size()), frames.size());
            EXPECT_EQ(sink.Finish(frames.size()), 1);
            EXPECT_EQ(sink.Close(), 0);
        }
    }
}

// A disk that fills up while the encoder writes: the failure reaches the writer or Finish
// with the file's reason, and the file cannot be cut to what was written.
TEST_F(EncodedMix, WriteFailureIsReportedWithItsReason)
{
    for (const FormatCase& c : kEncodedFormatCases) {
        const OutputFormat& format = OutputFormat::Of(c.codec);
        SCOPED_TRACE(format.name);
        EncoderSink sink(format, format.quality.defaultValue);
        {
            const fixture::FileSizeLimit full(8 * 1024);
            ASSERT_TRUE(full.Active());
            ASSERT_EQ(sink.Create(PathFor(format), kRate, kFrames, kCues, kTags), 0);
            const std::vector<Frame> frames = BeatUnderQuietMusic(kFrames);
            sink.WriteFrames(frames.data(), frames.size());
            EXPECT_EQ(sink.Finish(kFrames), 1);
        }
        EXPECT_EQ(sink.GetError(), EFBIG);
        EXPECT_EQ(sink.KeepWrittenFrames(kFrames), -1);
        EXPECT_EQ(sink.Close(), 0);
    }
}

} // namespace
