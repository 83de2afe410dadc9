/*
 * Checks that LoadString returns the text stored for a number and the text named by a resource
 * constant, and that an unknown number, zero included, gives an empty string.
 */
#include "engine/text/StringTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringTable, LooksUpTextsByNumber)
{
    EXPECT_STREQ(LoadString(61580), "Select a name for the output file.");
    EXPECT_STREQ(LoadString(IDS_CANNOT_OPEN_INPUT), "Cannot open input file: ");
    // The message is stored across two adjacent numbers and read as their concatenation.
    const std::string invalid = std::string(LoadString(61567)) + LoadString(61568);
    EXPECT_EQ(invalid.find("Velmira Mixer cannot recognize"), 0u);
    EXPECT_NE(invalid.find("- MP3, AAC/M4A, Ogg Vorbis, Opus"), std::string::npos);
}

TEST(StringTable, UnknownNumberGivesEmptyText)
{
    EXPECT_STREQ(LoadString(61569), "");
    EXPECT_STREQ(LoadString(0), "");
}
