/*
 * Keeps an import's account. Leave adds a left-out note unless the same words at the same line are
 * already there, and Text writes the heading, each taken part, then the left-out notes by line.
 */
#include "engine/import/ScheduleAccount.h"

#include <algorithm>

void ScheduleAccount::Leave(int line, const std::string& text)
{
    for (const Line& known : left)
        if (known.line == line && known.text == text)
            return;
    left.push_back({line, text});
}

std::string ScheduleAccount::Text(const std::string& fileName) const
{
    std::string text = fileName + ": imported\n";
    for (const std::string& part : taken)
        text += "  taken: " + part + "\n";
    std::vector<Line> sorted = left;
    // The stable sort keeps notes on one line in the order they were left.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Line& a, const Line& b) { return a.line < b.line; });
    if (sorted.empty())
        text += "  nothing left out\n";
    for (const Line& part : sorted)
        text += "  left out, line " + std::to_string(part.line) + ": " + part.text + "\n";
    return text;
}
