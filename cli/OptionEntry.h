#pragma once

#include <string>
#include <utility>
#include <vector>

// One option of a program's command line as data, whatever the program: the parser reads its
// names and whether it takes a value, and --help, the man page and the completion print it.

// The files an option's value names, for the shell's completion.
enum class ValueFiles
{
    None,    // not a file: a number, a time, a name
    Written, // an output file: names of the formats the program writes
    Mix,     // a mix file
    Json,    // a JSON file
    Picture, // a picture drawn: PNG or SVG
};

struct OptionEntry
{
    const char* shortName; // "-o", or null
    const char* longName;  // "--output"
    std::string value;     // the value's placeholder ("OUT.wav"), empty for a switch
    std::string text;      // one paragraph, without line breaks
    ValueFiles files = ValueFiles::None;
    // The values the option takes when they are a set of names; the shell completes them.
    std::vector<std::string> choices = {};
};

// A row of one program's table: the option and the id its parser switches on.
template <class Id> struct OptionRowOf : OptionEntry
{
    Id id;

    OptionRowOf(Id rowId, const char* shortName, const char* longName, std::string value,
                std::string text, ValueFiles files = ValueFiles::None,
                std::vector<std::string> choices = {})
        : OptionEntry{shortName,       longName, std::move(value),
                      std::move(text), files,    std::move(choices)},
          id(rowId)
    {
    }
};

// The options of a table, in its order, as the writers of --help, the man page and the
// completion read them.
template <class Row> std::vector<const OptionEntry*> OptionEntries(const std::vector<Row>& table)
{
    std::vector<const OptionEntry*> rows;
    for (const Row& row : table)
        rows.push_back(&row);
    return rows;
}

// True when name is the option's short or long name.
bool NamesOption(const OptionEntry& option, const std::string& name);

// "-o, --output OUT.wav", as --help and the man page name an option.
std::string OptionSynopsis(const OptionEntry& option);
