/*
 * Runs velmira-check: it parses the options, reads the mix to hold files against when one is
 * named, then measures each file's beat in windows, summarizes it and compares it with the mix.
 * Text results are printed and flushed file by file, while JSON results are gathered into one
 * array printed at the end. A plot is drawn per file when asked. The status follows the files: a
 * read or plot failure sets 1 whatever came before, a stray sets kExitBeatStrayed only while the
 * status is still 0, and a stop signal returns at once with 128 plus the signal.
 */
#include "cli/CheckCommand.h"

#include "cli/CheckOptions.h"
#include "cli/CheckPlot.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/PercentLine.h"
#include "cli/TerminalText.h"
#include "engine/measure/BeatAgainst.h"
#include "engine/measure/BeatCheck.h"
#include "engine/measure/BeatSummary.h"
#include "engine/measure/FileBeat.h"
#include "engine/model/MixFile.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/SourceMessages.h"
#include "platform/SystemServices.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#ifndef VELMIRA_VERSION
// Printed by --version when the build defines no version.
#define VELMIRA_VERSION "unknown"
#endif

namespace {

using Json = nlohmann::ordered_json;

// Every error line goes to stderr behind the program's name, so stdout carries only results.
void PrintCheckError(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", checktext::kProgram, text.c_str());
}

// snprintf cuts any result longer than 63 characters instead of overrunning the buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "1:02:03.5" style times: whole seconds as the program writes them, with a tenth.
std::string Moment(double seconds)
{
    // Tenths are cut, not rounded: 3723.47 seconds gives FormatHMS(3723) followed by ".4".
    const int whole = static_cast<int>(std::floor(seconds));
    return FormatHMS(whole) + Format(".%01.0f", std::floor((seconds - whole) * 10.0));
}

Json Number(double value)
{
    // JSON has no NaN, so a figure left unmeasured as NaN is written as null.
    return std::isnan(value) ? Json(nullptr) : Json(value);
}

const char* FormName(const std::optional<ToneForm>& form)
{
    // A window or summary with no tone form is named "none".
    return form ? ToneFormName(*form) : "none";
}

std::string SummaryLine(const BeatSummary& s)
{
    // With no form only the window count is reported, singular for exactly one window.
    if (!s.form)
        return "none: no steady tone with a beat in " + std::to_string(s.windows) + " window" +
               (s.windows == 1 ? "" : "s");
    std::string line = std::string(FormName(s.form)) + ", carrier " +
                       Format("%.2f Hz", s.carrierHz) + ", beat " +
                       Format("%.3f Hz", s.beatMedianHz) + " (" + Format("%.3f", s.beatMinHz) +
                       " to " + Format("%.3f", s.beatMaxHz) + ")";
    // Separation is left out when NaN; ">= " marks a value flagged separationAtLeast.
    if (!std::isnan(s.separationDb))
        line += std::string(", separation ") + (s.separationAtLeast ? ">= " : "") +
                Format("%.1f dB", s.separationDb);
    // unsureShare is a fraction shown as a whole percent: 0.25 gives "25%".
    line += ", " + Format("%.0f%%", 100.0 * s.unsureShare) + " of " + std::to_string(s.toned) +
            " window" + (s.toned == 1 ? "" : "s") + " with a tone unsure";
    // Windows without a tone come last: 10 windows with 7 toned add ", 3 without".
    if (s.toned < s.windows)
        line += ", " + std::to_string(s.windows - s.toned) + " without";
    return line;
}

std::string TableText(const std::vector<BeatWindow>& windows)
{
    std::string text =
        "      time  form          beat Hz   left Hz  right Hz  level dB   sep dB  music dB\n";
    // A NaN cell prints as a dash right-aligned in the column's width (eight spaces then "-" for
    // width 9), so columns stay lined up with the header.
    const auto cell = [](const char* format, double value, int width) {
        if (std::isnan(value))
            return std::string(static_cast<size_t>(width - 1), ' ') + "-";
        return Format(format, value);
    };
    for (const BeatWindow& w : windows) {
        char form[16];
        // The form name is padded to 11 characters, then "?" for a window that has a form but is
        // not sure, otherwise a space; snprintf cuts the result to 15 characters.
        std::snprintf(form, sizeof form, "%-11s%s", FormName(w.form),
                      w.form && !w.sure ? "?" : " ");
        // ">" before the separation marks a flagged lower value; a space keeps the column when it
        // isn't flagged.
        text += Format("%8.1f s", w.time) + "  " + form + cell("%9.3f", w.beatHz, 9) + " " +
                cell("%9.3f", w.carrierLeftHz, 9) + " " + cell("%9.3f", w.carrierRightHz, 9) + " " +
                cell("%9.1f", w.levelDb, 9) + " " + (w.separationAtLeast ? ">" : " ") +
                cell("%6.1f", w.separationDb, 6) + " " + cell("%9.1f", w.musicDb, 9) + "\n";
    }
    return text;
}

std::string AgainstText(const std::string& mixName, const BeatAgainst& a, double tolerance)
{
    const std::string lead = "  against " + mixName + ": ";
    // With no sure window compared, the single line replaces every other figure.
    if (a.compared == 0)
        return lead + "no sure beat to hold against the curve\n";
    std::string text = lead + "largest difference " + Format("%.3f Hz", a.largestHz) +
                       ", typical " + Format("%.3f Hz", a.typicalHz) + " over " +
                       std::to_string(a.compared) + " sure windows";
    if (a.formDiffers)
        text += "; some windows hold another form than the mix's";
    // The beat held against is the one the mix's tone makes, which its re-tuning leaves off
    // the curve by this much.
    const std::string toneStray = "  the mix's own tone lies up to " +
                                  Format("%+.3f Hz", a.toneStrayHz) +
                                  " off its curve; the file is held against the tone's beat\n";
    // With no strays, "within" the tolerance is stated only when the forms agree; either way the
    // tone-stray line follows.
    if (a.strays.empty())
        return text + (a.formDiffers ? "\n" : ", within " + Format("%g Hz", tolerance) + "\n") +
               toneStray;
    text += "; past " + Format("%g Hz", tolerance) + ":\n";
    // A stray spanning several windows shows "from to to"; when to is not after from only one
    // moment is shown.
    for (const BeatAgainst::Stray& s : a.strays)
        text += "    " + Moment(s.from) + (s.to > s.from ? " to " + Moment(s.to) : "") + ": " +
                Format("%+.3f Hz", s.largestHz) + "\n";
    return text + toneStray;
}

Json WindowsJson(const std::vector<BeatWindow>& windows)
{
    Json list = Json::array();
    for (const BeatWindow& w : windows)
        list.push_back({{"time", w.time},
                        {"form", FormName(w.form)},
                        {"beatHz", Number(w.beatHz)},
                        {"carrierLeftHz", Number(w.carrierLeftHz)},
                        {"carrierRightHz", Number(w.carrierRightHz)},
                        {"levelDb", Number(w.levelDb)},
                        {"separationDb", Number(w.separationDb)},
                        {"separationAtLeast", w.separationAtLeast},
                        {"musicDb", Number(w.musicDb)},
                        {"sure", w.sure}});
    return list;
}

Json AgainstJson(const std::string& mixPath, const BeatAgainst& a, double tolerance)
{
    Json strays = Json::array();
    for (const BeatAgainst::Stray& s : a.strays)
        strays.push_back({{"from", s.from}, {"to", s.to}, {"largestHz", s.largestHz}});
    // "within" comes from BeatAgainst::Within(), the same test that sets the exit status.
    return {{"mix", mixPath},
            {"toleranceHz", tolerance},
            {"within", a.Within()},
            {"largestHz", Number(a.largestHz)},
            {"typicalHz", Number(a.typicalHz)},
            {"comparedWindows", a.compared},
            {"toneStrayHz", Number(a.toneStrayHz)},
            {"formDiffers", a.formDiffers},
            {"strays", strays}};
}

} // namespace

