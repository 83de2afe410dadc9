#include "cli/RenderOptions.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/EncodeAudio.h"
#include "support/FfmpegDecode.h"
#include "support/MeasureWav.h"
#include "support/MusicFixture.h"
#include "support/RecordingHost.h"
#include "support/RunProgram.h"
#include "support/WavFixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pty.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using fixture::ExitCodeOf;
using fixture::ReadText;
using Result = fixture::ProgramResult;

// The renderer's argument vector for exec; args gain the program's path first.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    args.insert(args.begin(), VELMIRA_RENDER);
    return fixture::ArgvOf(args);
}

// Starts the renderer with stdout and stderr going to files in dir.
pid_t Start(std::vector<std::string> args, const fixture::TempDir& dir)
{
    return fixture::StartProgram(VELMIRA_RENDER, std::move(args), dir);
}

Result Finish(pid_t pid, const fixture::TempDir& dir)
{
    return fixture::FinishProgram(pid, dir);
}

Result Render(const std::vector<std::string>& args, const fixture::TempDir& dir)
{
    return fixture::RunProgram(VELMIRA_RENDER, args, dir);
}

// How StartWith sets up the renderer's process beyond Start's files.
struct Launch
{
    std::vector<int> closed;              // standard descriptors left closed
    int stdoutFd = -1;                    // stdout from this descriptor instead of the file
    rlim_t fileSizeLimit = RLIM_INFINITY; // the largest file it may write
    bool limitSignalIgnored = false;      // a write past the limit fails with EFBIG only
};

pid_t StartWith(std::vector<std::string> args, const fixture::TempDir& dir, const Launch& how)
{
    const std::vector<char*> argv = Argv(args);
    const std::string out = dir.Path("stdout");
    const std::string err = dir.Path("stderr");
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int fds[3] = {open("/dev/null", O_RDONLY),
                        how.stdoutFd >= 0 ? dup(how.stdoutFd)
                                          : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int fd = 0; fd <= 2; ++fd) {
        if (std::count(how.closed.begin(), how.closed.end(), fd) != 0)
            close(fd);
        else
            dup2(fds[fd], fd);
    }
    for (const int fd : fds)
        if (fd > 2)
            close(fd);
    const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, how.limitSignalIgnored ? SIG_IGN : SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
}

// The bytes of the mix in the making: the largest file in dir named after out.wav.
uintmax_t BytesRendered(const fixture::TempDir& dir)
{
    uintmax_t largest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root(), ec))
        if (entry.path().filename().string().find("out.wav") != std::string::npos)
            largest = std::max(largest, entry.file_size(ec));
    return largest;
}

// Waits until frames are reaching the output.
void WaitUntilRendering(const fixture::TempDir& dir)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (BytesRendered(dir) < 200000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SignalWhenRendering(pid_t pid, const fixture::TempDir& dir, int signal)
{
    WaitUntilRendering(dir);
    kill(pid, signal);
}

// Ten minutes of mix from a small file: 30 s of 8-bit mono at 11025 Hz, 20 times.
std::vector<std::string> TenMinuteMix(const fixture::TempDir& dir)
{
    const std::string input =
        dir.Write("a.wav", fixture::BuildWav(1, 11025, 8, std::vector<int>(11025 * 30, 140)));
    std::vector<std::string> args = {"--fade", "0", "-o", dir.Path("out.wav")};
    args.insert(args.end(), 20, input);
    return args;
}

// A cancelled mix: a valid file, shorter than the whole mix of TenMinuteMix.
void ExpectCancelledMix(const std::string& path)
{
    const fixture::Bytes bytes = fixture::ReadBytes(path);
    ASSERT_GE(bytes.size(), 44u);
    const uint32_t data = fixture::GetU32(bytes, 40);
    EXPECT_GT(data, 0u);
    EXPECT_LT(data, 4u * 44100u * 600u);
    EXPECT_EQ(bytes.size(), 44u + data);
    EXPECT_EQ(fixture::GetU32(bytes, 4), 36u + data);
}

// A 16-bit stereo file of `frames` frames at `rate`.
std::string WritePattern(const fixture::TempDir& dir, const std::string& name, int frames,
                         int rate = 44100)
{
    return dir.Write(name, fixture::BuildPatternWav(frames, rate));
}

// What the main window would hand to the run for the same files and settings.
fixture::Bytes RenderInProcess(const std::vector<std::string>& inputs, MixParams params,
                               const std::string& output)
{
    std::vector<PlaylistEntry> playlist;
    for (const std::string& path : inputs) {
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None);
        playlist.push_back(entry);
    }
    params.outputPath = output;
    params.entries = playlist;
    params.totalFrames = static_cast<uint32_t>(TotalMixFrames(playlist, params.fadeSeconds));
    fixture::RecordingHost host;
    CRenderRun run(host);
    run.SetParams(params);
    run.RunMix();
    EXPECT_EQ(host.completions, 1);
    return fixture::ReadBytes(output);
}

TEST(RenderCommand, RendersWhatTheMainWindowWouldHandToTheRun)
{
    fixture::TempDir dir;
    const std::vector<std::string> inputs = {
        WritePattern(dir, "a.wav", 44100 * 3 + 100),
        WritePattern(dir, "b.wav", 22050 * 2 + 7, 22050),
        WritePattern(dir, "c.wav", 44100 * 2),
    };
    CBeatCurve defaultCurve;
    BuildDefaultCurve(defaultCurve);
    CBeatCurve flat;
    flat.SetConstant(7 * 0.03333333333333333);
    CBeatCurve drawn;
    drawn.Reset();
    drawn.SetPoint(0, 0.0, 0.0);
    drawn.SetPoint(1, 1.0, 12 / 30.0);
    const CurvePoint step1{0.5, 30 / 30.0};
    const CurvePoint step2{0.5, 4.5 / 30.0};
    drawn.InsertPoint(&step1);
    drawn.InsertPoint(&step2);

    struct Case
    {
        std::vector<std::string> options;
        MixParams params;
    };
    auto params = [](int fade, int carrier, int medium, int high, int dynamics, int minVolume,
                     const CBeatCurve* curve) {
        MixParams p;
        p.fadeSeconds = fade;
        p.sound.carrierHz = carrier;
        p.sound.mediumTone = medium;
        p.sound.highTone = high;
        p.sound.dynamics = dynamics;
        p.sound.minVolume = minVolume;
        p.curve = curve;
        return p;
    };
    // Lanes at times of the mix are the points the window would hold over its length.
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : inputs) {
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None);
        entries.push_back(entry);
    }
    const auto total = static_cast<double>(TotalMixFrames(entries, 1));
    MixLanes lanes;
    lanes.Set(Lane::Carrier, {{0.0, 150.0}, {88200 / total, 300.5}, {1.0, 300.5}});
    lanes.Set(Lane::Tone, {{0.0, 100.0}, {0.5, 10.0}, {1.0, 80.0}});
    MixParams laned = params(1, 110, 0, 0, 50, 10, &defaultCurve);
    laned.lanes = &lanes;
    const Case cases[] = {
        {{"--fade", "1"}, params(1, 110, 0, 0, 50, 10, &defaultCurve)},
        {{"--fade", "1", "--carrier-curve", "0=150,2=300.5", "--tone-curve", "0:100,0.5:10,1:80"},
         laned},
        {{"--fade=0", "--carrier", "150", "--medium", "--high", "--dynamics", "80", "--min-volume",
          "25", "--beat", "7"},
         params(0, 150, 1, 1, 80, 25, &flat)},
        {{"--fade", "1", "--high", "--curve", "0:0,0.5:30,0.5:4.5,1:12"},
         params(1, 110, 0, 1, 50, 10, &drawn)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"-o", dir.Path("cli.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), inputs.begin(), inputs.end());
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
        EXPECT_EQ(result.err, ""); // no progress when stderr is not a terminal
        const fixture::Bytes expected = RenderInProcess(inputs, c.params, dir.Path("lib.wav"));
        EXPECT_GT(expected.size(), 44u + 4u * 44100u);
        EXPECT_TRUE(fixture::ReadBytes(dir.Path("cli.wav")) == expected);
    }
}

// The output's name chooses FLAC; --cues marks the entries in a WAV output too.
TEST(RenderCommand, OutputFollowsTheNamesExtensionAndCuesMarkTheEntries)
{
    fixture::TempDir dir;
    const std::vector<std::string> inputs = {WritePattern(dir, "First.wav", 44100 * 2),
                                             WritePattern(dir, "Second.wav", 44100)};
    struct Case
    {
        std::vector<std::string> args;
        const char* tag; // the file's first four bytes
        bool marked;
    };
    const Case cases[] = {
        {{"--fade", "0", "-o", dir.Path("mix.wav")}, "RIFF", false},
        {{"--fade", "0", "--cues", "-o", dir.Path("mix.wav")}, "RIFF", true},
        {{"--fade", "0", "-o", dir.Path("mix.FLAC")}, "fLaC", true},
    };
    for (Case c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const std::string output = c.args.back();
        c.args.insert(c.args.end(), inputs.begin(), inputs.end());
        const Result result = Render(c.args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const fixture::Bytes bytes = fixture::ReadBytes(output);
        ASSERT_GT(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.tag);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("Second") != std::string::npos, c.marked);
        if (std::string(c.tag) == "RIFF") {
            const uint32_t data = fixture::GetU32(bytes, 40);
            EXPECT_EQ(data, 4u * 44100u * 3u);
            EXPECT_EQ(bytes.size() > 44u + data, c.marked);
        }
    }
}

TEST(RenderCommand, QuietRunSaysNothing)
{
    fixture::TempDir dir;
    const Result result =
        Render({"-q", "-o", dir.Path("out.wav"), WritePattern(dir, "a.wav", 1000)}, dir);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(fixture::ReadBytes(dir.Path("out.wav")).size(), 44u + 4u * 1000); // every frame
}

TEST(RenderCommand, RefusedInputIsNamedWithItsReasonAndNothingIsWritten)
{
    fixture::TempDir dir;
    const std::string good = WritePattern(dir, "good.wav", 44100);
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.Write("notes.wav", {'n', 'o', 't', ' ', 'w', 'a', 'v'}), "not an audio file"},
        {dir.Path("gone.mp3"), "file not found"},
        {dir.Write("odd.wav",
                   fixture::BuildRiff(
                       {fixture::MakeChunk("fmt ", fixture::FormatPayload(2, 44100, 16, 0, 0x7777)),
                        fixture::MakeChunk("data", {1, 2, 3, 4})})),
         "format not supported: format tag 0x7777"},
    };
    for (const auto& c : cases) {
        const Result result = Render({"-o", dir.Path("out.wav"), good, c.path}, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "velmira-render: " + c.path + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
    }
}

