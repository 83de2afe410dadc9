#pragma once

#include <string>

// Writes bytes as the whole content of path: into a temporary file beside it, renamed over
// it once complete (see TempFile), so that path holds the old file or the new one, never a
// part. 0, or the reason as an errno value (see FileError.h). Without followLinks a symbolic
// link at path is replaced, not written through.
int WriteWholeFile(const std::string& path, const std::string& bytes, bool followLinks = true);
