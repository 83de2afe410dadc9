/*
 * Reads another program's schedule by its path's ending. ImportScheduleFile checks the name, opens
 * the file, rejects a size above the chosen reader's kMaxBytes, reads the whole text, then gives
 * it to GnauralReader or SbgReader, putting the path in front of any error.
 */
#include "engine/import/ScheduleFile.h"

#include "engine/import/GnauralReader.h"
#include "engine/import/SbgReader.h"
#include "platform/CPlatformFile.h"
#include "platform/FileError.h"

#include <cctype>
#include <cerrno>
#include <filesystem>

namespace {

bool EndsWith(const std::string& path, const std::string& ending)
{
    // A name that is only the ending, such as ".sbg", is no schedule name; only path's characters
    // are lowered, so ending must be given in lower case.
    if (path.size() <= ending.size())
        return false;
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - ending.size() + i])) !=
            ending[i])
            return false;
    return true;
}

} // namespace

bool IsScheduleFileName(const std::string& path)
{
    return EndsWith(path, ".sbg") || EndsWith(path, ".gnaural");
}

bool ImportScheduleFile(const std::string& path, ImportedSchedule& out, std::string& error)
{
    if (!IsScheduleFileName(path)) {
        error = path + ": not a schedule this program reads (.sbg, .gnaural)";
        return false;
    }
    // Opened without blocking and only as a regular file: a pipe would wait for a writer.
    CPlatformFile file;
    if (file.OpenRead(path) != 0) {
        const int failure = file.GetError();
        error = path + ": " + (failure == ENOENT ? "no such file" : FileErrorText(failure));
        return false;
    }
    const int64_t size = file.GetSize();
    const bool gnaural = EndsWith(path, ".gnaural");
    if (size < 0 ||
        static_cast<uint64_t>(size) > (gnaural ? GnauralReader::kMaxBytes : SbgReader::kMaxBytes)) {
        error = path + ": too large for a schedule";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    const int64_t count = file.Read(text.data(), size);
    if (count < 0) {
        error = path + ": " + FileErrorText(file.GetError() != 0 ? file.GetError() : EIO);
        return false;
    }
    // Shrinks the text to the bytes actually read, if fewer came than the size.
    text.resize(static_cast<size_t>(count));
    // SbgReader takes music files named relative to this absolute folder.
    const std::string folder = std::filesystem::absolute(path).parent_path().string();
    const bool read = gnaural ? GnauralReader().Read(text, out, error)
                              : SbgReader().Read(text, folder, out, error);
    if (!read) {
        // The reader's "line N: reason" gains the path in front.
        error = path + ": " + error;
        return false;
    }
    return true;
}
