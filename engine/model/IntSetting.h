#pragma once

// A whole-number setting: its range, default and unit (as the command line names it).
struct IntSetting
{
    int low;
    int high;
    int defaultValue;
    const char* unit;

    bool Holds(int value) const { return value >= low && value <= high; }
};
