#pragma once

#include <string>

// The bash completion of velmira-render, from the same option table as --help and the man
// page: the options' names, each option's choices after it (the presets' names after
// --preset), file names of the formats written after an output option, and of the formats
// read, with mix files, for the inputs.
std::string BashCompletionText();
