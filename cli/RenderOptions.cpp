/*
 * Turns the command line into RenderOptions. ParseRenderOptions walks the arguments against
 * OptionTable, ApplyOption handles each option by its id, and SetTarget takes rows that carry a
 * target; then the whole set is cross-checked. Out may already hold a mix file's or schedule's
 * options, so the command line lands over them, and flags such as outputGiven and qualityGiven
 * mark what came from the command line. Checks that need a mix file's settings wait until mixFile
 * is filled. ParseMixTime turns times into frames at kOutputRate, while ResolveLanes and
 * CheckExcerpt need the mix's length and run later.
 */
#include "cli/RenderOptions.h"

#include "audio/OutputFormat.h"
#include "cli/ArgumentReader.h"
#include "cli/CurveArgument.h"
#include "cli/OptionTable.h"
#include "cli/TerminalText.h"
#include "engine/import/ScheduleFile.h"
#include "engine/model/MixFile.h"
#include "engine/text/SecondsToHMS.h"
#include "platform/OutputPath.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The whole text must be one finite number: from_chars stops at the first stray character, so
// "1.5x" leaves ptr short of end and fails, and "inf" or "nan" parse but fail isfinite. Empty text
// fails too.
bool ParseDecimal(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The output's format and quality, once both the command line and any mix file are read.
bool CheckOutput(const RenderOptions& out, std::string& error)
{
    // There is nothing to check here: ParseRenderOptions and RenderMain refuse a missing output
    // where a render needs one.
    if (out.output.empty())
        return true;
    const OutputFormat* format = OutputFormat::ForName(out.output);
    // An output that would replace the mix file is refused as such, once the files are known.
    const bool mixFile =
        OutputIsMixFile(out.output, out.saveMix.empty() ? out.mixFile : out.saveMix);
    // Only a plain file must have a known ending; other kinds that ClassifyOutputPath reports
    // pass, and a path naming the mix file is left to that later refusal.
    if (format == nullptr && ClassifyOutputPath(out.output) == OutputKind::File && !mixFile) {
        // Named where it was given: on the command line, or in the mix file's field.
        error =
            (out.outputGiven || out.mixFile.empty() ? "-o " + out.output
                                                    : out.mixFile + ": \"output\" " + out.output) +
            ": the name's ending chooses the format; it must end in " +
            OutputFormat::ExtensionList();
        return false;
    }
    // A quality typed for a lossless or unknown format is refused outright; a quality that came
    // only from a mix file falls through to QualityMismatch.
    if (out.qualityGiven && (format == nullptr || !format->lossy)) {
        error = "--quality is for the lossy formats (" + OutputFormat::LossyNames() + "); a " +
                (format != nullptr ? format->name : "WAV") + " output holds the mix exactly";
        return false;
    }
    // An empty mismatch means the quality suits the output; otherwise the text is framed by where
    // the quality came from.
    const std::string mismatch = QualityMismatch(out.output, out.quality);
    if (mismatch.empty())
        return true;
    char quality[32];
    // %g prints 5 as "5" and 0.25 as "0.25", with no trailing zeros.
    std::snprintf(quality, sizeof quality, "%g", *out.quality);
    error = out.qualityGiven
                ? "--quality " + std::string(quality) + ": " + mismatch
                : "the mix file's quality " + std::string(quality) +
                      " does not suit the output: " + mismatch + "; give one with --quality";
    return false;
}

// Parses the whole text as an int: "12" gives 12, while "12a", "+5", "" and a value beyond int
// fail (from_chars reports result_out_of_range for the last).
bool ParseWholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// The value of a row with a target, where the target says.
bool SetTarget(const OptionRow& row, const std::string& name, const std::string& text,
               RenderOptions& out, std::string& error)
{
    // Checked in order: a switch comes before a choice, and a choice before a number, so a row
    // that sets several is handled by the first.
    const OptionTarget& target = row.target;
    // A switch ignores the value text and is only ever turned on here.
    if (target.soundSwitch != nullptr) {
        out.sound.*target.soundSwitch = true;
        return true;
    }
    if (target.choose != nullptr) {
        if (target.choose(text, out.sound))
            return true;
        // With choices a and b and the text c, this gives "NAME takes one of a, b, not 'c'". The
        // first choice gets no comma because its address is compared with front().
        error = name + " takes one of ";
        for (const std::string& choice : row.choices)
            error += (&choice == &row.choices.front() ? "" : ", ") + choice;
        error += ", not '" + text + "'";
        return false;
    }
    // A field of the options wins over one of the tone's sound when both are set.
    int* field = target.number != nullptr        ? &(out.*target.number)
                 : target.soundNumber != nullptr ? &(out.sound.*target.soundNumber)
                                                 : nullptr;
    // A row with no field or no range has nothing to store into, so the user sees it as an unknown
    // option.
    if (field == nullptr || target.range == nullptr) {
        error = "unknown option '" + name + "'";
        return false;
    }
    int value = 0;
    const IntSetting& setting = *target.range;
    // Text that is not a whole number and a number outside the range get the same message, which
    // names the unit and both ends.
    if (!ParseWholeNumber(text, value) || !setting.Holds(value)) {
        error = name + " takes a whole number of " + setting.unit + " from " +
                std::to_string(setting.low) + " to " + std::to_string(setting.high) + ", not '" +
                text + "'";
        return false;
    }
    *field = value;
    // These flags stay set once given, so RunRenderCommand can warn when noise or the music beat
    // is off. The row is recognised by comparing member pointers.
    out.noiseLevelGiven = out.noiseLevelGiven || target.soundNumber == &ToneSound::noiseLevel;
    out.musicBeatDepthGiven =
        out.musicBeatDepthGiven || target.soundNumber == &ToneSound::musicBeatDepth;
    return true;
}

// One option with its value (if it takes one); name is the option as given.
bool ApplyOption(const OptionRow& row, const std::string& name, const std::string& value,
                 RenderOptions& out, bool& beatGiven, std::string& error)
{
    // Beat, Curve and Preset all choose the beat. beatGiven lasts for one parse, so any second one
    // is refused, while a beat read from a mix file does not count and is simply overridden.
    if (row.id == OptionId::Beat || row.id == OptionId::Curve || row.id == OptionId::Preset) {
        if (beatGiven) {
            error = "give the beat once: --beat HZ, --curve POINTS or --preset NAME";
            return false;
        }
        beatGiven = true;
    }
    switch (row.id) {
    case OptionId::Output:
        // -o "" is refused, because an empty output elsewhere means that none was given.
        if (value.empty()) {
            error = "the output file name is empty";
            return false;
        }
        out.output = value;
        out.outputGiven = true;
        return true;
    case OptionId::Save:
        // Only the name is checked here; SaveMix writes the file later.
        if (!IsMixFileName(value)) {
            error = name + " takes a mix file name ending in " + std::string(kMixFileExtension) +
                    ", not '" + value + "'";
            return false;
        }
        out.saveMix = value;
        return true;
    case OptionId::Report: {
        // The ending keeps a slip of the keyboard from writing over a music file.
        const std::string ending = ".json";
        // The ending must match with the name's characters lowered first, so "Out.JSON" passes.
        // The name must be longer than the ending, so ".json" alone fails.
        const bool json = value.size() > ending.size() &&
                          std::equal(ending.rbegin(), ending.rend(), value.rbegin(),
                                     [](char a, char b) { return a == std::tolower(b); });
        // "-" stands for standard output.
        if (!json && value != "-") {
            error = name + " takes a file name ending in .json, or - for standard output, not '" +
                    value + "'";
            return false;
        }
        out.report = value;
        return true;
    }
    case OptionId::From:
    case OptionId::To: {
        uint32_t frame = 0;
        // Only the form is checked here; whether the frame lies inside the mix is for CheckExcerpt
        // once the length is known.
        if (!ParseMixTime(value, frame)) {
            error = name + " takes a time of the mix as HH:MM:SS or seconds, not '" + value + "'";
            return false;
        }
        // The text is kept beside the frame because frame 0 is a valid start: a non-empty text is
        // what marks the option as given, and errors quote it.
        const bool from = row.id == OptionId::From;
        (from ? out.fromFrame : out.toFrame) = frame;
        (from ? out.fromText : out.toText) = value;
        return true;
    }
    case OptionId::FadeIn:
    case OptionId::FadeOut: {
        uint32_t frames = 0;
        // A time ParseMixTime refuses and a fade longer than kMaxFadeFrames get the same message.
        if (!ParseMixTime(value, frames) || frames > kMaxFadeFrames) {
            error = name + " takes a time of up to an hour as HH:MM:SS, MM:SS or seconds, not '" +
                    value + "'";
            return false;
        }
        (row.id == OptionId::FadeIn ? out.fadeInFrames : out.fadeOutFrames) = frames;
        return true;
    }
    case OptionId::Tail: {
        uint32_t frames = 0;
        if (!ParseMixTime(value, frames) || frames > kMaxTailFrames) {
            error = name + " takes a time of up to 24 hours as HH:MM:SS, MM:SS or seconds, not '" +
                    value + "'";
            return false;
        }
        out.tailFrames = frames;
        return true;
    }
    case OptionId::Quality: {
        double quality = 0.0;
        // Only the number is checked here; whether it suits the format is CheckOutput's work,
        // after any mix file is read.
        if (!ParseDecimal(value, quality)) {
            error = name + " takes a number, not '" + value + "'";
            return false;
        }
        out.quality = quality;
        out.qualityGiven = true;
        return true;
    }
    case OptionId::Title:
        // Tags hold UTF-8 text; other bytes would be stored as they are and shown garbled.
        if (!IsUtf8(value)) {
            error = name + " takes UTF-8 text, not '" + value + "'";
            return false;
        }
        out.title = value;
        return true;
    case OptionId::Loudness:
    case OptionId::TruePeak: {
        const bool loudness = row.id == OptionId::Loudness;
        // Both options share one parse and one message. Only loudness takes "off", which clears
        // any target already held, such as one from a mix file.
        const DecimalRange& range = loudness ? kLoudnessRange : kTruePeakRange;
        if (loudness && value == "off") {
            out.loudnessLufs.reset();
            return true;
        }
        double number = 0.0;
        if (!ParseDecimal(value, number) || !range.Holds(number)) {
            char text[96];
            std::snprintf(text, sizeof text, " takes a number of %s from %g to %g%s, not '",
                          range.unit, range.low, range.high, loudness ? ", or off" : "");
            error = name + text + value + "'";
            return false;
        }
        if (loudness) {
            // truePeakGiven is set only by this option, so the later check demands --loudness only
            // for a ceiling given on the command line.
            out.loudnessLufs = number;
        } else {
            out.truePeakDbtp = number;
            out.truePeakGiven = true;
        }
        return true;
    }
    case OptionId::Quiet:
        out.quiet = true;
        return true;
    case OptionId::Verify:
    case OptionId::NoVerify:
        // When both are given, the last one wins.
        out.verify = row.id == OptionId::Verify;
        return true;
    case OptionId::Cues:
        out.cues = true;
        return true;
    case OptionId::Preset:
        out.beat = RenderOptions::Beat::Preset;
        // out.beat is set before the lookup, but a failed lookup ends the parse with a usage
        // error, and the message lists every preset name in CurvePresets order.
        out.preset = FindCurvePreset(value);
        if (out.preset == nullptr) {
            error = name + ": no preset is named '" + value + "'; the presets are: ";
            for (const CurvePreset& preset : CurvePresets())
                error += std::string(&preset == &CurvePresets().front() ? "" : ", ") + preset.name;
            return false;
        }
        return true;
    case OptionId::CarrierCurve:
    case OptionId::ToneCurve:
    case OptionId::NoiseCurve:
    case OptionId::MusicCurve: {
        // The argument is only parsed and stored here; ResolveLanes lays it over the mix's length
        // later.
        const Lane lane = *LaneOfOption(row.id);
        if (!ParseLaneArgument(value, lane, out.laneArguments[static_cast<size_t>(lane)], error)) {
            // ParseLaneArgument's own message gets the option's name in front of it.
            error = name + ": " + error;
            return false;
        }
        return true;
    }
    case OptionId::Curve:
        out.beat = RenderOptions::Beat::Points;
        // These points replace any curve already in out, such as a mix file's.
        if (!ParseCurveArgument(value, out.curvePoints, error)) {
            error = name + ": " + error;
            return false;
        }
        return true;
    case OptionId::Beat:
        // The Hz value itself goes through SetTarget by the row's target. The flat beat pairs with
        // the slider mode, as DocumentOf maps Flat to Slider.
        out.beat = RenderOptions::Beat::Flat;
        out.beatMode = BeatMode::Slider;
        break;
    // The remaining ids, such as the whole-number settings and switches, are stored by their row's
    // target.
    default:
        break;
    }
    return SetTarget(row, name, value, out, error);
}

} // namespace

