#pragma once

#include "engine/text/StringIds.h"

#include <string>

// Every text the user reads in a message box or tool tip, by its StringId. The window
// layer and the command-line renderer show messages only from here.
// The text of string id; the empty string for a number the table does not hold.
const char* LoadString(int id);

// The text of id with %1 (and %2) replaced by first (and second).
std::string FillString(int id, const std::string& first, const std::string& second = std::string());
