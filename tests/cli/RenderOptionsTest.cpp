/*
 * Drives ParseRenderOptions through a helper that puts a program name in front of each argument
 * list. The tests check the defaults, both spellings of each option, and how every Setting row of
 * OptionTable lands in its field. They also check the wording of usage errors, preset lookup by
 * name, the precedence of help, version and preset listing, and the rules for --report. Each parse
 * starts from a fresh RenderOptions, except one that seeds a loudness target and mix file before
 * parsing. Errors are matched by substring, so only the quoted fragment of each message is pinned.
 */
#include "cli/RenderOptions.h"

#include "cli/OptionTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the list by value, so the inserted program name never reaches the caller's vector. The
// pointers from args.data() stay valid because the parse finishes before args goes out of scope.
ParseStatus Parse(std::vector<const char*> args, RenderOptions& options, std::string& error)
{
    // ParseRenderOptions takes argc/argv in the shape main receives them, so the first slot holds
    // the program name and the test arguments follow it.
    args.insert(args.begin(), "velmira-render");
    return ParseRenderOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RenderOptions, DefaultsAreTheMainWindowsDefaults)
{
    RenderOptions options;
    std::string error;
    // Inputs may follow the options, and every bare name after -o's value is collected in order.
    ASSERT_EQ(Parse({"-o", "out.wav", "a.wav", "b.wav"}, options, error), ParseStatus::Render);
    EXPECT_EQ(options.output, "out.wav");
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.wav", "b.wav"}));
    // Any change to these numbers or flags changes what a plain command line renders.
    EXPECT_EQ(options.fadeSeconds, 10);
    EXPECT_EQ(options.sound.carrierHz, 110);
    EXPECT_EQ(options.sound.minVolume, 10);
    EXPECT_EQ(options.sound.dynamics, 50);
    EXPECT_FALSE(options.sound.mediumTone);
    EXPECT_FALSE(options.sound.highTone);
    EXPECT_FALSE(options.quiet);
    EXPECT_EQ(options.beat, RenderOptions::Beat::DefaultCurve);
}

