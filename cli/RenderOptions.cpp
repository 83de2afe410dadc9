#include "cli/RenderOptions.h"

#include "cli/CurveArgument.h"
#include "engine/MixFile.h"
#include "engine/SecondsToHMS.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

struct IntOption
{
    const char* name;
    int RenderOptions::*field;
    const IntSetting& setting;
};

// Not a setting of the mix: any number of threads writes the same file.
const IntSetting kJobsSetting{1, RenderWorkers::kMaxThreads, RenderWorkers::DefaultThreads(),
                              "threads"};

const IntOption kIntOptions[] = {
    {"--fade", &MixSettings::fadeSeconds, kFadeSetting},
    {"--carrier", &MixSettings::carrierHz, kCarrierSetting},
    {"--min-volume", &MixSettings::minVolume, kMinVolumeSetting},
    {"--dynamics", &MixSettings::dynamics, kDynamicsSetting},
    {"--beat", &MixSettings::flatBeatHz, kFlatBeatSetting},
    {"--jobs", &RenderOptions::jobs, kJobsSetting},
};

const IntOption* FindIntOption(const std::string& name)
{
    for (const IntOption& option : kIntOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool ParseWholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool SetIntOption(const IntOption& option, const std::string& text, RenderOptions& out,
                  std::string& error)
{
    int value = 0;
    const IntSetting& setting = option.setting;
    if (!ParseWholeNumber(text, value) || !setting.Holds(value)) {
        error = std::string(option.name) + " takes a whole number of " + setting.unit + " from " +
                std::to_string(setting.low) + " to " + std::to_string(setting.high) + ", not '" +
                text + "'";
        return false;
    }
    out.*option.field = value;
    return true;
}

bool TakesValue(const std::string& name)
{
    return name == "-o" || name == "--output" || name == "--curve" || name == "--preset" ||
           name == "--save" || name == "--from" || name == "--to" || FindIntOption(name) != nullptr;
}

// One option with its value (if it takes one).
bool ApplyOption(const std::string& name, const std::string& value, RenderOptions& out,
                 bool& beatGiven, std::string& error)
{
    if (name == "-o" || name == "--output") {
        if (value.empty()) {
            error = "the output file name is empty";
            return false;
        }
        out.output = value;
        return true;
    }
    if (name == "--save") {
        if (!IsMixFileName(value)) {
            error = "--save takes a mix file name ending in " + std::string(kMixFileExtension) +
                    ", not '" + value + "'";
            return false;
        }
        out.saveMix = value;
        return true;
    }
    if (name == "--from" || name == "--to") {
        uint32_t frame = 0;
        if (!ParseMixTime(value, frame)) {
            error = name + " takes a time of the mix as HH:MM:SS or seconds, not '" + value + "'";
            return false;
        }
        (name == "--from" ? out.fromFrame : out.toFrame) = frame;
        (name == "--from" ? out.fromText : out.toText) = value;
        return true;
    }
    if (name == "--medium") {
        out.mediumTone = true;
        return true;
    }
    if (name == "--high") {
        out.highTone = true;
        return true;
    }
    if (name == "-q" || name == "--quiet") {
        out.quiet = true;
        return true;
    }
    if (name == "--cues") {
        out.cues = true;
        return true;
    }
    if (name == "--beat" || name == "--curve" || name == "--preset") {
        if (beatGiven) {
            error = "give the beat once: --beat HZ, --curve POINTS or --preset NAME";
            return false;
        }
        beatGiven = true;
    }
    if (name == "--preset") {
        out.beat = RenderOptions::Beat::Preset;
        out.preset = FindCurvePreset(value);
        if (out.preset == nullptr) {
            error = "--preset: no preset is named '" + value + "'; the presets are: ";
            for (const CurvePreset& preset : CurvePresets())
                error += std::string(&preset == &CurvePresets().front() ? "" : ", ") + preset.name;
            return false;
        }
        return true;
    }
    if (name == "--curve") {
        out.beat = RenderOptions::Beat::Points;
        if (!ParseCurveArgument(value, out.curvePoints, error)) {
            error = "--curve: " + error;
            return false;
        }
        return true;
    }
    if (const IntOption* option = FindIntOption(name)) {
        if (name == "--beat") {
            out.beat = RenderOptions::Beat::Flat;
            out.beatMode = BeatMode::Slider;
        }
        return SetIntOption(*option, value, out, error);
    }
    error = "unknown option '" + name + "'";
    return false;
}

} // namespace

ParseStatus ParseRenderOptions(int argc, const char* const* argv, RenderOptions& out,
                               std::string& error)
{
    bool beatGiven = false;
    bool onlyFiles = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            out.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
            return ParseStatus::Help;
        if (arg == "--version")
            return ParseStatus::Version;
        if (arg == "--list-presets")
            return ParseStatus::ListPresets;

        std::string name = arg;
        std::string value;
        const size_t equals = arg.find('=');
        const bool inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (TakesValue(name) && !inlineValue) {
            if (a + 1 >= argc) {
                error = name + " needs a value";
                return ParseStatus::UsageError;
            }
            value = argv[++a];
        } else if (!TakesValue(name) && inlineValue) {
            error = name + " takes no value";
            return ParseStatus::UsageError;
        }
        if (!ApplyOption(name, value, out, beatGiven, error))
            return ParseStatus::UsageError;
    }
    for (const std::string& input : out.inputs) {
        if (IsMixFileName(input) && out.inputs.size() > 1) {
            error = "a mix file is given alone, without other input files";
            return ParseStatus::UsageError;
        }
    }
    // A mix file names its own output (checked once it is read); --save needs none.
    if (out.output.empty() && out.saveMix.empty() && !InputIsMixFile(out)) {
        error = "no output file: give one with -o OUT.wav";
        return ParseStatus::UsageError;
    }
    if (!out.toText.empty() && out.fromFrame >= out.toFrame) {
        error = "--from " + out.fromText + " is not before --to " + out.toText;
        return ParseStatus::UsageError;
    }
    if (!out.saveMix.empty() && (!out.fromText.empty() || !out.toText.empty())) {
        error = "--from and --to render part of the mix; --save keeps the whole mix";
        return ParseStatus::UsageError;
    }
    if (out.inputs.empty() && out.saveMix.empty()) {
        error = "no input files: give the playlist's WAV files after the options";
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
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9)
            field = field * 10 + static_cast<uint64_t>(text[at++] - '0');
        if (at == start || (fields > 0 && field >= 60))
            return false;
        seconds = seconds * 60 + field;
        ++fields;
        if (at < text.size() && text[at] == ':' && fields < 3) {
            ++at;
            continue;
        }
        break;
    }
    if (at < text.size() && text[at] == '.') {
        const size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
            fraction = fraction * 10 + static_cast<uint64_t>(text[at++] - '0');
            scale *= 10;
        }
        if (at == start)
            return false;
    }
    if (at != text.size())
        return false;
    const uint64_t rate = kOutputRate;
    const uint64_t frames = seconds * rate + (fraction * rate + scale / 2) / scale;
    if (frames > 0xFFFFFFFFu)
        return false;
    frame = static_cast<uint32_t>(frames);
    return true;
}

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

