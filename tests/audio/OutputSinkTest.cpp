/*
 * Checks the output writers: the file name's extension picks the format and the writer class, the
 * format table's size and bitrate estimates, and the bytes the WAV writer produces with and
 * without cues, in plain WAV and in RF64. FLAC must decode to the same frames as WAV and carry the
 * cues as chapters. Each writer is driven in the same order: Create, one WriteFrame per frame,
 * Finish with the count actually written, then Close. FFmpeg decoding confirms that the samples
 * come back unchanged.
 */
#include "audio/OutputSink.h"
#include "audio/EncoderSink.h"
#include "audio/FlacSink.h"
#include "audio/OutputFormat.h"
#include "audio/WavSink.h"
#include "support/FfmpegDecode.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixture::Bytes;
using fixture::Chapter;
using fixture::Decoded;
using fixture::DecodeWithFfmpeg;

namespace {

// The rate given to every writer, and the factor that turns seconds into frames below.
constexpr int kRate = 44100;

// Full-scale corners, then a walk that differs in every frame and channel.
std::vector<Frame> TestFrames(size_t count)
{
    // The full-scale corners come first so that clamping or sign slips at the extremes show up as
    // wrong bytes.
    std::vector<Frame> frames = {{32767, -32768}, {-32768, 32767}, {0, -1}};
    // The products are computed in size_t and the casts keep only the low 16 bits, so successive
    // frames and the two channels differ instead of repeating.
    for (size_t k = frames.size(); k < count; ++k)
        frames.push_back(Frame{static_cast<int16_t>(k * 7919), static_cast<int16_t>(k * -104729)});
    // Trims the three fixed frames when fewer are asked for.
    frames.resize(count);
    return frames;
}

void WriteAll(OutputSink& sink, const std::vector<Frame>& frames)
{
    // ASSERT in a void helper returns only from the helper, so a failed write stops the writing
    // but not the calling test.
    for (const Frame& f : frames)
        ASSERT_EQ(sink.WriteFrame(f), 0);
}

void ExpectSameFrames(const std::vector<Frame>& actual, const std::vector<Frame>& expected)
{
    // The size check comes first so the loop never indexes past either vector; the loop stops at
    // the first differing frame and reports its index.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(actual[k].left, expected[k].left) << "frame " << k;
        ASSERT_EQ(actual[k].right, expected[k].right) << "frame " << k;
    }
}

// Gives each test its own temporary directory; m_dir.Path builds the file paths inside it.
class OutputFolder : public ::testing::Test
{
protected:
    fixture::TempDir m_dir;
};