// Lays the options over out as it stands. RenderMain calls this twice for a mix file or schedule:
// first to find the input, then over the file's options.
ParseStatus ParseRenderOptions(int argc, const char* const* argv, RenderOptions& out,
                               std::string& error)
{
    bool beatGiven = false;
    ArgumentReader reader(argc, argv);
    const OptionRow* row = nullptr;
    // The loop ends after the last argument or at one the reader refuses; a refused one leaves its
    // text in reader.error().
    while (reader.Next(OptionTable(), row)) {
        // These answer at once, whatever follows them.
        if (row->id == OptionId::Help)
            return ParseStatus::Help;
        if (row->id == OptionId::Version)
            return ParseStatus::Version;
        if (row->id == OptionId::ListPresets)
            return ParseStatus::ListPresets;
        // A failed option stops the parse at once, so later arguments are never read.
        if (!ApplyOption(*row, reader.name(), reader.value(), out, beatGiven, error))
            return ParseStatus::UsageError;
    }
    if (!reader.error().empty()) {
        error = reader.error();
        return ParseStatus::UsageError;
    }
    // The files are appended. On the second pass over a mix file or schedule, RenderMain then
    // replaces the inputs with the mix's playlist.
    out.inputs.insert(out.inputs.end(), reader.files().begin(), reader.files().end());
    for (const std::string& input : out.inputs) {
        // The count is checked, not the position, so a mix file or schedule is refused whether it
        // comes first or last among other inputs.
        if (IsMixFileName(input) && out.inputs.size() > 1) {
            error = "a mix file is given alone, without other input files";
            return ParseStatus::UsageError;
        }
        if (IsScheduleFileName(input) && out.inputs.size() > 1) {
            error = "a schedule (" + input + ") is given alone, without other input files";
            return ParseStatus::UsageError;
        }
    }
    // A mix file names its own output (checked once it is read); --save needs none.
    if (out.output.empty() && out.saveMix.empty() && !InputIsMixFile(out)) {
        error = "no output file: give one with -o OUT.wav";
        return ParseStatus::UsageError;
    }
    if (!out.report.empty() && !out.saveMix.empty()) {
        error = "--report goes with a render, not with --save";
        return ParseStatus::UsageError;
    }
    if (out.report == "-" && out.output == "-") {
        error = "--report -: standard output already carries the mix";
        return ParseStatus::UsageError;
    }
    // Equal times fail too: --from 10 --to 10 gives an excerpt with no length.
    if (!out.toText.empty() && out.fromFrame >= out.toFrame) {
        // Only the options given are named: --to alone is measured from the mix's start.
        error = out.fromText.empty()
                    ? "--to " + out.toText + " is not after the start of the mix"
                    : "--from " + out.fromText + " is not before --to " + out.toText;
        return ParseStatus::UsageError;
    }
    if (!out.saveMix.empty() && (!out.fromText.empty() || !out.toText.empty())) {
        error = "--from and --to render part of the mix; --save keeps the whole mix";
        return ParseStatus::UsageError;
    }
    // A tail alone is a mix of the tone alone.
    if (out.inputs.empty() && out.saveMix.empty() && out.tailFrames == 0) {
        error = "no input files: give the playlist's WAV files after the options (or --tail "
                "TIME for the tone alone)";
        return ParseStatus::UsageError;
    }
    // A mix file's output and settings are known once the file is read.
    const bool settingsKnown = !InputIsMixFile(out) || !out.mixFile.empty();
    if (settingsKnown && !CheckOutput(out, error))
        return ParseStatus::UsageError;
    // An absent target or --loudness off leaves loudnessLufs empty.
    if (settingsKnown && out.truePeakGiven && !out.loudnessLufs) {
        error = "--true-peak is the ceiling of a loudness target: give one with --loudness";
        return ParseStatus::UsageError;
    }
    return ParseStatus::Render;
}

