/*
 * Turns the window program's command line into an outcome and a list of files. A help or version
 * option ends parsing at once. An unknown option or an empty name records only the first error and
 * drops every file. Every other argument is made absolute and normalised. UsageText builds the
 * help text around the mix file extension.
 */
#include "app/StartArguments.h"

#include "engine/model/MixFile.h"

#include <filesystem>

StartArguments StartArguments::Parse(int argc, const char* const* argv)
{
    // --help and --version answer whatever else the line holds, even an unknown option.
    StartArguments parsed;
    // After "--" every argument is a file, even one that starts with '-', and a second "--" is
    // kept as a file name.
    bool onlyFiles = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
            continue;
        }
        // A lone "-" has size 1, so it is taken as a file name, not an option.
        if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            if (arg == "-h" || arg == "--help" || arg == "--version") {
                StartArguments answer;
                answer.outcome = arg == "--version" ? Outcome::Version : Outcome::Help;
                return answer;
            }
            if (parsed.error.empty())
                parsed.error = "unknown option '" + arg + "'";
            continue;
        }
        if (arg.empty()) {
            if (parsed.error.empty())
                parsed.error = "a file name is empty";
            continue;
        }
        std::error_code failed;
        const std::filesystem::path path = std::filesystem::absolute(arg, failed);
        // If the current folder cannot be read, the argument is kept as typed; otherwise
        // "./a/../b.wav" run in /music becomes "/music/b.wav".
        parsed.files.push_back(failed ? arg : path.lexically_normal().string());
    }
    if (!parsed.error.empty()) {
        parsed.outcome = Outcome::UsageError;
        // With an error no file is kept, so a usage error opens nothing.
        parsed.files.clear();
    }
    return parsed;
}

std::string StartArguments::UsageText()
{
    return std::string("Usage: velmira [FILE...]\n"
                       "Opens the mixer's window. Music files given join the playlist in the "
                       "order given;\na mix file (NAME") +
           kMixFileExtension +
           ") opens as the mix. A file that cannot be read is named with\nthe reason, as Add "
           "names it.\n\n"
           "  -h, --help  print this summary\n"
           "  --version   print the version\n\n"
           "The command-line renderer is velmira-render (see velmira-render --help).\n";
}