TEST(RenderOptions, EveryOptionIsReadInEitherSpelling)
{
    RenderOptions options;
    std::string error;
    // The list mixes "--name=value" with "--name value". After "--", an argument starting with a
    // dash is read as a file name, not as an option.
    ASSERT_EQ(Parse({"a.wav",
                     "--fade=0",
                     "--carrier",
                     "200",
                     "--min-volume=100",
                     "--dynamics",
                     "0",
                     "--medium",
                     "--high",
                     "--beat",
                     "30",
                     "-q",
                     "--jobs=3",
                     "--output=o.wav",
                     "--tone",
                     "Isochronic",
                     "--noise=brown",
                     "--noise-level",
                     "100",
                     "--music-beat=Swell",
                     "--music-beat-depth",
                     "80",
                     "--",
                     "-dash.wav"},
                    options, error),
              ParseStatus::Render)
        << error;
    EXPECT_EQ(options.output, "o.wav");
    // "a.wav" comes before the options and "-dash.wav" after "--", and both land in inputs in
    // command-line order.
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.wav", "-dash.wav"}));
    EXPECT_EQ(options.fadeSeconds, 0);
    EXPECT_EQ(options.sound.carrierHz, 200);
    EXPECT_EQ(options.sound.minVolume, 100);
    EXPECT_EQ(options.sound.dynamics, 0);
    EXPECT_TRUE(options.sound.mediumTone);
    EXPECT_TRUE(options.sound.highTone);
    EXPECT_TRUE(options.quiet);
    // A single "--beat" number selects the Flat beat and keeps the Hz in flatBeatHz. Here that is
    // 30, the top of its range.
    EXPECT_EQ(options.beat, RenderOptions::Beat::Flat);
    EXPECT_EQ(options.flatBeatHz, 30);
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.sound.form, ToneForm::Isochronic);
    EXPECT_EQ(options.sound.noise, NoiseColor::Brown);
    EXPECT_EQ(options.sound.noiseLevel, 100);
    EXPECT_EQ(options.sound.musicBeat, MusicBeat::Swell);
    EXPECT_EQ(options.sound.musicBeatDepth, 80);

    RenderOptions encoded;
    // The ".OGG" ending is accepted in capitals, so the format check ignores letter case. Giving
    // --quality also sets qualityGiven, so the parser records whether the user chose the quality.
    ASSERT_EQ(Parse({"-o", "o.OGG", "--quality=10", "--title", "Side A", "a.wav"}, encoded, error),
              ParseStatus::Render)
        << error;
    EXPECT_EQ(encoded.quality, 10.0);
    EXPECT_TRUE(encoded.qualityGiven);
    EXPECT_EQ(encoded.title, "Side A");
    // Without --loudness, no target is set, and the true-peak ceiling keeps its default of -1.
    EXPECT_FALSE(encoded.loudnessLufs.has_value());
    EXPECT_EQ(encoded.truePeakDbtp, -1.0);

    RenderOptions loud;
    // "-3" after "--true-peak" is taken as that option's value, even though it starts with a dash.
    ASSERT_EQ(Parse({"-o", "o.wav", "--loudness=-23.5", "--true-peak", "-3", "a.wav"}, loud, error),
              ParseStatus::Render)
        << error;
    EXPECT_EQ(loud.loudnessLufs, -23.5);
    EXPECT_EQ(loud.truePeakDbtp, -3.0);
    // A mix file's target is read before the command line, which may turn it off.
    RenderOptions fromFile;
    // These fields are set before parsing, as a mix file read first would set them.
    fromFile.loudnessLufs = -14.0;
    fromFile.mixFile = "m.velmira";
    // The word "off" clears the target, so the command line can drop a target that a file
    // supplied.
    ASSERT_EQ(Parse({"--loudness", "off", "m.velmira"}, fromFile, error), ParseStatus::Render)
        << error;
    EXPECT_FALSE(fromFile.loudnessLufs.has_value());

    RenderOptions faded;
    ASSERT_EQ(
        Parse({"-o", "o.wav", "--fade-in", "0:30", "--fade-out=1:00:00", "a.wav"}, faded, error),
        ParseStatus::Render)
        << error;
    // "0:30" reads as MM:SS, which is 30 s or 30 × 44100 frames. "1:00:00" reads as HH:MM:SS,
    // which is 3600 s.
    EXPECT_EQ(faded.fadeInFrames, 30u * 44100u);
    EXPECT_EQ(faded.fadeOutFrames, 3600u * 44100u);

    // A tail alone needs no input file: the mix is the tone alone.
    RenderOptions toneAlone;
    // There are no inputs, yet the parse succeeds because a tail is given.
    ASSERT_EQ(Parse({"-o", "o.wav", "--tail", "20:00.5"}, toneAlone, error), ParseStatus::Render)
        << error;
    // "20:00.5" is 20 minutes and half a second: 1200 × 44100 frames, plus 22050 frames for the
    // half second.
    EXPECT_EQ(toneAlone.tailFrames, 1200u * 44100u + 22050u);
    EXPECT_TRUE(toneAlone.inputs.empty());

    RenderOptions curved;
    // The curve is given as x:Hz points. The middle point's 30 Hz comes back as y = 1.0, so the
    // stored y is scaled, not kept in Hz.
    ASSERT_EQ(Parse({"-o", "o.wav", "--curve", "0:4,0.5:30,1:0", "a.wav"}, curved, error),
              ParseStatus::Render);
    EXPECT_EQ(curved.beat, RenderOptions::Beat::Points);
    ASSERT_EQ(curved.curvePoints.size(), 3u);
    EXPECT_EQ(curved.curvePoints[1].y, 1.0);
}

