/*
 * Sorts an output path by what it names, checking "-" first and then stat.
 */
#include "platform/OutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

OutputKind ClassifyOutputPath(const std::string& path)
{
    if (path == kStandardOutputPath)
        return ::isatty(STDOUT_FILENO) != 0 ? OutputKind::Terminal : OutputKind::StandardOutput;
    struct stat info
    {
    };
    // A path that does not exist yet is a File, since Create makes it.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return OutputKind::File;
    struct stat null
    {
    };
    // The null device is matched by device number, so any node for it counts.
    if (S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev)
        return OutputKind::NullDevice;
    return OutputKind::Special;
}
