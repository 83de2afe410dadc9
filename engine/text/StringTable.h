#pragma once

#include "engine/text/StringIds.h"

// Every text the user reads in a message box or tool tip, by its StringId. The window
// layer and the command-line renderer show messages only from here.
// The text of string id; the empty string for a number the table does not hold.
const char* LoadString(int id);