// A setting's row is all a new setting needs, so every such row must name where its value
// goes: its range's ends are taken, one past either end is refused, a switch turns on, each
// of its choices is taken and anything else refused.
TEST(RenderOptions, EverySettingRowReachesItsField)
{
    // Walks every row of the option table. A setting added as a row is tested here without writing
    // a new test.
    for (const OptionRow& row : OptionTable()) {
        if (row.id != OptionId::Setting)
            continue;
        SCOPED_TRACE(row.longName);
        const OptionTarget& target = row.target;
        std::string error;
        // A switch row points at a bool member of the sound settings. Giving the bare option must
        // set that member.
        if (target.soundSwitch != nullptr) {
            RenderOptions options;
            ASSERT_EQ(Parse({"-o", "o.wav", row.longName, "a.wav"}, options, error),
                      ParseStatus::Render);
            EXPECT_TRUE(options.sound.*target.soundSwitch);
            continue;
        }
        // A choice row must list its names. Each name is parsed on its own, and the resulting
        // sound settings are kept for comparison.
        if (target.choose != nullptr) {
            ASSERT_FALSE(row.choices.empty());
            std::vector<ToneSound> chosen;
            for (const std::string& choice : row.choices) {
                RenderOptions options;
                ASSERT_EQ(
                    Parse({"-o", "o.wav", row.longName, choice.c_str(), "a.wav"}, options, error),
                    ParseStatus::Render);
                chosen.push_back(options.sound);
            }
            // Each name makes a sound of its own.
            for (size_t i = 1; i < chosen.size(); ++i)
                EXPECT_FALSE(chosen[i] == chosen[i - 1]) << row.choices[i];
            // An unknown name is refused. The message lists the choices starting with the first,
            // so the pattern " takes one of X, " also needs at least a second choice.
            RenderOptions options;
            EXPECT_EQ(Parse({"-o", "o.wav", row.longName, "nonesuch", "a.wav"}, options, error),
                      ParseStatus::UsageError);
            EXPECT_NE(error.find(" takes one of " + row.choices.front() + ", "), std::string::npos);
            continue;
        }
        // A numeric row must have a range and exactly one target. The two null checks must differ,
        // so either a top-level member or a sound member is set, never both or neither.
        ASSERT_NE(target.range, nullptr);
        ASSERT_NE(target.number == nullptr, target.soundNumber == nullptr);
        // Both ends of the range must be accepted and stored unchanged. For example, --fade's ends
        // are 0 and 20.
        for (const int value : {target.range->low, target.range->high}) {
            RenderOptions options;
            const std::string text = std::to_string(value);
            ASSERT_EQ(Parse({"-o", "o.wav", row.longName, text.c_str(), "a.wav"}, options, error),
                      ParseStatus::Render);
            // Reads the value back through whichever member pointer the row sets.
            EXPECT_EQ(target.number != nullptr ? options.*target.number
                                               : options.sound.*target.soundNumber,
                      value);
        }
        // One below the low end and one above the high end must each be refused.
        for (const int value : {target.range->low - 1, target.range->high + 1}) {
            RenderOptions options;
            const std::string text = std::to_string(value);
            EXPECT_EQ(Parse({"-o", "o.wav", row.longName, text.c_str(), "a.wav"}, options, error),
                      ParseStatus::UsageError);
        }
    }
}

