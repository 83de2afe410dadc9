#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "support/FfmpegDecode.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

namespace {

using model::Frames;

constexpr uint32_t kRate = 44100;

struct Cue
{
    uint32_t frame;
    std::string label;
    bool operator==(const Cue&) const = default;
};

// The cue points and their labels in the chunks after the data chunk that ends at dataEnd.
std::vector<Cue> ReadCues(const fixture::Bytes& file, size_t dataEnd)
{
    std::vector<Cue> cues;
    for (size_t at = dataEnd; at + 8 <= file.size();) {
        const std::string tag(file.begin() + static_cast<std::ptrdiff_t>(at),
                              file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        const uint32_t size = fixture::GetU32(file, at + 4);
        if (tag == "cue ") {
            for (uint32_t k = 0; k < fixture::GetU32(file, at + 8); ++k)
                cues.push_back({fixture::GetU32(file, at + 12 + 24 * k + 20), ""});
        } else if (tag == "LIST") {
            size_t label = at + 12;
            for (Cue& cue : cues) {
                const uint32_t labelSize = fixture::GetU32(file, label + 4);
                cue.label = reinterpret_cast<const char*>(file.data() + label + 12);
                label += 8 + labelSize + (labelSize & 1);
            }
        }
        at += 8 + size + (size & 1);
    }
    return cues;
}

class RenderOutput : public ::testing::Test
{
protected:
    RenderOutput()
    {
        BuildDefaultCurve(curve);
        params.curve = &curve;
    }

    void AddEntry(const std::string& title, const Frames& frames)
    {
        PlaylistEntry entry;
        ASSERT_EQ(ReadEntry(dir.Write(title + ".wav", model::WavOf(frames)), entry).error,
                  SourceError::None);
        params.entries.push_back(entry);
    }

    void Run(const std::string& output)
    {
        params.outputPath = dir.Path(output);
        run.SetParams(params);
        run.RunMix();
    }

    fixture::TempDir dir;
    CBeatCurve curve;
    MixParams params;
    fixture::RecordingHost host;
    CRenderRun run{host};
};

// Three entries joined by cross-fades of 1 s: the second is heard from 2 s, the third from
// 5 s (3 s of the first, then the second's own part up to the cross-fade).
TEST_F(RenderOutput, MarkedWavCarriesACuePerEntryHeardAfterTheSameSamples)
{
    AddEntry("First", model::Pattern(3 * kRate, 1));
    AddEntry("Second", model::Pattern(4 * kRate, 2));
    AddEntry("Third song", model::Pattern(kRate, 3));
    params.fadeSeconds = 1;
    params.totalFrames = static_cast<uint32_t>(TotalMixFrames(params.entries, 1));
    ASSERT_EQ(params.totalFrames, 6 * kRate);
    Run("plain.wav");
    const fixture::Bytes plain = fixture::ReadBytes(params.outputPath);

    struct Case
    {
        const char* what;
        uint64_t cancelAtPump;
        uint32_t frames;
        std::vector<Cue> cues;
    };
    const Case cases[] = {
        {"complete",
         0,
         6 * kRate,
         {{0, "First"}, {2 * kRate, "Second"}, {5 * kRate, "Third song"}}},
        {"cancelled at the second's first frame",
         2 * kRate + 1,
         2 * kRate + 1,
         {{0, "First"}, {2 * kRate, "Second"}}},
        {"cancelled just before it", 2 * kRate, 2 * kRate, {{0, "First"}}},
    };
    params.markEntries = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.pumps = 0;
        host.cancelAtPump = c.cancelAtPump;
        Run("marked.wav");
        EXPECT_TRUE(host.messages.empty());
        const fixture::Bytes file = fixture::ReadBytes(params.outputPath);
        const size_t dataEnd = 44 + 4 * size_t{c.frames};
        ASSERT_GT(file.size(), dataEnd);
        EXPECT_EQ(fixture::GetU32(file, 4), file.size() - 8);
        EXPECT_EQ(fixture::GetU32(file, 40), 4 * c.frames);
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 4, plain.begin()));
        EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + 40, plain.begin() + 8))
            << "the same header layout";
        EXPECT_TRUE(std::equal(file.begin() + 44,
                               file.begin() + static_cast<std::ptrdiff_t>(dataEnd),
                               plain.begin() + 44))
            << "the same samples";
        EXPECT_EQ(ReadCues(file, dataEnd), c.cues);
    }
}