TEST(RenderCommand, OutputThatIsOneOfTheInputsIsRefused)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100);
    const fixture::Bytes before = fixture::ReadBytes(input);
    std::filesystem::create_directory(dir.Path("sub"));
    for (const std::string& output : {input, dir.Path("sub/../a.wav")}) {
        const Result result = Render({"-o", output, WritePattern(dir, "b.wav", 44100), input}, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  std::string("velmira-render: ") + LoadString(IDS_OUTPUT_IS_INPUT) + "\n");
        EXPECT_TRUE(fixture::ReadBytes(input) == before);
    }
}

TEST(RenderCommand, MixTooLongForAWavFileIsRefused)
{
    fixture::TempDir dir;
    // 8-bit mono at 11025 Hz, 13 hours each, the data a hole in the file.
    const std::string input = fixture::WriteSparseWav(dir, "long.wav", 13 * 3600);

    const Result twoFiles = Render({"-o", dir.Path("out.wav"), input, input}, dir);
    EXPECT_EQ(twoFiles.exitCode, 1);
    EXPECT_EQ(twoFiles.err, std::string("velmira-render: ") + LoadString(IDS_MIX_TOO_LONG) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
}

TEST(RenderCommand, UsageErrorsExitWithTwoAndWriteNothing)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100);
    const std::string out = dir.Path("out.wav");
    const std::vector<std::vector<std::string>> cases = {
        {input},
        {"-o", out},
        {"-o", out, "--fade", "21", input},
        {"-o", out, "--carrier", "ten", input},
        {"-o", out, "--beat", "31", input},
        {"-o", out, "--curve", "0:1,0.5:2", input},
        {"-o", out, "--music-curve", "0=100,0:02=0", input},
        {"-o", out, "--what", input},
        {"-o", out, "--quality", "2", input},
        {"-o", dir.Path("out.opus"), "--quality", "600", input},
        {"-o", dir.Path("out.aiff"), input},
    };
    for (const std::vector<std::string>& args : cases) {
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_NE(result.err.find("velmira-render --help"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const Result late = Render({"-o", out, "--music-curve", "0=100,0:02=0", input}, dir);
    EXPECT_NE(late.err.find("--music-curve: 00:00:02 is past the end of the mix, which lasts "
                            "00:00:01"),
              std::string::npos)
        << late.err;
    // The formats are named, and nothing at all is written.
    const Result unknown = Render({"-o", dir.Path("out.aiff"), input}, dir);
    EXPECT_NE(unknown.err.find("must end in .wav, .flac, .mp3, .ogg, .opus or .m4a"),
              std::string::npos)
        << unknown.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 3);
}

// An encoded output takes the title given, else its mix file's name, and the quality given;
// a quality kept in a mix file must suit an output given over it, unless that is lossless.
TEST(RenderCommand, EncodedOutputsTakeTheirTitleAndQualityFromTheCommandLineOrTheMixFile)
{
    fixture::TempDir dir;
    const std::string a = WritePattern(dir, "a.wav", 44100);
    const std::string b = WritePattern(dir, "b.wav", 44100);
    const std::string mix = dir.Path("Sunday night.velmira");
    const Result titled =
        Render({"-o", dir.Path("titled.mp3"), "--title", "Side A", "--quality", "9", a, b}, dir);
    ASSERT_EQ(titled.exitCode, 0) << titled.err;
    const fixture::DecodedAudio side = fixture::DecodeAudioFile(dir.Path("titled.mp3"));
    EXPECT_EQ(side.codec, "mp3");
    EXPECT_EQ(side.title, "Side A");
    EXPECT_EQ(side.chapters, (std::vector<fixture::Chapter>{{0, "a"}, {1000, "b"}}));

    ASSERT_EQ(
        Render({"-o", dir.Path("night.ogg"), "--quality", "8", "--save", mix, a, b}, dir).exitCode,
        0);
    ASSERT_EQ(Render({mix}, dir).exitCode, 0);
    const fixture::DecodedAudio night = fixture::DecodeAudioFile(dir.Path("night.ogg"));
    EXPECT_EQ(night.codec, "vorbis");
    EXPECT_EQ(night.title, "Sunday night");
    EXPECT_NE(night.comment.find("Velmira Mixer: binaural tone, carrier 110 Hz, Default beat"),
              std::string::npos)
        << night.comment;

    const Result other = Render({"-o", dir.Path("night.opus"), mix}, dir);
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_NE(other.err.find("the mix file's quality 8 does not suit the output: Opus takes 64 "
                             "to 510 kbit/s; give one with --quality"),
              std::string::npos)
        << other.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("night.opus")));
    EXPECT_EQ(Render({"-o", dir.Path("night.opus"), "--quality", "96", mix}, dir).exitCode, 0);
    EXPECT_EQ(Render({"-o", dir.Path("night.flac"), mix}, dir).exitCode, 0);
}

