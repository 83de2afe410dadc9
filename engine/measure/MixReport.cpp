#include "engine/measure/MixReport.h"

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
    if (std::isinf(value) && value < 0)
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    // -0.0 reads as 0.0: a level that rounds to full scale is not below it.
    return std::string(text) == "-0.0" ? "0.0" : text;
}

// The text of id with %1 (and %2) replaced.
std::string Fill(int id, const std::string& first, const std::string& second = std::string())
{
    std::string text = LoadString(id);
    for (const auto& [mark, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}}) {
        const size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

// Whole seconds of frames, as the progress display writes a time.
std::string TimeOf(uint64_t frames)
{
    return FormatHMS(static_cast<int>(frames / kOutputRate));
}

// JSON has no infinity: a figure that does not exist is null.
nlohmann::json Figure(double value)
{
    if (!std::isfinite(value))
        return nullptr;
    return std::round(value * 100.0) / 100.0;
}

} // namespace

double MixReport::PeakDbfs() const
{
    if (peakSample == 0)
        return -HUGE_VAL;
    return 20.0 * std::log10(peakSample / 32767.0);
}

std::string MixReportText(const MixReport& report)
{
    return Fill(IDS_REPORT_LENGTH, TimeOf(report.frames), std::to_string(report.frames)) + "\n" +
           Fill(IDS_REPORT_PEAK, std::to_string(report.peakSample), OneDecimal(report.PeakDbfs())) +
           "\n" + Fill(IDS_REPORT_LOUDNESS, OneDecimal(report.integratedLufs)) + "\n" +
           Fill(IDS_REPORT_RANGE, OneDecimal(report.loudnessRangeLu)) + "\n" +
           Fill(IDS_REPORT_FULL_SCALE, std::to_string(report.fullScaleSamples));
}

std::string MixReportJson(const MixReport& report, const std::string& output)
{
    nlohmann::json entries = nlohmann::json::array();
    for (const MixReport::Entry& entry : report.entries)
        entries.push_back(
            {{"start", TimeOf(entry.startFrame)},
             {"start_frame", entry.startFrame},
             {"start_seconds", Figure(static_cast<double>(entry.startFrame) / kOutputRate)},
             {"title", entry.title}});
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
        {"entries", entries},
    };
    // Titles and paths come from file names, which need not be UTF-8.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WriteMixReport(const std::string& path, const MixReport& report, const std::string& output,
                    std::string& error)
{
    const int failure = WriteWholeFile(path, MixReportJson(report, output));
    if (failure == 0)
        return true;
    error = LoadString(IDS_CANNOT_WRITE_REPORT) + path + ": " + FileErrorText(failure);
    return false;
}
