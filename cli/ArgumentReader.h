#pragma once

#include "cli/OptionSpec.h"

#include <string>
#include <vector>

// Walks a command line by sox's conventions against a program's option table: "--name=value"
// or "--name value", "-" and anything not starting with '-' a file, "--" ending the options.
class ArgumentReader
{
public:
    enum class Item
    {
        File,   // file() holds it
        Option, // the row, name() and value() hold it
        End,
        Error, // error() holds a one-line explanation
    };

    ArgumentReader(int argc, const char* const* argv);

    template <class Row> Item Next(const std::vector<Row>& table, const Row*& row)
    {
        const Item item = ReadName();
        if (item != Item::Option)
            return item;
        row = nullptr;
        for (const Row& candidate : table)
            if (NamesOption(candidate, m_name))
                row = &candidate;
        return ReadValue(row);
    }

    const std::string& file() const { return m_file; }
    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    const std::string& error() const { return m_error; }

private:
    Item ReadName();
    Item ReadValue(const OptionSpec* option);

    int m_argc;
    const char* const* m_argv;
    int m_next = 1;
    bool m_onlyFiles = false;
    bool m_inlineValue = false;
    std::string m_file;
    std::string m_name;
    std::string m_value;
    std::string m_error;
};
