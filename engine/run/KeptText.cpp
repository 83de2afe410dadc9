/*
 * Builds the sentence a cancelled run leaves for people: the length kept against the length asked
 * for, the output's file name and, where the output holds chapters, how many. Fill loads a
 * string-table text and puts values in for its numbered placeholders, and TimeOf turns frame
 * counts into hours, minutes and seconds.
 */
#include "engine/run/KeptText.h"

#include "audio/OutputFormat.h"
#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace {

// The text of id with %1, %2 and %3 replaced in turn.
std::string Fill(int id, std::initializer_list<std::string> values)
{
    std::string text = LoadString(id);
    int mark = 1;
    // Each value replaces only the first occurrence of its placeholder; a placeholder missing from
    // the text leaves its value unused, and the numbering still moves on.
    for (const std::string& value : values) {
        std::string name(1, '%');
        name += std::to_string(mark++);
        const size_t at = text.find(name);
        if (at != std::string::npos)
            text.replace(at, name.size(), value);
    }
    return text;
}

std::string TimeOf(uint64_t frames)
{
    // Whole seconds only: the frames left over after the last full second are dropped.
    return FormatHMS(static_cast<int>(frames / kOutputRate));
}

} // namespace

std::string KeptText(const MixParams& params, const MixReport& report)
{
    // A toFrame of 0 means up to the mix's end: fromFrame 1000, toFrame 0 and 5000 frames in all
    // give 4000 asked; an end at or before fromFrame gives 0.
    const uint32_t end = params.toFrame != 0 ? params.toFrame : params.totalFrames;
    const uint64_t asked = end > params.fromFrame ? end - params.fromFrame : 0;
    const std::filesystem::path path(params.outputPath);
    // A path with no file name part is shown as it was given.
    const std::string name = path.has_filename() ? path.filename().string() : params.outputPath;
    std::string text = Fill(IDS_MIX_KEPT, {TimeOf(report.frames), TimeOf(asked), name});

    const OutputFormat* format = OutputFormat::ForName(params.outputPath);
    size_t held = 0;
    // A chapter format counts at most MaxChapters entries (12 entries with a maximum of 10 give
    // 10); another known format counts every entry only when it marks them; an unknown one gets no
    // chapter clause.
    if (format != nullptr && format->chapters)
        held = std::min(report.entries.size(), format->MaxChapters());
    else if (format != nullptr && params.markEntries)
        held = report.entries.size();
    else
        return text;
    // Exactly one chapter takes its own text; every other count, 0 included, fills the plural
    // text.
    return text + (held == 1 ? std::string(LoadString(IDS_KEPT_ONE_CHAPTER))
                             : Fill(IDS_KEPT_CHAPTERS, {std::to_string(held)}));
}
