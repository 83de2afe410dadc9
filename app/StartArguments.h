#pragma once

#include <string>
#include <vector>

// The window program's command line: velmira [--help | --version] [FILE...]. Music files
// given join the playlist in the order given; a mix file opens as the mix.
struct StartArguments
{
    enum class Outcome
    {
        Run,        // open the window with the files
        Help,       // print the usage and end
        Version,    // print the version and end
        UsageError, // print `error` and end with status 2
    };

    Outcome outcome = Outcome::Run;
    // The files in the order given, made absolute against the current folder (file-system
    // encoding), since the file dialogs move the current folder later.
    std::vector<std::string> files;
    std::string error;

    static StartArguments Parse(int argc, const char* const* argv);
    // What --help prints.
    static std::string UsageText();
};
