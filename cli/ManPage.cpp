/*
 * Turns a CommandText into a manual page in roff. Roff escapes each piece of plain text, and
 * RoffParagraphs joins several pieces with .PP between them. ManPageText lays out NAME, SYNOPSIS,
 * DESCRIPTION, OPTIONS, the command's own sections, NOTES (only when there are some), EXIT STATUS,
 * EXAMPLES and SEE ALSO, in that order.
 */
#include "cli/ManPage.h"

#include <cctype>

// Text as roff prints it: backslashes and hyphens escaped, no line read as a request.
std::string Roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Only the text's first character is checked. A leading "\&" is a zero-width mark, so ".5 Hz"
    // prints as text instead of being read as a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string RoffParagraphs(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts)
        out += (out.empty() ? "" : ".PP\n") + Roff(text) + "\n";
    return out;
}

std::string ManPageText(const CommandText& command, const std::string& version)
{
    std::string title = command.program;
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string program = Roff(command.program);
    std::string page = ".TH " + Roff(title) + " 1 \"\" \"Velmira Mixer " + Roff(version) +
                       "\" \"User Commands\"\n";
    page += ".SH NAME\n" + program + " \\- " + Roff(command.summary) + "\n";
    page += ".SH SYNOPSIS\n";
    for (const std::string& form : command.usageForms)
        page += ".B " + program + "\n" + Roff(form) + "\n.br\n";
    page += ".SH DESCRIPTION\n" + RoffParagraphs(command.description);
    page += ".SH OPTIONS\n";
    for (const OptionEntry* option : command.options) {
        std::string names = option->shortName != nullptr ? Roff(option->shortName) + ", " : "";
        names += Roff(option->longName);
        page += ".TP\n.B " + names;
        page += option->value.empty() ? "\n" : " \\fI" + Roff(option->value) + "\\fR\n";
        page += Roff(option->text) + "\n";
    }
    // manSections and seeAlso are roff already, so they go in unescaped.
    page += command.manSections;
    if (!command.notes.empty())
        page += ".SH NOTES\n" + RoffParagraphs(command.notes);
    page += ".SH EXIT STATUS\n" + RoffParagraphs(command.exitStatus);
    page += ".SH EXAMPLES\n";
    for (const CommandText::Example& example : command.examples)
        page += ".PP\n" + Roff(example.what) + "\n.RS\n.nf\n\\fB" + Roff(example.command) +
                "\\fR\n.fi\n.RE\n";
    page += ".SH SEE ALSO\n" + command.seeAlso;
    return page;
}
