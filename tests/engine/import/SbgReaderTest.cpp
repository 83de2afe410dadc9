// SBaGen schedules written for the test, read into mixes: the lanes' points are the schedule's
// (times to the frame, values exactly), slides are straight pieces and steps two points at one
// time, the account names each part left out with its line, and a malformed file is refused
// naming the line and why.

#include "engine/import/SbgReader.h"
#include "engine/import/ImportedSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Frames per second the reader counts schedule time in, so a schedule of 1800 s is expected to
// last 1800 * 44100 frames.
constexpr uint64_t kRate = 44100;

// Reads a schedule that must parse, failing the calling test with the reader's error if not; the
// schedule is still returned, so a failed read leaves later checks to fail as well.
ImportedSchedule Read(const std::string& text)
{
    ImportedSchedule schedule;
    std::string error;
    SbgReader reader;
    // "/music" is the directory relative -m paths are joined to: river.ogg becomes
    // /music/river.ogg, while an absolute path such as /sounds/rain.flac stays as it is.
    EXPECT_TRUE(reader.Read(text, "/music", schedule, error)) << error;
    return schedule;
}

std::vector<CurvePoint> PointsOf(const MixDocument& mix, Lane lane)
{
    // Lanes are indexed by the Lane enum's value, and the points are returned as a copy.
    return mix.lanes[static_cast<size_t>(lane)];
}

// Points of the beat curve from points in Hz, as the curve holds them.
std::vector<CurvePoint> BeatOf(std::vector<CurvePoint> hz)
{
    // The mix's curve holds the beat divided by kBeatScaleHz, so expected beats written in Hz are
    // scaled the same way before being compared exactly.
    for (CurvePoint& point : hz)
        point.y /= kBeatScaleHz;
    return hz;
}

// Whether the account leaves out something at line whose words hold `words`.
bool LeftOut(const ImportedSchedule& schedule, int line, const std::string& words)
{
    // Matches on a substring of the text, so a test can name just the telling part of an account
    // line; any one matching entry at that line is enough.
    return std::any_of(schedule.account.left.begin(), schedule.account.left.end(),
                       [&](const ScheduleAccount::Line& left) {
                           return left.line == line && left.text.find(words) != std::string::npos;
                       });
}

} // namespace

TEST(SbgReader, ToneSetsAndClockTimesBecomeTheLanesPointsWithStepsAndSlides)
{
    const ImportedSchedule schedule = Read("## an evening\n"                     // 1
                                           "-SE -Q\n"                            // 2
                                           "calm: pink/20 200+10/40 400+4/10\n"  // 3
                                           "deep: pink/60 180-4/20  # quieter\n" // 4
                                           "off: -\n"                            // 5
                                           "\n"                                  // 6
                                           "22:00 calm\n"                        // 7
                                           "22:10 == calm ->\n"                  // 8
                                           "22:20 deep\n"                        // 9
                                           "22:30 off\n");                       // 10
    // 22:00 to 22:30 is 1800 s; the blank and comment lines add no time.
    EXPECT_EQ(schedule.frames, 1800 * kRate);
    EXPECT_TRUE(schedule.music.empty());
    const MixDocument mix = LayOutSchedule(schedule, 0);
    EXPECT_EQ(mix.settings.tailFrames, 1800 * kRate); // no music: the tone alone
    EXPECT_EQ(mix.settings.sound.form, ToneForm::Binaural);
    EXPECT_EQ(mix.settings.sound.noise, NoiseColor::Pink);
    EXPECT_EQ(mix.settings.sound.minVolume, 100);
    // 200+10 puts 205 Hz and 195 Hz in the ears, so the kept lower tone is 200 − 10/2 = 195 Hz;
    // later 180-4 gives 180 − 4/2 = 178 Hz.
    EXPECT_EQ(mix.settings.sound.carrierHz, 195);

    // Held for ten minutes (a step between equal sets), a straight slide over the next ten, a
    // step at the end; the loudest tone kept, its ears' pair kept with the higher tone right.
    const double third = 1.0 / 3.0;
    // 22:10 lies 600 s into the 1800 s schedule (one third) and 22:20 lies 1200 s in (two thirds);
    // the slide from 10 to 4 Hz runs between them.
    const double twoThirds = 2.0 / 3.0;
    EXPECT_EQ(mix.curve, BeatOf({{0.0, 10.0}, {third, 10.0}, {twoThirds, 4.0}, {1.0, 4.0}}));
    EXPECT_EQ(
        PointsOf(mix, Lane::Carrier),
        (std::vector<CurvePoint>{{0.0, 195.0}, {third, 195.0}, {twoThirds, 178.0}, {1.0, 178.0}}));
    // Relative to the loudest tone (/40); the noise a share of the tone, at most all of it.
    EXPECT_EQ(
        PointsOf(mix, Lane::Tone),
        (std::vector<CurvePoint>{{0.0, 100.0}, {third, 100.0}, {twoThirds, 50.0}, {1.0, 50.0}}));
    // pink/20 against the tone's /40 gives 20/40 = 50; pink/60 against /20 would be 300 and is
    // held to 100.
    EXPECT_EQ(
        PointsOf(mix, Lane::Noise),
        (std::vector<CurvePoint>{{0.0, 50.0}, {third, 50.0}, {twoThirds, 100.0}, {1.0, 100.0}}));
    EXPECT_TRUE(PointsOf(mix, Lane::Music).empty());
    // Each lane the import filled must pass the same checks as any mix's lane points; an empty
    // lane is skipped.
    for (const LaneInfo& info : kLaneInfos) {
        std::string error;
        if (!PointsOf(mix, info.lane).empty()) {
            EXPECT_TRUE(CheckLanePoints(info.lane, PointsOf(mix, info.lane), error)) << error;
        }
    }

    EXPECT_TRUE(LeftOut(schedule, 2, "-Q"));
    EXPECT_TRUE(LeftOut(schedule, 3, "400+4/10: a second tone"));
    EXPECT_TRUE(LeftOut(schedule, 3, "200+10/40: the higher tone was in the left ear"));
    EXPECT_FALSE(LeftOut(schedule, 4, "left ear"));
    EXPECT_TRUE(LeftOut(schedule, 4, "pink/60: louder than the tone"));
    EXPECT_TRUE(LeftOut(schedule, 8, "2 changes without '->' step"));
    EXPECT_EQ(schedule.account.left.size(), 5u);
    const std::string text = schedule.account.Text("evening.sbg");
    EXPECT_NE(text.find("4 time lines over 00:30:00: 1 slide, 2 steps"), std::string::npos)
        << text;
    EXPECT_NE(text.find("left out, line 3: 400+4/10"), std::string::npos) << text;
}