// A mix planned past the WAV size fields is RF64 from its first frame, so that a cancel
// at any moment leaves a file that says how much it holds.
TEST_F(RenderOutput, LongMixIsRf64FromTheStartAndACancelLeavesItValid)
{
    const Frames a = model::Pattern(2 * kRate, 1);
    AddEntry("Long", a);
    params.totalFrames = 24348 * kRate; // the first whole second past the WAV size fields
    params.markEntries = true;
    host.cancelAtPump = 1000;
    Run("long.wav");
    EXPECT_TRUE(run.WasCancelled());
    EXPECT_TRUE(host.messages.empty());

    const fixture::Bytes file = fixture::ReadBytes(params.outputPath);
    ASSERT_GE(file.size(), 80u + 4000u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RF64");
    EXPECT_EQ(fixture::GetU32(file, 20), file.size() - 8);
    EXPECT_EQ(fixture::GetU32(file, 24), 0u);
    EXPECT_EQ(fixture::GetU32(file, 28), 4000u);
    EXPECT_EQ(fixture::GetU32(file, 36), 1000u);
    EXPECT_EQ(ReadCues(file, 80 + 4000), (std::vector<Cue>{{0, "Long"}}));

    model::Music music;
    music.BeginEntry();
    music.Play(a, 0, 1000);
    const Frames expected = model::Mix(music, params);
    const fixture::Decoded decoded = fixture::DecodeWithFfmpeg(params.outputPath);
    ASSERT_EQ(decoded.frames.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        ASSERT_EQ(decoded.frames[n].left, expected[n].left) << n;
        ASSERT_EQ(decoded.frames[n].right, expected[n].right) << n;
    }
    EXPECT_EQ(decoded.chapters, (std::vector<fixture::Chapter>{{0, "Long"}}));
}

// A FLAC name gets a FLAC file of the same frames as the WAV, with the entries as
// chapters when the parameter block is made for it.
TEST_F(RenderOutput, FlacOutputHoldsTheWavsFramesAndTheEntriesAsChapters)
{
    AddEntry("One", model::Pattern(3 * kRate, 1));
    AddEntry("Two", model::Pattern(2 * kRate + 5, 2));
    MixSettings settings;
    settings.fadeSeconds = 1;
    std::vector<fixture::Decoded> decoded;
    for (const char* name : {"mix.wav", "mix.flac"}) {
        run.SetParams(MakeMixParams(dir.Path(name), params.entries, settings, curve));
        run.RunMix();
        decoded.push_back(fixture::DecodeWithFfmpeg(dir.Path(name)));
    }
    EXPECT_EQ(host.completions, 2);
    const fixture::Decoded& wav = decoded[0];
    const fixture::Decoded& flac = decoded[1];
    ASSERT_EQ(wav.frames.size(), size_t{4 * kRate + 5});
    ASSERT_EQ(flac.frames.size(), wav.frames.size());
    for (size_t n = 0; n < wav.frames.size(); ++n) {
        ASSERT_EQ(flac.frames[n].left, wav.frames[n].left) << n;
        ASSERT_EQ(flac.frames[n].right, wav.frames[n].right) << n;
    }
    EXPECT_TRUE(wav.chapters.empty());
    EXPECT_EQ(flac.chapters, (std::vector<fixture::Chapter>{{0, "One"}, {2000, "Two"}}));
}

// The sink writes what the single writer hands it in order, so every kind of output, its
// entry marks and its planned size fields come out the same at any number of jobs.
TEST_F(RenderOutput, EveryNumberOfJobsWritesTheSameMarkedWavRf64AndFlac)
{
    AddEntry("First", model::Pattern(3 * kRate, 1));
    AddEntry("Second", model::Pattern(4 * kRate + 777, 2));
    AddEntry("Third", model::Pattern(kRate, 3));
    params.fadeSeconds = 1;
    params.markEntries = true;
    struct Case
    {
        const char* output;
        uint32_t totalFrames; // past the WAV size fields: RF64
    };
    const Case cases[] = {
        {"mix.wav", 6 * kRate},
        {"long.wav", 24348 * kRate},
        {"mix.flac", 6 * kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        params.totalFrames = c.totalFrames;
        fixture::Bytes reference;
        for (const int jobs : {1, 3}) {
            params.jobs = jobs;
            Run(c.output);
            if (jobs == 1)
                reference = fixture::ReadBytes(params.outputPath);
            else
                EXPECT_TRUE(fixture::ReadBytes(params.outputPath) == reference) << jobs;
        }
        EXPECT_GT(reference.size(), 4 * size_t{kRate});
    }
    EXPECT_EQ(host.completions, 6);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
