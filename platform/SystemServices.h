#pragma once

#include <cstdint>
#include <string>

// Small operating-system services without any window toolkit.

// Wall-clock time in whole seconds since the epoch.
int64_t WallClockSeconds();

// Free bytes of the file system holding path (all free blocks, not only those
// available to this user). False when the query fails.
bool GetFreeDiskBytes(const std::string& path, uint64_t& bytes);

// The folder holding the running executable, without a trailing slash; empty when it
// cannot be found.
std::string GetExecutableDir();

// True when both paths name the same existing file (same device and inode), however
// they are spelt (links, "..", relative paths).
bool IsSameFile(const std::string& a, const std::string& b);

// True when both paths name the same file: the same existing file (IsSameFile), or one not
// yet written under the same path once links, "." and ".." are resolved. False for an empty
// path.
bool NamesSameFile(const std::string& a, const std::string& b);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later is taken for standard input, output or error.
void OpenMissingStandardDescriptors();

// The program's folder for state kept between runs: $XDG_STATE_HOME/velmira, or
// ~/.local/state/velmira when XDG_STATE_HOME is unset or not absolute. Not created here;
// empty when neither variable gives a folder.
std::string GetStateDir();

// This process's id.
int64_t CurrentProcessId();
// What tells the process with this id from any other that had or will have the id: the
// boot it runs in and its start time, as text. Empty when no process has the id or it has
// ended (a zombie waiting for its parent has); "running" when the process exists but its
// start cannot be read. It may belong to another user.
std::string ProcessStartMark(int64_t pid);
