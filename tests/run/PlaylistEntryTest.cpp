/*
 * Checks playlist entries: the "[hh:mm:ss]  title" text, titles taken from file names, and
 * ReadEntry, which returns 0 and fills the entry for a valid WAV, and 1 for a broken, missing or
 * refused one.
 */
#include "engine/PlaylistEntry.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaylistEntry, TextIsTheLengthThenTwoSpacesAndTheTitle)
{
    EXPECT_EQ(MakeEntryText(205, "Song"), "[00:03:25]  Song");
    EXPECT_EQ(MakeEntryText(0, ""), "[00:00:00]  ");
    // Hours are not capped at two digits: 360001 seconds reads 100:00:01.
    EXPECT_EQ(MakeEntryText(100 * 3600 + 1, "Long"), "[100:00:01]  Long");
}

TEST(PlaylistEntry, TitleIsTheNameWithoutFolderAndExtension)
{
    fixture::TempDir dir;
    EXPECT_EQ(FileTitleFromPath(dir.Write("My Song.wav", {1, 2, 3})), "My Song");
    EXPECT_EQ(FileTitleFromPath(dir.Write("take.2.wav", {1})), "take.2");
    EXPECT_EQ(FileTitleFromPath(dir.Write("noext", {1})), "noext");
    // A file that does not exist gives an empty title rather than its name.
    EXPECT_EQ(FileTitleFromPath(dir.Path("missing.wav")), "");
}

TEST(PlaylistEntry, ReadEntryValidatesAndDropsTheLastSecondsFraction)
{
    fixture::TempDir dir;
    // 3.5 s at 22050 Hz, 16-bit mono.
    const std::vector<int> samples(22050 * 7 / 2, 100);
    const std::string path = dir.Write("Song.wav", fixture::BuildWav(1, 22050, 16, samples));
    PlaylistEntry entry;
    ASSERT_EQ(ReadEntry(path, entry), 0);
    EXPECT_EQ(entry.seconds, 3);
    EXPECT_EQ(entry.Text(), "[00:00:03]  Song");
    EXPECT_EQ(entry.path, path);

    PlaylistEntry refused;
    EXPECT_EQ(ReadEntry(dir.Write("bad.wav", {'R', 'I', 'F', 'F'}), refused), 1);
    EXPECT_EQ(ReadEntry(dir.Path("missing.wav"), refused), 1);
    // A well-formed stereo WAV at 48000 Hz is refused as well.
    EXPECT_EQ(ReadEntry(dir.Write("rate.wav", fixture::BuildWav(2, 48000, 16, {1, 2})), refused),
              1);
}

} // namespace
