// Gnaural schedules written for the test, read into mixes: the entries' values at their times
// (to the frame, exactly), glides as straight pieces, loops repeated, the noise voice as a share
// of the tone, the voices left out named with their lines, and malformed files refused naming
// the line.

#include "engine/import/GnauralReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Frames per second, used to turn the expected times in seconds into frames.
constexpr uint64_t kRate = 44100;

// A schedule of the given voices (each a <voice> element's text).
std::string Schedule(const std::string& voices, int loops = 1)
{
    return "<?xml version=\"1.0\"?>\n"
           "<schedule>\n"
           "<totaltime>60</totaltime>\n"
           "<loops>" +
           std::to_string(loops) +
           "</loops>\n"
           "<overallvolume_left>1</overallvolume_left>\n"
           "<overallvolume_right>1</overallvolume_right>\n"
           "<stereoswap>0</stereoswap>\n" +
           voices + "</schedule>\n";
}

// Every voice is written as enabled. Its entries begin on the fifth line of the element.
std::string Voice(int type, const std::string& entries, const std::string& description = "v")
{
    return "<voice>\n<description>" + description + "</description>\n<type>" +
           std::to_string(type) + "</type>\n<voice_state>1</voice_state>\n<entries>\n" + entries +
           "</entries>\n</voice>\n";
}

// Writes one entry per line, with %g giving the shortest text, and the same volume for both
// channels.
std::string Entry(double seconds, double volume, double beat, double base)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "<entry duration=\"%g\" volume_left=\"%g\" volume_right=\"%g\" beatfreq=\"%g\" "
                  "basefreq=\"%g\"/>\n",
                  seconds, volume, volume, beat, base);
    return text;
}

// True when any left-out account line has this number and contains the words.
bool LeftOut(const ImportedSchedule& schedule, int line, const std::string& words)
{
    return std::any_of(schedule.account.left.begin(), schedule.account.left.end(),
                       [&](const ScheduleAccount::Line& left) {
                           return left.line == line && left.text.find(words) != std::string::npos;
                       });
}

// The expected frame is the truncated product of seconds and rate. Values must match exactly.
void ExpectPoints(const std::vector<TimedPoint>& points,
                  const std::vector<std::pair<double, double>>& expected)
{
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].frame, static_cast<uint64_t>(expected[i].first * kRate)) << i;
        EXPECT_EQ(points[i].value, expected[i].second) << i;
    }
}

} // namespace

// The tone entries last 20 + 10 + 0 + 10 = 40 s, and two loops make 80 s.
TEST(GnauralReader, EntriesGlideIntoTheLanesOverTheLoopsWithTheNoiseAsAShareOfTheTone)
{
    // Each entry glides to the next, across the loop too; an entry of no duration steps; the last
    // holds. Played twice; the noise voice a fixed share of the tone's changing volume.
    const std::string tone = Voice(0,
                                   Entry(20, 0.8, 8, 164) + Entry(10, 0.8, 4, 110) +
                                       Entry(0, 0.4, 4, 110) + Entry(10, 0.4, 6, 110),
                                   "tone");
    const std::string noise = Voice(1, Entry(40, 0.2, 0, 0), "noise");
    const std::string other = Voice(5, Entry(40, 0.2, 0, 0), "rain");
    ImportedSchedule schedule;
    std::string error;
    ASSERT_TRUE(GnauralReader().Read(Schedule(tone + noise + other, 2), schedule, error)) << error;
    EXPECT_EQ(schedule.frames, 80 * kRate);
    // Taking the type 1 voice sets the mix's noise to pink.
    EXPECT_EQ(schedule.settings.sound.noise, NoiseColor::Pink);
    ExpectPoints(schedule.beat,
                 {{0, 8}, {20, 4}, {30, 4}, {30, 6}, {40, 8}, {60, 4}, {70, 4}, {70, 6}, {80, 6}});
    const auto lane = [&](Lane l) { return schedule.lanes[static_cast<size_t>(l)]; };
    // Each carrier is basefreq minus half the beat. For example, 164 − 8/2 = 160 and 110 − 6/2 =
    // 107.
    ExpectPoints(lane(Lane::Carrier), {{0, 160},
                                       {20, 108},
                                       {30, 108},
                                       {30, 107},
                                       {40, 160},
                                       {60, 108},
                                       {70, 108},
                                       {70, 107},
                                       {80, 107}});
    // The tone's volumes 0.8 and 0.4 come out as 100 and 50.
    ExpectPoints(lane(Lane::Tone),
                 {{0, 100}, {20, 100}, {30, 50}, {40, 100}, {60, 100}, {70, 50}, {80, 50}});
    // The noise's 0.2 is taken as a share of the tone at that moment: 0.2/0.8 gives 25 and 0.2/0.4
    // gives 50.
    ExpectPoints(lane(Lane::Noise),
                 {{0, 25}, {20, 25}, {30, 50}, {40, 25}, {60, 25}, {70, 50}, {80, 50}});
    // The rain voice's <voice> element starts on the line after the noise voice's 8 lines.
    EXPECT_EQ(schedule.account.left.size(), 1u);
    EXPECT_TRUE(LeftOut(schedule, schedule.account.left.front().line,
                        "voice 'rain' (type 5): neither a binaural tone nor pink noise"));
    // The laid-out mix must still pass the curve check and every non-empty lane's point check.
    const MixDocument mix = LayOutSchedule(schedule, 0);
    std::string rule;
    EXPECT_TRUE(CheckCurvePoints(mix.curve, rule)) << rule;
    for (const LaneInfo& info : kLaneInfos)
        if (!mix.lanes[static_cast<size_t>(info.lane)].empty()) {
            EXPECT_TRUE(CheckLanePoints(info.lane, mix.lanes[static_cast<size_t>(info.lane)], rule))
                << info.name << ": " << rule;
        }
}

TEST(GnauralReader, MalformedSchedulesAreRefusedNamingTheLineAndWhy)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"<schedule>\n<loops>1</loops>\n<voice>\n", "line 4: not XML: "},
        {"<?xml version=\"1.0\"?>\n<playlist/>\n", "line 2: not a Gnaural schedule"},
        {Schedule(Voice(1, Entry(10, 0.5, 0, 0))), "the schedule has no binaural voice"},
        {"<schedule>\n<loops>many</loops>\n</schedule>", "line 2: <loops> holds 'many'"},
        {"<schedule><voice><type>0</type><entries>\n<entry duration=\"5\"/>\n</entries></voice>"
         "</schedule>",
         "line 2: an <entry> without \"volume_left\""},
        {Schedule(Voice(0, "<entry duration=\"-1\" volume_left=\"1\" volume_right=\"1\" "
                           "beatfreq=\"4\" basefreq=\"100\"/>\n")),
         "line 13: an <entry>'s \"duration\" is '-1', not a number of 0 or more"},
        {Schedule(Voice(0, Entry(0, 0.5, 4, 100))), "line 8: the binaural voice lasts no time"},
        {Schedule(Voice(0, Entry(10, 0, 4, 100))), "line 8: every entry of the binaural voice"},
    };
    for (const Case& c : cases) {
        ImportedSchedule schedule;
        // Seeded so the test can show that a refused read leaves the schedule untouched.
        schedule.frames = 7;
        std::string error;
        EXPECT_FALSE(GnauralReader().Read(c.text, schedule, error)) << c.text;
        // rfind with position 0 can only match at the start, so this checks that the error begins
        // with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "error: " << error << "\nexpected: " << c.error;
        EXPECT_EQ(schedule.frames, 7u);
    }
}
