#pragma once

#include "cli/CommandText.h"

#include <string>
#include <vector>

// A program's manual page in roff, from the same option table and texts as its --help.
std::string ManPageText(const CommandText& command, const std::string& version);

// Text as roff prints it (backslashes and hyphens escaped, no line read as a request), and
// paragraphs of it; for every manual page the build writes.
std::string Roff(const std::string& text);
std::string RoffParagraphs(const std::vector<std::string>& texts);
