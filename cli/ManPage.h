#pragma once

#include <string>

// The manual page velmira-render(1) in roff, from the same option table and texts as
// --help, with the curve presets' names and descriptions.
std::string ManPageText(const std::string& version);
