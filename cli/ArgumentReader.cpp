#include "cli/ArgumentReader.h"

ArgumentReader::ArgumentReader(int argc, const char* const* argv) : m_argc(argc), m_argv(argv)
{
}

ArgumentReader::Item ArgumentReader::ReadName()
{
    while (m_next < m_argc) {
        const std::string arg = m_argv[m_next++];
        if (m_onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            m_file = arg;
            return Item::File;
        }
        if (arg == "--") {
            m_onlyFiles = true;
            continue;
        }
        m_name = arg;
        m_value.clear();
        const size_t equals = arg.find('=');
        m_inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
        if (m_inlineValue) {
            m_name = arg.substr(0, equals);
            m_value = arg.substr(equals + 1);
        }
        return Item::Option;
    }
    return Item::End;
}

ArgumentReader::Item ArgumentReader::ReadValue(const OptionSpec* option)
{
    if (option == nullptr) {
        m_error = "unknown option '" + m_name + "'";
        return Item::Error;
    }
    const bool takesValue = !option->value.empty();
    if (takesValue && !m_inlineValue) {
        if (m_next >= m_argc) {
            m_error = m_name + " needs a value (" + option->value + ")";
            return Item::Error;
        }
        m_value = m_argv[m_next++];
    } else if (!takesValue && m_inlineValue) {
        m_error = m_name + " takes no value";
        return Item::Error;
    }
    return Item::Option;
}
