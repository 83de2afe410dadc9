#pragma once

#include <string>

// What an input path names, as far as reading it goes. Callers may map the kinds by their
// order: a new kind goes last.
enum class InputKind
{
    Readable,     // a regular file or a block device that opened for reading
    Missing,      // no such file (or a folder on its way is none)
    NoPermission, // it may not be read
    Unreadable,   // it failed to open or to tell its kind for another reason
    Folder,
    Special, // a pipe, socket or character device: it may never end, or block
};

// Opens the path without blocking and checks its kind before anything reads it: a pipe's
// open or read would wait for a writer that may never come.
InputKind ClassifyInputPath(const std::string& path);
