/*
 * Builds velmira-render's option table and the texts around it, for the parser, --help, the man
 * page and the shell's completion. The row builders pair a row's help text with an OptionTarget
 * that says where its value goes: a RenderOptions number, a ToneSound number or switch, or a
 * choose function for named values. The ranges, defaults, format lists and preset names in the
 * texts are produced from the same settings, output formats and presets that the rows point to.
 * OptionTable and RenderCommandText each build their result once, on the first call, and hand out
 * references to it.
 */
#include "cli/OptionTable.h"

#include "audio/OutputFormat.h"
#include "cli/ExitStatus.h"
#include "cli/FileFormats.h"
#include "cli/ManPage.h"
#include "cli/RenderOptions.h"
#include "engine/measure/BeatAgainst.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixSettings.h"
#include "engine/run/RenderWorkers.h"
#include "platform/InstallPath.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// A whole-number setting's bounds as "low..high", with no unit: a setting from 1 to 8 gives
// "1..8".
std::string Range(const IntSetting& setting)
{
    return std::to_string(setting.low) + ".." + std::to_string(setting.high);
}

// The default is parenthesized so that it can follow the range directly: a default of 5 reads
// "(default 5)".
std::string ByDefault(const IntSetting& setting)
{
    return "(default " + std::to_string(setting.defaultValue) + ")";
}

// A decimal as people write it: "-1.0", "-16.5".
std::string Number(double value)
{
    char text[32];
    // %.1f always prints one decimal, so whole numbers keep their ".0" and longer fractions are
    // rounded to one decimal. snprintf cuts the text at the buffer's 32 bytes rather than writing
    // past it.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Range(const DecimalRange& range)
{
    // Both bounds are printed with one decimal and the unit after them: a range from -70 to -5 in
    // "LUFS" reads "-70.0..-5.0 LUFS".
    return Number(range.low) + ".." + Number(range.high) + " " + range.unit;
}

std::string HertzText(double value)
{
    char text[32];
    // %g drops trailing zeros and a needless decimal point, so 0.5 reads "0.5 Hz" and 1 reads "1
    // Hz".
    std::snprintf(text, sizeof text, "%g Hz", value);
    return text;
}

} // namespace

// Defined outside the anonymous namespace so that other files share the jobs range. The static is
// set up on the first call, so DefaultThreads is asked once and the default stays fixed for the
// run; the --jobs row keeps this object's address.
const IntSetting& JobsSetting()
{
    static const IntSetting setting{1, RenderWorkers::kMaxThreads, RenderWorkers::DefaultThreads(),
                                    "threads"};
    return setting;
}