TEST(RenderCommand, SavedMixRendersAsItsCommandLineWithGivenOptionsOverridingIt)
{
    fixture::TempDir dir;
    const std::string a = WritePattern(dir, "a.wav", 44100 * 3 + 100);
    const std::string b = WritePattern(dir, "b.wav", 22050 * 2 + 7, 22050);
    const std::string mix = dir.Path("mixes/evening.velmira");
    std::filesystem::create_directories(dir.Path("mixes"));
    struct Case
    {
        std::vector<std::string> settings; // saved with the mix
        std::vector<std::string> override; // given when it is rendered
        std::vector<std::string> direct;   // the same mix in one command line
    };
    const Case cases[] = {
        {{"--fade", "1", "--high", "--curve", "0:0,0.5:30,0.5:4.5,1:12"},
         {},
         {"--fade", "1", "--high", "--curve", "0:0,0.5:30,0.5:4.5,1:12"}},
        {{"--fade", "1", "--carrier", "150", "--beat", "7"},
         {},
         {"--fade", "1", "--carrier", "150", "--beat", "7"}},
        {{"--medium"},
         {"--fade", "0", "--dynamics", "80", "--curve", "0:3,1:29"},
         {"--medium", "--fade", "0", "--dynamics", "80", "--curve", "0:3,1:29"}},
        {{"--beat", "3", "--high"},
         {"--beat", "9", "--min-volume", "0"},
         {"--high", "--beat", "9", "--min-volume", "0"}},
        // Lanes, at fractions and at times of the mix, saved as fractions.
        {{"--carrier-curve", "0:150,0.5:97.5,1:180", "--music-curve", "0=100,0:02=50"},
         {"--tone-curve", "0:100,1:40"},
         {"--carrier-curve", "0:150,0.5:97.5,1:180", "--music-curve", "0=100,0:02=50",
          "--tone-curve", "0:100,1:40"}},
        // A preset is saved as its points.
        {{"--preset", "Power nap"}, {}, {"--curve", "0:10,0.2:5,0.8:5,1:10"}},
        {{"--curve", "0:3,1:29"}, {"--preset", "sleep"}, {"--preset", "Sleep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.settings) + " then " +
                     ::testing::PrintToString(c.override));
        std::vector<std::string> save = c.settings;
        save.insert(save.end(), {"-o", dir.Path("saved.wav"), "--save", mix, a, b});
        const Result saved = Render(save, dir);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.wav")));

        // The file's own output, rendered from another folder.
        std::vector<std::string> fromFile = c.override;
        fromFile.push_back(mix);
        ASSERT_EQ(Render(fromFile, dir).exitCode, 0);
        std::vector<std::string> direct = c.direct;
        direct.insert(direct.end(), {"-o", dir.Path("direct.wav"), a, b});
        ASSERT_EQ(Render(direct, dir).exitCode, 0);
        EXPECT_EQ(fixture::ReadBytes(dir.Path("saved.wav")),
                  fixture::ReadBytes(dir.Path("direct.wav")));

        // -o overrides the file's output.
        ASSERT_EQ(Render({"-o", dir.Path("other.wav"), mix}, dir).exitCode, 0);
        EXPECT_TRUE(std::filesystem::exists(dir.Path("other.wav")));
        std::filesystem::remove(dir.Path("saved.wav"));
    }
}

TEST(RenderCommand, MixFileRefusalsNameTheFileAndWriteNothing)
{
    fixture::TempDir dir;
    const std::string out = dir.Path("out.wav");
    const auto write = [&dir](const std::string& name, const std::string& text) {
        return dir.Write(name, fixture::Bytes(text.begin(), text.end()));
    };
    const std::string bad = write("bad.velmira", R"({"format": "velmira-mix", "version": 1,
        "playlist": [], "output": "out.wav", "fade": 30, "carrier": 110, "mediumTone": false,
        "highTone": false, "minVolume": 10, "dynamics": 50, "beat": {"mode": "slider", "hz": 4}})");
    const Result refused = Render({bad}, dir);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "velmira-render: " + bad + ": \"fade\" must be from 0 to 20, not 30\n");

    const std::string noOutput = write("no-output.velmira", R"({"format": "velmira-mix",
        "version": 1, "playlist": [], "output": "", "fade": 3, "carrier": 110,
        "mediumTone": false, "highTone": false, "minVolume": 10, "dynamics": 50,
        "beat": {"mode": "slider", "hz": 4}})");
    const Result usage = Render({noOutput}, dir);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("the mix file names none"), std::string::npos) << usage.err;

    const Result missing = Render({dir.Path("missing.velmira")}, dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "velmira-render: " + dir.Path("missing.velmira") + ": no such file\n");

    const Result mixed = Render({"-o", out, noOutput, WritePattern(dir, "a.wav", 10)}, dir);
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RenderCommand, HelpAndVersion)
{
    fixture::TempDir dir;
    const Result help = Render({"--help"}, dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: velmira-render -o OUT.wav [options] FILE...", 0), 0u);
    const Result version = Render({"--version"}, dir);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "velmira-render 1.0.0\n");
}

TEST(RenderCommand, PresetRendersItsPointsAndTheListShowsEveryPreset)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100 * 2);
    const auto render = [&](std::vector<std::string> beat, const std::string& name) {
        std::vector<std::string> args = {"-q", "-o", dir.Path(name)};
        args.insert(args.end(), beat.begin(), beat.end());
        args.push_back(input);
        EXPECT_EQ(Render(args, dir).exitCode, 0) << name;
        return fixture::ReadBytes(dir.Path(name));
    };
    const fixture::Bytes nap = render({"--preset", "power NAP"}, "nap.wav");
    EXPECT_EQ(nap.size(), 44u + 4u * 2u * 44100u);
    EXPECT_TRUE(nap == render({"--curve", "0:10,0.2:5,0.8:5,1:10"}, "curve.wav"));
    // Sleep's ending is the fade out of its last fifth (0.4 s of 2 s), unless --fade-out says.
    const fixture::Bytes sleep = render({"--preset", "Sleep"}, "sleep.wav");
    EXPECT_FALSE(nap == sleep);
    EXPECT_TRUE(sleep == render({"--curve", "0:10,0.4:2,1:2", "--fade-out", "0.4"}, "ending.wav"));
    EXPECT_TRUE(render({"--preset", "Sleep", "--fade-out", "0.2"}, "short.wav") ==
                render({"--curve", "0:10,0.4:2,1:2", "--fade-out", "0.2"}, "shorter.wav"));
    EXPECT_TRUE(render({"--preset", "default"}, "default.wav") == render({}, "none.wav"));

    const Result list = Render({"--list-presets"}, dir);
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    // One line a preset: its name, then its description in a column of its own.
    std::vector<std::string> lines;
    for (size_t at = 0, end = 0; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(list.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), CurvePresets().size()) << list.out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CurvePreset& preset = CurvePresets()[i];
        const size_t column = lines[i].size() - std::strlen(preset.description);
        EXPECT_EQ(lines[i].rfind(preset.name, 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].substr(column), preset.description);
        EXPECT_EQ(column, lines[0].size() - std::strlen(CurvePresets()[0].description)) << lines[i];
        EXPECT_EQ(lines[i].substr(std::strlen(preset.name), 2), "  ") << lines[i];
    }
}

TEST(RenderCommand, RunFailureExitsWithOneAndTheRunsMessage)
{
    fixture::TempDir dir;
    // The output is named before the message, escaped as every name is.
    const Result result =
        Render({"-o", dir.Path("missing/o\x1bt.wav"), WritePattern(dir, "a.wav", 44100)}, dir);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "velmira-render: " + dir.Path("missing/o\\et.wav") +
                              ": Cannot create output file: no such folder\n");
    EXPECT_EQ(result.out, "");
}

TEST(RenderCommand, CtrlCFinishesAValidFileAndExitsWith130)
{
    fixture::TempDir dir;
    const pid_t pid = Start(TenMinuteMix(dir), dir);
    ASSERT_GT(pid, 0);
    SignalWhenRendering(pid, dir, SIGINT);
    const Result result = Finish(pid, dir);
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(result.out, ""); // no completion
    ExpectCancelledMix(dir.Path("out.wav"));
}

