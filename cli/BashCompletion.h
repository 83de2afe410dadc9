#pragma once

#include "cli/CommandText.h"

#include <string>

// A program's bash completion, from the same option table as its --help and man page: the
// options' names, each option's choices after it, file names of the endings its value files
// take after an option, and of the formats the program reads for its inputs.
std::string BashCompletionText(const CommandText& command);
