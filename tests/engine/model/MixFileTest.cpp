/*
 * Checks the mix file format through MixToJson and MixFromJson, which hold a MixDocument as text,
 * and through ReadMixFile and WriteMixFile, which put the file's path before each error. Test
 * texts come from WithField, which starts from one valid version-1 mix and replaces or removes a
 * single field, so each refused text differs from an accepted one by that field alone. A refusal
 * must name its field, and a failed read must leave the document as it was. A failed save must
 * leave the old file's bytes and no other file in the folder. Curves are checked against
 * CBeatCurve's point limit and BuildMixCurve.
 */
#include "engine/model/MixFile.h"
#include "engine/model/CBeatCurve.h"
#include "support/FileSizeLimit.h"
#include "support/WavFixture.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Builds a graph-mode mix with its sound settings set away from their defaults, two music files
// under dir and one outside it. The curve's y values are Hz divided by kBeatScaleHz, and the two
// points at x = 0.25 make a step from 30 Hz down to 4.5 Hz.
MixDocument GraphMix(const fixture::TempDir& dir)
{
    MixDocument mix;
    mix.playlist = {dir.Path("a.wav"), dir.Path("sub/b.wav"), "/elsewhere/c.wav"};
    mix.output = dir.Path("out.wav");
    mix.settings.fadeSeconds = 3;
    mix.settings.sound.carrierHz = 200;
    mix.settings.sound.mediumTone = true;
    mix.settings.sound.minVolume = 0;
    mix.settings.sound.dynamics = 100;
    mix.settings.sound.form = ToneForm::Monaural;
    mix.settings.sound.noise = NoiseColor::Pink;
    mix.settings.sound.noiseLevel = 55;
    mix.settings.sound.musicBeat = MusicBeat::Swell;
    mix.settings.sound.musicBeatDepth = 35;
    mix.curve = {{0.0, 20 / kBeatScaleHz},
                 {0.25, 30 / kBeatScaleHz},
                 {0.25, 4.5 / kBeatScaleHz},
                 {1.0, 0.0}};
    return mix;
}

// A valid mix file's text with one field replaced (or removed, for a null value).
std::string WithField(const std::string& field, const Json& value)
{
    // The base text is a slider-mode mix at 4 Hz with no tone form, noise, music beat, lanes,
    // quality, title, loudness or tail, so those fields appear only when a case sets them.
    Json root = {{"format", "velmira-mix"},
                 {"version", 1},
                 {"playlist", {"a.wav"}},
                 {"output", "out.wav"},
                 {"fade", 10},
                 {"carrier", 110},
                 {"mediumTone", false},
                 {"highTone", true},
                 {"minVolume", 10},
                 {"dynamics", 50},
                 {"beat", {{"mode", "slider"}, {"hz", 4}}}};
    // The field is a JSON pointer without its leading slash, so "beat/hz" reaches the hz key
    // inside beat; setting a key that is absent adds it.
    Json::json_pointer pointer("/" + field);
    if (value.is_null())
        root[pointer.parent_pointer()].erase(pointer.back());
    else
        root[pointer] = value;
    return root.dump();
}