// A second Ctrl-C soon after the first, or at once, finishes the same clean stop: a valid
// file at the output's name and no temporary file beside it.
TEST(RenderCommand, ASecondCtrlCFinishesTheSameStop)
{
    for (const int delayMs : {0, 1, 50}) {
        SCOPED_TRACE(delayMs);
        fixture::TempDir dir;
        const pid_t pid = Start(TenMinuteMix(dir), dir);
        ASSERT_GT(pid, 0);
        SignalWhenRendering(pid, dir, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGINT);
        const Result result = Finish(pid, dir);
        EXPECT_EQ(result.exitCode, 130) << result.err;
        ExpectCancelledMix(dir.Path("out.wav"));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// Runs the renderer with a terminal as its stdin, stdout and stderr; returns all it wrote.
std::string RenderOnATerminal(std::vector<std::string> args, int& exitCode)
{
    const std::vector<char*> argv = Argv(args);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    exitCode = ExitCodeOf(status);
    return text;
}

TEST(RenderCommand, ProgressIsRedrawnInPlaceOnATerminal)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "Song.wav", 44100 * 2);
    int exitCode = -1;
    const std::string shown = RenderOnATerminal({"-o", dir.Path("out.wav"), input}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(shown.find("\rCompleted 0%  Current 0%  Files 1 / 1  00:00:00  left ---  Song"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(LoadString(IDS_MIX_COMPLETED)), std::string::npos);

    const std::string quiet = RenderOnATerminal({"-q", "-o", dir.Path("out.wav"), input}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(quiet, "");
}

// A cancel on a terminal says how much of the mix the file keeps, once the progress line has
// gone; a setting that changes nothing is warned of, as sox does.
TEST(RenderCommand, ACancelOnATerminalSaysWhatWasKept)
{
    fixture::TempDir dir;
    std::vector<std::string> args = TenMinuteMix(dir);
    args.insert(args.begin(), {"--noise-level", "40", "--music-beat-depth", "30", "--cues"});
    const std::vector<char*> argv = Argv(args);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::thread cancel([&] { SignalWhenRendering(pid, dir, SIGINT); });
    std::string shown;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, static_cast<size_t>(n));
    cancel.join();
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(ExitCodeOf(status), 130);
    EXPECT_NE(shown.find("velmira-render: warning: --noise-level changes nothing without noise: "
                         "give --noise too"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("velmira-render: warning: --music-beat-depth changes nothing without a "
                         "music beat: give --music-beat too"),
              std::string::npos)
        << shown;
    EXPECT_TRUE(std::regex_search(
        shown, std::regex("\nvelmira-render: cancelled: 00:0[0-9]:[0-5][0-9] of 00:10:00 kept in "
                          "out\\.wav \\([0-9]+ chapters?\\)\r\n")))
        << shown;
}

TEST(RenderCommand, StopSignalsFinishAValidFileAndExitWith128PlusTheSignal)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fixture::TempDir dir;
        const pid_t pid = StartWith(TenMinuteMix(dir), dir, {});
        ASSERT_GT(pid, 0);
        SignalWhenRendering(pid, dir, signal);
        const Result result = Finish(pid, dir);
        EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
        EXPECT_EQ(result.out, "");
        ExpectCancelledMix(dir.Path("out.wav"));
    }
}

// The file-size limit stops the mix where the file can take no more.
TEST(RenderCommand, FileSizeLimitFinishesTheFramesThatFitAsACancelledMix)
{
    fixture::TempDir dir;
    const rlim_t limit = 44 + 4 * 100000 + 3;
    const Result result = Finish(StartWith(TenMinuteMix(dir), dir, {{}, -1, limit}), dir);
    EXPECT_EQ(result.exitCode, 128 + SIGXFSZ) << result.err;
    EXPECT_EQ(result.err, "");
    ExpectCancelledMix(dir.Path("out.wav"));
    EXPECT_EQ(fixture::ReadBytes(dir.Path("out.wav")).size(), 44u + 4 * 100000);

    // A FLAC stream cannot be cut there: the run fails, as --help says, leaving no file.
    std::vector<std::string> args = TenMinuteMix(dir);
    args[3] = dir.Path("out.flac");
    const Result flac = Finish(StartWith(args, dir, {{}, -1, 100000}), dir);
    EXPECT_EQ(flac.exitCode, 1);
    EXPECT_EQ(flac.err, "velmira-render: " + dir.Path("out.flac") +
                            ": Cannot write to output file: file too large\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.flac")));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A full disk, with standard descriptors open or closed at start (a message must not
// land in a file): the existing output stays exactly as it was, no temporary file is left.
TEST(RenderCommand, FailedRunLeavesAnExistingOutputAsItWas)
{
    for (const std::vector<int>& closed : {std::vector<int>{}, {2}, {0, 1, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        fixture::TempDir dir;
        const fixture::Bytes before(200000, 9);
        fixture::WriteBytes(dir.Path("out.wav"), before);
        const Result result =
            Finish(StartWith(TenMinuteMix(dir), dir, {closed, -1, 100000, true}), dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, !closed.empty() ? ""
                                              : "velmira-render: " + dir.Path("out.wav") +
                                                    ": Cannot write to output file: file too "
                                                    "large\n");
        EXPECT_TRUE(fixture::ReadBytes(dir.Path("out.wav")) == before);
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// The mix as a stream: into a pipe (the same bytes as the file), or into the null device.
TEST(RenderCommand, StandardOutputAndTheNullDeviceTakeTheMix)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100 * 2 + 500);
    ASSERT_EQ(Render({"-o", dir.Path("file.wav"), input}, dir).exitCode, 0);

    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t pid = StartWith({"-o", "-", input}, dir, {{}, pipeFds[1]});
    close(pipeFds[1]);
    fixture::Bytes piped;
    uint8_t buffer[65536];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        piped.insert(piped.end(), buffer, buffer + n);
    close(pipeFds[0]);
    const Result streamed = Finish(pid, dir);
    EXPECT_EQ(streamed.exitCode, 0) << streamed.err;
    EXPECT_EQ(streamed.err, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
    EXPECT_TRUE(piped == fixture::ReadBytes(dir.Path("file.wav")));

    const Result discarded = Render({"-o", "/dev/null", input}, dir);
    EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
    EXPECT_EQ(discarded.out, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
}

TEST(RenderCommand, OtherSpecialFilesAreRefused)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100);
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    for (const std::string& output : {dir.Path("fifo"), std::string("/dev/zero")}) {
        const Result result = Render({"-o", output, input}, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "velmira-render: " + output +
                                  ": Cannot create output file: not a regular file\n");
    }
    int exitCode = -1;
    const std::string shown = RenderOnATerminal({"-o", "-", input}, exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(shown.find("(standard output): Cannot create output file: is a terminal"),
              std::string::npos)
        << shown;
}

// While one run renders an output, a second one aimed at it is refused; the first goes on.
TEST(RenderCommand, SecondRunAtTheSameOutputIsRefused)
{
    fixture::TempDir dir;
    const pid_t pid = Start(TenMinuteMix(dir), dir);
    ASSERT_GT(pid, 0);
    WaitUntilRendering(dir);
    fixture::TempDir other;
    const Result second =
        Render({"-o", dir.Path("out.wav"), WritePattern(other, "b.wav", 44100)}, other);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, "velmira-render: " + dir.Path("out.wav") +
                              ": Cannot create output file: in use by another program\n");
    kill(pid, SIGINT);
    EXPECT_EQ(Finish(pid, dir).exitCode, 130);
    ExpectCancelledMix(dir.Path("out.wav"));
}

// Entries that vanish or shrink while the run goes on stop it, naming the file's path.
TEST(RenderCommand, InputsThatChangeDuringTheRunAreNamed)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); },
         "Cannot open input file: "},
        {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 1000); },
         "Input file changed while mixing: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        std::vector<std::string> args = TenMinuteMix(dir);
        args.resize(args.size() - 10); // five minutes of a.wav, then b.wav
        const std::string last = WritePattern(dir, "b\tlast.wav", 44100);
        args.push_back(last);
        const pid_t pid = Start(args, dir);
        ASSERT_GT(pid, 0);
        WaitUntilRendering(dir);
        c.change(last);
        const Result result = Finish(pid, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  std::string("velmira-render: ") + c.message + dir.Path("b\\tlast.wav") + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
    }
}

// velmira-render ... | true: the completion finds no reader; the mix is complete all the same.
TEST(RenderCommand, ClosedPipeOnStandardOutputIsNoCrash)
{
    fixture::TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);
    const std::string input = WritePattern(dir, "a.wav", 44100);
    const pid_t pid = StartWith({"-o", dir.Path("out.wav"), input}, dir, {{}, pipeFds[1]});
    close(pipeFds[1]);
    const Result result = Finish(pid, dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fixture::ReadBytes(dir.Path("out.wav")).size(), 44u + 4u * 44100u);
}

TEST(RenderCommand, ControlCharactersInNamesAreShownEscaped)
{
    fixture::TempDir dir;
    const std::string bad = dir.Write("bad\x1b[2J\n.wav", {'n', 'o', 't', ' ', 'w', 'a', 'v'});
    const Result result = Render({"-o", dir.Path("out.wav"), bad}, dir);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
    EXPECT_NE(result.err.find("bad\\e[2J\\n.wav: "), std::string::npos) << result.err;
}

