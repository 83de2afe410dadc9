#include "audio/OutputFormat.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixParams.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/EncodedCheck.h"
#include "support/FileSizeLimit.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using fixture::Beat;
using fixture::Chapter;
using fixture::DecodeAudioFile;
using fixture::DecodedAudio;
using fixture::EncodedFormatCase;
using fixture::kEncodedFormatCases;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kEntryFrames = 70560; // 1.6 s
constexpr int kCarrier = 150;
constexpr int kBeat = 7;

// Near-silent music (-45 dBFS), other tones on either side, so that the beat stands alone.
model::Frames QuietMusic(int seed)
{
    const double pi = std::numbers::pi;
    model::Frames frames(kEntryFrames);
    for (uint32_t n = 0; n < kEntryFrames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        frames[n] = {static_cast<int16_t>(std::lrint(184 * std::sin(2 * pi * (440 + seed) * t))),
                     static_cast<int16_t>(std::lrint(184 * std::sin(2 * pi * (660 + seed) * t)))};
    }
    return frames;
}

// Three short entries rendered by the run into the output the name asks for: a flat beat
// on a full tone, no fade, so that the entries start at 0, 1.6 s and 3.2 s.
class ThreeEntryMix : public ::testing::Test
{
protected:
    ThreeEntryMix()
    {
        for (const char* title : {"Morning", "Zweites Stück", "Third"}) {
            PlaylistEntry entry;
            const std::string path =
                dir.Write(std::string(title) + ".wav", model::WavOf(QuietMusic(entries.size())));
            EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None);
            entries.push_back(entry);
        }
        settings.fadeSeconds = 0;
        settings.sound.carrierHz = kCarrier;
        settings.beatMode = BeatMode::Slider;
        settings.flatBeatHz = kBeat;
        settings.sound.minVolume = 100;
        settings.sound.dynamics = 0;
        settings.title = "Evening \u2014 three entries";
        curve.SetConstant(FlatBeatLevel(kBeat));
    }

    double Seconds() const
    {
        return static_cast<double>(TotalMixFrames(entries, settings.fadeSeconds)) / kRate;
    }

    // The run of the whole mix into `name` in the test's folder; its host.
    std::string Render(const std::string& name, fixture::RecordingHost& host, int jobs = 1)
    {
        const std::string path = dir.Path(name);
        MixParams params = MakeMixParams(path, entries, settings, curve);
        params.jobs = jobs;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        return path;
    }

    // The beat in the middle two seconds.
    static Beat MeasureBeat(const DecodedAudio& decoded)
    {
        return fixture::MeasureBeat(decoded.left, decoded.right, decoded.rate, kCarrier, kBeat,
                                    static_cast<size_t>(decoded.rate * 1.4),
                                    static_cast<size_t>(2 * decoded.rate));
    }

    // Every file in the folder is either an entry or the output: no temporary file is left.
    void ExpectNoTemporaryFile() const
    {
        for (const auto& file : std::filesystem::directory_iterator(dir.Root()))
            EXPECT_NE(file.path().filename().string()[0], '.') << file.path();
    }

    fixture::TempDir dir;
    std::vector<PlaylistEntry> entries;
    MixSettings settings;
    CBeatCurve curve;
};

std::string Extension(const EncodedFormatCase& c)
{
    return OutputFormat::Of(c.codec).extension;
}