TEST(MixFile, TextRoundTripKeepsEveryFieldAndWritesPathsUnderTheFolderRelative)
{
    fixture::TempDir dir;
    MixDocument slider;
    slider.settings.beatMode = BeatMode::Slider;
    slider.settings.flatBeatHz = 30;
    slider.settings.sound.highTone = true;
    // An encoded output with its quality and title; a WAV output keeps a quality too.
    MixDocument encoded = GraphMix(dir);
    // Changing only the extension makes the output encoded. Quality 0.5, the title with its em
    // dash and both loudness targets must survive the round trip.
    encoded.output = dir.Path("out.mp3");
    encoded.settings.quality = 0.5;
    encoded.settings.title = "Evening \u2014 side A";
    encoded.settings.loudnessLufs = -16.0;
    encoded.settings.truePeakDbtp = -2.5;
    slider.settings.quality = 300.0;
    slider.settings.loudnessLufs = -23.5;
    // Lanes beside the beat, steps too; the others stay flat at their settings.
    MixDocument lanes = GraphMix(dir);
    // Only the Carrier and Music lanes are set and the others stay empty; the repeated x = 0.1 in
    // Music makes a step.
    lanes.lanes[static_cast<size_t>(Lane::Carrier)] = {{0.0, 110.0}, {0.5, 62.5}, {1.0, 40.0}};
    lanes.lanes[static_cast<size_t>(Lane::Music)] = {
        {0.0, 0.0}, {0.1, 100.0}, {0.1, 80.0}, {1.0, 0.0}};
    // A tail after the music, of a frame count no whole second holds; and the tone alone.
    MixDocument tail = GraphMix(dir);
    // This is twenty minutes at 44100 frames per second plus 17 frames.
    tail.settings.tailFrames = 20 * 60 * 44100 + 17;
    MixDocument toneAlone = tail;
    // The same tail with no music files at all: an empty playlist must still be written and read
    // back.
    toneAlone.playlist.clear();
    for (const MixDocument& mix : {GraphMix(dir), slider, encoded, lanes, tail, toneAlone}) {
        // The folder given is dir, so files under it are written relative to it.
        const std::string text = MixToJson(mix, dir.Root().string());
        MixDocument back;
        std::string error;
        ASSERT_TRUE(MixFromJson(text, dir.Root().string(), back, error)) << error;
        // The document read back must compare equal to the one written, for every mix in the list.
        EXPECT_EQ(back, mix) << text;
    }
    const Json written = Json::parse(MixToJson(GraphMix(dir), dir.Root().string()));
    EXPECT_EQ(written["format"], "velmira-mix");
    EXPECT_EQ(written["version"], 1);
    // Paths under the folder lose its prefix; the one outside it stays absolute.
    EXPECT_EQ(written["playlist"], Json({"a.wav", "sub/b.wav", "/elsewhere/c.wav"}));
    EXPECT_EQ(written["output"], "out.wav");
    // The second point, stored as 30 / kBeatScaleHz, is written back in Hz.
    EXPECT_EQ(written["beat"]["points"][1], Json({0.25, 30.0}));
    // Absent for the format's default and the names' title.
    EXPECT_FALSE(written.contains("quality"));
    EXPECT_FALSE(written.contains("title"));
    EXPECT_FALSE(written.contains("loudness"));
    EXPECT_FALSE(written.contains("truePeak"));
    EXPECT_FALSE(written.contains("lanes"));
    EXPECT_FALSE(written.contains("tail"));
    EXPECT_EQ(written["musicBeat"], "swell");
    // The music beat, off, is left out: such a mix's text is as before it existed.
    const Json off = Json::parse(MixToJson(slider, dir.Root().string()));
    EXPECT_FALSE(off.contains("musicBeat"));
    EXPECT_FALSE(off.contains("musicBeatDepth"));
    // A mix with lanes is written as the version that knows them; an older reader refuses it.
    const Json withLanes = Json::parse(MixToJson(lanes, dir.Root().string()));
    // The version follows the fields used: 1 for GraphMix alone, 2 once lanes are present, 3 once
    // a tail is.
    EXPECT_EQ(withLanes["version"], 2);
    EXPECT_EQ(withLanes["lanes"],
              Json({{"carrier", {{0.0, 110.0}, {0.5, 62.5}, {1.0, 40.0}}},
                    {"music", {{0.0, 0.0}, {0.1, 100.0}, {0.1, 80.0}, {1.0, 0.0}}}}));
    // A tail, in seconds, needs the version after it: a reader of lanes alone refuses it.
    const Json withTail = Json::parse(MixToJson(tail, dir.Root().string()));
    EXPECT_EQ(withTail["version"], 3);
    // 20 * 60 * 44100 + 17 frames at 44100 per second is 1200 s plus 17 / 44100 s, so the fraction
    // is kept rather than rounded to whole seconds.
    EXPECT_DOUBLE_EQ(withTail["tail"].get<double>(), 1200.0 + 17.0 / 44100.0);

    // Read from another folder, relative paths are taken from there.
    MixDocument moved;
    std::string error;
    ASSERT_TRUE(
        MixFromJson(WithField("playlist", {"x/a.wav", "../b.wav"}), "/music/mixes", moved, error));
    EXPECT_EQ(moved.playlist, (std::vector<std::string>{"/music/mixes/x/a.wav", "/music/b.wav"}));
    // The base text's out.wav is resolved against the same folder.
    EXPECT_EQ(moved.output, "/music/mixes/out.wav");
}

