#pragma once

#include <cstdint>
#include <string>

// A marker in the output: the frame where something starts to be heard (counted from the
// output's first frame) and its label (UTF-8).
struct CuePoint
{
    uint64_t frame = 0;
    std::string label;
};
