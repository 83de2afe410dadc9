/*
 * Draws a terminal progress line only when its whole percent changes, wipes it on destruction if
 * anything was drawn, and reports whether to go on.
 */
#include "cli/PercentLine.h"

#include "cli/Interrupt.h"

#include <cstdio>
#include <unistd.h>

PercentLine::PercentLine(bool show, const std::string& name)
    : m_bShow(show && isatty(STDERR_FILENO) != 0), m_name(name)
{
}

PercentLine::~PercentLine()
{
    if (m_bShow && m_nShown >= 0)
        std::fprintf(stderr, "\r\033[K");
}

bool PercentLine::operator()(double fraction)
{
    // Truncates: 0.999 shows 99%, and only 1.0 shows 100%.
    const int percent = static_cast<int>(fraction * 100.0);
    if (m_bShow && percent != m_nShown) {
        std::fprintf(stderr, "\r%s: %d%%", m_name.c_str(), percent);
        std::fflush(stderr);
        m_nShown = percent;
    }
    return !Interrupted();
}