namespace {

// The names come in CurvePresets' order and become the --preset row's choices for completion.
std::vector<std::string> PresetNames()
{
    std::vector<std::string> names;
    for (const CurvePreset& preset : CurvePresets())
        names.push_back(preset.name);
    return names;
}

// The names of a list given with one space between two.
std::vector<std::string> Names(const std::string& list)
{
    std::vector<std::string> names;
    std::istringstream words(list);
    std::string word;
    // operator>> skips any whitespace, so tabs or runs of spaces also separate names. A blank list
    // gives no names, and no name can hold a space.
    while (words >> word)
        names.push_back(word);
    return names;
}

// "WAV (.wav, RF64 past 4 GiB), FLAC (.flac), ...": every output format by its ending.
std::string FormatEndings()
{
    std::string text;
    for (const OutputFormat& format : OutputFormat::All()) {
        text += text.empty() ? "" : ", ";
        // format.extension carries its dot, so each entry reads like "FLAC (.flac)". Only the WAV
        // codec's entry gets the RF64 note inside its parentheses.
        text += std::string(format.name) + " (" + format.extension;
        text += format.codec == OutputCodec::Wav ? ", RF64 past 4 GiB)" : ")";
    }
    return text;
}

// "MP3 0 to 9 (LAME's VBR level, 0 best; default 2, about 190 kbit/s), ...": the ranges and
// defaults of the lossy formats.
std::string QualityRanges()
{
    std::string text;
    for (const OutputFormat& format : OutputFormat::All()) {
        // Lossless formats have no quality to state and are left out.
        if (!format.lossy)
            continue;
        const QualityScale& scale = format.quality;
        char defaults[64];
        // %g prints a default of 2 as "2" and a default of 0.5 as "0.5".
        std::snprintf(defaults, sizeof defaults, "default %g", scale.defaultValue);
        std::string range = format.QualityRangeText();
        // A bitrate scale gets its default in parentheses of its own after the range. Any other
        // scale gets its default and the rounded estimated bitrate inside the parentheses that
        // QualityRangeText ends with. Inserting at size() - 1 takes the last character to be that
        // closing parenthesis: "0 to 9 (VBR level)" becomes "0 to 9 (VBR level; default 2, about
        // 190 kbit/s)".
        if (scale.IsBitrate()) {
            range += std::string(" (") + defaults + ")";
        } else {
            // Inside the scale's own parentheses, with the bitrate it stands for.
            range.insert(range.size() - 1,
                         std::string("; ") + defaults + ", about " +
                             std::to_string(std::lround(format.EstimatedKbps(scale.defaultValue))) +
                             " kbit/s");
        }
        // Each format's entry is led by its name and joined to the others with ", ".
        text += (text.empty() ? "" : ", ") + std::string(format.name) + " " + range;
    }
    return text;
}

// A row whose value, a whole number of `setting`, goes to `target`; its text says what it
// sets, then the range and the default, then `more`.
OptionRow NumberRow(const char* longName, const char* value, const std::string& what,
                    OptionTarget target, const IntSetting& setting, const std::string& more = "")
{
    OptionRow row(OptionId::Setting, nullptr, longName, value,
                  what + ", " + Range(setting) + " " + ByDefault(setting) + more);
    row.target = target;
    row.target.range = &setting;
    return row;
}

OptionRow SwitchRow(const char* longName, const std::string& text, bool ToneSound::*field)
{
    // The empty value makes this a switch that takes no argument. The pointer to a bool member of
    // ToneSound names which flag of the sound the switch is for, and no range is attached.
    OptionRow row(OptionId::Setting, nullptr, longName, "", text);
    row.target.soundSwitch = field;
    return row;
}

// Sets `field` of the sound to the value `named` finds for name; false when it finds none.
template <class Value, Value ToneSound::*field, std::optional<Value> (*named)(std::string_view)>
bool Choose(const std::string& name, ToneSound& sound)
{
    // Value, the member and the lookup are fixed per instantiation, so a ChoiceRow can hold a
    // plain function pointer. A name the lookup does not know leaves the field as it was, because
    // value_or falls back to the field's own value, and returns false.
    const std::optional<Value> value = named(name);
    sound.*field = value.value_or(sound.*field);
    return value.has_value();
}

// A row whose value is one of `names` (a list with one space between two), set in the tone's
// sound by `choose`.
OptionRow ChoiceRow(const char* longName, const char* value, const std::string& text,
                    const std::string& names,
                    bool (*choose)(const std::string& name, ToneSound& sound))
{
    // The callers pass the same names joined by ", " for the help text and by " " here. Names
    // turns the space-separated list into the choices the shell completes.
    OptionRow row(OptionId::Setting, nullptr, longName, value, text, ValueFiles::None,
                  Names(names));
    row.target.choose = choose;
    return row;
}

// A row whose text is its own, with its value's target.
OptionRow Targeted(OptionRow row, OptionTarget target, const IntSetting& setting)
{
    // Used for rows that need their own id or their own wording but still carry a target and a
    // range like NumberRow's. Examples are --beat with OptionId::Beat, and --jobs, whose default
    // reads "one per core" rather than a number.
    row.target = target;
    row.target.range = &setting;
    return row;
}

// A lane's range as its option states it.
std::string LaneRange(Lane lane)
{
    // The range comes from the lane's own info, so each lane option prints the range kept with its
    // lane.
    return Range(InfoOf(lane).range);
}

// The rows' order here is the order of --help, the man page and the completion, since
// OptionEntries keeps it. Rows in braces give only the id, names, value, text and, for some, files
// and choices.
std::vector<OptionRow> MakeTable()
{
    // kMixFileExtension carries its leading dot (the ending list below skips it with + 1), so the
    // placeholder is MIX followed directly by the extension.
    const std::string mixFile = std::string("MIX") + kMixFileExtension;
    // Every text is assembled once, here, so the printed ranges, defaults, format lists, tolerance
    // and exit status are those of the constants when the table is first built. The --curve row
    // casts kBeatScaleHz to int, which drops any fraction from the hz bound it prints. --preset
    // names ValueFiles::None only because its choices come after files in the constructor.
    return {
        {OptionId::Output, "-o", "--output", "OUT.wav",
         "the output file (required unless a mix file names it); its name's ending chooses the "
         "format: " +
             FormatEndings() +
             "; every format but WAV marks where each entry starts with a chapter; - writes a "
             "WAV to standard output, /dev/null renders without keeping it",
         ValueFiles::Written},
        NumberRow("--fade", "SECONDS", "cross-fade between entries",
                  {.number = &RenderOptions::fadeSeconds}, kFadeSetting),
        NumberRow("--carrier", "HZ", "carrier frequency", {.soundNumber = &ToneSound::carrierHz},
                  kCarrierSetting),
        NumberRow("--min-volume", "PERCENT", "minimum tone volume",
                  {.soundNumber = &ToneSound::minVolume}, kMinVolumeSetting),
        NumberRow("--dynamics", "PERCENT", "how strongly the tone follows the music",
                  {.soundNumber = &ToneSound::dynamics}, kDynamicsSetting),
        SwitchRow("--medium", "add the second harmonic (Medium tone)", &ToneSound::mediumTone),
        SwitchRow("--high", "add the third harmonic (High tone)", &ToneSound::highTone),
        ChoiceRow("--tone", "FORM",
                  "the tone's form, one of " + ToneFormNames(", ") +
                      " (default binaural): binaural puts the carrier in the left ear and carrier "
                      "+ beat in the right, for headphones; monaural puts both in both ears and "
                      "isochronic switches the carrier on and off at the beat, so that the beat "
                      "is heard on speakers too",
                  ToneFormNames(" "), &Choose<ToneForm, &ToneSound::form, &ToneFormNamed>),
        ChoiceRow("--noise", "COLOR",
                  "a noise under the music and the tone, one of " + NoiseColorNames(", ") +
                      " (default off); pink falls 3 dB an octave, brown 6 dB",
                  NoiseColorNames(" "), &Choose<NoiseColor, &ToneSound::noise, &NoiseColorNamed>),
        NumberRow("--noise-level", "PERCENT", "the noise's level as a share of the tone's",
                  {.soundNumber = &ToneSound::noiseLevel}, kNoiseLevelSetting,
                  "; it follows the music's loudness as the tone does"),
        ChoiceRow("--music-beat", "FORM",
                  "the beat laid on the music itself as well, one of " + MusicBeatNames(", ") +
                      " (default off): pulse gates the music's level at the beat as the "
                      "isochronic tone is gated, swell moves it with a sine at the beat, shift "
                      "moves every partial of the left ear's music down by half the beat and the "
                      "right ear's up by half, so that the music itself beats between the ears "
                      "(headphones); the beat follows the curve in step with the tone's",
                  MusicBeatNames(" "), &Choose<MusicBeat, &ToneSound::musicBeat, &MusicBeatNamed>),
        NumberRow("--music-beat-depth", "PERCENT",
                  "how far --music-beat moves the music: how deep pulse and swell dip its "
                  "level, how much of shift's shifted music is heard beside the music as it is",
                  {.soundNumber = &ToneSound::musicBeatDepth}, kMusicBeatDepthSetting),
        Targeted({OptionId::Beat, nullptr, "--beat", "HZ",
                  "a flat beat frequency, " + Range(kFlatBeatSetting) +
                      " (default: the default curve, 20 Hz falling to 4 Hz, rising to 16 Hz)"},
                 {.number = &RenderOptions::flatBeatHz}, kFlatBeatSetting),
        {OptionId::Curve, nullptr, "--curve", "x:hz,...",
         "a beat curve: points in x order from x = 0 (start of the mix) to x = 1 (end), hz 0.." +
             std::to_string(static_cast<int>(kBeatScaleHz)) +
             "; two points with the same x make a step, e.g. 0:20,0.1:4,0.9:4,1:16"},
        {OptionId::Preset, nullptr, "--preset", "NAME",
         "a beat curve preset by name, in any letter case (quote names with a space), with its "
         "ending (Sleep fades out over the last fifth; --fade-out overrides it); --beat, "
         "--curve and --preset exclude each other",
         ValueFiles::None, PresetNames()},
        {OptionId::CarrierCurve, nullptr, "--carrier-curve", "LANE",
         "the carrier as a lane over the mix, " + LaneRange(Lane::Carrier) +
             ": x:hz points as --curve takes them, or points at times of the mix, "
             "TIME=hz (0:00:00=110,1:30:00=90; HH:MM:SS, MM:SS or seconds), never both in one "
             "lane; with times the first value holds from the start and the last to the end, "
             "and a time past the end is refused; the carrier moves without a click in both ears, "
             "the right ear staying carrier + beat (default: flat at --carrier)"},
        {OptionId::ToneCurve, nullptr, "--tone-curve", "LANE",
         "the tone's share of the mix as a lane, " + LaneRange(Lane::Tone) +
             ", applied after the tone follows the music, in the form of --carrier-curve "
             "(default: flat at 100)"},
        {OptionId::NoiseCurve, nullptr, "--noise-curve", "LANE",
         "the noise's level as a lane, " + LaneRange(Lane::Noise) +
             " of the tone's, in the form of --carrier-curve (default: flat at --noise-level); "
             "needs --noise"},
        {OptionId::MusicCurve, nullptr, "--music-curve", "LANE",
         "the music's level as a lane, " + LaneRange(Lane::Music) +
             ", applied before the blend, so that the tone follows the music as it is heard, in "
             "the form of --carrier-curve (default: flat at 100)"},
        {OptionId::FadeIn, nullptr, "--fade-in", "TIME",
         "the whole mix rises from silence over its first TIME (HH:MM:SS, MM:SS or seconds, up "
         "to an hour), evenly in loudness rather than in amplitude: a shape laid on the tone's "
         "and the music's lanes (the noise lies under the tone), which a saved mix keeps"},
        {OptionId::FadeOut, nullptr, "--fade-out", "TIME",
         "the whole mix falls to silence over its last TIME, as --fade-in rises: a sleep "
         "ending"},
        {OptionId::Tail, nullptr, "--tail", "TIME",
         "the tone and the noise go on for TIME after the music ends (HH:MM:SS, MM:SS or "
         "seconds, up to 24 hours), following the curve and the lanes, whose time base then "
         "takes in the tail; with no input files the mix is the tone alone, TIME long. Over "
         "silence the tone stands at --min-volume"},
        {OptionId::ListPresets, nullptr, "--list-presets", "",
         "print the presets' names and descriptions, one a line"},
        {OptionId::Quality, nullptr, "--quality", "Q",
         "the quality of a lossy output: " + QualityRanges() +
             "; refused for WAV and FLAC, which hold the mix exactly"},
        {OptionId::Title, nullptr, "--title", "TEXT",
         "the title tag of an encoded output (default: the mix file's name, else the "
         "output's)"},
        {OptionId::Loudness, nullptr, "--loudness", "LUFS",
         "bring the whole mix to this integrated loudness (EBU R128), " + Range(kLoudnessRange) +
             ", with one gain and a true-peak limiter (at most 6 dB) that keeps its peaks at "
             "or under --true-peak: the mix is measured first (nothing is written), then "
             "written; off "
             "(the default) writes it as mixed"},
        {OptionId::TruePeak, nullptr, "--true-peak", "DBTP",
         "the true-peak ceiling of --loudness, " + Range(kTruePeakRange) + " (default " +
             Number(kTruePeakDefault) + ")"},
        {OptionId::Cues, nullptr, "--cues", "",
         "mark where each entry starts in a WAV output too (a cue point labelled with its "
         "title)"},
        Targeted({OptionId::Setting, nullptr, "--jobs", "N",
                  "threads that mix, " + Range(JobsSetting()) +
                      " (default: one per core); every number writes the same file"},
                 {.number = &RenderOptions::jobs}, JobsSetting()),
        {OptionId::From, nullptr, "--from", "TIME",
         "render the mix from TIME on (HH:MM:SS, MM:SS or seconds, with a fraction if need be); "
         "the excerpt's samples are the whole mix's, its cues start at 0"},
        {OptionId::To, nullptr, "--to", "TIME", "render the mix up to TIME (default: its end)"},
        {OptionId::Save, nullptr, "--save", mixFile,
         "write the mix the command line describes to a mix file instead of rendering it",
         ValueFiles::Mix},
        {OptionId::Report, nullptr, "--report", "FILE.json",
         "write the mix's length, peak, loudness (EBU R128), full-scale samples and entries as "
         "JSON; - writes it to standard output",
         ValueFiles::Json},
        {OptionId::Verify, nullptr, "--verify", "",
         "once the output is written, read it back and check the beat in it against the mix's "
         "own curve, carrier and tone form, as velmira-check --against does (within " +
             HertzText(BeatAgainst::kDefaultTolerance) +
             "): the completion message and --report say \"beat kept within X Hz, separation Y "
             "dB\" or name the moments where it was not, and the exit status is " +
             std::to_string(kExitBeatStrayed) +
             " when it was not; a whole mix into a file only (not with -o -, --from or --to)"},
        {OptionId::NoVerify, nullptr, "--no-verify", "",
         "do not check the output (the default; undoes an --verify given before it)"},
        {OptionId::Quiet, "-q", "--quiet", "", "no progress and no completion message"},
        {OptionId::Help, "-h", "--help", "", "print a summary of the options"},
        {OptionId::Version, nullptr, "--version", "", "print the version"},
    };
}

} // namespace