bool ParseMixTime(const std::string& text, uint32_t& frame)
{
    // Up to three whole fields split by ':', the last one with a fraction.
    uint64_t seconds = 0;
    uint64_t fraction = 0; // of 10^digits
    uint64_t scale = 1;
    size_t at = 0;
    int fields = 0;
    while (true) {
        const size_t start = at;
        uint64_t field = 0;
        // Reading stops after nine digits; a tenth digit then fails the end check rather than
        // overflowing.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9)
            field = field * 10 + static_cast<uint64_t>(text[at++] - '0');
        // An empty field, as in ":5" or "1::2", fails, and so does "1:60".
        if (at == start || (fields > 0 && field >= 60))
            return false;
        // Builds the total in base 60: "1:02:03" becomes (1*60+2)*60+3 = 3723.
        seconds = seconds * 60 + field;
        ++fields;
        // A third ':' is not consumed, so "1:2:3:4" fails at the end check.
        if (at < text.size() && text[at] == ':' && fields < 3) {
            ++at;
            continue;
        }
        break;
    }
    if (at < text.size() && text[at] == '.') {
        const size_t start = ++at;
        // Digits past the ninth are left unread and fail the end check, so fraction and scale stay
        // within 10^9.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
            fraction = fraction * 10 + static_cast<uint64_t>(text[at++] - '0');
            scale *= 10;
        }
        // A bare dot, as in "5.", fails.
        if (at == start)
            return false;
    }
    if (at != text.size())
        return false;
    const uint64_t rate = kOutputRate;
    // The fraction is rounded half up to a whole frame: ".5" gives fraction 5 and scale 10, hence
    // (5*rate+5)/10 frames.
    const uint64_t frames = seconds * rate + (fraction * rate + scale / 2) / scale;
    // Times beyond what a uint32_t frame count can hold are refused instead of wrapping.
    if (frames > 0xFFFFFFFFu)
        return false;
    frame = static_cast<uint32_t>(frames);
    return true;
}