TEST(RenderOptions, WrongCommandLinesAreExplained)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* explanation;
    };
    // Each case must fail as a usage error whose message contains its explanation. For example,
    // "1e2" and "4.5" are refused although they read as numbers. The beat may be given only once,
    // whether by --beat, --curve or --preset, in either order. "--tail 0" does not count as a
    // tone-alone mix.
    const Case cases[] = {
        {{"a.wav"}, "no output file"},
        {{"-o", "o.wav"}, "no input files"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "", "a.wav"}, "output file name is empty"},
        {{"-o", "o.wav", "--fade", "21", "a.wav"},
         "--fade takes a whole number of seconds from 0 to 20, not '21'"},
        {{"-o", "o.wav", "--fade=-1", "a.wav"}, "--fade takes"},
        {{"-o", "o.wav", "--carrier", "99", "a.wav"},
         "--carrier takes a whole number of Hz from 100 to 200"},
        {{"-o", "o.wav", "--carrier", "1e2", "a.wav"}, "not '1e2'"},
        {{"-o", "o.wav", "--min-volume", "101", "a.wav"}, "--min-volume takes"},
        {{"-o", "o.wav", "--dynamics", "", "a.wav"}, "--dynamics takes"},
        {{"-o", "o.wav", "--beat", "4.5", "a.wav"},
         "--beat takes a whole number of Hz from 0 to 30"},
        {{"-o", "o.wav", "--beat", "4", "--curve", "0:1,1:1", "a.wav"}, "give the beat once"},
        {{"-o", "o.wav", "--jobs", "0", "a.wav"},
         "--jobs takes a whole number of threads from 1 to 64, not '0'"},
        {{"-o", "o.wav", "--curve", "0:1", "a.wav"}, "--curve: "},
        {{"-o", "o.wav", "--fade-out", "1:00:01", "a.wav"},
         "--fade-out takes a time of up to an hour as HH:MM:SS, MM:SS or seconds, not '1:00:01'"},
        {{"-o", "o.wav", "--tail", "24:00:01"},
         "--tail takes a time of up to 24 hours as HH:MM:SS, MM:SS or seconds, not '24:00:01'"},
        {{"-o", "o.wav", "--tail", "0"}, "no input files"},
        {{"-o", "o.wav", "--carrier-curve", "0:110,1:1200", "a.wav"},
         "--carrier-curve: the value of '1:1200' is outside 20..1000 Hz"},
        {{"-o", "o.wav", "--tone-curve", "0:50,0:02=40", "a.wav"},
         "--tone-curve: give every point as x:value or every point as TIME=value, not both"},
        {{"-o", "o.wav", "--music-curve", "0=50,1:00=40,0:30=20", "a.wav"},
         "--music-curve: the points must be given in time order ('0:30=20')"},
        {{"-o", "o.wav", "--noise-curve", "0=50,x=40", "a.wav"},
         "--noise-curve: the time of 'x=40' is not HH:MM:SS, MM:SS or seconds"},
        {{"-o", "o.wav", "--noise-curve", "0:50,0.5:40", "a.wav"},
         "--noise-curve: a curve starts at x = 0 and ends at x = 1"},
        {{"-o", "o.wav", "--preset", "sleep", "--beat", "4", "a.wav"}, "give the beat once"},
        {{"-o", "o.wav", "--curve", "0:1,1:1", "--preset=focus", "a.wav"}, "give the beat once"},
        {{"-o", "o.wav", "--preset", "Nap", "a.wav"},
         "--preset: no preset is named 'Nap'; the presets are: Default, Sleep, Deep relaxation, "
         "Meditation, Focus, Power nap"},
        {{"-o", "o.wav", "a.wav", "--preset"}, "--preset needs a value"},
        {{"-o", "o.wav", "--medium=1", "a.wav"}, "--medium takes no value"},
        {{"-o", "o.wav", "--loud", "a.wav"}, "unknown option '--loud'"},
        {{"-o", "o.wav", "a.wav", "--fade"}, "--fade needs a value"},
        {{"-o", "o.wav", "--tone", "stereo", "a.wav"},
         "--tone takes one of binaural, monaural, isochronic, not 'stereo'"},
        {{"-o", "o.wav", "--noise", "", "a.wav"},
         "--noise takes one of off, white, pink, brown, not ''"},
        {{"-o", "o.wav", "--music-beat", "wobble", "a.wav"},
         "--music-beat takes one of off, pulse, swell, shift, not 'wobble'"},
        {{"-o", "o.wav", "--noise-level", "101", "a.wav"},
         "--noise-level takes a whole number of percent from 0 to 100"},
        {{"-o", "o.aiff", "a.wav"},
         "-o o.aiff: the name's ending chooses the format; it must end in .wav, .flac, .mp3, "
         ".ogg, .opus or .m4a"},
        {{"-o", "mix", "--save", "m.velmira", "a.wav"}, "-o mix: the name's ending chooses"},
        {{"-o", "o.mp3", "--quality", "high", "a.wav"}, "--quality takes a number, not 'high'"},
        {{"-o", "o.mp3", "--quality=nan", "a.wav"}, "--quality takes a number, not 'nan'"},
        {{"-o", "o.mp3", "--quality", "9.5", "a.wav"},
         "--quality 9.5: MP3 takes 0 to 9 (LAME's VBR level, 0 best)"},
        {{"-o", "o.m4a", "--quality", "64", "a.wav"},
         "--quality 64: AAC in M4A takes 128 to 320 kbit/s"},
        {{"-o", "o.Flac", "--quality", "5", "a.wav"},
         "--quality is for the lossy formats (MP3, Ogg Vorbis, Opus and AAC in M4A); a FLAC "
         "output holds the mix exactly"},
        {{"-o", "-", "--quality", "5", "a.wav"}, "a WAV output holds the mix exactly"},
        {{"-o", "o.wav", "--loudness", "-4", "a.wav"},
         "--loudness takes a number of LUFS from -40 to -5, or off, not '-4'"},
        {{"-o", "o.wav", "--loudness", "loud", "a.wav"}, "--loudness takes a number of LUFS"},
        {{"-o", "o.wav", "--loudness", "-16", "--true-peak=0.1", "a.wav"},
         "--true-peak takes a number of dBTP from -9 to 0, not '0.1'"},
        {{"-o", "o.wav", "--true-peak", "-2", "a.wav"},
         "--true-peak is the ceiling of a loudness target: give one with --loudness"},
        {{"-o", "o.wav", "--loudness", "-16", "--true-peak", "-2", "--loudness", "off", "a.wav"},
         "--true-peak is the ceiling of a loudness target"},
        // Tags are UTF-8: other bytes are the title's fault, not a file name's.
        {{"-o", "o.ogg", "--title", "Caf\xe9", "a.wav"}, "--title takes UTF-8 text, not 'Caf\xe9'"},
        {{"-o", "o.ogg", "--title", "\xed\xa0\x80", "a.wav"}, "--title takes UTF-8 text"},
    };
    // The expected text goes into the assertion output, so a failing case can be identified.
    for (const Case& c : cases) {
        RenderOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.args, options, error), ParseStatus::UsageError) << c.explanation;
        EXPECT_NE(error.find(c.explanation), std::string::npos)
            << "error: " << error << "\nexpected: " << c.explanation;
    }
}