int CheckMain(int argc, const char* const* argv)
{
    // Done first, before any file is opened or anything printed.
    OpenMissingStandardDescriptors();
    // Installed before any file is measured, so Interrupted() sees a stop signal raised during a
    // long measurement.
    InstallInterruptHandler();
    CheckOptions options;
    std::string error;
    switch (ParseCheckOptions(argc, argv, options, error)) {
    case CheckParse::Help:
        std::puts(CheckUsageText().c_str());
        return 0;
    case CheckParse::Version:
        std::printf("%s %s\n", checktext::kProgram, VELMIRA_VERSION);
        return 0;
    case CheckParse::UsageError:
        PrintCheckError(EscapeForTerminal(error));
        std::fprintf(stderr, "Try '%s --help' for more information.\n", checktext::kProgram);
        // A usage mistake exits 2, kept apart from 1 for files that could not be read.
        return 2;
    case CheckParse::Check:
        break;
    }
    MixDocument mix;
    // The mix is read once, before any file; if it cannot be read no file is checked.
    if (!options.against.empty() && !ReadMixFile(options.against, mix, error)) {
        PrintCheckError(EscapeForTerminal(error));
        return 1;
    }

    int status = 0;
    Json files = Json::array();
    for (const std::string& path : options.files) {
        const std::string shown = EscapeForTerminal(path);
        PercentLine progress(!options.quiet, shown);
        // Whatever the progress line returns for a fraction goes back to CheckFileBeat.
        const FileBeat file = CheckFileBeat(path, options.settings,
                                            [&](double fraction) { return progress(fraction); });
        // A cancel ends the whole run at once: no later file is checked and the JSON gathered so
        // far is never printed.
        if (file.failure.error == SourceError::Cancelled || Interrupted())
            return 128 + InterruptSignal();
        // An unreadable file is reported and kept in the JSON with its error, and the loop moves
        // on to the next file.
        if (!file.Checked()) {
            const std::string reason = SourceFailureText(file.failure);
            PrintCheckError(shown + ": " + reason);
            files.push_back({{"file", path}, {"error", reason}});
            status = 1;
            continue;
        }
        const std::vector<BeatWindow>& windows = file.windows;
        const double seconds = file.seconds;
        const BeatSummary summary = SummarizeBeat(windows);
        BeatAgainst against;
        if (!options.against.empty()) {
            against = HoldAgainst(windows, seconds, mix, options.tolerance);
            // Only the first stray of a clean run sets this status; a later failure still
            // overwrites it with 1.
            if (!against.Within() && status == 0)
                status = kExitBeatStrayed;
        }
        if (options.json) {
            // Inside this block, file names the JSON object and hides the measured FileBeat.
            Json file = {{"file", path},
                         {"seconds", seconds},
                         {"form", FormName(summary.form)},
                         {"carrierHz", Number(summary.carrierHz)},
                         {"beatHz",
                          {{"median", Number(summary.beatMedianHz)},
                           {"min", Number(summary.beatMinHz)},
                           {"max", Number(summary.beatMaxHz)}}},
                         {"separationDb", Number(summary.separationDb)},
                         {"separationAtLeast", summary.separationAtLeast},
                         {"unsureShare", summary.unsureShare},
                         {"windowSeconds", options.settings.windowSeconds},
                         {"stepSeconds", options.settings.stepSeconds},
                         {"windows", WindowsJson(windows)}};
            if (!options.against.empty())
                file["against"] = AgainstJson(options.against, against, options.tolerance);
            files.push_back(file);
        } else {
            std::string text = shown + ": " + SummaryLine(summary) + "\n";
            if (!options.against.empty())
                text += AgainstText(EscapeForTerminal(options.against), against, options.tolerance);
            if (options.table)
                text += TableText(windows);
            // Flushed per file so each result appears before the next file's measurement starts.
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        }
        if (!options.plot.empty()) {
            // The mix goes to the plot only when --against was given.
            if (!DrawCheckPlot(options.plot, windows, seconds,
                               options.against.empty() ? nullptr : &mix, error)) {
                PrintCheckError(EscapeForTerminal(error));
                status = 1;
            }
        }
    }
    if (options.json)
        std::puts(files.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    return status;
}
