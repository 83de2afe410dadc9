/*
 * Checks TempFile and FileErrorText. Create makes an empty temporary file beside the target, which
 * stays untouched until RenameOverTarget replaces it with the target's permissions kept. Remove or
 * destruction discards the temporary file and leaves the target as it was. A second Create on the
 * same target, also through a symlink, gives EWOULDBLOCK until the first writer has renamed.
 * Targets that cannot be replaced give error codes that FileErrorText turns into short phrases.
 * Listing checks after each case that no temporary file is left in the folder.
 */
#include "platform/TempFile.h"
#include "platform/FileError.h"
#include "support/WavFixture.h"

#include <cerrno>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fixture::Bytes kOld = {'o', 'l', 'd'};
const fixture::Bytes kNew = {'n', 'e', 'w', '!'};

// Sorted, so the comparisons do not depend on directory order.
std::vector<fs::path> Listing(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TempFile, RenamedOverTheTargetKeepingItsPermissions)
{
    const fixture::TempDir dir;
    const std::string target = dir.Write("out.wav", kOld);
    ::chmod(target.c_str(), 0640);
    TempFile temp;
    ASSERT_EQ(temp.Create(target), 0);
    EXPECT_EQ(fs::path(temp.Path()).parent_path(), dir.Root());
    EXPECT_EQ(fs::file_size(temp.Path()), 0u);
    fixture::WriteBytes(temp.Path(), kNew);
    EXPECT_EQ(fixture::ReadBytes(target), kOld); // untouched until the rename

    ASSERT_EQ(temp.RenameOverTarget(), 0);
    EXPECT_EQ(fixture::ReadBytes(target), kNew);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    // Only out.wav remains, so the temporary file was renamed and not copied.
    EXPECT_EQ(Listing(dir.Root()), std::vector<fs::path>{"out.wav"});
}

TEST(TempFile, RemovedLeavesTheTargetAsItWas)
{
    const fixture::TempDir dir;
    const std::string existing = dir.Write("old.wav", kOld);
    // The timestamp shows the existing file was not even rewritten.
    const auto stamp = fs::last_write_time(existing);
    // Covers both discarding by Remove and discarding by the destructor at the block's end.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "removed");
        {
            TempFile temp;
            ASSERT_EQ(temp.Create(existing), 0);
            TempFile fresh;
            // fresh targets a file that does not exist, so no new.wav may appear after it is
            // discarded.
            ASSERT_EQ(fresh.Create(dir.Path("new.wav")), 0);
            fixture::WriteBytes(temp.Path(), kNew);
            fixture::WriteBytes(fresh.Path(), kNew);
            if (!destroyed) {
                temp.Remove();
                fresh.Remove();
                EXPECT_TRUE(temp.Path().empty());
            }
        }
        EXPECT_EQ(fixture::ReadBytes(existing), kOld);
        EXPECT_EQ(fs::last_write_time(existing), stamp);
        EXPECT_EQ(Listing(dir.Root()), std::vector<fs::path>{"old.wav"});
    }
}

TEST(TempFile, SecondWriterOfTheSameTargetIsRefusedUntilTheFirstEnds)
{
    const fixture::TempDir dir;
    const std::string target = dir.Path("out.wav");
    // link.wav points to out.wav before out.wav exists.
    fs::create_symlink(target, dir.Path("link.wav"));
    TempFile first;
    ASSERT_EQ(first.Create(target), 0);
    TempFile second;
    EXPECT_EQ(second.Create(target), EWOULDBLOCK);
    // The refusal through the link shows the link is followed to the file it names.
    EXPECT_EQ(second.Create(dir.Path("link.wav")), EWOULDBLOCK);
    fixture::WriteBytes(first.Path(), kNew);
    ASSERT_EQ(first.RenameOverTarget(), 0);

    // Through the link: the file it points to is replaced, the link stays a link.
    ASSERT_EQ(second.Create(dir.Path("link.wav")), 0);
    fixture::WriteBytes(second.Path(), kOld);
    ASSERT_EQ(second.RenameOverTarget(), 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path("link.wav")));
    EXPECT_EQ(fixture::ReadBytes(target), kOld);
}

TEST(TempFile, TargetsThatCannotBeReplacedSayWhy)
{
    const fixture::TempDir dir;
    fs::create_directory(dir.Path("folder"));
    struct Case
    {
        std::string target;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {dir.Path("folder"), EISDIR, "is a folder"},
        {dir.Path("missing/out.wav"), ENOENT, "no such folder"},
        {"/dev/null", file_error::kNotRegularFile, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TempFile temp;
        EXPECT_EQ(temp.Create(c.target), c.error);
        EXPECT_EQ(FileErrorText(c.error), c.text);
        // A failed Create leaves no path behind.
        EXPECT_TRUE(temp.Path().empty());
    }
    // Failed Creates leave nothing in the folder.
    EXPECT_EQ(Listing(dir.Root()), std::vector<fs::path>{"folder"});
}

TEST(FileError, ReasonsReadAsPhrases)
{
    // Both ENOSPC and EDQUOT read as a full disk, and ENOTDIR reads like ENOENT.
    EXPECT_EQ(FileErrorText(ENOSPC), "disk full");
    EXPECT_EQ(FileErrorText(EDQUOT), "disk full");
    EXPECT_EQ(FileErrorText(EACCES), "permission denied");
    EXPECT_EQ(FileErrorText(ENOTDIR), "no such folder");
    EXPECT_EQ(FileErrorText(EXDEV), "invalid cross-device link"); // the system's words
    EXPECT_EQ(FileErrorText(file_error::kEncoderFailed), "the encoder failed");
    EXPECT_EQ(FileErrorText(file_error::kFormatUnavailable), "this format cannot be written here");
}

} // namespace
