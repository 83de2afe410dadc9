#pragma once

#include "cli/CommandText.h"
#include "cli/OptionEntry.h"

#include <string>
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

using OptionRow = OptionRowOf<OptionId>;

struct IntSetting;

// --jobs: not a setting of the mix, since any number of threads writes the same file.
const IntSetting& JobsSetting();

// Every option, in the order --help lists them.
const std::vector<OptionRow>& OptionTable();

// What velmira-render says about itself: --help, its man page and its completion.
const CommandText& RenderCommandText();
