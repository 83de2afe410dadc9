#include "cli/BashCompletion.h"

#include "cli/FileFormats.h"
#include "cli/OptionTable.h"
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

std::vector<std::string> Endings(const std::vector<FileFormat>& formats)
{
    std::vector<std::string> endings;
    for (const FileFormat& format : formats)
        endings.push_back(format.ending);
    return endings;
}

// "-o|--output": the names of a row as a pattern of the shell's case.
std::string NamePattern(const OptionRow& row)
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
const char* const kFilesFunction = R"sh(_velmira_render_files()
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
const char* const kChoicesFunction = R"sh(_velmira_render_choices()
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

std::string BashCompletionText()
{
    std::string takesValue;
    std::string valueCases;
    std::vector<std::string> names;
    for (const OptionRow& row : OptionTable()) {
        if (row.shortName != nullptr)
            names.push_back(row.shortName);
        names.push_back(row.longName);
        if (row.value.empty())
            continue;
        takesValue += (takesValue.empty() ? "" : "|") + NamePattern(row);
        if (!row.choices.empty())
            valueCases += "        " + NamePattern(row) +
                          ")\n            _velmira_render_choices \"$cur\"" + Words(row.choices) +
                          "\n            ;;\n";
        else if (row.files != ValueFiles::None)
            valueCases += "        " + NamePattern(row) +
                          ")\n            _velmira_render_files \"$cur\"" +
                          Words(FileEndings(row.files)) + "\n            ;;\n";
    }
    std::vector<std::string> inputs = Endings(ReadFormats());
    inputs.push_back(kMixFileExtension + 1);

    std::string text =
        "# bash completion for velmira-render, written from its option table at build time.\n\n";
    text += kFilesFunction;
    text += kChoicesFunction;
    text += R"sh(_velmira_render()
{
    local cur=${COMP_WORDS[COMP_CWORD]} word option= only_files= i
    COMPREPLY=()
    # The option whose value is being typed, if any: readline splits "--name=value" into
    # "--name", "=" and "value".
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
    _velmira_render_files "$cur")sh";
    text += Words(inputs) + "\n}\n\ncomplete -F _velmira_render velmira-render\n";
    return text;
}