// --from must lie before the last frame, while --to may equal the length, so an excerpt can run to
// the very end. The length in the message is in whole seconds, rounded down.
bool CheckExcerpt(const RenderOptions& options, uint32_t totalFrames, std::string& error)
{
    const std::string end = FormatHMS(static_cast<int>(totalFrames / kOutputRate));
    if (!options.fromText.empty() && options.fromFrame >= totalFrames) {
        error = "--from " + options.fromText + " is not inside the mix, which lasts " + end;
        return false;
    }
    if (!options.toText.empty() && options.toFrame > totalFrames) {
        error = "--to " + options.toText + " is past the end of the mix, which lasts " + end;
        return false;
    }
    return true;
}

// Only a lone input counts; a mix file or schedule among other inputs is refused by
// ParseRenderOptions.
bool InputIsMixFile(const RenderOptions& options)
{
    return options.inputs.size() == 1 && IsMixFileName(options.inputs.front());
}

bool InputIsSchedule(const RenderOptions& options)
{
    return options.inputs.size() == 1 && IsScheduleFileName(options.inputs.front());
}

std::string UsageText()
{
    return HelpText(RenderCommandText());
}

// Pads each name to the longest name plus two spaces so the descriptions form one column: if the
// longest name has 10 characters, a 4-character name gets 8 spaces.
std::string PresetListText()
{
    size_t width = 0;
    for (const CurvePreset& preset : CurvePresets())
        width = std::max(width, std::strlen(preset.name));
    std::string text;
    for (const CurvePreset& preset : CurvePresets()) {
        const std::string name = preset.name;
        text += name + std::string(width + 2 - name.size(), ' ') + preset.description + "\n";
    }
    return text;
}

