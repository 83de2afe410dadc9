/*
 * Turns a MixReport, and optionally a MixVerify, into the two forms a finished run is reported in:
 * lines of localized text for the completion message, and a JSON document written to a file.
 * Figures go through small formatters: OneDecimal for text, and Figure and Hertz for JSON, where a
 * missing or infinite figure becomes null rather than a number. MixCompletionId and MixReportText
 * branch on the same test (a loudness target that was set but not applied), so the headline and
 * the figures agree. WriteMixReport builds the JSON and writes it as a whole file, turning a
 * nonzero write result into an error message.
 */
#include "engine/measure/MixReport.h"

#include "engine/measure/MixVerify.h"
#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"
#include "platform/FileError.h"
#include "platform/WholeFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace {

// A figure with one decimal; "-inf" where there is none to show.
std::string OneDecimal(double value)
{
    // Only negative infinity gets a word; a silent peak from PeakDbfs arrives here that way.
    if (std::isinf(value) && value < 0)
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    // -0.0 reads as 0.0: a level that rounds to full scale is not below it.
    return std::string(text) == "-0.0" ? "0.0" : text;
}

// Whole seconds of frames, as the progress display writes a time.
std::string TimeOf(uint64_t frames)
{
    // Integer division truncates, so a run one frame short of a whole second shows the second
    // before.
    return FormatHMS(static_cast<int>(frames / kOutputRate));
}

// JSON has no infinity: a figure that does not exist is null.
nlohmann::json Figure(double value)
{
    if (!std::isfinite(value))
        return nullptr;
    // Rounds to two decimals: 1.234 becomes 123.4, rounds to 123, and is written as 1.23.
    return std::round(value * 100.0) / 100.0;
}

// Differences of beats keep three decimals: the check's accuracy is a hundredth of a hertz.
nlohmann::json Hertz(double value)
{
    if (!std::isfinite(value))
        return nullptr;
    // Rounds to three decimals, with halves going away from zero: 0.0345 becomes 34.5, then 35,
    // then 0.035.
    return std::round(value * 1000.0) / 1000.0;
}

nlohmann::json VerifyJson(const MixVerify* verify)
{
    // Without a check, the report's verify field is null rather than an empty object.
    if (verify == nullptr)
        return nullptr;
    nlohmann::json strays = nlohmann::json::array();
    for (const BeatAgainst::Stray& s : verify->against.strays)
        strays.push_back({{"from_seconds", Figure(s.from)},
                          {"to_seconds", Figure(s.to)},
                          {"largest_hz", Hertz(s.largestHz)}});
    // checked is written next to kept so a reader can tell a file that strayed from one that was
    // never read back; Kept is false for both.
    const bool checked = verify->outcome == MixVerify::Outcome::Checked;
    // Separation is reported only for binaural mixes; for other forms, separation_db is null and
    // separation_at_least is false.
    const bool binaural = verify->form == ToneForm::Binaural;
    return {
        {"kept", verify->Kept()},
        {"text", MixVerifyText(*verify)},
        {"checked", checked},
        {"tolerance_hz", verify->toleranceHz},
        {"largest_hz", Hertz(verify->against.largestHz)},
        {"typical_hz", Hertz(verify->against.typicalHz)},
        {"compared_windows", verify->against.compared},
        {"form_differs", verify->against.formDiffers},
        {"separation_db", binaural ? Figure(verify->summary.separationDb) : nullptr},
        {"separation_at_least", binaural && verify->summary.separationAtLeast},
        {"strays", strays},
    };
}

} // namespace

double MixReport::PeakDbfs() const
{
    // A silent mix has no level in decibels; negative HUGE_VAL (infinite with IEEE doubles) is
    // shown as -inf by OneDecimal and written as null by Figure.
    if (peakSample == 0)
        return -HUGE_VAL;
    // 32767 gives 0 dBFS and 16384 about -6.0; 32768 (from a -32768 sample) gives a hair above
    // zero, which OneDecimal shows as 0.0.
    return 20.0 * std::log10(peakSample / 32767.0);
}

int MixCompletionId(const MixReport& report)
{
    // Uses the same test as MixReportText's first target branch, so a "written as mixed" headline
    // always comes with the target-not-applied line.
    return report.targetLufs && !report.targetApplied ? IDS_MIX_WRITTEN_AS_MIXED
                                                      : IDS_MIX_COMPLETED;
}

