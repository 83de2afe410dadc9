/*
 * Describes the velmira-check command line as one static option table that both the parser and the
 * help, man page and completion texts read. ParseCheckOptions walks the arguments through
 * ArgumentReader against that table and checks each value by the option it belongs to. Checks that
 * depend on several options (step against window, any files, one file with --plot) run only after
 * the loop, once every option has been read. CheckCommandText builds the program's description,
 * examples, exit statuses and see-also once and keeps them in a static; CheckUsageText turns that
 * into --help through HelpText.
 */
#include "cli/CheckOptions.h"

#include "cli/ArgumentReader.h"
#include "cli/FileFormats.h"
#include "cli/ManPage.h"
#include "engine/measure/BeatAgainst.h"
#include "platform/InstallPath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Formats with %g so limits read naturally, e.g. 8.0 prints as "8" and 0.25 as "0.25"; help texts
// and error messages both use it, so they show a limit the same way.
std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// A plain decimal number, whole or with a fraction; false for anything else.
bool ParseNumber(const std::string& text, double& value)
{
    // Needed because strtod on "" leaves end at the start, which is also the end of an empty text,
    // so the check below would pass.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod must use up the whole text: "2s" stops at 's' and fails; isfinite then rejects "inf"
    // and "nan", which strtod accepts.
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Lower-cases only the text's characters, so ending must be given in lower case; "BEAT.PNG"
// matches ".png".
bool EndsWith(const std::string& text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        char c = text[text.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

} // namespace

const std::vector<CheckOptionRow>& CheckOptionTable()
{
    using S = BeatCheckSettings;
    // Built once on first call; the texts include the settings' limits and defaults, so the help
    // always shows the values the parser checks against.
    static const std::vector<CheckOptionRow> table = {
        {CheckOptionId::Window, nullptr, "--window", "SECONDS",
         "Check in windows this long (" + Seconds(S::kMinWindow) + " to " + Seconds(S::kMaxWindow) +
             ", default " + Seconds(S::kDefaultWindow) +
             "). A longer window finds a quieter tone and a beat more precisely; a shorter one "
             "follows a beat that moves."},
        {CheckOptionId::Step, nullptr, "--step", "SECONDS",
         "Start a window this long after the one before (" + Seconds(S::kMinStep) +
             " up to the window's length, default " + Seconds(S::kDefaultStep) + ")."},
        {CheckOptionId::Table, nullptr, "--table", "",
         "After each file's summary, a line for every window: its middle, the form, the beat, "
         "each ear's carrier, the tone's level, the separation and the music's level; "
         "unsure windows are marked with a question mark."},
        {CheckOptionId::Json, nullptr, "--json", "",
         "Print the findings as JSON on standard output instead of text: a list with an "
         "object for each file (file, form, carrierHz, beatHz as median, min and max, "
         "separationDb, unsureShare, windows), and the comparison with --against."},
        {CheckOptionId::Plot, nullptr, "--plot", "OUT.png",
         "Draw the beat found over time, unsure windows dashed, the music's level beneath it "
         "and, with --against, the mix's curve under it, into a PNG or SVG picture (one "
         "file only).",
         ValueFiles::Picture},
        {CheckOptionId::Against, nullptr, "--against", "MIX.velmira",
         "Hold each file against this mix: the beat its tone makes from its curve (the "
         "file's length standing for the mix's), carrier and tone form; print the largest and "
         "typical difference, the moments the beat strays past the tolerance and how far the "
         "mix's own tone lies off its curve.",
         ValueFiles::Mix},
        {CheckOptionId::Tolerance, nullptr, "--tolerance", "HZ",
         "How far the beat found may lie from the mix's (default " +
             Seconds(BeatAgainst::kDefaultTolerance) + " Hz)."},
        {CheckOptionId::Quiet, "-q", "--quiet", "", "Print no progress."},
        {CheckOptionId::Help, "-h", "--help", "", "Print this help and exit."},
        {CheckOptionId::Version, nullptr, "--version", "", "Print the version and exit."},
    };
    return table;
}

// tolerance has no default in its declaration, so it is set here to the same default the help text
// quotes.
CheckOptions::CheckOptions() : tolerance(BeatAgainst::kDefaultTolerance)
{
}

CheckParse ParseCheckOptions(int argc, const char* const* argv, CheckOptions& out,
                             std::string& error)
{
    ArgumentReader reader(argc, argv);
    const CheckOptionRow* found = nullptr;
    // Runs once per option the reader recognises, with found pointing at that option's row in the
    // table.
    while (reader.Next(CheckOptionTable(), found)) {
        const std::string& value = reader.value();
        double number = 0.0;
        // Parsed for every option, including those that take no value; only the numeric cases look
        // at isNumber.
        const bool isNumber = ParseNumber(value, number);
        switch (found->id) {
        case CheckOptionId::Window:
            if (!isNumber || number < BeatCheckSettings::kMinWindow ||
                number > BeatCheckSettings::kMaxWindow) {
                error = "--window takes seconds from " + Seconds(BeatCheckSettings::kMinWindow) +
                        " to " + Seconds(BeatCheckSettings::kMaxWindow) + ", not '" + value + "'";
                return CheckParse::UsageError;
            }
            out.settings.windowSeconds = number;
            break;
        case CheckOptionId::Step:
            // Only the floor is checked here; the upper bound depends on --window, which may come
            // later ("--step 10 --window 4"), so it is checked after the loop.
            if (!isNumber || number < BeatCheckSettings::kMinStep) {
                error = "--step takes seconds from " + Seconds(BeatCheckSettings::kMinStep) +
                        " up to the window's length, not '" + value + "'";
                return CheckParse::UsageError;
            }
            out.settings.stepSeconds = number;
            break;
        case CheckOptionId::Table:
            out.table = true;
            break;
        case CheckOptionId::Json:
            out.json = true;
            break;
        case CheckOptionId::Plot:
            // The ending is checked without regard to case, so "OUT.SVG" is accepted;
            // DrawCheckPlot picks the format the same way.
            if (!EndsWith(value, ".png") && !EndsWith(value, ".svg")) {
                error = "--plot draws a .png or .svg picture, not '" + value + "'";
                return CheckParse::UsageError;
            }
            out.plot = value;
            break;
        case CheckOptionId::Against:
            // The mix file is not opened or checked here.
            out.against = value;
            break;
        case CheckOptionId::Tolerance:
            // Zero is rejected along with negative values: "--tolerance 0" is a usage error.
            if (!isNumber || number <= 0.0) {
                error = "--tolerance takes a number of hertz over 0, not '" + value + "'";
                return CheckParse::UsageError;
            }
            out.tolerance = number;
            break;
        case CheckOptionId::Quiet:
            out.quiet = true;
            break;
        case CheckOptionId::Help:
            // Returns at once, so options after --help are not checked and no file is required:
            // "velmira-check --help" alone succeeds.
            return CheckParse::Help;
        case CheckOptionId::Version:
            return CheckParse::Version;
        }
    }
    // A failure reported by the reader ends the parse with its message, ahead of all the checks
    // below.
    if (!reader.error().empty()) {
        error = reader.error();
        return CheckParse::UsageError;
    }
    // Appends to out.files rather than replacing them.
    out.files.insert(out.files.end(), reader.files().begin(), reader.files().end());
    // Compares the final values, defaults included, so "--step" alone is still checked against the
    // default window.
    if (out.settings.stepSeconds > out.settings.windowSeconds) {
        error = "--step " + Seconds(out.settings.stepSeconds) + " is longer than the window (" +
                Seconds(out.settings.windowSeconds) + " s): parts of the file would be left out";
        return CheckParse::UsageError;
    }
    if (out.files.empty()) {
        error = "no file to check";
        return CheckParse::UsageError;
    }
    // A plot draws a single file's curve, so exactly one file is required; "--plot a.png x.wav
    // y.wav" fails with "2 were given".
    if (!out.plot.empty() && out.files.size() != 1) {
        error = "--plot draws one file; " + std::to_string(out.files.size()) + " were given";
        return CheckParse::UsageError;
    }
    return CheckParse::Check;
}

namespace checktext {

const char* const kProgram = "velmira-check";

} // namespace checktext

const CommandText& CheckCommandText()
{
    // Built once by the lambda on first call and kept for the program's life.
    static const CommandText command = [] {
        CommandText text;
        text.program = checktext::kProgram;
        text.summary = "find the beat, the carrier and the separation in any sound file";
        text.usageForms = {"[options] FILE..."};
        text.description = {
            "Checks whether a sound file holds a beat tone, from the sound alone: any file FFmpeg "
            "decodes, at any rate, mono or stereo. In windows along the file it finds the tone's "
            "form (binaural: each ear its own tone, the beat their difference, measured as the "
            "rate the phase between the ears turns; monaural or isochronic: a tone whose loudness "
            "pulses, the beat the pulse rate; none: no steady tone with a beat, as in music or "
            "noise alone), the carrier in each ear, the beat, how far the other ear's tone lies "
            "under each ear's own (the separation), and the music's level.",
            "A window whose tone is too weak against the music, or moves faster than the window "
            "can follow, is marked unsure rather than given a figure that may be wrong. The "
            "summary of each file gives the form most windows found, the carrier, the beat's "
            "median and range, the separation and the share of unsure windows; a separation "
            "given as '>= N dB' is a floor: the other ear's tone lies under what else is there.",
        };
        // The entries come from the static table, so they stay valid as long as this static text
        // does.
        text.options = OptionEntries(CheckOptionTable());
        text.exitStatus = {
            "0 when every file was checked (and, with --against, held the mix within the "
            "tolerance), 1 when a file could not be read, 2 for a mistake on the command line, 3 "
            "when a file checked against a mix strays past the tolerance, holds another form, or "
            "shows no sure beat at all.",
        };
        text.examples = {
            {"velmira-check mix.mp3", "The beat in an encoded mix, in a line."},
            {"velmira-check --against evening.velmira --plot beat.png evening.opus",
             "An Opus file held against the mix it was rendered from, and its plot."},
            {"velmira-check --json --window 16 *.m4a > beats.json",
             "Every M4A file of the folder in 16-second windows, for a script."},
        };
        // Roff markup: \fB starts bold, \fI italic, \fR returns to roman and \- is a literal
        // hyphen; Roff escapes the guide's file name the same way.
        text.seeAlso = "\\fBvelmira\\-render\\fR(1); the user's guide, \\fI" +
                       Roff(kUserGuideFileName) +
                       "\\fR, in share/velmira beside the program's bin folder.\n";
        // The endings of the readable formats, which the completion offers as files to check.
        text.inputEndings = Endings(ReadFormats());
        return text;
    }();
    return command;
}

// Help is generated from the same CommandText as the man page, so the two show the same options
// and texts.
std::string CheckUsageText()
{
    return HelpText(CheckCommandText());
}
