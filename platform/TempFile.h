#pragma once

#include <string>

// A file written beside its target and renamed over it once complete, so that the target
// only ever holds a whole file: the old one, or the new one.
//
// While it lives, the target is held with an exclusive advisory lock (flock) on an
// open descriptor, the same lock CPlatformFile takes: a second TempFile aimed at the same
// target, or a reader holding the target open, makes Create fail with EWOULDBLOCK. A
// missing target is created empty to carry the lock, and removed again when the new file
// is not kept. An existing target is never written: only its lock is taken.
//
// Errors are errno values (see FileError.h for their text); 0 is success.
class TempFile
{
public:
    TempFile() = default;
    // Removes a file that was not renamed over its target.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Takes the target and creates a new, empty file with a unique name in its folder,
    // with the target's permission bits when it exists (else 0666 less the umask). A
    // symbolic link as target stands for the file it points to; without followLinks the
    // link itself is replaced and what it points to is left alone. Fails for a folder
    // (EISDIR) and for any target that exists but is not a regular file.
    int Create(const std::string& target, bool followLinks = true);

    // The temporary file's path, empty when none is held.
    const std::string& Path() const { return m_path; }

    // Flushes the temporary file to the disk and renames it over the target; the lock
    // ends. On failure the temporary file stays until Remove or destruction.
    int RenameOverTarget();

    // Removes the temporary file (and an empty target this object created) and lets the
    // target go. Harmless when nothing is held.
    void Remove();

private:
    void Release();

    std::string m_path;
    std::string m_target;
    int m_lockFd = -1;
    bool m_bCreatedTarget = false;
    bool m_bFollowLinks = true;
};
