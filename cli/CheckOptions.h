#pragma once

#include "cli/CommandText.h"
#include "cli/OptionEntry.h"
#include "engine/measure/BeatCheck.h"

#include <string>
#include <vector>

// The command line of velmira-check, as data: the parser reads each option's name and whether
// it takes a value from CheckOptionTable(), and --help, the man page and the completion print
// their texts from there.

enum class CheckOptionId
{
    Window,
    Step,
    Table,
    Json,
    Plot,
    Against,
    Tolerance,
    Quiet,
    Help,
    Version,
};

using CheckOptionRow = OptionRowOf<CheckOptionId>;

// Every option, in the order --help lists them.
const std::vector<CheckOptionRow>& CheckOptionTable();

// What velmira-check says about itself: --help, its man page and its completion.
const CommandText& CheckCommandText();

struct CheckOptions
{
    BeatCheckSettings settings;
    bool table = false;  // a line per window
    bool json = false;   // the findings as JSON instead of text
    bool quiet = false;  // no progress
    std::string plot;    // the picture to draw (.png or .svg); empty for none
    std::string against; // the mix file the files must hold
    double tolerance;    // Hz
    std::vector<std::string> files;

    CheckOptions();
};

enum class CheckParse
{
    Check,
    Help,
    Version,
    UsageError,
};

// Reads argv[1..argc-1]; on UsageError, error holds a one-line explanation.
CheckParse ParseCheckOptions(int argc, const char* const* argv, CheckOptions& out,
                             std::string& error);

namespace checktext {

extern const char* const kProgram; // "velmira-check"

} // namespace checktext

// The text of --help.
std::string CheckUsageText();
