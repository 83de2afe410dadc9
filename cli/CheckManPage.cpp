/*
 * Builds velmira-check's man page and bash completion from CheckOptionTable and the checktext
 * strings, so both follow the same option rows as --help. The man page is roff, with every piece
 * of text passed through Roff. The completion is a bash script assembled around fixed shell text:
 * option names for words starting with '-', mix or picture files after the options that take them,
 * and files with the readable formats' endings otherwise.
 */
#include "cli/CheckManPage.h"

#include "cli/CheckOptions.h"
#include "cli/FileFormats.h"
#include "cli/ManPage.h"
#include "engine/model/MixFile.h"
#include "platform/InstallPath.h"

namespace {

// One entry of the EXAMPLES section: the command line and what it does.
struct Example
{
    const char* command;
    const char* what;
};

const Example kExamples[] = {
    {"velmira-check mix.mp3", "The beat in an encoded mix, in a line."},
    {"velmira-check --against evening.velmira --plot beat.png evening.opus",
     "An Opus file held against the mix it was rendered from, and its plot."},
    {"velmira-check --json --window 16 *.m4a > beats.json",
     "Every M4A file of the folder in 16-second windows, for a script."},
};

// A word as the shell reads it back unchanged, in single quotes.
std::string Quoted(const std::string& word)
{
    std::string out = "'";
    // Each ' closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string CheckManPageText(const std::string& version)
{
    std::string page =
        ".TH VELMIRA\\-CHECK 1 \"\" \"Velmira Mixer " + Roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nvelmira\\-check \\- " + Roff(checktext::kSummary) + "\n";
    page += ".SH SYNOPSIS\n";
    // Each usage form gets its own synopsis line after the bold program name.
    for (const std::string& form : checktext::UsageForms())
        page += ".B velmira\\-check\n" + Roff(form) + "\n.br\n";
    page += ".SH DESCRIPTION\n" + RoffParagraphs(checktext::Description());
    page += ".SH OPTIONS\n";
    for (const CheckOptionRow& row : CheckOptionTable()) {
        std::string names = row.shortName != nullptr ? Roff(row.shortName) + ", " : "";
        names += Roff(row.longName);
        page += ".TP\n.B " + names;
        // An option taking a value shows the value's name in italics after its names.
        page += row.value.empty() ? "\n" : " \\fI" + Roff(row.value) + "\\fR\n";
        page += Roff(row.text) + "\n";
    }
    page += ".SH EXIT STATUS\n" + RoffParagraphs(checktext::ExitStatus());
    page += ".SH EXAMPLES\n";
    for (const Example& example : kExamples)
        page += ".PP\n" + Roff(example.what) + "\n.RS\n.nf\n\\fB" + Roff(example.command) +
                "\\fR\n.fi\n.RE\n";
    page += ".SH SEE ALSO\n\\fBvelmira\\-render\\fR(1); the user's guide, \\fI" +
            Roff(kUserGuideFileName) + "\\fR, in share/velmira beside the program's bin folder.\n";
    return page;
}

std::string CheckBashCompletionText()
{
    std::string names;
    std::string takesValue;
    std::string valueCases;
    for (const CheckOptionRow& row : CheckOptionTable()) {
        // "-x|--long", used as a pattern in the script's case statements.
        const std::string pattern = row.shortName != nullptr
                                        ? std::string(row.shortName) + "|" + row.longName
                                        : std::string(row.longName);
        // Written unquoted into compgen -W, so the names must hold nothing the shell would expand.
        names += (names.empty() ? "" : " ") +
                 (row.shortName != nullptr ? std::string(row.shortName) + " " : "") + row.longName;
        if (row.value.empty())
            continue;
        takesValue += (takesValue.empty() ? "" : "|") + pattern;
        // Only mix and picture values complete; any other value option gets an empty case, so no
        // completion is offered for its value.
        if (row.files == ValueFiles::Mix)
            valueCases += "        " + pattern + ")\n            _velmira_check_files \"$cur\" " +
                          Quoted(kMixFileExtension + 1) + "\n            ;;\n";
        else if (row.files == ValueFiles::Picture)
            valueCases +=
                "        " + pattern +
                ")\n            _velmira_check_files \"$cur\" 'png' 'svg'\n            ;;\n";
    }
    std::string inputs;
    // Words not after a value option complete to files with the endings of the formats the program
    // reads.
    for (const FileFormat& format : ReadFormats())
        inputs += " " + Quoted(format.ending);

    std::string text =
        "# bash completion for velmira-check, written from its option table at build time.\n\n";
    text += R"sh(_velmira_check_files()
{
    local cur=$1 name lower ending
    shift
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lower=${name,,}
        for ending; do
            if [[ $lower == *."$ending" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

_velmira_check()
{
    local cur=${COMP_WORDS[COMP_CWORD]} word option= only_files= i
    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $option ]]; then
            [[ $word == = ]] || option=
            continue
        fi
        if [[ -z $only_files ]]; then
            case $word in
            --)
                only_files=1
                ;;
)sh";
    // A word naming an option that takes a value is remembered; the loop keeps it only while the
    // next word is "=", since readline splits "--name=value".
    text += "            " + takesValue + ")\n                option=$word\n                ;;\n";
    text += R"sh(            esac
        fi
    done
    if [[ -n $option ]]; then
        [[ $cur == = ]] && cur=
        case $option in
)sh";
    text += valueCases;
    text += R"sh(        esac
        return 0
    fi
    if [[ -z $only_files && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W ")sh";
    // Every short and long name, space-separated, for the words starting with '-'.
    text += names;
    text += R"sh(" -- "$cur")
        return 0
    fi
    _velmira_check_files "$cur")sh";
    text += inputs + "\n}\n\ncomplete -F _velmira_check velmira-check\n";
    return text;
}
