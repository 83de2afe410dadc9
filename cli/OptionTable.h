#pragma once

#include <string>
#include <string_view>
#include <vector>

// The options of velmira-render as data: the parser reads their names and whether they
// take a value from here, and --help and the man page print their texts from here. A new
// option is one row in OptionTable() and one case where the parser applies it.

enum class OptionId
{
    Output,
    Fade,
    Carrier,
    MinVolume,
    Dynamics,
    Medium,
    High,
    Tone,
    Noise,
    NoiseLevel,
    Beat,
    Curve,
    Preset,
    ListPresets,
    Quality,
    Title,
    Loudness,
    TruePeak,
    Cues,
    Jobs,
    From,
    To,
    Save,
    Report,
    Quiet,
    Help,
    Version,
};

// The files an option's value names, for the shell's completion.
enum class ValueFiles
{
    None,    // not a file: a number, a time, a name
    Written, // an output file: names of the formats the program writes
    Mix,     // a mix file
    Json,    // a JSON file
    Picture, // a picture drawn: PNG or SVG
};

struct OptionRow
{
    OptionId id;
    const char* shortName; // "-o", or null
    const char* longName;  // "--output"
    std::string value;     // the value's placeholder ("OUT.wav"), empty for a switch
    std::string text;      // one paragraph, without line breaks
    ValueFiles files = ValueFiles::None;
    // The values the option takes when they are a set of names; the shell completes them.
    std::vector<std::string> choices = {};
};

struct IntSetting;

// --jobs: not a setting of the mix, since any number of threads writes the same file.
const IntSetting& JobsSetting();

// Every option, in the order --help lists them.
const std::vector<OptionRow>& OptionTable();

// The row of an option's short or long name, or null.
const OptionRow* FindOption(std::string_view name);

// "-o, --output OUT.wav", as --help and the man page name a row.
std::string OptionSynopsis(const OptionRow& row);

// The texts around the options, shared by --help and the man page.
namespace rendertext {

// The usage lines without the program's name: "-o OUT.wav [options] FILE...".
const std::vector<std::string>& UsageForms();
// One line: what the program is.
extern const char* const kSummary;
// What the program does with its inputs, one paragraph each.
const std::vector<std::string>& Description();
// How the output file is replaced, and the exit statuses, one paragraph each.
const std::vector<std::string>& OutputNotes();
const std::vector<std::string>& ExitStatus();

} // namespace rendertext

// Splits one paragraph into lines of at most width characters (a longer word stands
// alone on its line).
std::vector<std::string> WrapParagraph(const std::string& text, size_t width);