TEST(SbgReader, RelativeTimesNowBlocksAndClockTimesPastMidnight)
{
    // Relative times count from the last absolute one; a block is stamped at its caller's time.
    const ImportedSchedule bursts = Read("-SE\n"
                                         "alpha: 300@10/20 white/5\n"
                                         "beta: 300@15/20\n"
                                         "burst: {\n"
                                         "  +00:00 alpha\n"
                                         "  +00:01 beta\n"
                                         "}\n"
                                         "NOW burst\n"
                                         "+00:05 burst\n"
                                         "+00:10 alpha\n");
    // NOW is 0 s, so +00:05 falls at 300 s and +00:10 at 600 s, where the schedule ends.
    EXPECT_EQ(bursts.frames, 600 * kRate);
    EXPECT_EQ(bursts.settings.sound.form, ToneForm::Isochronic);
    EXPECT_EQ(bursts.settings.sound.noise, NoiseColor::White);
    // Converts seconds to frames at kRate.
    const auto at = [](uint64_t seconds) { return seconds * kRate; };
    // Each burst plays alpha at its start and beta 60 s later. Every change is a step, written as
    // two points at one frame: the old value, then the new one.
    const std::vector<TimedPoint> beat = {{at(0), 10.0},   {at(60), 10.0},  {at(60), 15.0},
                                          {at(300), 15.0}, {at(300), 10.0}, {at(360), 10.0},
                                          {at(360), 15.0}, {at(600), 15.0}, {at(600), 10.0}};
    ASSERT_EQ(bursts.beat.size(), beat.size());
    for (size_t i = 0; i < beat.size(); ++i) {
        EXPECT_EQ(bursts.beat[i].frame, beat[i].frame) << i;
        EXPECT_EQ(bursts.beat[i].value, beat[i].value) << i;
    }
    // An isochronic tone's carrier is its own; white/5 under /20 is a quarter of the tone.
    const MixDocument mix = LayOutSchedule(bursts, 0);
    EXPECT_EQ(PointsOf(mix, Lane::Carrier), (std::vector<CurvePoint>{{0.0, 300.0}, {1.0, 300.0}}));
    // 5/20 of the tone, so 25.
    EXPECT_EQ(PointsOf(mix, Lane::Noise).front().y, 25.0);

    // 23:50 to 00:10 is twenty minutes; a clock time a day or more after the start is left out
    // with the lines after it.
    EXPECT_EQ(Read("a: 200+4/10\n23:50 a\n00:10 a\n").frames, 1200 * kRate);
    const ImportedSchedule wrapped = Read("-SE\n"
                                          "a: 200+4/10\n"
                                          "23:00 a ->\n"
                                          "01:00 a\n"
                                          "22:00 a\n"
                                          "23:30 a\n"
                                          "23:40 a\n");
    // 23:00 to 01:00 crosses midnight, then 22:00 lies 23 h after the start. 23:30 would fall a
    // day and a half hour after the start, so it and 23:40 are dropped.
    EXPECT_EQ(wrapped.frames, 23 * 3600 * kRate);
    EXPECT_TRUE(LeftOut(wrapped, 6, "wraps past midnight a second time"));
    // Only the first dropped line is named for the wrap.
    EXPECT_FALSE(LeftOut(wrapped, 7, "midnight"));
}