std::string WriteText(const fixture::TempDir& dir, const std::string& name, const std::string& text)
{
    return dir.Write(name, fixture::Bytes(text.begin(), text.end()));
}

// A mix file's text with the given playlist (a JSON list) and output.
std::string MixText(const std::string& playlist, const std::string& output)
{
    return R"({"format": "velmira-mix", "version": 1, "playlist": )" + playlist +
           R"(, "output": ")" + output +
           R"(", "fade": 0, "carrier": 110, "mediumTone": false, "highTone": false,
           "minVolume": 10, "dynamics": 50, "beat": {"mode": "slider", "hz": 4}})";
}

// Names in a mix file's refusals and in --save's are escaped as every name is: a refused mix
// file, a missing one, a field named in the file, a mix file that cannot be saved.
TEST(RenderCommand, ControlCharactersInMixFileMessagesAreShownEscaped)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100);
    const std::string bad = WriteText(dir, "bad\x1b[2J.velmira", "{");
    const std::string field =
        WriteText(dir, "field.velmira",
                  R"({"format": "velmira-mix", "version": 1, "x\u001b[2J\u0007": 1e400})");
    const struct
    {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{bad}, "bad\\e[2J.velmira: the file ends too early"},
        {{dir.Path("gone\x1b[2J.velmira")}, "gone\\e[2J.velmira: no such file"},
        {{field}, "field.velmira: \"x\\e[2J\\x07\" is a number too large to read"},
        {{"--save", dir.Path("no\x1b[2J/x.velmira"), input}, "no\\e[2J/x.velmira: no such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = Render(c.args, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\x07'), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
    }
}

// An empty playlist, or entries that hold no frame, make no mix: refused before the output
// is touched.
TEST(RenderCommand, MixWithNoMusicIsRefusedAndTheOutputKept)
{
    fixture::TempDir dir;
    const std::string out = dir.Path("out.wav");
    const fixture::Bytes before(1000, 7);
    fixture::WriteBytes(out, before);
    const std::string empty = dir.Write("empty.wav", fixture::BuildWav(2, 44100, 16, {}));
    const std::string headerOnly = dir.Path("header.wv");
    ASSERT_EQ(fixture::EncodeAudio(headerOnly, {"wv", "wavpack", 44100, 2, "s16p"},
                                   fixture::ToneSamples(44100 * 20, 2, 44100)),
              "");
    std::filesystem::resize_file(headerOnly, 166);
    const std::vector<std::vector<std::string>> cases = {
        {WriteText(dir, "nothing.velmira", MixText("[]", "out.wav"))},
        {"-o", out, empty},
        {"-o", out, "--fade", "0", empty, empty},
        {"-o", out, headerOnly},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, std::string("velmira-render: ") + LoadString(IDS_NO_MUSIC) + "\n");
        EXPECT_TRUE(fixture::ReadBytes(out) == before);
    }
}

// A tail makes a mix of the tone alone of its length, from the command line and from the mix
// file it is saved as, byte for byte.
TEST(RenderCommand, ATailAloneIsAToneOnlyMixOfItsLength)
{
    fixture::TempDir dir;
    const std::string out = dir.Path("tone.wav");
    Result result = Render({"-q", "-o", out, "--tail", "2.5", "--carrier", "150"}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fixture::Bytes tone = fixture::ReadBytes(out);
    EXPECT_EQ(tone.size(), 44 + 4 * size_t{110250});

    const std::string mix = dir.Path("tone.velmira");
    result = Render({"--save", mix, "--tail", "2.5", "--carrier", "150"}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = Render({"-q", "-o", dir.Path("again.wav"), mix}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fixture::ReadBytes(dir.Path("again.wav")) == tone);
}

// An SBaGen schedule (or a Gnaural one) renders as the mix it imports to, saying what was taken
// and what was left out line by line; the mix file it is saved as renders the same bytes; a
// schedule given beside music, or a malformed one, is refused naming it.
TEST(RenderCommand, AScheduleRendersWithItsAccountAndSavesAsAMixFile)
{
    fixture::TempDir dir;
    const std::string schedule = WriteText(dir, "evening.sbg",
                                           "-SE\n"
                                           "start: 150+6/30 pink/15\n"
                                           "low: 140-4/30 pink/15\n"
                                           "00:00:00 start ->\n"
                                           "00:00:20 low\n"
                                           "00:00:30 low\n");
    const std::string out = dir.Path("evening.wav");
    Result result = Render({"-o", out, schedule}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(schedule + ": imported\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  left out, line 2: 150+6/30: the higher tone was in the left "
                              "ear"),
              std::string::npos)
        << result.err;
    const fixture::Bytes rendered = fixture::ReadBytes(out);
    EXPECT_EQ(rendered.size(), 44 + 4 * size_t{30 * 44100});

    const std::string mix = dir.Path("evening.velmira");
    result = Render({"-q", "--save", mix, schedule}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    result = Render({"-q", "-o", dir.Path("again.wav"), mix}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fixture::ReadBytes(dir.Path("again.wav")) == rendered);

    // A Gnaural schedule comes in the same way.
    const std::string nap = WriteText(dir, "nap.gnaural",
                                      "<schedule><voice><type>0</type><entries><entry "
                                      "duration=\"12.5\" volume_left=\"1\" volume_right=\"1\" "
                                      "beatfreq=\"6\" basefreq=\"150\"/></entries></voice>"
                                      "</schedule>\n");
    result = Render({"-q", "-o", dir.Path("nap.wav"), nap}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fixture::ReadBytes(dir.Path("nap.wav")).size(), 44 + 4 * size_t{551250});

    const std::string bad = WriteText(dir, "bad.sbg", "a: 200+4/10\n00:00 a\n25:00 a\n");
    result = Render({"-o", out, bad}, dir);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "velmira-render: " + bad +
                              ": line 3: '25:00' is no time (hh:mm, "
                              "hh:mm:ss, NOW, +hh:mm and sums of them "
                              "such as NOW+00:10)\n");
    result = Render({"-o", out, schedule, schedule}, dir);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(fixture::ReadBytes(out) == rendered);
}

// A mix file no mix can come from is refused naming it and the field (a number too large to
// read, even where it is ignored; a name with a NUL, which would name another file); nothing is
// written.
TEST(RenderCommand, MixFileThatNoMixComesFromIsRefusedNamingTheField)
{
    fixture::TempDir dir;
    WritePattern(dir, "a.wav", 44100);
    std::string huge = MixText("[\"a.wav\"]", "out.wav");
    huge.insert(huge.rfind('}'), ", \"comment\": -1e400");
    const struct
    {
        std::string name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"huge.velmira", huge, "\"comment\" is a number too large to read"},
        {"nul.velmira", MixText(R"(["a.wav\u0000.txt"])", "out.wav"),
         "\"playlist[0]\" holds a NUL character, which no file name holds"},
        {"nul-out.velmira", MixText(R"(["a.wav"])", R"(out.wav\u0000.velmira)"),
         "\"output\" holds a NUL character, which no file name holds"},
    };
    for (const auto& c : cases) {
        const std::string mix = WriteText(dir, c.name, c.text);
        const Result result = Render({mix}, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "velmira-render: " + mix + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
    }
}

// Waits for the renderer at most `seconds`; a renderer still running then is ended and
// reported as exit code -1.
Result FinishWithin(pid_t pid, const fixture::TempDir& dir, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            Finish(pid, dir);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Result result;
    result.exitCode = ExitCodeOf(status);
    result.err = ReadText(dir.Path("stderr"));
    return result;
}

// A pipe (or a device) where a file is read, as an input, a mix file's entry or the mix file,
// is refused at once, never waited on.
TEST(RenderCommand, FilesThatAreNotRegularFilesAreRefusedAtOnce)
{
    fixture::TempDir dir;
    const std::string fifo = dir.Path("fifo.wav");
    const std::string fifoMix = dir.Path("fifo.velmira");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifoMix.c_str(), 0600), 0);
    const std::string zeroMix = dir.Path("zero.velmira");
    std::filesystem::create_symlink("/dev/zero", zeroMix);
    const std::string good = WritePattern(dir, "a.wav", 44100);
    const std::string entryMix =
        WriteText(dir, "entry.velmira", MixText("[\"a.wav\", \"fifo.wav\"]", "out.wav"));
    const struct
    {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"-o", dir.Path("out.wav"), good, fifo}, fifo},
        {{"-o", dir.Path("out.wav"), "/dev/null"}, "/dev/null"},
        {{entryMix}, fifo},
        {{fifoMix}, fifoMix},
        {{"-o", dir.Path("out.wav"), zeroMix}, zeroMix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = FinishWithin(Start(c.args, dir), dir, 30);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "velmira-render: " + c.named + ": not a regular file\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
    }
}

