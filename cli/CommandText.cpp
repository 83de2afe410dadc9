/*
 * Produces the plain --help text from a CommandText: usage lines, the description, the options in
 * two columns, the notes and the exit status, each paragraph wrapped to 79 characters.
 * WrapParagraph is a greedy word wrap that both the paragraphs and the option texts go through.
 */
#include "cli/CommandText.h"

#include <sstream>

std::string HelpText(const CommandText& command)
{
    // The option names in a column of this width, their texts beside them.
    constexpr size_t kNameColumn = 25;
    constexpr size_t kLineWidth = 79;
    // Each paragraph is followed by a blank line.
    const auto paragraphs = [kLineWidth](const std::vector<std::string>& texts) {
        std::string block;
        for (const std::string& text : texts) {
            for (const std::string& line : WrapParagraph(text, kLineWidth))
                block += line + "\n";
            block += "\n";
        }
        return block;
    };

    std::string text;
    // The first form gets "Usage: " and later ones get seven spaces, so the program names line up.
    for (const std::string& form : command.usageForms)
        text +=
            std::string(text.empty() ? "Usage: " : "       ") + command.program + " " + form + "\n";
    text += paragraphs(command.description);
    text += "Options:\n";
    for (const OptionEntry* option : command.options) {
        std::string name = "  " + OptionSynopsis(*option);
        // A name too long for the column stands on a line of its own, its text below.
        if (name.size() + 1 < kNameColumn)
            name += std::string(kNameColumn - name.size(), ' ');
        else
            name += "\n" + std::string(kNameColumn, ' ');
        const std::vector<std::string> lines =
            WrapParagraph(option->text, kLineWidth - kNameColumn);
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i == 0 ? name : std::string(kNameColumn, ' ')) + lines[i] + "\n";
    }
    // With no notes, paragraphs gives an empty string, leaving only the blank line after the
    // options.
    text += "\n" + paragraphs(command.notes);
    std::vector<std::string> exitStatus = command.exitStatus;
    // The prefix goes on the first exit-status paragraph only, so it wraps with that text.
    exitStatus.front().insert(0, "Exit status: ");
    text += paragraphs(exitStatus);
    // The last paragraph ends in "\n\n"; removing one leaves a single line break.
    text.pop_back(); // one line break at the end
    return text;
}

std::vector<std::string> WrapParagraph(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    std::string line;
    // Splits at any whitespace, so runs of spaces and line breaks collapse into single spaces.
    while (words >> word) {
        // A word is added while the line stays within width: at width 10, "ab cde" plus " fgh"
        // makes exactly 10 and stays on one line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
