#pragma once

#include "cli/OptionEntry.h"

#include <string>
#include <vector>

// Walks a command line by sox's conventions against a program's option table: "--name=value"
// or "--name value", "-" and anything not starting with '-' a file, "--" ending the options.
class ArgumentReader
{
public:
    ArgumentReader(int argc, const char* const* argv);

    // The next option: false at the end of the line, and on a mistake, which error() then
    // explains. The files met on the way are gathered in files().
    template <class Row> bool Next(const std::vector<Row>& table, const Row*& row)
    {
        if (!ReadName())
            return false;
        row = nullptr;
        for (const Row& candidate : table)
            if (NamesOption(candidate, m_name))
                row = &candidate;
        return ReadValue(row);
    }

    const std::vector<std::string>& files() const { return m_files; }
    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    const std::string& error() const { return m_error; }

private:
    bool ReadName();
    bool ReadValue(const OptionEntry* option);

    int m_argc;
    const char* const* m_argv;
    int m_next = 1;
    bool m_onlyFiles = false;
    bool m_inlineValue = false;
    std::vector<std::string> m_files;
    std::string m_name;
    std::string m_value;
    std::string m_error;
};
