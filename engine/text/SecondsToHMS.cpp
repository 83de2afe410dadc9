/*
 * Splits seconds into hours, minutes and seconds, and formats them as hh:mm:ss.
 */
#include "engine/text/SecondsToHMS.h"

#include <cstdio>

void SecondsToHMS(int s, int& hours, int& minutes, int& seconds)
{
    hours = s / 3600;
    minutes = (s - 3600 * hours) / 60;
    // For 3725: hours 1, remainder 125, minutes 2, seconds 5.
    seconds = (s - 3600 * hours) % 60;
}

std::string FormatHMS(int s)
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    SecondsToHMS(s, hours, minutes, seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", hours, minutes, seconds);
    return text;
}