bool InputIsMixFile(const RenderOptions& options)
{
    return options.inputs.size() == 1 && IsMixFileName(options.inputs.front());
}

std::string UsageText()
{
    const auto range = [](const IntSetting& setting) {
        return std::to_string(setting.low) + ".." + std::to_string(setting.high);
    };
    const auto byDefault = [](const IntSetting& setting) {
        return "(default " + std::to_string(setting.defaultValue) + ")";
    };
    return "Usage: velmira-render -o OUT.wav [options] FILE...\n"
           "       velmira-render [options] MIX.velmira\n"
           "Renders the WAV files FILE... as one playlist, in order, into OUT.wav with a\n"
           "binaural beat tone mixed under the music; or renders the mix file MIX.velmira\n"
           "(saved by the mixer's window or by --save) into its output file, with the\n"
           "options given overriding the file's settings. A WAV output past 4 GiB is\n"
           "written as RF64.\n"
           "\n"
           "Options:\n"
           "  -o, --output OUT.wav   the output file (required unless a mix file names it);\n"
           "                         a name ending in .flac writes FLAC, with a chapter\n"
           "                         where each entry starts\n"
           "                         - writes the WAV to standard output, /dev/null\n"
           "                         renders without keeping it\n"
           "  --fade SECONDS         cross-fade between entries, " +
           range(kFadeSetting) + " " + byDefault(kFadeSetting) +
           "\n"
           "  --carrier HZ           carrier frequency, " +
           range(kCarrierSetting) + " " + byDefault(kCarrierSetting) +
           "\n"
           "  --min-volume PERCENT   minimum tone volume, " +
           range(kMinVolumeSetting) + " " + byDefault(kMinVolumeSetting) +
           "\n"
           "  --dynamics PERCENT     how strongly the tone follows the music, " +
           range(kDynamicsSetting) +
           "\n"
           "                         " +
           byDefault(kDynamicsSetting) +
           "\n"
           "  --medium               add the second harmonic (Medium tone)\n"
           "  --high                 add the third harmonic (High tone)\n"
           "  --beat HZ              a flat beat frequency, " +
           range(kFlatBeatSetting) +
           " (default: the default\n"
           "                         curve, 20 Hz falling to 4 Hz, rising to 16 Hz)\n"
           "  --curve x:hz,...       a beat curve: points in x order from x = 0 (start of\n"
           "                         the mix) to x = 1 (end), hz 0.." +
           std::to_string(static_cast<int>(kBeatScaleHz)) +
           "; two points with\n"
           "                         the same x make a step, e.g. 0:20,0.1:4,0.9:4,1:16\n"
           "  --cues                 mark where each entry starts in a WAV output too\n"
           "                         (a cue point labelled with its title)\n"
           "  --jobs N               threads that mix, " +
           range(kJobsSetting) + " (default: one per core, here " +
           std::to_string(kJobsSetting.defaultValue) +
           ");\n"
           "                         every number writes the same file\n"
           "  --from TIME            render the mix from TIME on (HH:MM:SS, MM:SS or\n"
           "                         seconds, with a fraction if need be); the excerpt's\n"
           "                         samples are the whole mix's, its cues start at 0\n"
           "  --to TIME              render the mix up to TIME (default: its end)\n"
           "  --preset NAME          a beat curve preset by name, in any letter case (quote\n"
           "                         names with a space); --beat, --curve and --preset\n"
           "                         exclude each other\n"
           "  --list-presets         the presets' names and descriptions\n"
           "  --save MIX.velmira     write the mix the command line describes to a mix\n"
           "                         file instead of rendering it\n"
           "  -q, --quiet            no progress and no completion message\n"
           "  -h, --help             this text\n"
           "  --version              the version\n"
           "\n"
           "The mix is written to a temporary file beside OUT.wav and replaces it only once\n"
           "complete or cancelled; after a failure an existing OUT.wav stays as it was.\n"
           "\n"
           "Exit status: 0 completed, 1 failed, 2 wrong usage, 128 + the signal's number\n"
           "cancelled: Ctrl-C (130), SIGHUP (129), SIGTERM (143) and the file-size limit\n"
           "(SIGXFSZ, 153) finish a valid file with the frames written so far.\n";
}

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
