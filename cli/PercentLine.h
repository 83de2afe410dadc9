#pragma once

#include <string>

// Progress of a long step on standard error, when it is a terminal: "name: 42%", rewritten in
// place and wiped when done. Its call also answers whether to go on: false once a stop signal
// came (see Interrupt.h).
class PercentLine
{
public:
    PercentLine(bool show, const std::string& name);
    ~PercentLine();
    PercentLine(const PercentLine&) = delete;
    PercentLine& operator=(const PercentLine&) = delete;

    bool operator()(double fraction);

private:
    bool m_bShow;
    std::string m_name;
    int m_nShown = -1;
};
