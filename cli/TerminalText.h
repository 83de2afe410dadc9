#pragma once

#include <string>

// Text as it may be sent to a terminal: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 become \xHH (\t, \n, \r and \e are spelt so), so that a file name
// can never move the cursor, clear the screen or change the terminal's settings.
std::string EscapeForTerminal(const std::string& text);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or bytes past U+10FFFF).
bool IsUtf8(const std::string& text);

// "velmira-render: <text>" on standard error with a line break; names in text must have
// been escaped.
void PrintError(const std::string& text);
