#pragma once

#include "cli/CommandText.h"
#include "cli/OptionEntry.h"

#include "engine/model/MixLanes.h"

#include <optional>
#include <string>
#include <vector>

// The options of velmira-render as data: the parser reads their names and whether they
// take a value from here, and --help and the man page print their texts from here. A new
// whole-number setting or switch is one row in OptionTable() that names where its value goes;
// any other new option is a row and one case where the parser applies it.

enum class OptionId
{
    Output,
    Setting, // a value that goes where the row's target says
    Beat,
    Curve,
    Preset,
    CarrierCurve,
    ToneCurve,
    NoiseCurve,
    MusicCurve,
    FadeIn,
    FadeOut,
    Tail,
    ListPresets,
    Quality,
    Title,
    Loudness,
    TruePeak,
    Cues,
    From,
    To,
    Save,
    Report,
    Verify,
    NoVerify,
    Quiet,
    Help,
    Version,
};

struct IntSetting;
struct RenderOptions;
struct ToneSound;

// Where a row's value goes: a whole number in its range, into a field of the options or of
// the tone's sound; a switch of the tone's sound, turned on; or one of the row's choices,
// which `choose` sets in the tone's sound (false for a name that is none of them).
struct OptionTarget
{
    int RenderOptions::*number = nullptr;
    int ToneSound::*soundNumber = nullptr;
    bool ToneSound::*soundSwitch = nullptr;
    const IntSetting* range = nullptr; // of a whole number
    bool (*choose)(const std::string& name, ToneSound& sound) = nullptr;
};

struct OptionRow : OptionRowOf<OptionId>
{
    using OptionRowOf::OptionRowOf;

    OptionTarget target; // none: the parser applies the option by its id
};

// The lane an option such as --carrier-curve gives; none for the other options.
std::optional<Lane> LaneOfOption(OptionId id);

// --jobs: not a setting of the mix, since any number of threads writes the same file.
const IntSetting& JobsSetting();

// Every option, in the order --help lists them.
const std::vector<OptionRow>& OptionTable();

// What velmira-render says about itself: --help, its man page and its completion.
const CommandText& RenderCommandText();
