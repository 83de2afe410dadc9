/*
 * Tells whether a typed name matches an option's short or long name, and formats the "-o, --output
 * OUT.wav" synopsis; both skip a null shortName.
 */
#include "cli/OptionEntry.h"

bool NamesOption(const OptionEntry& option, const std::string& name)
{
    return name == option.longName || (option.shortName != nullptr && name == option.shortName);
}

std::string OptionSynopsis(const OptionEntry& option)
{
    std::string text = option.shortName != nullptr ? std::string(option.shortName) + ", " : "";
    text += option.longName;
    if (!option.value.empty())
        text += " " + option.value;
    return text;
}