TEST(SbgReader, MusicAndItsLevelLieUnderTheScheduleOrCarryItOn)
{
    const ImportedSchedule schedule = Read("-SE\n"
                                           "-m river.ogg -m /sounds/rain.flac\n"
                                           "a: mix/80 200+4/10\n"
                                           "b: mix/40 200+4/10\n"
                                           "00:00 a ->\n"
                                           "00:10 b\n");
    // Both -m options on one line are kept in order.
    EXPECT_EQ(schedule.music, (std::vector<std::string>{"/music/river.ogg", "/sounds/rain.flac"}));
    // With music to mix, the minimum volume stays at its default rather than the 100 seen without
    // music.
    EXPECT_EQ(schedule.settings.sound.minVolume, kMinVolumeSetting.defaultValue);

    // Music shorter than the schedule: the tail covers the tone after it.
    const MixDocument shorter = LayOutSchedule(schedule, 240 * kRate);
    EXPECT_EQ(shorter.playlist, schedule.music);
    // 600 s schedule − 240 s music = 360 s of tail.
    EXPECT_EQ(shorter.settings.tailFrames, 360 * kRate);
    // The music lane spans the whole schedule here, sliding from mix/80 to mix/40.
    EXPECT_EQ(PointsOf(shorter, Lane::Music), (std::vector<CurvePoint>{{0.0, 80.0}, {1.0, 40.0}}));
    // Longer: no tail, the schedule's last values held to the music's end.
    const MixDocument longer = LayOutSchedule(schedule, 1200 * kRate);
    EXPECT_EQ(longer.settings.tailFrames, 0u);
    // The schedule's 600 s end lies at 0.5 of the 1200 s of music, and 40 is held from there to
    // 1.0.
    EXPECT_EQ(PointsOf(longer, Lane::Music),
              (std::vector<CurvePoint>{{0.0, 80.0}, {0.5, 40.0}, {1.0, 40.0}}));

    // Music that no set plays is heard whole, and said.
    const ImportedSchedule unmixed = Read("-m river.ogg\na: 200+4/10\n00:00 a\n00:10 a\n");
    EXPECT_TRUE(LeftOut(unmixed, 1, "plays here at its full level"));
    // No set names mix, so the music lane gets no points.
    EXPECT_TRUE(unmixed.lanes[static_cast<size_t>(Lane::Music)].empty());
    EXPECT_TRUE(LeftOut(unmixed, 4, "without -E"));
}

TEST(SbgReader, EffectsWaveformsAndOptionsWithoutACounterpartAreEachNamed)
{
    const ImportedSchedule schedule = Read("-SE -w square -V 50\n"                           // 1
                                           "-p drop 00ds+\n"                                 // 2
                                           "wave00: 0 5.5 10 8\n"                            // 3
                                           "a: triangle:250+6/10 spin:300+4/20 bell+400/5\n" // 4
                                           "b: 900+60/10 brown/5 pink/2 mix/50\n"            // 5
                                           "00:00 a\n"
                                           "00:10 b\n");
    EXPECT_TRUE(LeftOut(schedule, 1, "-w square: a waveform other than sine"));
    EXPECT_TRUE(LeftOut(schedule, 1, "-V 50: a global volume"));
    EXPECT_TRUE(LeftOut(schedule, 2, "a built-in program"));
    EXPECT_TRUE(LeftOut(schedule, 3, "wave00: a waveform of your own"));
    EXPECT_TRUE(LeftOut(schedule, 4, "spin:300+4/20: a spin, pulse or bell effect"));
    EXPECT_TRUE(LeftOut(schedule, 4, "bell+400/5: a spin, pulse or bell effect"));
    EXPECT_TRUE(LeftOut(schedule, 4, "triangle:250+6/10: a triangle wave"));
    EXPECT_TRUE(
        LeftOut(schedule, 5, "pink/2: a second noise colour; the mix has one noise, brown"));
    // 900+60 asks for a 60 Hz beat; the last beat point shows it held to 30 Hz.
    EXPECT_TRUE(LeftOut(schedule, 5, "a beat beyond 30 Hz"));
    EXPECT_TRUE(LeftOut(schedule, 4, "bell+400/5"));
    const ImportedSchedule low = Read("a: 15+4/10\n00:00 a\n00:10 a\n");
    // 15+4 puts the lower tone at 15 − 4/2 = 13 Hz, under the 20 Hz floor, so the carrier lane
    // starts at 20.
    EXPECT_TRUE(LeftOut(low, 1, "a carrier of 13 Hz is beyond 20 to 1000 Hz; brought to 20 Hz"));
    EXPECT_EQ(low.lanes[static_cast<size_t>(Lane::Carrier)].front().value, 20.0);
    EXPECT_TRUE(LeftOut(schedule, 5, "mix/50: no music (-m) to mix"));
    EXPECT_EQ(schedule.beat.back().value, 30.0);
}

