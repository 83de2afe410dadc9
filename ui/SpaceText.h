#pragma once

#include <QString>

#include <cstdint>

// A size in megabytes of 1048576 bytes as the readouts show it: "%1d MB" below 1000 MB,
// else "%.1f GB" with 1000 MB to the GB.
QString SpaceText(uint64_t megabytes);

// Whole megabytes the output file of a mix of totalFrames takes (OutputFileBytes).
uint64_t RequiredMegabytes(uint64_t totalFrames);

// Free megabytes of the file system holding the current directory; 0 when the query
// fails.
uint32_t GetFreeDiskMB();
