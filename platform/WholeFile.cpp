/*
 * Writes a file through TempFile: Create locks the target and makes an empty temporary file, stdio
 * fills it, RenameOverTarget moves it into place, and any failure removes it with the first error
 * kept.
 */
#include "platform/WholeFile.h"

#include "platform/TempFile.h"

#include <cerrno>
#include <cstdio>

int WriteWholeFile(const std::string& path, const std::string& bytes, bool followLinks)
{
    TempFile file;
    int failure = file.Create(path, followLinks);
    if (failure == 0) {
        std::FILE* out = std::fopen(file.Path().c_str(), "wb");
        if (out == nullptr) {
            failure = errno;
        } else {
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
            failure = written ? 0 : errno;
            // fclose flushes the buffered bytes, so a write error may first show up here.
            if (std::fclose(out) != 0 && failure == 0)
                failure = errno;
        }
    }
    if (failure == 0)
        failure = file.RenameOverTarget();
    if (failure != 0)
        file.Remove();
    return failure;
}
