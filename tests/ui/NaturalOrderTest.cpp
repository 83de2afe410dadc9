/*
 * Checks NaturalLess on pairs of names, where runs of digits compare as whole numbers of any
 * length, letter case is ignored, and equal numbers written differently still get a fixed order.
 * Checks SortNaturally on full paths, where earlier folders decide before file names.
 */
#include "ui/NaturalOrder.h"

#include <gtest/gtest.h>

namespace {

TEST(NaturalOrder, NumbersCountAsNumbersAndCaseIsIgnored)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // Each case gives the expected result of NaturalLess(a, b); several cases are also checked
    // with a and b swapped.
    const Case cases[] = {
        {"track2", "track10", true},
        {"track10", "track2", false},
        {"track9.ogg", "track10.ogg", true},
        {"Track2", "track10", true}, // case aside
        {"a", "B", true},
        {"track", "track1", true}, // the shorter first
        {"2 Part", "10 part", true},
        {"disc1 track12", "disc2 track1", true},
        {"track02", "track2", true}, // equal numbers: a fixed order, not a tie
        {"track2", "track02", false},
        {"track 99999999999999999999", "track 100000000000000000000", true}, // beyond 64 bits
        {"same", "same", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;

    // The paths are compared whole, so everything in /m/a comes before /m/b, and within a folder
    // track1, Track2 and track10 follow their numbers.
    QStringList paths = {"/m/b/track1.ogg", "/m/a/track10.ogg", "/m/a/Track2.ogg",
                         "/m/a/track1.ogg"};
    SortNaturally(paths);
    EXPECT_EQ(paths, QStringList({"/m/a/track1.ogg", "/m/a/Track2.ogg", "/m/a/track10.ogg",
                                  "/m/b/track1.ogg"}));
}

} // namespace
