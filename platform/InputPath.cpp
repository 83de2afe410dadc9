/*
 * Classifies an input path by opening it read-only without blocking. The open's errno is mapped to
 * a kind, and otherwise the kind comes from fstat on the opened descriptor.
 */
#include "platform/InputPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputKind ClassifyInputPath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ELOOP (a symbolic link loop) counts as Missing.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP)
            return InputKind::Missing;
        if (errno == EACCES || errno == EPERM)
            return InputKind::NoPermission;
        return InputKind::Unreadable;
    }
    struct stat info
    {
    };
    // The descriptor is closed at once; only the fstat result is used.
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known)
        return InputKind::Unreadable;
    if (S_ISDIR(info.st_mode))
        return InputKind::Folder;
    // Block devices read as files do.
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return InputKind::Special;
    return InputKind::Readable;
}
