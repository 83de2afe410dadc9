#pragma once

#include "engine/import/ImportedSchedule.h"

#include <string>

// Other programs' schedules, opened as mixes: which files are schedules, and reading one.

// True for a name ending in ".sbg" (SBaGen) or ".gnaural" (Gnaural), in any case.
bool IsScheduleFileName(const std::string& path);

// Reads the schedule at path (a regular file of text, no larger than a schedule may be) by its
// name's ending. False with "<path>: line N: <reason>" (or "<path>: <reason>") in error.
bool ImportScheduleFile(const std::string& path, ImportedSchedule& out, std::string& error);