TEST(MixFile, UnknownFieldsAreIgnored)
{
    MixDocument mix;
    std::string error;
    ASSERT_TRUE(MixFromJson(WithField("comment", "made for Tuesday"), "/m", mix, error)) << error;
    // Unknown keys inside beat are skipped too, while beat's own hz still reads: 4, from the base
    // text.
    ASSERT_TRUE(MixFromJson(WithField("beat/colour", "blue"), "/m", mix, error)) << error;
    EXPECT_EQ(mix.settings.flatBeatHz, 4);
}

TEST(MixFile, FilesWithoutAToneFormPlayABinauralToneWithoutNoise)
{
    MixDocument mix;
    // The document starts with a non-default tone form and noise, so the test shows that the read
    // replaces them rather than keeping them.
    mix.settings.sound.form = ToneForm::Isochronic;
    mix.settings.sound.noise = NoiseColor::White;
    std::string error;
    // The valid text these tests start from has none of the three fields.
    ASSERT_TRUE(MixFromJson(WithField("comment", "from an older version"), "/m", mix, error))
        << error;
    EXPECT_EQ(mix.settings.sound.form, ToneForm::Binaural);
    EXPECT_EQ(mix.settings.sound.noise, NoiseColor::Off);
    EXPECT_EQ(mix.settings.sound.noiseLevel, kNoiseLevelSetting.defaultValue);
    EXPECT_EQ(mix.settings.sound.musicBeat, MusicBeat::Off);
    EXPECT_EQ(mix.settings.sound.musicBeatDepth, kMusicBeatDepthSetting.defaultValue);
}

