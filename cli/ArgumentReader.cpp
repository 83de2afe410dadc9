/*
 * Splits argv into options and files in two steps: ReadName takes the next option word and puts
 * file words aside, then ReadValue checks that word against the table row Next found, taking the
 * following argument as its value when the row needs one.
 */
#include "cli/ArgumentReader.h"

ArgumentReader::ArgumentReader(int argc, const char* const* argv) : m_argc(argc), m_argv(argv)
{
}

bool ArgumentReader::ReadName()
{
    while (m_next < m_argc) {
        const std::string arg = m_argv[m_next++];
        if (m_onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            m_files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            m_onlyFiles = true;
            continue;
        }
        m_name = arg;
        m_value.clear();
        const size_t equals = arg.find('=');
        // Only words starting with "--" split at the first '=': "--out=a=b" gives name "--out" and
        // value "a=b", while "-o=x" stays whole as the name.
        m_inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
        if (m_inlineValue) {
            m_name = arg.substr(0, equals);
            m_value = arg.substr(equals + 1);
        }
        return true;
    }
    return false;
}

bool ArgumentReader::ReadValue(const OptionEntry* option)
{
    if (option == nullptr) {
        m_error = "unknown option '" + m_name + "'";
        return false;
    }
    const bool takesValue = !option->value.empty();
    if (takesValue && !m_inlineValue) {
        if (m_next >= m_argc) {
            m_error = m_name + " needs a value (" + option->value + ")";
            return false;
        }
        m_value = m_argv[m_next++];
    } else if (!takesValue && m_inlineValue) {
        m_error = m_name + " takes no value";
        return false;
    }
    return true;
}
