#pragma once

#include <string>

// The manual page velmira-check(1) in roff, from the same option table and texts as --help.
std::string CheckManPageText(const std::string& version);

// The bash completion of velmira-check, from the same option table: the options' names, mix
// files after --against, pictures after --plot, and the formats read for the files.
std::string CheckBashCompletionText();
