#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Opens arbitrary bytes as a music file of any format (the WAV reader or FFmpeg's
// decoders), reads its frames and a few hundred beyond, and opens it a second time to
// check that it reads the same. Returns an empty string when every check held,
// otherwise what went wrong. Shared by the fuzz target and the replay of stored inputs.
std::string ReplayDecodeInput(const uint8_t* data, size_t size);