// No run writes over the mix file it renders or over a file it reads: an output naming the
// mix file (given with -o or named by the mix file itself, or saved so with --save) is
// refused as an output that is an input is; a report naming the output, the mix file or an
// input is a usage error. Every file stays as it was.
TEST(RenderCommand, OutputOrReportThatWouldReplaceAFileOfTheRunIsRefused)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100);
    const std::string jsonInput = WritePattern(dir, "in.json", 44100);
    const std::string mix = WriteText(dir, "m.velmira", MixText("[\"a.wav\"]", "out.wav"));
    const std::string self = WriteText(dir, "self.velmira", MixText("[\"a.wav\"]", "self.velmira"));
    const std::string jsonOutput = dir.Write("old.json", {'{', '}'});
    const std::string toFolder = WriteText(dir, "folder.velmira", MixText("[\"a.wav\"]", "/tmp"));
    const std::string mixLink = dir.Path("link.json");
    std::filesystem::create_symlink(mix, mixLink);
    const std::string taken = WritePattern(dir, "taken.wav", 10);
    const std::string outputLink = dir.Path("taken.json");
    std::filesystem::create_symlink(taken, outputLink);
    std::filesystem::create_directory(dir.Path("sub"));
    const std::string isMixFile = LoadString(IDS_OUTPUT_IS_MIX_FILE);
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"-o", mix, mix}, 1, isMixFile},
        {{"-o", dir.Path("sub/../m.velmira"), mix}, 1, isMixFile},
        {{self}, 1, isMixFile},
        {{"-o", dir.Path("new.velmira"), "--save", dir.Path("new.velmira"), input}, 1, isMixFile},
        {{"-o", taken, "--report", outputLink, input},
         2,
         "--report " + outputLink + " would replace the output file"},
        // A JSON name is no output format's: refused before the report is looked at.
        {{"-o", jsonOutput, "--report", jsonOutput, input},
         2,
         "-o " + jsonOutput +
             ": the name's ending chooses the format; it must end in .wav, .flac, .mp3, .ogg, "
             ".opus or .m4a\nTry 'velmira-render --help' for more information."},
        {{"-o", dir.Path("out.wav"), "--report", jsonInput, input, jsonInput},
         2,
         "--report " + jsonInput + " would replace the input file " + jsonInput},
        {{"--report", mixLink, mix}, 2, "--report " + mixLink + " would replace the mix file"},
        // An output the mix file names is refused naming the file and its field.
        {{toFolder},
         2,
         toFolder + ": \"output\" /tmp: the name's ending chooses the format; it must end in .wav, "
                    ".flac, .mp3, .ogg, .opus or .m4a\nTry 'velmira-render --help' for more "
                    "information."},
    };
    std::vector<std::pair<std::string, fixture::Bytes>> files;
    for (const std::string& path : {input, jsonInput, mix, self, jsonOutput, taken})
        files.emplace_back(path, fixture::ReadBytes(path));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = Render(c.args, dir);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, "velmira-render: " + c.message + "\n");
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(fixture::ReadBytes(path) == bytes) << path;
        for (const char* made : {"out.wav", "new.velmira", "new.json"})
            EXPECT_FALSE(std::filesystem::exists(dir.Path(made))) << made;
    }
}

// True once process pid holds path open.
bool HoldsOpen(pid_t pid, const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec))
        if (std::filesystem::read_symlink(fd.path(), ec) == path)
            return true;
    return false;
}

// An encoded file repeats exactly for the same mix, whatever --jobs is (an Ogg stream's
// serial number and an MP4's times come from the mix, not the clock or chance).
TEST(RenderCommand, EncodedFilesRepeatExactlyForEveryJobs)
{
    fixture::TempDir dir;
    const std::string a = WritePattern(dir, "a.wav", 44100 * 2);
    const std::string b = WritePattern(dir, "b.wav", 44100 * 2 + 99);
    for (const char* extension : {".ogg", ".opus", ".m4a", ".mp3"}) {
        SCOPED_TRACE(extension);
        fixture::Bytes first;
        for (const char* jobs : {"1", "3", "1"}) {
            // The same name each time: the title comes from it.
            const std::string out = dir.Path(std::string("mix") + extension);
            const Result result =
                Render({"-q", "--fade", "1", "--jobs", jobs, "-o", out, a, b}, dir);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            if (first.empty())
                first = fixture::ReadBytes(out);
            else
                EXPECT_TRUE(fixture::ReadBytes(out) == first) << jobs;
            std::filesystem::remove(out);
            // MP4 times are whole seconds.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::string(extension) == ".m4a" ? 1000 : 0));
        }
    }
}

// A playlist longer than the format's chapters can number is mixed whole with a warning
// naming the limit; MP3 has a chapter for every entry.
TEST(RenderCommand, ChaptersPastTheFormatsLimitAreWarnedOf)
{
    fixture::TempDir dir;
    const std::string song = WritePattern(dir, "song.wav", 441);
    std::vector<std::string> args = {"-q", "--fade", "0", "-o", ""};
    args.insert(args.end(), 1001, song);
    args[4] = dir.Path("mix.flac");
    const Result flac = Render(args, dir);
    EXPECT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_EQ(flac.err, "velmira-render: warning: FLAC holds 999 chapters at most (Vorbis "
                        "comments number them with three digits): the 2 entries after the "
                        "999th have none, and chapter 999 runs on to the end\n");
    args[4] = dir.Path("mix.mp3");
    const Result mp3 = Render(args, dir);
    EXPECT_EQ(mp3.exitCode, 0) << mp3.err;
    EXPECT_EQ(mp3.err, "");
    EXPECT_EQ(fixture::DecodeAudioFile(dir.Path("mix.mp3")).chapters.size(), 1001u);
}

// A stop signal while the lengths are counted (files decoded whole, here for minutes) ends
// the count in hand: the renderer exits with 128 + the signal at once, writing nothing.
TEST(RenderCommand, StopSignalsWhileLengthsAreCountedStopAtOnce)
{
    fixture::TempDir dir;
    const std::string mp3 = dir.Path("long.mp3");
    ASSERT_EQ(fixture::EncodeAudio(mp3, {"mp3", "libmp3lame"},
                                   fixture::ToneSamples(44100 * 60, 2, 44100)),
              "");
    std::vector<std::string> args = {"-o", dir.Path("out.wav")};
    args.insert(args.end(), 500, mp3);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t pid = Start(args, dir);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!HoldsOpen(pid, mp3) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, signal);
        // Counting every entry would take minutes; a stop comes within a moment.
        const Result result = FinishWithin(pid, dir, 20);
        EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
    }
}

// A file cut short plays the music it holds; music lost to damage found only while mixing
// stops the run with the entry and the moment named, and the old output stays.
TEST(RenderCommand, MusicLostToDamageStopsTheRunNamingTheEntry)
{
    fixture::TempDir dir;
    const std::string cut = dir.Path("cut.wv");
    ASSERT_EQ(fixture::EncodeAudio(cut, {"wv", "wavpack", 44100, 2, "s16p"},
                                   fixture::ToneSamples(44100 * 8, 2, 44100)),
              "");
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    const Result played = Render({"-o", dir.Path("cut.wav"), "--fade", "0", cut}, dir);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    const uintmax_t bytes = std::filesystem::file_size(dir.Path("cut.wav"));
    EXPECT_GE(bytes, 44u + 4u * 44100 * 2);
    EXPECT_LE(bytes, 44u + 4u * 44100 * 5);

    const std::string damaged = dir.Path("damaged.flac");
    ASSERT_EQ(
        fixture::EncodeAudio(damaged, {"flac", "flac"}, fixture::ToneSamples(44100 * 8, 2, 44100)),
        "");
    fixture::Bytes flac = fixture::ReadBytes(damaged);
    for (size_t i = flac.size() / 2; i < flac.size() / 2 + 4000; ++i)
        flac[i] = static_cast<uint8_t>(i * 7919 >> 3);
    fixture::WriteBytes(damaged, flac);
    const std::string out = dir.Path("out.wav");
    const fixture::Bytes before(1000, 7);
    fixture::WriteBytes(out, before);
    for (const char* jobs : {"1", "2"}) {
        const Result result = Render({"-o", out, "--jobs", jobs, damaged}, dir);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.rfind(std::string("velmira-render: ") +
                                       LoadString(IDS_CANNOT_READ_INPUT) +
                                       " damaged: unreadable at 00:00:0",
                                   0),
                  0u)
            << result.err;
        EXPECT_TRUE(fixture::ReadBytes(out) == before);
    }
}

} // namespace