TEST(SbgReader, MalformedSchedulesAreRefusedNamingTheLineAndWhy)
{
    // Blocks of ten calls each, six deep: a million lines once expanded.
    std::string million = "a: 200+4/10\nb0: {\n+00:00 a\n}\n";
    // b0 expands to one line and each level calls the one below ten times, so b6 expands to 10^6
    // lines, far over the 100000 limit.
    for (int level = 1; level <= 6; ++level) {
        million += "b" + std::to_string(level) + ": {\n";
        for (int call = 0; call < 10; ++call)
            million += "+00:00 b" + std::to_string(level - 1) + "\n";
        million += "}\n";
    }
    million += "NOW b6\n";
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"hello world\n", "line 1: not a line of an SBaGen schedule"},
        {std::string("a: 200+4/10\n\0\n", 14), "not an SBaGen schedule: it holds bytes"},
        {"a: 200+4\n00:00 a\n00:10 a\n", "line 1: '200+4' is no tone: the amplitude"},
        {"a: 200+x/4\n", "line 1: '200+x/4' is no tone: the beat"},
        {"a: loud/4\n", "line 1: 'loud/4' is no tone"},
        {"a:\n", "line 1: the tone-set holds no tone"},
        {"a: 200+4/10\na: 100/5\n", "line 2: 'a' is defined twice"},
        {"# x\na: 200+4/10\n25:00 a\n", "line 3: '25:00' is no time"},
        {"a: 200+4/10\n00:00 a\n00:1x a\n", "line 3: '00:1x' is no time"},
        {"a: 200+4/10\nNOW a\nNOW+00:10 a\nNOW+00:05 a\n", "line 4: NOW+00:05 comes before"},
        {"00:00 nothing\n00:10 nothing\n", "line 1: no tone-set or block is named 'nothing'"},
        {"a: 200+4/10\nNOW == a -> x\n", "line 2: a time line is: time [fade] name [->]"},
        {"a: 200+4/10\nNOW\n", "line 2: the time line names no tone-set or block"},
        {"a: 200+4/10\nb: {\n00:00 a\n}\nNOW b\n", "line 3: a time in a block is relative"},
        {"a: 200+4/10\nb: {\n+00:00 a\n", "line 2: block 'b' has no closing '}'"},
        {"a: 200+4/10\nb: {\n+00:00 b\n}\nNOW b\n", "line 3: block 'b' calls itself"},
        {"a: 200+4/10\nb: {\n+00:00 a\n}\nNOW -> b\n", "line 5: a block is called with a time"},
        {"}\n", "line 1: a '}' with no block open"},
        {"-m\n", "line 1: -m needs a value"},
        {"-SE x\n", "line 1: 'x' is no option"},
        {"a: 200+4/10\n00:00 a\n", "the schedule needs two time lines"},
        {"a: 200+4/10\n00:00 a\n00:00 a\n", "line 3: the schedule lasts no time"},
        {"a: pink/10\n00:00 a\n00:10 a\n", "the schedule plays no tone"},
        {"a: 200+4/0\n00:00 a\n00:10 a\n", "every tone of the schedule has an amplitude of 0"},
        {million, "the schedule holds more than 100000 time lines"},
    };
    for (const Case& c : cases) {
        ImportedSchedule schedule;
        // Any value the reader would not leave by chance; it must survive a refused read
        // unchanged.
        schedule.frames = 7;
        std::string error;
        SbgReader reader;
        EXPECT_FALSE(reader.Read(c.text, "/music", schedule, error)) << c.text;
        // rfind at position 0 returns 0 only when the error starts with the expected text, so only
        // the start of each message is pinned.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "error: " << error << "\nexpected: " << c.error;
        EXPECT_EQ(schedule.frames, 7u) << "left as it was: " << c.text;
    }
}
