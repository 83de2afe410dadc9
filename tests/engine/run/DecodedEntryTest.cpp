#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/EncodeAudio.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;

// Renders the files as the window would, the fade at 1 s, with `jobs` threads; the output
// file's bytes.
fixture::Bytes Render(const std::vector<std::string>& paths, const std::string& output,
                      fixture::RecordingHost& host, int jobs = 1)
{
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : paths) {
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None) << path;
        entries.push_back(entry);
    }
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    MixParams params;
    params.outputPath = output;
    params.entries = entries;
    params.fadeSeconds = 1;
    params.totalFrames = static_cast<uint32_t>(TotalMixFrames(entries, params.fadeSeconds));
    params.curve = &curve;
    params.jobs = jobs;
    CRenderRun run(host);
    run.SetParams(params);
    run.RunMix();
    return fixture::ReadBytes(output);
}

// 16-bit stereo samples of a tone as a WAV file's data and as doubles for an encoder.
struct Music
{
    std::vector<double> samples;
    std::vector<int> ints;
};

Music ToneMusic(int frames, int seed)
{
    Music music;
    music.samples = fixture::ToneSamples(frames, 2, kRate, 0.3 + 0.1 * seed);
    for (double s : music.samples)
        music.ints.push_back(static_cast<int>(std::lround(s * 32768)));
    return music;
}

} // namespace

// A lossless 44100 Hz 16-bit stereo file mixes byte for byte as the WAV file with the
// same samples, through the cross-fade and the hand-over between the entries, on one thread
// and in parts.
TEST(DecodedEntry, LosslessFilesMixExactlyAsTheirWavFiles)
{
    fixture::TempDir dir;
    const Music first = ToneMusic(kRate * 3 + 123, 1);
    const Music second = ToneMusic(kRate * 5 / 2, 2);
    fixture::RecordingHost wavHost;
    const fixture::Bytes wav =
        Render({dir.Write("a.wav", fixture::BuildWav(2, kRate, 16, first.ints)),
                dir.Write("b.wav", fixture::BuildWav(2, kRate, 16, second.ints))},
               dir.Path("wav-mix.wav"), wavHost);
    ASSERT_EQ(wavHost.completions, 1);
    ASSERT_EQ(wav.size(), 44u + 4u * (4 * kRate + kRate / 2 + 123));

    const fixture::AudioFormat formats[] = {
        {"flac", "flac"}, {"wv", "wavpack", kRate, 2, "s16p"}, {"aiff", "pcm_s16be"}};
    for (const fixture::AudioFormat& format : formats) {
        SCOPED_TRACE(format.muxer);
        const std::string a = dir.Path(std::string("a.") + format.muxer);
        const std::string b = dir.Path(std::string("b.") + format.muxer);
        ASSERT_EQ(fixture::EncodeAudio(a, format, first.samples), "");
        ASSERT_EQ(fixture::EncodeAudio(b, format, second.samples), "");
        for (const int jobs : {1, 3}) {
            SCOPED_TRACE(jobs);
            fixture::RecordingHost host;
            EXPECT_TRUE(Render({a, b}, dir.Path("mix.wav"), host, jobs) == wav);
            EXPECT_EQ(host.completions, 1);
        }
    }
}

// A file that is cut short while the run reads it stops the run with a message naming
// it, as a WAV file that shrinks does.
TEST(DecodedEntry, FileCutShortDuringTheRunStopsItWithItsName)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("cut.flac");
    ASSERT_EQ(fixture::EncodeAudio(path, {"flac", "flac"}, ToneMusic(kRate * 6, 1).samples), "");
    fixture::RecordingHost host;
    host.onPump = [&](uint64_t pump) {
        if (pump == kRate)
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    };
    Render({path}, dir.Path("mix.wav"), host);
    EXPECT_EQ(host.completions, 0);
    ASSERT_EQ(host.messageIds, std::vector<int>{IDS_INPUT_CHANGED});
    EXPECT_EQ(host.messages[0], LoadString(IDS_INPUT_CHANGED) + path);
}

// Entries decoded and resampled (an MP3 at 48 kHz, a mono Ogg Vorbis file) mix the same bytes
// in parts, their music decoded ahead of the mix, as on one thread, through the cross-fade and
// the hand-over.
TEST(DecodedEntry, ResampledFilesMixTheSameInParts)
{
    fixture::TempDir dir;
    const std::string a = dir.Path("a.mp3");
    const std::string b = dir.Path("b.ogg");
    ASSERT_EQ(fixture::EncodeAudio(a, {"mp3", "libmp3lame", 48000, 2},
                                   fixture::ToneSamples(48000 * 3, 2, 48000, 0.4)),
              "");
    ASSERT_EQ(fixture::EncodeAudio(b, {"ogg", "libvorbis", kRate, 1},
                                   fixture::ToneSamples(kRate * 5 / 2, 1, kRate, 0.5)),
              "");
    fixture::RecordingHost oneHost;
    const fixture::Bytes one = Render({a, b}, dir.Path("one.wav"), oneHost);
    ASSERT_EQ(oneHost.completions, 1);
    for (const int jobs : {2, 3, 8}) {
        SCOPED_TRACE(jobs);
        fixture::RecordingHost host;
        EXPECT_TRUE(Render({a, b}, dir.Path("parts.wav"), host, jobs) == one);
        EXPECT_EQ(host.completions, 1);
    }
}