// The preset name matches in any letter case, and the stored preset is the one FindCurvePreset
// returns for the canonical name.
TEST(RenderOptions, PresetIsChosenByNameInAnyLetterCase)
{
    for (const char* name : {"Deep relaxation", "deep RELAXATION"}) {
        RenderOptions options;
        std::string error;
        ASSERT_EQ(Parse({"-o", "o.wav", "--preset", name, "a.wav"}, options, error),
                  ParseStatus::Render)
            << error;
        EXPECT_EQ(options.beat, RenderOptions::Beat::Preset);
        EXPECT_EQ(options.preset, FindCurvePreset("Deep relaxation"));
        // Choosing a preset also switches the beat mode to Graph.
        EXPECT_EQ(options.beatMode, BeatMode::Graph);
    }
}

TEST(RenderOptions, HelpAndVersionWinOverEverythingElse)
{
    RenderOptions options;
    std::string error;
    // Arguments are read left to right. The bad "--fade 99" is refused before "--help" is reached,
    // but once "--help" comes first, the rest is not checked.
    EXPECT_EQ(Parse({"--fade", "99", "--help"}, options, error), ParseStatus::UsageError);
    EXPECT_EQ(Parse({"--help", "--fade", "99"}, options, error), ParseStatus::Help);
    EXPECT_EQ(Parse({"-h"}, options, error), ParseStatus::Help);
    EXPECT_EQ(Parse({"--version"}, options, error), ParseStatus::Version);
    // --list-presets wins over a later bad value in the same way --help does.
    EXPECT_EQ(Parse({"--list-presets", "--fade", "99"}, options, error), ParseStatus::ListPresets);
}

} // namespace

TEST(RenderOptions, ReportTakesAJsonNameOrStandardOutput)
{
    // The report name may end in .json in any letter case, or be "-" for standard output.
    for (const char* name : {"r.json", "Mix.JSON", "-"}) {
        RenderOptions options;
        std::string error;
        ASSERT_EQ(Parse({"-o", "o.wav", "--report", name, "a.wav"}, options, error),
                  ParseStatus::Render)
            << error;
        // The name is stored exactly as given, including a lone "-".
        EXPECT_EQ(options.report, name);
    }
    struct Case
    {
        std::vector<const char*> args;
        const char* explanation;
    };
    // ".json" alone is refused, so the ending does not make a name. A report goes only with a
    // render, not with --save. "-o -" already writes the mix to standard output, so the report may
    // not use it as well.
    const Case cases[] = {
        {{"-o", "o.wav", "--report", "song.wav", "a.wav"},
         "--report takes a file name ending in .json, or - for standard output, not 'song.wav'"},
        {{"-o", "o.wav", "--report=.json", "a.wav"}, "--report takes"},
        {{"-o", "o.wav", "a.wav", "--report"}, "--report needs a value"},
        {{"--save", "m.velmira", "--report", "r.json", "a.wav"},
         "--report goes with a render, not with --save"},
        {{"-o", "-", "--report", "-", "a.wav"}, "standard output already carries the mix"},
    };
    for (const Case& c : cases) {
        RenderOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.args, options, error), ParseStatus::UsageError) << c.explanation;
        EXPECT_NE(error.find(c.explanation), std::string::npos) << error;
    }
}