TEST(MixFile, EveryRefusalNamesItsFieldAndChangesNothing)
{
    struct Case
    {
        std::string text;
        std::string reason;
    };
    // Some cases, such as the huge unsigned carrier and the beat.hz and points cases, give only
    // the start of their message, since the check below compares a prefix.
    const Case cases[] = {
        {WithField("format", "other"), "\"format\" must be \"velmira-mix\""},
        {WithField("format", nullptr), "\"format\" is missing"},
        {WithField("version", 4), "\"version\" is 4: the file was written by a newer version"},
        {WithField("version", "1"), "\"version\" must be a whole number, not a text"},
        {WithField("version", 0), "\"version\" must be 1 or more"},
        {WithField("playlist", "a.wav"), "\"playlist\" must be a list, not a text"},
        {WithField("playlist", {"a.wav", 3}), "\"playlist[1]\" must be a text, not a number"},
        {WithField("playlist", nullptr), "\"playlist\" is missing"},
        {WithField("output", nullptr), "\"output\" is missing"},
        {WithField("playlist", {"a.wav", std::string("b.wav\0.txt", 9)}),
         "\"playlist[1]\" holds a NUL character, which no file name holds"},
        {WithField("output", std::string("out.wav\0", 8)),
         "\"output\" holds a NUL character, which no file name holds"},
        {WithField("fade", 21), "\"fade\" must be from 0 to 20, not 21"},
        {WithField("tone", "stereo"),
         "\"tone\" must be one of binaural, monaural, isochronic, not \"stereo\""},
        {WithField("noise", 1), "\"noise\" must be a text, not a number"},
        {WithField("noiseLevel", 101), "\"noiseLevel\" must be from 0 to 100, not 101"},
        {WithField("musicBeat", "wobble"),
         "\"musicBeat\" must be one of off, pulse, swell, shift, not \"wobble\""},
        {WithField("musicBeatDepth", -1), "\"musicBeatDepth\" must be from 0 to 100, not -1"},
        {WithField("fade", -1), "\"fade\" must be from 0 to 20, not -1"},
        {WithField("fade", 10.5), "\"fade\" must be a whole number, not a decimal number"},
        {WithField("fade", nullptr), "\"fade\" is missing"},
        {WithField("carrier", 99), "\"carrier\" must be from 100 to 200, not 99"},
        {WithField("carrier", 18446744073709551615u), "\"carrier\" must be from 100 to 200"},
        {WithField("minVolume", 101), "\"minVolume\" must be from 0 to 100, not 101"},
        {WithField("dynamics", true), "\"dynamics\" must be a whole number, not true or false"},
        {WithField("mediumTone", 1), "\"mediumTone\" must be true or false, not a number"},
        {WithField("highTone", nullptr), "\"highTone\" is missing"},
        {WithField("beat", 4), "\"beat\" must be an object, not a number"},
        {WithField("beat/mode", "curve"), "\"beat.mode\" must be \"graph\" or \"slider\""},
        {WithField("beat/hz", 31), "\"beat.hz\" must be from 0 to 30, not 31"},
        {WithField("beat/hz", 4.5), "\"beat.hz\" must be a whole number"},
        {WithField("beat", {{"mode", "graph"}}), "\"beat.points\" is missing"},
        {WithField("beat", {{"mode", "graph"}, {"points", {{0, 4}, {1.5, 4}}}}),
         "\"beat.points[1][0]\" must be from 0 to 1, not 1.5"},
        {WithField("beat", {{"mode", "graph"}, {"points", {{0, 4}, {1, 30.5}}}}),
         "\"beat.points[1][1]\" must be from 0 to 30"},
        {WithField("beat", {{"mode", "graph"}, {"points", {{0, 4}, {1}}}}),
         "\"beat.points[1]\" must be a pair [x, hz]"},
        {WithField("beat", {{"mode", "graph"}, {"points", {{0, 4}, {0.6, 3}, {0.5, 3}, {1, 4}}}}),
         "\"beat.points\": the points must be given in x order"},
        {WithField("beat", {{"mode", "graph"}, {"points", {{0.1, 4}, {1, 4}}}}),
         "\"beat.points\": a curve starts at x = 0 and ends at x = 1"},
        {WithField("lanes", 4), "\"lanes\" must be an object, not a number"},
        {WithField("lanes/carrier", "low"), "\"lanes.carrier\" must be a list, not a text"},
        {WithField("lanes/carrier", {{0, 110}, {1, 1200}}),
         "\"lanes.carrier\": a value must be from 20 to 1000 Hz, not 1200"},
        {WithField("lanes/music", {{0, 100}, {1, -1}}),
         "\"lanes.music\": a value must be from 0 to 100 percent, not -1"},
        {WithField("lanes/tone", {{0, 100}, {0.5}}),
         "\"lanes.tone[1]\" must be a pair [x, percent]"},
        {WithField("lanes/noise", {{0, 10}, {1, "x"}}),
         "\"lanes.noise[1]\" must be a pair of numbers, not a text"},
        {WithField("lanes/noise", {{0, 10}, {0.9, 20}}),
         "\"lanes.noise\": a curve starts at x = 0 and ends at x = 1"},
        {WithField("quality", "high"), "\"quality\" must be a number, not a text"},
        {WithField("title", 7), "\"title\" must be a text, not a number"},
        {WithField("loudness", -41), "\"loudness\" must be from -40 to -5 LUFS, not -41"},
        {WithField("loudness", "-16"), "\"loudness\" must be a number, not a text"},
        {WithField("truePeak", 0.5), "\"truePeak\" must be from -9 to 0 dBTP, not 0.5"},
        {WithField("tail", -1), "\"tail\" must be from 0 to 86400 seconds, not -1"},
        {WithField("tail", "20:00"), "\"tail\" must be a number, not a text"},
        {[] {
             // This is an Opus output with a quality of 600, checked against the bitrate range the
             // message gives.
             Json root = Json::parse(WithField("output", "out.opus"));
             root["quality"] = 600;
             return root.dump();
         }(),
         "\"quality\" is 600, but Opus takes 64 to 510 kbit/s"},
        {"[1, 2]", "a mix file holds an object, not a list"},
        {"fade = 10", "not a mix file: not JSON (at byte 3)"},
        {WithField("fade", 10).substr(0, 40), "the file ends too early"},
        {"", "the file ends too early"},
        // A wrong last byte is no cut: the file ends where it should.
        {"{\"fade\": 1}}", "not a mix file: not JSON (at byte 12)"},
        // Beyond 64 bits a whole number reads as a decimal one; it is still out of range.
        {WithField("fade", 1e20), "\"fade\" must be from 0 to 20, not 1e+20"},
        {WithField("carrier", -1e30), "\"carrier\" must be from 100 to 200, not -1e+30"},
    };
    for (const Case& c : cases) {
        MixDocument mix;
        // A filled playlist makes any partial write to mix visible to the equality check below.
        mix.playlist = {"/kept.wav"};
        const MixDocument before = mix;
        std::string error;
        EXPECT_FALSE(MixFromJson(c.text, "/m", mix, error)) << c.text;
        // rfind from position 0 finds the reason only as a prefix of the error, so an error with
        // more text after the reason still matches.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << "error: " << error << "\nexpected: " << c.reason;
        // A refused read must leave the document exactly as it was before the call.
        EXPECT_EQ(mix, before) << c.text;
    }
}

