#pragma once

#include "cli/OptionEntry.h"

#include <string>
#include <vector>

// What a program of the command line says about itself, as data: --help, its man page and its
// bash completion are written from one of these, so that they cannot drift apart.
struct CommandText
{
    struct Example
    {
        std::string command;
        std::string what;
    };

    std::string program;                     // "velmira-render"
    std::string summary;                     // one line: what the program is
    std::vector<std::string> usageForms;     // without the program's name: "[options] FILE..."
    std::vector<std::string> description;    // one paragraph each
    std::vector<const OptionEntry*> options; // in the order --help lists them
    std::vector<std::string> notes;          // after the options, one paragraph each; may be none
    std::vector<std::string> exitStatus;     // one paragraph each

    // The man page's own: its sections between OPTIONS and NOTES, in roff, its examples and
    // the roff of SEE ALSO.
    std::string manSections;
    std::vector<Example> examples;
    std::string seeAlso;

    // The completion's own: the endings of the files the program reads, and whether the script
    // explains how readline splits "--name=value".
    std::vector<std::string> inputEndings;
    bool explainsSplit = false;
};

// The text of --help.
std::string HelpText(const CommandText& command);

// Splits one paragraph into lines of at most width characters (a longer word stands
// alone on its line).
std::vector<std::string> WrapParagraph(const std::string& text, size_t width);