std::string MixReportText(const MixReport& report)
{
    std::string text =
        FillString(IDS_REPORT_LENGTH, TimeOf(report.frames), std::to_string(report.frames)) + "\n" +
        FillString(IDS_REPORT_PEAK, std::to_string(report.peakSample),
                   OneDecimal(report.PeakDbfs())) +
        "\n" + FillString(IDS_REPORT_LOUDNESS, OneDecimal(report.integratedLufs)) + "\n" +
        FillString(IDS_REPORT_RANGE, OneDecimal(report.loudnessRangeLu)) + "\n" +
        FillString(IDS_REPORT_FULL_SCALE, std::to_string(report.fullScaleSamples));
    // Three cases: without a target, nothing is added; a target that could not be applied is named
    // alone; an applied target adds its gain and, when they occurred, the limiter and ceiling
    // lines.
    if (report.targetLufs && !report.targetApplied) {
        text += "\n" + FillString(IDS_REPORT_TARGET_NOT_APPLIED, OneDecimal(*report.targetLufs));
    } else if (report.targetLufs) {
        const std::string gain = OneDecimal(report.gainDb);
        text += "\n" + FillString(IDS_REPORT_TARGET, OneDecimal(*report.targetLufs),
                                  (gain[0] != '-' ? "+" : "") + gain);
        if (report.limiterSeconds > 0.0)
            text += "\n" + FillString(IDS_REPORT_LIMITER, OneDecimal(report.limiterSeconds),
                                      OneDecimal(-report.limiterDeepestDb));
        if (report.ceilingHeld)
            text += "\n" + FillString(IDS_REPORT_CEILING_HELD, OneDecimal(report.ceilingDbtp),
                                      OneDecimal(report.targetShortfallDb));
    }
    return text;
}

std::string MixReportJson(const MixReport& report, const std::string& output,
                          const MixVerify* verify)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const MixReport::Entry& entry : report.entries)
        entries.push_back(
            {{"start", TimeOf(entry.startFrame)},
             {"start_frame", entry.startFrame},
             {"start_seconds", Figure(static_cast<double>(entry.startFrame) / kOutputRate)},
             {"title", entry.title}});
    // Target fields are null when no target was set, but the gain, limiter and shortfall figures
    // are always written as they stand in the report.
    const nlohmann::json root = {
        {"output", output},
        {"completed", !report.cancelled},
        {"sample_rate", kOutputRate},
        {"length", TimeOf(report.frames)},
        {"length_frames", report.frames},
        {"length_seconds", Figure(static_cast<double>(report.frames) / kOutputRate)},
        {"peak_sample", report.peakSample},
        {"peak_dbfs", Figure(report.PeakDbfs())},
        {"integrated_lufs", Figure(report.integratedLufs)},
        {"loudness_range_lu", Figure(report.loudnessRangeLu)},
        {"full_scale_samples", report.fullScaleSamples},
        {"loudness_target_lufs", report.targetLufs ? Figure(*report.targetLufs) : nullptr},
        {"true_peak_ceiling_dbtp", report.targetLufs ? Figure(report.ceilingDbtp) : nullptr},
        {"target_applied", report.targetLufs ? nlohmann::json(report.targetApplied) : nullptr},
        {"gain_db", Figure(report.gainDb)},
        {"limiter_seconds", Figure(report.limiterSeconds)},
        {"limiter_deepest_db", Figure(report.limiterDeepestDb)},
        {"ceiling_held_gain", report.ceilingHeld},
        {"target_missed_lu", Figure(report.targetShortfallDb)},
        {"entries", entries},
        {"verify", VerifyJson(verify)},
    };
    // Titles and paths come from file names, which need not be UTF-8.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WriteMixReport(const std::string& path, const MixReport& report, const std::string& output,
                    std::string& error, const MixVerify* verify)
{
    // WriteWholeFile returns 0 on success; any other value is an error code that FileErrorText
    // turns into the reason.
    const int failure = WriteWholeFile(path, MixReportJson(report, output, verify));
    if (failure == 0)
        return true;
    // The message joins the localized prefix, the path, a colon and the reason.
    error = LoadString(IDS_CANNOT_WRITE_REPORT) + path + ": " + FileErrorText(failure);
    return false;
}
