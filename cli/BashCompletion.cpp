#include "cli/BashCompletion.h"

#include "cli/FileFormats.h"
#include "engine/model/MixFile.h"

#include <vector>

namespace {

// A word as the shell reads it back unchanged, in single quotes.
std::string Quoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Words(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += " " + Quoted(word);
    return out;
}

std::string Plain(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// "-o|--output": the names of a row as a pattern of the shell's case.
std::string NamePattern(const OptionEntry& row)
{
    return row.shortName != nullptr ? std::string(row.shortName) + "|" + row.longName
                                    : std::string(row.longName);
}

std::vector<std::string> FileEndings(ValueFiles files)
{
    switch (files) {
    case ValueFiles::Written:
        return Endings(WrittenFormats());
    case ValueFiles::Mix:
        return {kMixFileExtension + 1};
    case ValueFiles::Json:
        return {"json"};
    case ValueFiles::Picture:
        return {"png", "svg"};
    case ValueFiles::None:
        break;
    }
    return {};
}

// Completes the files (and folders) whose names start with the word given and end, in any
// letter case, in one of the endings given after it; the shell quotes them as file names.
// Its name follows the program's function name.
const char* const kFilesFunction = R"sh(_files()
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

)sh";

// Completes the choices given after the word that start with it in any letter case, quoted
// as the shell reads them unless the word opens a quote itself.
const char* const kChoicesFunction = R"sh(_choices()
{
    local cur=$1 quoted= name
    shift
    if [[ $cur == [\"\']* ]]; then
        quoted=1
        cur=${cur:1}
    fi
    for name; do
        if [[ ${name,,} == "${cur,,}"* ]]; then
            if [[ -n $quoted ]]; then
                COMPREPLY+=("$name")
            else
                COMPREPLY+=("$(printf '%q' "$name")")
            fi
        fi
    done
}

)sh";

} // namespace

std::string BashCompletionText(const CommandText& command)
{
    std::string function = "_" + command.program;
    for (char& c : function)
        c = c == '-' ? '_' : c;
    std::string takesValue;
    std::string valueCases;
    std::vector<std::string> names;
    bool anyChoices = false;
    for (const OptionEntry* row : command.options) {
        if (row->shortName != nullptr)
            names.push_back(row->shortName);
        names.push_back(row->longName);
        if (row->value.empty())
            continue;
        takesValue += (takesValue.empty() ? "" : "|") + NamePattern(*row);
        anyChoices = anyChoices || !row->choices.empty();
        if (!row->choices.empty())
            valueCases += "        " + NamePattern(*row) + ")\n            " + function +
                          "_choices \"$cur\"" + Words(row->choices) + "\n            ;;\n";
        else if (row->files != ValueFiles::None)
            valueCases += "        " + NamePattern(*row) + ")\n            " + function +
                          "_files \"$cur\"" + Words(FileEndings(row->files)) + "\n            ;;\n";
    }

    std::string text = "# bash completion for " + command.program +
                       ", written from its option table at build time.\n\n";
    text += function + kFilesFunction;
    if (anyChoices)
        text += function + kChoicesFunction;
    text += function + "()\n";
    text += R"sh({
    local cur=${COMP_WORDS[COMP_CWORD]} word option= only_files= i
    COMPREPLY=()
)sh";
    if (command.explainsSplit)
        text +=
            R"sh(    # The option whose value is being typed, if any: readline splits "--name=value" into
    # "--name", "=" and "value".
)sh";
    text += R"sh(    for ((i = 1; i < COMP_CWORD; i++)); do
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
    if (!takesValue.empty())
        text +=
            "            " + takesValue + ")\n                option=$word\n                ;;\n";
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
    text += Plain(names); // option names hold nothing the shell would expand
    text += R"sh(" -- "$cur")
        return 0
    fi
    )sh";
    text += function + "_files \"$cur\"" + Words(command.inputEndings) + "\n}\n\ncomplete -F " +
            function + " " + command.program + "\n";
    return text;
}