namespace {

nlohmann::json ReadJson(const std::string& path)
{
    return nlohmann::json::parse(ReadText(path));
}

// The figures a --report file holds and those of the file it reports on, the same.
void ExpectReportOf(const nlohmann::json& json, const std::string& output)
{
    const MixReport file = fixture::MeasureWav(output);
    EXPECT_EQ(json["output"], output);
    EXPECT_EQ(json["length_frames"], file.frames);
    EXPECT_EQ(json["peak_sample"], file.peakSample);
    EXPECT_EQ(json["full_scale_samples"], file.fullScaleSamples);
    EXPECT_NEAR(json["integrated_lufs"].get<double>(), file.integratedLufs, 0.005);
    EXPECT_NEAR(json["loudness_range_lu"].get<double>(), file.loudnessRangeLu, 0.005);
}

} // namespace

// Two entries with a cross-fade of 1 s: the second is heard from 2 s on.
TEST(RenderCommand, ReportFileHoldsTheFiguresOfTheMixWritten)
{
    fixture::TempDir dir;
    const std::vector<std::string> inputs = {WritePattern(dir, "First.wav", 44100 * 3),
                                             WritePattern(dir, "Second.wav", 44100 * 4 + 10)};
    const std::string report = dir.Path("mix.json");
    const Result result = Render(
        {"-o", dir.Path("out.wav"), "--fade", "1", "--report", report, inputs[0], inputs[1]}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
    EXPECT_EQ(result.err, "");
    const nlohmann::json json = ReadJson(report);
    ExpectReportOf(json, dir.Path("out.wav"));
    EXPECT_EQ(json["completed"], true);
    EXPECT_EQ(json["length_frames"], 6 * 44100 + 10); // every frame of both entries
    EXPECT_EQ(json["length"], "00:00:06");
    ASSERT_EQ(json["entries"].size(), 2u);
    EXPECT_EQ(json["entries"][0]["title"], "First");
    EXPECT_EQ(json["entries"][0]["start_frame"], 0);
    EXPECT_EQ(json["entries"][1]["title"], "Second");
    EXPECT_EQ(json["entries"][1]["start_frame"], 2 * 44100);
    EXPECT_EQ(json["entries"][1]["start"], "00:00:02");

    // To standard output: the completion moves to stderr, as with the mix on stdout.
    const Result piped =
        Render({"-o", dir.Path("out.wav"), "--fade=1", "--report", "-", inputs[0], inputs[1]}, dir);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
    EXPECT_EQ(nlohmann::json::parse(piped.out), json);
}

TEST(RenderCommand, ReportThatCannotBeWrittenFailsAndKeepsTheMix)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100 * 2);
    ASSERT_EQ(Render({"-o", dir.Path("plain.wav"), input}, dir).exitCode, 0);
    const std::string report = dir.Path("missing/mix.json");
    const Result result = Render({"-o", dir.Path("out.wav"), "--report", report, input}, dir);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "velmira-render: " + std::string(LoadString(IDS_CANNOT_WRITE_REPORT)) +
                              report + ": no such folder\n");
    EXPECT_TRUE(fixture::ReadBytes(dir.Path("out.wav")) ==
                fixture::ReadBytes(dir.Path("plain.wav")));
}

// Stopped by the file-size limit: the report is of the frames kept, and says so.
TEST(RenderCommand, CancelledMixReportsWhatItWrote)
{
    fixture::TempDir dir;
    const rlim_t limit = 44 + 4 * 100000 + 3;
    std::vector<std::string> args = TenMinuteMix(dir);
    args.insert(args.begin(), {"--report", dir.Path("mix.json")});
    const Result result = Finish(StartWith(args, dir, {{}, -1, limit}), dir);
    EXPECT_EQ(result.exitCode, 128 + SIGXFSZ) << result.err;
    const nlohmann::json json = ReadJson(dir.Path("mix.json"));
    EXPECT_EQ(json["completed"], false);
    EXPECT_EQ(json["length_frames"], 100000);
    ASSERT_EQ(json["entries"].size(), 1u); // the next entry starts at 30 s
    EXPECT_EQ(json["entries"][0]["title"], "a");
}

// A loudness target from the command line or a mix file is reported with its gain; "off"
// over a mix file's target writes the mix exactly as mixed.
TEST(RenderCommand, LoudnessTargetIsReportedAndKeptInTheMixFile)
{
    fixture::TempDir dir;
    const std::string a = WritePattern(dir, "a.wav", 44100 * 2);
    const std::string b = WritePattern(dir, "b.wav", 44100 * 2);
    const Result loud = Render({"-o", dir.Path("loud.wav"), "--loudness", "-16", "--report",
                                dir.Path("loud.json"), "--fade", "1", a, b},
                               dir);
    ASSERT_EQ(loud.exitCode, 0) << loud.err;
    const nlohmann::json json = ReadJson(dir.Path("loud.json"));
    EXPECT_EQ(json["loudness_target_lufs"], -16.0);
    EXPECT_EQ(json["true_peak_ceiling_dbtp"], -1.0);
    EXPECT_NEAR(json["integrated_lufs"].get<double>(), -16.0, 0.2);
    EXPECT_NE(json["gain_db"].get<double>(), 0.0);
    EXPECT_TRUE(json["ceiling_held_gain"].is_boolean());

    const std::string mix = dir.Path("quiet.velmira");
    ASSERT_EQ(Render({"-o", dir.Path("quiet.wav"), "--loudness", "-23", "--true-peak", "-2",
                      "--fade", "1", "--save", mix, a, b},
                     dir)
                  .exitCode,
              0);
    ASSERT_EQ(Render({"--report", dir.Path("quiet.json"), mix}, dir).exitCode, 0);
    const nlohmann::json quiet = ReadJson(dir.Path("quiet.json"));
    EXPECT_EQ(quiet["loudness_target_lufs"], -23.0);
    EXPECT_EQ(quiet["true_peak_ceiling_dbtp"], -2.0);
    EXPECT_NEAR(quiet["integrated_lufs"].get<double>(), -23.0, 0.2);

    ASSERT_EQ(Render({"-o", dir.Path("off.wav"), "--loudness", "off", mix}, dir).exitCode, 0);
    ASSERT_EQ(Render({"-o", dir.Path("plain.wav"), "--fade", "1", a, b}, dir).exitCode, 0);
    EXPECT_TRUE(fixture::ReadBytes(dir.Path("off.wav")) ==
                fixture::ReadBytes(dir.Path("plain.wav")));
}

TEST(RenderCommand, TerminalShowsTheFiguresAfterTheCompletion)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "Song.wav", 44100 * 2);
    int exitCode = -1;
    const std::string shown = RenderOnATerminal({"-o", dir.Path("out.wav"), input}, exitCode);
    EXPECT_EQ(exitCode, 0);
    const MixReport file = fixture::MeasureWav(dir.Path("out.wav"));
    const std::string figures = MixReportText(file);
    // The terminal turns each line break into a carriage return and a line feed.
    std::string expected = std::string(LoadString(IDS_MIX_COMPLETED)) + "\n" + figures + "\n";
    for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
    EXPECT_NE(shown.find(expected), std::string::npos) << shown;
    EXPECT_NE(figures.find("Length: 00:00:02 (88200 frames)"), std::string::npos) << figures;
}

namespace {

fixture::Bytes Slice(const fixture::Bytes& wav, uint32_t from, uint32_t to)
{
    return fixture::Bytes(wav.begin() + 44 + 4 * from, wav.begin() + 44 + 4 * to);
}

} // namespace

