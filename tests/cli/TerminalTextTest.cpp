#include "cli/TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, ControlCharactersAndStrayBytesAreEscaped)
{
    struct Case
    {
        std::string raw;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name.wav", "plain name.wav"},
        {"a\x1b[2Jb", "a\\e[2Jb"},
        {"tab\tline\nreturn\r", "tab\\tline\\nreturn\\r"},
        {std::string("nul\0bel\x07"
                     "del\x7f",
                     12),
         "nul\\x00bel\\x07del\\x7f"},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\xc2\\x9b31m"},                           // U+009B, a command on many terminals
        {"lone \x9b and \xff", "lone \\x9b and \\xff"}, // not UTF-8
        {"cut \xe2\x82", "cut \\xe2\\x82"},             // a sequence cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},   // "/" spelt in two bytes
        {"Żółw \xc2\xa0€ 𝄞", "Żółw \xc2\xa0€ 𝄞"},       // kept: printable UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeForTerminal(c.raw), c.shown);
}

} // namespace
