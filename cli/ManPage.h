#pragma once

#include <string>
#include <vector>

// The manual page velmira-render(1) in roff, from the same option table and texts as
// --help, with the curve presets' names and descriptions.
std::string ManPageText(const std::string& version);

// Text as roff prints it (backslashes and hyphens escaped, no line read as a request), and
// paragraphs of it; for every manual page the build writes.
std::string Roff(const std::string& text);
std::string RoffParagraphs(const std::vector<std::string>& texts);