// --from and --to write the very frames of the whole mix between them, whatever the number of
// jobs and the form of the times, in a WAV or a FLAC file sized for the excerpt.
TEST(RenderCommand, FromAndToRenderTheWholeMixsFramesBetweenThem)
{
    fixture::TempDir dir;
    const std::vector<std::string> inputs = {WritePattern(dir, "First.wav", 44100 * 3 + 100),
                                             WritePattern(dir, "Second.wav", 22050 * 2 + 7, 22050),
                                             WritePattern(dir, "Third.wav", 44100 * 2)};
    const auto render = [&](std::vector<std::string> args, const std::string& output) {
        args.insert(args.end(), {"--fade", "1", "--medium", "-o", output});
        args.insert(args.end(), inputs.begin(), inputs.end());
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return fixture::ReadBytes(output);
    };
    const fixture::Bytes whole = render({"--jobs", "1"}, dir.Path("whole.wav"));
    const auto total = static_cast<uint32_t>((whole.size() - 44) / 4);
    // Every frame: 3 s and 100 frames, the second's 88214 frames at 44100 Hz and 2 s, less two
    // fades of 1 s.
    ASSERT_EQ(total, 44100u * 3 + 100 + 88214 + 44100 * 2 - 2 * 44100);
    const struct
    {
        std::vector<std::string> args;
        uint32_t from;
        uint32_t to;
    } cases[] = {
        {{"--from", "00:00:01", "--to", "00:00:03"}, 44100, 3 * 44100},
        {{"--from=1.5"}, 66150, total},
        {{"--to", "0:02.25"}, 0, 99225},
        {{"--from", "2.000001", "--to", "0:0:04.99999"}, 2 * 44100, 5 * 44100},
    };
    for (const auto& c : cases)
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(::testing::PrintToString(c.args) + " jobs " + jobs);
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--jobs", jobs});
            const fixture::Bytes excerpt = render(args, dir.Path("excerpt.wav"));
            ASSERT_EQ(excerpt.size(), 44u + 4u * (c.to - c.from));
            EXPECT_EQ(fixture::GetU32(excerpt, 40), 4u * (c.to - c.from));
            EXPECT_TRUE(Slice(excerpt, 0, c.to - c.from) == Slice(whole, c.from, c.to));
        }

    // A FLAC excerpt: its samples, and a chapter for the entry heard at its start.
    render({"--from", "2", "--to", "4"}, dir.Path("excerpt.flac"));
    const fixture::Decoded flac = fixture::DecodeWithFfmpeg(dir.Path("excerpt.flac"));
    ASSERT_EQ(flac.frames.size(), 2u * 44100);
    for (uint32_t k = 0; k < flac.frames.size(); ++k) {
        const uint32_t at = 44 + 4 * (2 * 44100 + k);
        ASSERT_EQ(flac.frames[k].left, static_cast<int16_t>(whole[at] | whole[at + 1] << 8)) << k;
        ASSERT_EQ(flac.frames[k].right, static_cast<int16_t>(whole[at + 2] | whole[at + 3] << 8))
            << k;
    }
    // At 2 s the first entry is still heard alone; the second is heard from its cross-fade at
    // frame 88300 of the mix (100 frames in), the third from its cross-fade at frame 132414,
    // 14 frames into the second's own part.
    const std::vector<fixture::Chapter> chapters = {{0, "First"}, {2, "Second"}, {1002, "Third"}};
    EXPECT_EQ(flac.chapters, chapters);
}

TEST(RenderCommand, ExcerptsOutsideTheMixOrBadTimesAreUsageErrorsNamingTheOption)
{
    fixture::TempDir dir;
    const std::string input = WritePattern(dir, "a.wav", 44100 * 3);
    const std::string out = dir.Path("out.wav");
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--from", "2", "--to", "00:00:01"}, "--from 2 is not before --to 00:00:01"},
        {{"--from", "1", "--to", "1"}, "--from 1 is not before --to 1"},
        {{"--to", "0"}, "velmira-render: --to 0 is not after the start of the mix\n"},
        {{"--to", "00:00:00.000"},
         "velmira-render: --to 00:00:00.000 is not after the start of the mix\n"},
        {{"--from", "1:75"}, "--from takes a time of the mix as HH:MM:SS or seconds, not '1:75'"},
        {{"--to", "1h"}, "--to takes a time"},
        {{"--to", "-1"}, "--to takes a time"},
        {{"--from", "1:2:3:4"}, "--from takes a time"},
        {{"--from", "3"}, "--from 3 is not inside the mix, which lasts 00:00:03"},
        {{"--to", "00:00:03.1"},
         "--to 00:00:03.1 is past the end of the mix, which lasts 00:00:03"},
        {{"--from", "1", "--save", dir.Path("a.velmira")}, "--save keeps the whole mix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", out, input});
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("a.velmira")));
    }
}

namespace {

// Twenty seconds of made-up music, the tone's level following it.
std::string WriteMusic(const fixture::TempDir& dir)
{
    const fixture::MusicFixture music;
    constexpr int kFrames = 44100 * 20;
    std::vector<int> samples;
    samples.reserve(2 * kFrames);
    for (int n = 0; n < kFrames; ++n) {
        double left = 0.0;
        double right = 0.0;
        music.Frame(static_cast<uint64_t>(n), &left, &right);
        samples.push_back(static_cast<int>(std::lround(left * 32767.0)));
        samples.push_back(static_cast<int>(std::lround(right * 32767.0)));
    }
    return dir.Write("music.wav", fixture::BuildWav(2, 44100, 16, samples));
}

} // namespace

// --verify reads the output back and holds it against its own curve: the completion and the
// report say so; a mix whose beat cannot be found in it (silence, and the tone kept at no
// volume under it) is said not to keep it, with exit status 3.
TEST(RenderCommand, VerifyHoldsTheOutputAgainstItsOwnCurve)
{
    fixture::TempDir dir;
    const std::string music = WriteMusic(dir);
    const std::string silence =
        dir.Write("silence.wav", fixture::BuildWav(2, 44100, 16, std::vector<int>(2 * 44100 * 20)));
    struct Case
    {
        std::string output;
        std::vector<std::string> options;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"kept.mp3", {"--beat", "7"}, 0},
        {"kept.opus", {"--curve", "0:4,1:8"}, 0},
        {"no-beat.wav", {"--min-volume", "0"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {"-o", dir.Path(c.output), "--verify", "--report",
                                         dir.Path("mix.json")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.exitCode == 0 ? music : silence);
        const Result result = Render(args, dir);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const nlohmann::json verify = ReadJson(dir.Path("mix.json"))["verify"];
        ASSERT_TRUE(verify.is_object());
        EXPECT_EQ(verify["kept"], c.exitCode == 0);
        if (c.exitCode == 0) {
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n" +
                                      verify["text"].get<std::string>() + ".\n");
            EXPECT_TRUE(verify["text"].get<std::string>().starts_with("Beat kept within 0.0"));
            EXPECT_LT(verify["largest_hz"].get<double>(), 0.1);
            // Music over the other ear's tone holds the separation found down to about 18 dB.
            EXPECT_GT(verify["separation_db"].get<double>(), 10.0);
            EXPECT_TRUE(verify["strays"].empty());
            EXPECT_GE(verify["compared_windows"].get<int>(), 3);
        } else {
            EXPECT_EQ(result.out, std::string(LoadString(IDS_MIX_COMPLETED)) + "\n");
            EXPECT_EQ(result.err, "velmira-render: " + dir.Path(c.output) + ": " +
                                      LoadString(IDS_VERIFY_NO_BEAT) + ".\n");
            EXPECT_EQ(verify["text"], LoadString(IDS_VERIFY_NO_BEAT));
        }
    }

    // The last of --verify and --no-verify counts; without it the report has no check.
    const Result plain = Render({"-o", dir.Path("plain.wav"), "--verify", "--no-verify", "--report",
                                 dir.Path("mix.json"), music},
                                dir);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(ReadJson(dir.Path("mix.json"))["verify"].is_null());

    // Only a whole mix in a file can be read back: refused before anything is written.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "-", "--verify", music},
          std::vector<std::string>{"-o", dir.Path("part.wav"), "--verify", "--to", "10", music}}) {
        const Result refused = Render(args, dir);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--verify"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("part.wav")));
}