// A number beyond a double's range, in any field (one that is ignored too), is refused
// naming the field, never thrown at the caller.
TEST(MixFile, NumbersTooLargeToReadAreRefusedNamingTheirField)
{
    // A 1 followed by 400 zeros, written as plain digits, is past the largest double.
    const std::string digits401 = "1" + std::string(400, '0');
    // The mix with `field` set to a stand-in, then the stand-in replaced by `number`.
    const auto with = [](const std::string& field, const Json& value, const std::string& number) {
        std::string text = WithField(field, value);
        const std::string standIn = "\"HUGE\"";
        // Only the first "HUGE" is replaced, so each case places it once.
        text.replace(text.find(standIn), standIn.size(), number);
        return text;
    };
    // The second point's x is the one replaced, giving the path beat.points[1][0].
    const Json points = {{0, 4}, {"HUGE", 4}, {1, 4}};
    const struct
    {
        std::string text;
        std::string reason;
    } cases[] = {
        {with("fade", "HUGE", "1e400"), "\"fade\" is a number too large to read"},
        {with("carrier", "HUGE", "-1e400"), "\"carrier\" is a number too large to read"},
        {with("comment", "HUGE", digits401), "\"comment\" is a number too large to read"},
        {with("beat/colour", "HUGE", "-" + digits401), "\"beat.colour\" is a number too large"},
        {with("playlist", {"a.wav", "HUGE"}, "1E+999"), "\"playlist[1]\" is a number too large"},
        {with("beat", {{"mode", "graph"}, {"points", points}}, "1e400"),
         "\"beat.points[1][0]\" is a number too large to read"},
        {with("extra", {{"a", {1, {2, 3}, {{"b", 1}}, "HUGE"}}}, "1e400"),
         "\"extra.a[3]\" is a number too large to read"},
        {"1e400", "a mix file holds an object, not a number too large to read"},
    };
    for (const auto& c : cases) {
        MixDocument mix;
        mix.playlist = {"/kept.wav"};
        const MixDocument before = mix;
        std::string error;
        EXPECT_FALSE(MixFromJson(c.text, "/m", mix, error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << "error: " << error << "\nexpected: " << c.reason;
        EXPECT_EQ(mix, before);
    }
    fixture::TempDir dir;
    const std::string text = with("fade", "HUGE", "1e400");
    const std::string path = dir.Write("huge.velmira", fixture::Bytes(text.begin(), text.end()));
    MixDocument mix;
    std::string error;
    // Through ReadMixFile the same refusal comes back with the file's path and a colon before it.
    EXPECT_FALSE(ReadMixFile(path, mix, error));
    EXPECT_EQ(error, path + ": \"fade\" is a number too large to read");
}

TEST(MixFile, FileErrorsNameTheFile)
{
    fixture::TempDir dir;
    MixDocument mix;
    std::string error;
    const std::string missing = dir.Path("missing.velmira");
    EXPECT_FALSE(ReadMixFile(missing, mix, error));
    EXPECT_EQ(error, missing + ": no such file");
    // These three bytes stop inside a key, so this is a cut file, not a malformed one.
    const std::string bad = dir.Write("bad.velmira", {'{', '"', 'f'});
    EXPECT_FALSE(ReadMixFile(bad, mix, error));
    EXPECT_EQ(error.rfind(bad + ": the file ends too early", 0), 0u) << error;
    // Only a regular file is read: a device never ends, a folder is no file.
    const std::pair<std::string, std::string> refused[] = {
        {"/dev/null", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.Root().string(), "is a folder"},
    };
    for (const auto& [path, reason] : refused) {
        EXPECT_FALSE(ReadMixFile(path, mix, error));
        EXPECT_EQ(error, path + ": " + reason);
    }
    // Writing into a folder that does not exist fails; only the path prefix of its message is
    // checked.
    EXPECT_FALSE(WriteMixFile(dir.Path("no/such/folder/x.velmira"), mix, error));
    EXPECT_EQ(error.rfind(dir.Path("no/such/folder/x.velmira") + ": ", 0), 0u) << error;
}

TEST(MixFile, FailedSaveLeavesTheOldFileAsItWas)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("mix.velmira");
    std::string error;
    ASSERT_TRUE(WriteMixFile(path, GraphMix(dir), error)) << error;
    const fixture::Bytes old = fixture::ReadBytes(path);

    MixDocument changed = GraphMix(dir);
    changed.settings.fadeSeconds = 20;
    {
        // A 16-byte file size limit is below the length of this mix's text, so the save cannot
        // complete. The test stops if the limit could not be set.
        const fixture::FileSizeLimit full(16);
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(WriteMixFile(path, changed, error));
    }
    EXPECT_EQ(error, path + ": file too large");
    if (::geteuid() != 0) { // permissions do not stop root
        // Mode 0555 makes the folder read-only, so no new file can be made in it. It is made
        // writable again afterwards so the saves below can succeed.
        ASSERT_EQ(::chmod(dir.Root().c_str(), 0555), 0);
        EXPECT_FALSE(WriteMixFile(path, changed, error));
        EXPECT_EQ(error, path + ": permission denied");
        ::chmod(dir.Root().c_str(), 0755);
    }
    // A music file whose name is not UTF-8 (a name JSON cannot hold): refused, not a crash.
    MixDocument odd = GraphMix(dir);
    odd.playlist.push_back("/music/caf\xe9.wav");
    EXPECT_FALSE(WriteMixFile(path, odd, error));
    EXPECT_EQ(error, path + ": a file name in the mix is not UTF-8 text");
    // After the size, permission and name failures, the file still holds the bytes of the first
    // save.
    EXPECT_EQ(fixture::ReadBytes(path), old);
    // Only mix.velmira is in the folder, so none of the failed saves left another file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1)
        << "no temporary file is left behind";

    // Once nothing stops it, the same changed mix is saved and read back equal.
    ASSERT_TRUE(WriteMixFile(path, changed, error)) << error;
    MixDocument back;
    ASSERT_TRUE(ReadMixFile(path, back, error)) << error;
    EXPECT_EQ(back, changed);
}

// A curve of the most points a curve holds is read whole; one point more is refused,
// naming the field and the limit.
TEST(MixFile, CurvePointsAreReadUpToTheCurvesLimit)
{
    // x runs evenly from 0 to 1 over count points, and i % 31 keeps each beat within 0 to 30 Hz;
    // count must be 2 or more for the division.
    const auto curveOf = [](int count) {
        Json points = Json::array();
        for (int i = 0; i < count; ++i)
            points.push_back({static_cast<double>(i) / (count - 1), i % 31});
        return WithField("beat", {{"mode", "graph"}, {"points", points}});
    };
    MixDocument mix;
    std::string error;
    // Exactly kMaxPoints points are accepted, and after BuildMixCurve the curve holds all of them
    // with the same values.
    ASSERT_TRUE(MixFromJson(curveOf(CBeatCurve::kMaxPoints), "/m", mix, error)) << error;
    CBeatCurve curve;
    BuildMixCurve(mix, curve);
    EXPECT_EQ(curve.GetCount(), CBeatCurve::kMaxPoints);
    EXPECT_EQ(CurvePointsOf(curve), mix.curve);

    const MixDocument before = mix;
    // One point more is refused, and the document from the successful read is left unchanged.
    EXPECT_FALSE(MixFromJson(curveOf(CBeatCurve::kMaxPoints + 1), "/m", mix, error));
    EXPECT_EQ(error, "\"beat.points\" holds 10001 points; a curve holds at most 10000");
    EXPECT_EQ(mix, before);
}

TEST(MixFile, CurveIsTheDrawnPointsOrTheSlidersFlatBeat)
{
    MixDocument mix;
    // With the default beat mode the drawn points are used as given, the two at x = 0.5 forming a
    // step.
    mix.curve = {{0.0, 0.5}, {0.5, 0.25}, {0.5, 1.0}, {1.0, 0.0}};
    CBeatCurve curve;
    BuildMixCurve(mix, curve);
    EXPECT_EQ(CurvePointsOf(curve), mix.curve);
    // In slider mode the drawn points are ignored, and the curve is two points holding
    // FlatBeatLevel(7) from x = 0 to 1.
    mix.settings.beatMode = BeatMode::Slider;
    mix.settings.flatBeatHz = 7;
    BuildMixCurve(mix, curve);
    EXPECT_EQ(CurvePointsOf(curve),
              (std::vector<CurvePoint>{{0.0, FlatBeatLevel(7)}, {1.0, FlatBeatLevel(7)}}));
    // The extension is matched without regard to case, a bare ".velmira" is no mix name, and the
    // extension must be the last one.
    EXPECT_TRUE(IsMixFileName("/a/b.VELMIRA"));
    EXPECT_FALSE(IsMixFileName(".velmira"));
    EXPECT_FALSE(IsMixFileName("b.velmira.wav"));
}

} // namespace
