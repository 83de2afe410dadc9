// velmira-check run as a program, exactly as a user runs it.

#include "engine/model/MixFile.h"
#include "support/EncodeAudio.h"
#include "support/RunProgram.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fixture::ReadText;
using Result = fixture::ProgramResult;

Result Check(std::vector<std::string> args, const fixture::TempDir& dir)
{
    return fixture::RunProgram(VELMIRA_CHECK, std::move(args), dir);
}

// 20 s of a 150 Hz carrier in the left ear and 157 Hz in the right, as a WAV file.
std::string BinauralWav(const fixture::TempDir& dir)
{
    const std::string path = dir.Path("tone.wav");
    const auto fill = [](int64_t first, int count, double* out) {
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(first + i) / 44100.0;
            out[2 * i] = 0.1 * std::sin(2 * std::numbers::pi * 150.0 * t);
            out[2 * i + 1] = 0.1 * std::sin(2 * std::numbers::pi * 157.0 * t);
        }
    };
    EXPECT_EQ(fixture::EncodeAudio(path, {"wav", "pcm_s16le"}, 20 * 44100, fill), "");
    return path;
}

std::string MixFile(const fixture::TempDir& dir, int beat, int carrier)
{
    MixDocument mix;
    mix.settings.beatMode = BeatMode::Slider;
    mix.settings.flatBeatHz = beat;
    mix.settings.sound.carrierHz = carrier;
    const std::string path = dir.Path("beat" + std::to_string(beat) + ".velmira");
    std::string error;
    EXPECT_TRUE(WriteMixFile(path, mix, error)) << error;
    return path;
}

struct UsageCase
{
    std::vector<std::string> args;
    const char* says; // part of the message
};

TEST(CheckCommand, RefusesAMistakenCommandLineWithStatusTwo)
{
    fixture::TempDir dir;
    const UsageCase cases[] = {
        {{}, "no file to check"},
        {{"--bogus", "f.wav"}, "unknown option '--bogus'"},
        {{"--window", "1", "f.wav"}, "--window takes seconds"},
        {{"--window", "x", "f.wav"}, "--window takes seconds"},
        {{"--step", "9", "f.wav"}, "longer than the window"},
        {{"--tolerance", "0", "f.wav"}, "--tolerance takes"},
        {{"--plot", "out.jpg", "f.wav"}, ".png or .svg"},
        {{"--plot", "out.png", "a.wav", "b.wav"}, "--plot draws one file"},
        {{"--table=yes", "f.wav"}, "takes no value"},
        {{"f.wav", "--against"}, "needs a value"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = Check(c.args, dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CheckCommand, PrintsEachFilesFindingsAsJson)
{
    fixture::TempDir dir;
    const std::string tone = BinauralWav(dir);
    const Result r = Check({"--json", "-q", tone, dir.Path("missing.wav")}, dir);
    EXPECT_EQ(r.exitCode, 1); // one file could not be read
    EXPECT_NE(r.err.find("missing.wav: file not found"), std::string::npos) << r.err;
    const nlohmann::json files = nlohmann::json::parse(r.out);
    ASSERT_EQ(files.size(), 2u);
    const nlohmann::json& found = files[0];
    EXPECT_EQ(found["file"], tone);
    EXPECT_EQ(found["form"], "binaural");
    EXPECT_NEAR(found["carrierHz"].get<double>(), 150.0, 0.5);
    for (const char* key : {"median", "min", "max"})
        EXPECT_NEAR(found["beatHz"][key].get<double>(), 7.0, 0.05) << key;
    EXPECT_GT(found["separationDb"].get<double>(), 40.0);
    EXPECT_EQ(found["unsureShare"], 0.0);
    ASSERT_FALSE(found["windows"].empty());
    for (const nlohmann::json& w : found["windows"]) {
        for (const char* key :
             {"time", "beatHz", "carrierLeftHz", "carrierRightHz", "separationDb"})
            EXPECT_TRUE(w[key].is_number()) << key;
        EXPECT_EQ(w["sure"], true);
    }
    EXPECT_TRUE(files[1].contains("error"));
}

TEST(CheckCommand, HoldsAFileAgainstAMixAndDrawsIt)
{
    fixture::TempDir dir;
    const std::string tone = BinauralWav(dir);
    Result r = Check(
        {"-q", "--against", MixFile(dir, 7, 150), "--plot", dir.Path("beat.png"), "--table", tone},
        dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("binaural, carrier 150.00 Hz, beat 7.000 Hz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("within 0.1 Hz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("     4.0 s  binaural        7.000   150.000   157.000"),
              std::string::npos)
        << r.out;
    const fixture::Bytes png = fixture::ReadBytes(dir.Path("beat.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

    // The mix's tone at 150 + 7 Hz makes 6.940 Hz, 0.060 Hz under its curve (said, never
    // hidden in the tolerance); this exact 7 Hz pair lies within the tolerance of it.
    EXPECT_NE(r.out.find("largest difference 0.060 Hz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tone lies up to -0.060 Hz off its curve"), std::string::npos) << r.out;

    // A mix of another beat: out of tolerance, with the moments named. Its tone at 150 + 8 Hz
    // makes 7.910 Hz.
    r = Check({"-q", "--against", MixFile(dir, 8, 150), "--plot", dir.Path("beat.svg"), tone}, dir);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("largest difference 0.910 Hz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("00:00:04.0 to 00:00:16.0: -0.910 Hz"), std::string::npos) << r.out;
    EXPECT_NE(ReadText(dir.Path("beat.svg")).find("<svg"), std::string::npos);

    // A wider tolerance takes it.
    r = Check({"-q", "--against", MixFile(dir, 8, 150), "--tolerance", "1.5", tone}, dir);
    EXPECT_EQ(r.exitCode, 0) << r.out;

    // A mix file that cannot be read is a file that failed to read.
    r = Check({"-q", "--against", dir.Path("none.velmira"), tone}, dir);
    EXPECT_EQ(r.exitCode, 1);
}

// A schedule of another program, imported, saved and rendered, holds its own curve within the
// tolerance: the beat sliding down and up again with the carrier moving under it.
TEST(CheckCommand, ARenderedImportedScheduleHoldsItsOwnCurve)
{
    fixture::TempDir dir;
    const std::string text = "-SE\n"
                             "start: 160-8/30\n"
                             "low: 140-5/30\n"
                             "00:00:00 start ->\n"
                             "00:00:30 low ->\n"
                             "00:00:50 start\n"
                             "00:01:10 start\n";
    const std::string schedule = dir.Write("drop.sbg", fixture::Bytes(text.begin(), text.end()));
    const std::string mix = dir.Path("drop.velmira");
    const std::string wav = dir.Path("drop.wav");
    Result r = fixture::RunProgram(VELMIRA_RENDER, {"-q", "--save", mix, schedule}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = fixture::RunProgram(VELMIRA_RENDER, {"-q", "-o", wav, mix}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Check({"-q", "--against", mix, wav}, dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("within 0.1 Hz"), std::string::npos) << r.out;
}

} // namespace
