#include "engine/model/PlaylistEntry.h"
#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace {

TEST(PlaylistEntry, TextIsTheLengthThenTwoSpacesAndTheTitle)
{
    EXPECT_EQ(MakeEntryText(205, "Song"), "[00:03:25]  Song");
    EXPECT_EQ(MakeEntryText(0, ""), "[00:00:00]  ");
    EXPECT_EQ(MakeEntryText(100 * 3600 + 1, "Long"), "[100:00:01]  Long");
}

TEST(PlaylistEntry, TitleIsTheNameWithoutFolderAndExtension)
{
    fixture::TempDir dir;
    EXPECT_EQ(FileTitleFromPath(dir.Write("My Song.wav", {1, 2, 3})), "My Song");
    EXPECT_EQ(FileTitleFromPath(dir.Write("take.2.wav", {1})), "take.2");
    EXPECT_EQ(FileTitleFromPath(dir.Write("noext", {1})), "noext");
    EXPECT_EQ(FileTitleFromPath(dir.Path("missing.wav")), "");
}

TEST(PlaylistEntry, ReadEntryValidatesAndDropsTheLastSecondsFraction)
{
    fixture::TempDir dir;
    // 3.5 s at 22050 Hz, 16-bit mono.
    const std::vector<int> samples(22050 * 7 / 2, 100);
    const std::string path = dir.Write("Song.wav", fixture::BuildWav(1, 22050, 16, samples));
    PlaylistEntry entry;
    ASSERT_EQ(ReadEntry(path, entry).error, SourceError::None);
    EXPECT_EQ(entry.seconds, 3);
    EXPECT_EQ(entry.frames, 22050u * 7);
    EXPECT_EQ(entry.Text(), "[00:00:03]  Song");
    EXPECT_EQ(entry.path, path);

    PlaylistEntry refused;
    EXPECT_EQ(ReadEntry(dir.Write("bad.wav", {'R', 'I', 'F', 'F'}), refused).error,
              SourceError::NotAudio);
    EXPECT_EQ(ReadEntry(dir.Path("missing.wav"), refused).error, SourceError::NotFound);
}

// Files the WAV reader does not take are decoded: their length is the frames they
// really give at 44100 Hz, counted by decoding where the header only estimates it.
TEST(PlaylistEntry, DecodedFilesHaveTheirRealLength)
{
    fixture::TempDir dir;
    const struct
    {
        const char* name;
        fixture::AudioFormat format;
        int inputFrames;
        uint32_t frames;
    } cases[] = {
        {"Rate.wav", {"wav", "pcm_s16le", 48000}, 48000 * 5 / 2, 44100 * 5 / 2},
        {"Song.mp3", {"mp3", "libmp3lame"}, 44100 * 5 / 2, 44100 * 5 / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path(c.name);
        ASSERT_EQ(fixture::EncodeAudio(path, c.format,
                                       fixture::ToneSamples(c.inputFrames, 2, c.format.rate)),
                  "");
        PlaylistEntry entry;
        ASSERT_EQ(ReadEntry(path, entry).error, SourceError::None);
        EXPECT_EQ(entry.frames, c.frames);
        EXPECT_EQ(entry.seconds, 2);
    }
}

// A batch is read as one by one, each entry in its place, the counts by decoding side by side,
// the progress the whole batch's; a refusal to go on cancels the counts, and a refused file
// keeps its reason.
TEST(PlaylistEntry, ReadEntriesGivesEachFileWhatReadEntryGives)
{
    fixture::TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.Path("count" + std::to_string(i) + ".mp3"));
        ASSERT_EQ(fixture::EncodeAudio(paths.back(),
                                       {"mp3", "libmp3lame", 44100, 2, nullptr, "write_xing=0"},
                                       fixture::ToneSamples(44100 * (i + 1) / 2, 2, 44100)),
                  "");
    }
    paths.insert(paths.begin() + 2, dir.Path("missing.ogg"));
    std::vector<PlaylistEntry> entries;
    std::mutex seenLock;
    std::map<std::thread::id, std::vector<double>> seen; // by the thread that reported it
    const std::vector<SourceFailure> failures = ReadEntries(paths, entries, [&](double fraction) {
        const std::lock_guard lock(seenLock);
        seen[std::this_thread::get_id()].push_back(fraction);
        return true;
    });
    // The batch's fraction: it never goes back on a thread as the thread's next file starts,
    // and reaches the whole once every file, the missing one too, is read.
    double most = 0;
    for (const auto& [thread, fractions] : seen) {
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_GE(fractions.front(), 0.0);
        most = std::max(most, fractions.back());
    }
    EXPECT_EQ(most, 1.0);
    ASSERT_EQ(failures.size(), paths.size());
    ASSERT_EQ(entries.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        PlaylistEntry alone;
        EXPECT_EQ(failures[i].error, ReadEntry(paths[i], alone).error);
        EXPECT_EQ(entries[i].frames, alone.frames);
        EXPECT_EQ(entries[i].Text(), alone.Text());
    }
    EXPECT_EQ(failures[2].error, SourceError::NotFound);
    EXPECT_GT(entries[3].frames, entries[1].frames);

    const std::vector<SourceFailure> stopped =
        ReadEntries(paths, entries, [](double) { return false; });
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i != 2) {
            EXPECT_EQ(stopped[i].error, SourceError::Cancelled);
        }
    }
}

// A header that claims 4 hours over 2 seconds of data: the entry is as long as the data.
TEST(PlaylistEntry, FileCutShortShowsItsRealLength)
{
    fixture::TempDir dir;
    fixture::Bytes wav = fixture::BuildWav(1, 11025, 8, std::vector<int>(11025 * 2, 128));
    const uint32_t claimed = 11025u * 4 * 3600;
    for (int k = 0; k < 4; ++k)
        wav[40 + k] = static_cast<uint8_t>(claimed >> (8 * k));
    PlaylistEntry entry;
    ASSERT_EQ(ReadEntry(dir.Write("Cut.wav", wav), entry).error, SourceError::None);
    EXPECT_EQ(entry.Text(), "[00:00:02]  Cut");
    EXPECT_EQ(entry.frames, 2u * 44100u);
}

} // namespace