// Starts from the lanes already in options, such as a mix file's, replaces each lane given on the
// command line with its points over totalFrames, then shapes the fades in.
bool ResolveLanes(const RenderOptions& options, uint32_t totalFrames, LanePoints& lanes,
                  std::string& error)
{
    lanes = options.lanes;
    for (const LaneInfo& info : kLaneInfos) {
        const LaneArgument& argument = options.laneArguments[static_cast<size_t>(info.lane)];
        if (argument.text.empty())
            continue;
        // A failure is reported under the lane's option, as "--NAME-curve: ".
        if (!LanePointsOver(argument, info.lane, totalFrames, lanes[static_cast<size_t>(info.lane)],
                            error)) {
            error = "--" + std::string(info.name) + "-curve: " + error;
            return false;
        }
    }
    // A preset's ending, unless --fade-out gives the fade out.
    uint32_t fadeOut = options.fadeOutFrames;
    // A preset's ending share becomes the fade-out when none is given: a share of 0.1 over
    // 1,000,000 frames gives 100,000 frames, rounded by lround.
    if (fadeOut == 0 && options.beat == RenderOptions::Beat::Preset && options.preset != nullptr)
        fadeOut = static_cast<uint32_t>(std::lround(totalFrames * options.preset->endingShare));
    ShapeFades(lanes, options.sound, totalFrames, options.fadeInFrames, fadeOut);
    return true;
}