// The extension chooses the format in any letter case; a name with none of the six is
// no format, and gets the WAV writer (standard output, a device).
TEST(OutputSinkChoice, TheExtensionChoosesTheFormatAndItsWriter)
{
    struct Case
    {
        const char* name;
        const char* format; // the format's name, or null for none
    };
    // Only the last extension counts ("mix.flac.wav" is WAV), an empty stem still counts
    // (".flac"), and names without a dot ("mixflac", "mp3") or with unlisted extensions have no
    // format.
    const Case cases[] = {
        {"mix.wav", "WAV"},
        {"MIX.WAV", "WAV"},
        {"mix.flac.wav", "WAV"},
        {"mix.flac", "FLAC"},
        {"a/b.Flac", "FLAC"},
        {".flac", "FLAC"},
        {"mix.mp3", "MP3"},
        {"Mix.MP3", "MP3"},
        {"mix.wav.mp3", "MP3"},
        {"mix.ogg", "Ogg Vorbis"},
        {"mix.OGG", "Ogg Vorbis"},
        {"mix.opus", "Opus"},
        {"mix.Opus", "Opus"},
        {"mix.m4a", "AAC in M4A"},
        {"MIX.M4A", "AAC in M4A"},
        {"mix.aac", nullptr},
        {"mix.mp4", nullptr},
        {"mixflac", nullptr},
        {"mix.fla", nullptr},
        {"mp3", nullptr},
        {"-", nullptr},
        {"/dev/null", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputFormat* format = OutputFormat::ForName(c.name);
        // ForName and ForPath must agree on which names have a format.
        ASSERT_EQ(format != nullptr, c.format != nullptr);
        const std::unique_ptr<OutputSink> sink = OutputSink::ForPath(c.name);
        // A name with no format falls back to the WAV writer, the same as an explicit .wav.
        if (format == nullptr || format->codec == OutputCodec::Wav) {
            EXPECT_NE(dynamic_cast<WavSink*>(sink.get()), nullptr);
        } else if (format->codec == OutputCodec::Flac) {
            EXPECT_NE(dynamic_cast<FlacSink*>(sink.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<EncoderSink*>(sink.get()), nullptr);
            // Encoder-backed formats take float frames rather than 16-bit ones.
            EXPECT_TRUE(sink->TakesFloat());
        }
        if (format != nullptr) {
            EXPECT_STREQ(format->name, c.format);
            // Only the lossy formats take floats, so FLAC is fed the same 16-bit frames as WAV.
            EXPECT_EQ(format->lossy, sink->TakesFloat());
            // Every format that can hold chapters gets them; WAV only asked (--cues).
            EXPECT_EQ(format->chapters, format->codec != OutputCodec::Wav);
        }
    }
}

// The space a mix will take: the WAV's exact size, the same as a bound for FLAC, the
// bitrate times the length for the lossy formats, whose bitrate follows the quality
// the way each encoder's scale runs.
TEST(OutputFormatTable, EstimatesTheSizeFromTheBitrateAtTheQuality)
{
    // One minute is 2,646,000 frames.
    constexpr uint64_t kMinute = 60 * kRate;
    // A 44-byte header plus 4 bytes per 16-bit stereo frame: 44 + 10,584,000 bytes. FLAC's figure
    // is the same upper bound.
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Wav).EstimatedBytes(kMinute, 0), 44 + 4 * kMinute);
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Flac).EstimatedBytes(kMinute, 0), 44 + 4 * kMinute);
    // 160 kbit/s for 60 s is 9,600,000 bits, or 1,200,000 bytes.
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Opus).EstimatedBytes(kMinute, 160), 1200000u);
    // MP3 level 2 comes to 190 kbit/s: 190,000 × 60 / 8 = 1,425,000 bytes.
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Mp3).EstimatedBytes(kMinute, 2), 1425000u);
    EXPECT_DOUBLE_EQ(OutputFormat::Of(OutputCodec::Vorbis).EstimatedKbps(5.5), 176.0);
    // The ranges as messages give them.
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Opus).QualityRangeText(), "64 to 510 kbit/s");
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Mp3).QualityRangeText(),
              "0 to 9 (LAME's VBR level, 0 best)");
    EXPECT_EQ(OutputFormat::Of(OutputCodec::Vorbis).QualityRangeText(),
              "0 to 10 (the Vorbis quality, 10 best)");
    EXPECT_EQ(OutputFormat::ExtensionList(), ".wav, .flac, .mp3, .ogg, .opus or .m4a");
    for (const OutputFormat& format : OutputFormat::All()) {
        if (!format.lossy)
            continue;
        SCOPED_TRACE(format.name);
        const QualityScale& q = format.quality;
        EXPECT_TRUE(format.IsQualityInRange(q.defaultValue));
        // A value half a unit outside either end of the scale must be refused.
        EXPECT_FALSE(format.IsQualityInRange(q.minimum - 0.5));
        EXPECT_FALSE(format.IsQualityInRange(q.maximum + 0.5));
        EXPECT_NE(OutputFormat::LossyNames().find(format.name), std::string::npos);
        // The scale is walked in twentieths; floating-point accumulation may end the walk one step
        // short of the maximum.
        const double step = (q.maximum - q.minimum) / 20;
        for (double at = q.minimum; at + step <= q.maximum; at += step) {
            // On MP3's scale a lower number is better, so which end counts as "better" follows
            // higherIsBetter; the estimate must rise strictly toward the better end.
            const double better = q.higherIsBetter ? at + step : at;
            const double worse = q.higherIsBetter ? at : at + step;
            EXPECT_GT(format.EstimatedKbps(better), format.EstimatedKbps(worse)) << at;
        }
    }
}

// Without cues the file is exactly what the WAV writer has always written, across
// several blocks of frames.
TEST_F(OutputFolder, WavWithoutCuesIsTheCanonicalFile)
{
    // Three whole blocks plus five frames, so the last block written is a partial one.
    const std::vector<Frame> frames = TestFrames(3 * OutputSink::kBlockFrames + 5);
    WavSink sink;
    const std::string path = m_dir.Path("out.wav");
    ASSERT_EQ(sink.Create(path, kRate, frames.size(), {}), 0);
    WriteAll(sink, frames);
    // Finish gets the number of frames actually written, which here equals the planned count.
    ASSERT_EQ(sink.Finish(frames.size()), 0);
    ASSERT_EQ(sink.Close(), 0);
    std::vector<int> samples;
    for (const Frame& f : frames) {
        samples.push_back(f.left);
        samples.push_back(f.right);
    }
    // The expected file is built independently from the same frames, interleaved left then right.
    EXPECT_TRUE(fixture::ReadBytes(path) == fixture::BuildWav(2, kRate, 16, samples));
}

