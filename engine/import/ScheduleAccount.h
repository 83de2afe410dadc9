#pragma once

#include <string>
#include <vector>

// What an import of another program's schedule says about itself: what was taken into the mix,
// and each part of the file that could not come along, with its line and why.
struct ScheduleAccount
{
    struct Line
    {
        int line; // the file's line, from 1
        std::string text;
    };

    std::vector<std::string> taken;
    std::vector<Line> left;

    // Notes a part left out at line (once: the same words at the same line are said once).
    void Leave(int line, const std::string& text);
    // The account as the terminal and the window show it: a heading naming the file, what was
    // taken, then what was left out in line order.
    std::string Text(const std::string& fileName) const;
};