// Only the four lane options map to a lane. Every other id, including --curve and --preset, gives
// nullopt, so has_value tells whether an option's value is a lane.
std::optional<Lane> LaneOfOption(OptionId id)
{
    switch (id) {
    case OptionId::CarrierCurve:
        return Lane::Carrier;
    case OptionId::ToneCurve:
        return Lane::Tone;
    case OptionId::NoiseCurve:
        return Lane::Noise;
    case OptionId::MusicCurve:
        return Lane::Music;
    default:
        return std::nullopt;
    }
}

// The table is a function-local static: it is initialized once, even when several threads call,
// and is never changed afterwards. The OptionEntry pointers taken into it therefore stay valid for
// the rest of the program.
const std::vector<OptionRow>& OptionTable()
{
    static const std::vector<OptionRow> table = MakeTable();
    return table;
}

// Built once, like the table, and dependent on it: options are pointers into OptionTable's vector,
// which the lambda's first run builds if it does not exist yet.
const CommandText& RenderCommandText()
{
    static const CommandText command = [] {
        CommandText text;
        text.program = "velmira-render";
        text.summary = "mix music files into one file with a binaural beat tone";
        text.usageForms = {
            "-o OUT.wav [options] FILE...",
            std::string("[options] MIX") + kMixFileExtension,
            "-o OUT.wav [options] SCHEDULE.sbg|SCHEDULE.gnaural",
        };
        text.description = {
            "Renders the music files FILE... (WAV, FLAC, MP3 or any other format FFmpeg decodes) "
            "as one playlist, in order, into OUT.wav (or any other format the name's ending "
            "chooses) with a binaural beat tone mixed under the music; or renders the mix file "
            "MIX.velmira (saved by the mixer's window or by --save) into its output file, with the "
            "options given overriding the file's settings.",
            "An SBaGen schedule SCHEDULE.sbg is imported as a mix and rendered (or kept with "
            "--save): its tone-sets give the carrier, the beat, the tone's, the noise's and the "
            "music's levels as lanes, its time lines their steps and slides, its -m files the "
            "music; with no music the mix is the tone alone, as long as the schedule. An account "
            "goes to standard error first: what was taken, and line by line what could not come "
            "along and why. A malformed schedule is refused naming its line. A Gnaural schedule "
            "(SCHEDULE.gnaural) is imported the same way: its binaural voice's entries glide "
            "into the beat, carrier and tone lanes, its pink noise voice gives the noise.",
        };
        text.options = OptionEntries(OptionTable());
        text.notes = {
            "The mix is written to a temporary file beside OUT.wav and replaces it only once "
            "complete or cancelled; after a failure an existing OUT.wav stays as it was.",
        };
        // Cancelled runs follow the 128 + signal number rule. SIGINT is 2, giving 130; SIGHUP is
        // 1, giving 129; SIGTERM is 15, giving 143; and SIGXFSZ is 25 on Linux, giving 153.
        text.exitStatus = {
            "0 completed, 1 failed, 2 wrong usage, 128 + the signal's number cancelled: Ctrl-C "
            "(130), SIGHUP (129), SIGTERM (143) and the file-size limit (SIGXFSZ, 153) finish a "
            "valid file with the frames written so far, and a second signal finishes the same "
            "stop; while the lengths of the files are still being counted, the first three stop at "
            "once and nothing is written. A FLAC or lossy output cannot be cut where the file-size "
            "limit falls: that run fails (1) and an existing file stays as it was.",
            "With --verify: " + std::to_string(kExitBeatStrayed) +
                " when the mix was written but the beat read back from it strays from the curve, "
                "holds another tone form or is not found, as velmira-check --against says; 1 when "
                "the output cannot be read back; 128 + the signal's number when the check is "
                "stopped (the mix stays written whole).",
        };
        // The heading is already roff, while each preset's name and description pass through Roff.
        // ManPageText appends manSections unescaped right after OPTIONS, which gives one tagged
        // paragraph per preset.
        text.manSections = ".SH PRESETS\n";
        for (const CurvePreset& preset : CurvePresets())
            text.manSections +=
                ".TP\n.B " + Roff(preset.name) + "\n" + Roff(preset.description) + "\n";
        text.examples = {
            {"velmira-render -o mix.wav --fade 10 --carrier 110 song1.wav song2.wav",
             "Two songs cross-faded over 10 seconds, with a 110 Hz carrier and the default "
             "curve."},
            {"velmira-render -o mix.flac --preset sleep *.flac",
             "Every FLAC file of the folder, under the Sleep preset, into a FLAC file with "
             "chapters."},
            {"velmira-render -o mix.wav --curve 0:20,0.1:4,0.9:4,1:16 *.wav",
             "A curve of four points."},
            {"velmira-render -o sleep.wav --carrier-curve 0=120,1:30:00=90 --music-curve "
             "0:100,0.8:100,1:0 *.wav",
             "The carrier falls from 120 to 90 Hz over the first hour and a half, and the music "
             "fades out over the last fifth of the mix."},
            {"velmira-render evening.velmira",
             "A mix file saved by the window, into its own output."},
            {"velmira-render -o tone.flac --tail 1:00:00 --min-volume 100 --noise brown",
             "An hour of the tone alone under brown noise."},
            {"velmira-render -o evening.flac evening.sbg",
             "An SBaGen schedule, imported with its account and rendered."},
        };
        // seeAlso is appended unescaped as well, so only the file name goes through Roff, and
        // \fI...\fR sets it in italics.
        text.seeAlso = "The user's guide, \\fI" + Roff(kUserGuideFileName) +
                       "\\fR, in share/velmira beside the program's bin folder; the mixer's "
                       "window, \\fBvelmira\\fR.\n";
        // The input endings are the read formats' endings in their order, then the mix extension
        // without its dot, then the two schedule endings that the description names.
        text.inputEndings = Endings(ReadFormats());
        text.inputEndings.push_back(kMixFileExtension + 1);
        text.inputEndings.push_back("sbg");
        text.inputEndings.push_back("gnaural");
        text.explainsSplit = true;
        return text;
    }();
    return command;
}
