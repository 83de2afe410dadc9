#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads arbitrary bytes as an SBaGen schedule and as a Gnaural one and, when they are read, lays
// each schedule over music shorter and longer than it. Returns an empty string when every check
// held (a refusal names a line of the input or the whole file; a mix has a valid curve and valid
// lanes, and an account whose lines lie in the file), otherwise what went wrong. Shared by the fuzz
// target and the replay of the stored inputs.
std::string ReplayScheduleInput(const uint8_t* data, size_t size);
