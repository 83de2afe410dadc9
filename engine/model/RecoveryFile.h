#pragma once

#include "engine/model/MixFile.h"

#include <cstdint>
#include <string>
#include <vector>

// A mix with unsaved changes, kept in the state folder so that a run that ends without
// saving (a crash, a kill, a lost session) loses nothing. The file is a mix file (see
// MixToJson) named recovery-<pid>.velmira after the run that keeps it, with one more field,
// "recovery", which readers of mix files ignore: the run, the time and the mix's own file.
struct RecoveryInfo
{
    int64_t pid = 0;
    int64_t savedAt = 0; // seconds since the epoch
    std::string mixFile; // the mix file the mix was opened from or saved to; empty for none
    // The run's start mark (see ProcessStartMark), which tells it from a later process given
    // the same id; written as the process with id pid has it when left empty.
    std::string started = {};
};

// The recovery file of the run with this id in folder stateDir.
std::string RecoveryFilePath(const std::string& stateDir, int64_t pid);

// Writes the mix atomically (a whole new file renamed over the old one, as mix files are
// written), creating the folder when needed. A symbolic link at path is replaced, never
// written through. False with "<path>: <reason>" in error.
bool WriteRecoveryFile(const std::string& path, const MixDocument& mix, const RecoveryInfo& info,
                       std::string& error);

// Reads a recovery file as the mix-file reader does (a regular file of a mix file's size at
// most), following no link; false with "<path>: <reason>" in error, the outputs then as
// they were. A savedAt no calendar shows (before 1970, past the year 9999) reads as the
// file's last change.
bool ReadRecoveryFile(const std::string& path, MixDocument& mix, RecoveryInfo& info,
                      std::string& error);

// The recovery files in stateDir whose run is no longer running, the newest first: its
// process id is free, taken by a process that has ended (a zombie) or by another process
// than the one that wrote the file (another start mark). Any other kind of file under a
// recovery file's name is listed too, so that it is told of rather than passed over.
std::vector<std::string> OrphanedRecoveryFiles(const std::string& stateDir);