// The cue and label chunks follow the data; a label of odd chunk size is padded; a cue
// at or past the last frame written is left out.
TEST_F(OutputFolder, WavCuesFollowTheDataAndTheRiffSizeCountsThem)
{
    const std::vector<Frame> frames = TestFrames(1000);
    const std::vector<CuePoint> cues = {
        {0, "Intro"}, {400, "Ab"}, {999, "Last frame"}, {1000, "Never heard"}};
    for (const bool rf64 : {false, true}) {
        SCOPED_TRACE(rf64 ? "RF64" : "WAV");
        WavSink sink;
        const std::string path = m_dir.Path("cues.wav");
        // The planned length decides the layout: 2,000,000,000 frames × 4 bytes cannot fit a
        // 32-bit size, 2000 frames can. Only 1000 frames are then written, as after a cancel.
        const uint64_t planned = rf64 ? 2000000000 : 2000;
        ASSERT_EQ(sink.Create(path, kRate, planned, cues), 0);
        EXPECT_EQ(sink.IsRf64(), rf64);
        WriteAll(sink, frames);
        ASSERT_EQ(sink.Finish(frames.size()), 0) << "cancelled after 1000 frames";
        ASSERT_EQ(sink.Close(), 0);

        const Bytes file = fixture::ReadBytes(path);
        // RF64 adds a 36-byte ds64 chunk ahead of fmt, so the samples start at 80.
        const size_t header = rf64 ? 80 : 44;
        const size_t dataEnd = header + 4 * frames.size();
        if (rf64) {
            // The ds64 fields hold the RIFF size, the data size (4000 bytes) and the frame count;
            // only the low 32 bits of each are read.
            EXPECT_EQ(fixture::GetU32(file, 20), file.size() - 8);
            EXPECT_EQ(fixture::GetU32(file, 28), 4000u);
            EXPECT_EQ(fixture::GetU32(file, 36), 1000u);
        } else {
            EXPECT_EQ(fixture::GetU32(file, 4), file.size() - 8);
            EXPECT_EQ(fixture::GetU32(file, 40), 4000u);
        }
        Bytes expected;
        Bytes cue;
        // The cue chunk starts with the count of cues that were kept.
        fixture::PutU32(cue, 3);
        const uint32_t cueFrames[] = {0, 400, 999};
        for (uint32_t id = 1; id <= 3; ++id) {
            const uint32_t frame = cueFrames[id - 1];
            // Each cue point holds its id, its position, the "data" chunk id, two zero offsets,
            // and the sample offset, equal to the position.
            fixture::PutU32(cue, id);
            fixture::PutU32(cue, frame);
            fixture::PutTag(cue, "data");
            fixture::PutU32(cue, 0);
            fixture::PutU32(cue, 0);
            fixture::PutU32(cue, frame);
        }
        fixture::PutChunk(expected, "cue ", cue);
        Bytes labels;
        fixture::PutTag(labels, "adtl");
        const char* texts[] = {"Intro", "Ab", "Last frame"};
        for (uint32_t id = 1; id <= 3; ++id) {
            Bytes label;
            fixture::PutU32(label, id);
            const std::string text = texts[id - 1];
            label.insert(label.end(), text.begin(), text.end());
            label.push_back(0);
            fixture::PutChunk(labels, "labl", label); // "Ab": 7 bytes and a pad byte
        }
        fixture::PutChunk(expected, "LIST", labels);
        // Nothing may follow the label list.
        ASSERT_EQ(file.size(), dataEnd + expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + dataEnd));

        // The cue chunks after the data must not disturb the decoded samples.
        const Decoded decoded = DecodeWithFfmpeg(path);
        ExpectSameFrames(decoded.frames, frames);
    }
}

TEST_F(OutputFolder, FlacHoldsTheSameFramesAsTheWavAndTheCuesAsChapters)
{
    struct Case
    {
        const char* what;
        uint64_t planned;
        std::vector<Chapter> chapters;
    };
    // 2.5 s, which is 110,250 frames.
    const std::vector<Frame> frames = TestFrames(5 * kRate / 2);
    const std::vector<CuePoint> cues = {
        {0, "First"}, {kRate + 441, "Zweites Stück"}, {3 * kRate, "Beyond"}};
    const Case cases[] = {
        {"complete", frames.size(), {{0, "First"}, {1010, "Zweites Stück"}}},
        {"cancelled", 4 * kRate, {{0, "First"}, {1010, "Zweites Stück"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string flacPath = m_dir.Path("mix.flac");
        const std::string wavPath = m_dir.Path("mix.wav");
        // Both files go through ForPath with the same cues, so the comparison covers the writer
        // each extension chooses.
        for (const std::string& path : {flacPath, wavPath}) {
            const std::unique_ptr<OutputSink> sink = OutputSink::ForPath(path);
            ASSERT_EQ(sink->Create(path, kRate, c.planned, cues), 0);
            WriteAll(*sink, frames);
            ASSERT_EQ(sink->Finish(frames.size()), 0);
            ASSERT_EQ(sink->Close(), 0);
        }
        const Decoded flac = DecodeWithFfmpeg(flacPath);
        const Decoded wav = DecodeWithFfmpeg(wavPath);
        ExpectSameFrames(flac.frames, frames);
        ExpectSameFrames(wav.frames, frames);
        EXPECT_EQ(flac.chapters, c.chapters);
    }
}

TEST_F(OutputFolder, OutputThatCannotBeCreatedIsRefused)
{
    for (const std::string& path :
         {m_dir.Path("missing/out.wav"), m_dir.Path("missing/out.flac")}) {
        SCOPED_TRACE(path);
        const std::unique_ptr<OutputSink> sink = OutputSink::ForPath(path);
        // Create reports 1 when the directory is missing; Finish after a failed Create also
        // reports 1, while Close still returns 0.
        EXPECT_EQ(sink->Create(path, kRate, 10, {{0, "a"}}), 1);
        EXPECT_EQ(sink->Finish(0), 1);
        EXPECT_EQ(sink->Close(), 0);
    }
}

} // namespace