// Each format, at its default quality: the codec, two channels, the mix's length, a chapter
// where each entry is first heard titled with its title, the title and comment tags, and
// the beat the WAV of the same mix holds.
TEST_F(ThreeEntryMix, EveryFormatHoldsTheMixWithChaptersTagsAndTheBeat)
{
    fixture::RecordingHost wavHost;
    const DecodedAudio wav = DecodeAudioFile(Render("mix.wav", wavHost));
    ASSERT_EQ(wavHost.completions, 1);
    ASSERT_NEAR(wav.Seconds(), 4.8, 1e-9);
    const Beat source = MeasureBeat(wav);
    const std::vector<Chapter> chapters = {
        {0, "Morning"}, {1600, "Zweites Stück"}, {3200, "Third"}};

    for (const EncodedFormatCase& c : kEncodedFormatCases) {
        SCOPED_TRACE(OutputFormat::Of(c.codec).name);
        fixture::RecordingHost host;
        const DecodedAudio decoded = DecodeAudioFile(Render("mix" + Extension(c), host, 3));
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        EXPECT_EQ(host.completions, 1);
        EXPECT_EQ(host.report.frames, 3u * kEntryFrames);
        EXPECT_EQ(decoded.codec, c.decodedCodec);
        EXPECT_EQ(decoded.channels, 2);
        fixture::ExpectEncodedLength(c, decoded, Seconds());
        fixture::ExpectEncodedChapters(c, decoded, chapters, Seconds());
        EXPECT_EQ(decoded.title, settings.title);
        EXPECT_EQ(decoded.comment, "Velmira Mixer: binaural tone, carrier 150 Hz, flat 7 Hz beat");
        fixture::ExpectSameBeat(MeasureBeat(decoded), source);
        ExpectNoTemporaryFile();
    }
}

// Cancelled half-way through the second entry: a complete, playable file of the frames
// written, with the chapters of the entries it reached, in place of the output.
TEST_F(ThreeEntryMix, CancelledRunLeavesAPlayableShorterFileInEveryFormat)
{
    constexpr uint64_t kStopAt = kEntryFrames + kEntryFrames / 2; // one pump a frame
    for (const EncodedFormatCase& c : kEncodedFormatCases) {
        SCOPED_TRACE(OutputFormat::Of(c.codec).name);
        fixture::RecordingHost host;
        host.cancelAtPump = kStopAt;
        const DecodedAudio decoded = DecodeAudioFile(Render("cut" + Extension(c), host));
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.completions, 0);
        EXPECT_EQ(decoded.codec, c.decodedCodec);
        fixture::ExpectEncodedLength(c, decoded, static_cast<double>(kStopAt) / kRate);
        fixture::ExpectEncodedChapters(c, decoded, {{0, "Morning"}, {1600, "Zweites Stück"}},
                                       static_cast<double>(kStopAt) / kRate);
        EXPECT_EQ(decoded.title, settings.title);
        ExpectNoTemporaryFile();
    }
}

// A disk that fills up while the mix is encoded: the run stops with the file's reason, and
// an existing output stays as it was, with no temporary file left, whether it fills in the
// middle (one job, or several) or when the file is completed.
TEST_F(ThreeEntryMix, FailedRunLeavesAnExistingOutputAsItWasInEveryFormat)
{
    struct Case
    {
        const char* when;
        bool atTheEnd; // the disk fills with the last byte, else after 8 KiB
        int jobs;
    };
    const Case cases[] = {
        {"during the run", false, 1},
        {"during a run in parts", false, 3},
        {"at the end", true, 1},
    };
    const fixture::Bytes before(3000, 7);
    for (const EncodedFormatCase& fc : kEncodedFormatCases) {
        fixture::RecordingHost whole;
        const auto bytes =
            static_cast<rlim_t>(std::filesystem::file_size(Render("whole" + Extension(fc), whole)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(OutputFormat::Of(fc.codec).name) + ", " + c.when);
            const std::string path = dir.Write("kept" + Extension(fc), before);
            fixture::RecordingHost host;
            {
                const fixture::FileSizeLimit full(c.atTheEnd ? bytes - 1 : 8 * 1024);
                ASSERT_TRUE(full.Active());
                Render("kept" + Extension(fc), host, c.jobs);
            }
            EXPECT_EQ(host.messages,
                      std::vector<std::string>{"Cannot write to output file.\nFile too large"});
            EXPECT_EQ(host.completions, 0);
            EXPECT_TRUE(fixture::ReadBytes(path) == before);
            ExpectNoTemporaryFile();
        }
    }
}

} // namespace
