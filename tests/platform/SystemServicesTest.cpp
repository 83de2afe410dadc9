/*
 * Checks that IsSameFile matches existing files across "..", symlinks and different names, and
 * rejects other or missing files. It checks that NamesSameFile also matches paths to files not yet
 * written, including through a directory symlink. It also checks that free space, the executable's
 * folder and the wall clock give plausible values.
 */
#include "platform/SystemServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(SystemServices, SameFileFollowsLinksAndDifferentSpellings)
{
    const fs::path dir = fs::temp_directory_path() / "velmira_same_file_test";
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.wav") << "a";
    std::ofstream(dir / "b.wav") << "b";
    // Removes any link left by an earlier run, since create_symlink throws if the name exists.
    fs::remove(dir / "link.wav");
    fs::create_symlink(dir / "a.wav", dir / "link.wav");

    EXPECT_TRUE(IsSameFile((dir / "a.wav").string(), (dir / "sub" / ".." / "a.wav").string()));
    EXPECT_TRUE(IsSameFile((dir / "a.wav").string(), (dir / "link.wav").string()));
    EXPECT_FALSE(IsSameFile((dir / "a.wav").string(), (dir / "b.wav").string()));
    EXPECT_FALSE(IsSameFile((dir / "a.wav").string(), (dir / "missing.wav").string()));

    // A file not yet written is named the same by the same path however it is spelt.
    fs::remove(dir / "linked");
    fs::create_directory_symlink(dir / "sub", dir / "linked");
    const auto names = [&dir](const fs::path& a, const fs::path& b) {
        return NamesSameFile((dir / a).string(), (dir / b).string());
    };
    EXPECT_TRUE(names("link.wav", "a.wav"));
    EXPECT_TRUE(names("new.wav", "sub/../new.wav"));
    EXPECT_TRUE(names("sub/new.wav", "linked/new.wav"));
    // The same name in two folders is two files.
    EXPECT_FALSE(names("new.wav", "sub/new.wav"));
    EXPECT_FALSE(names("a.wav", "b.wav"));
    // Two empty paths do not name the same file.
    EXPECT_FALSE(NamesSameFile("", ""));
    fs::remove_all(dir);
}

TEST(SystemServices, FreeSpaceAndExecutableFolder)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFreeDiskBytes(".", bytes));
    EXPECT_GT(bytes, 0u);
    // A missing folder gives false rather than a size.
    EXPECT_FALSE(GetFreeDiskBytes("/no/such/folder/anywhere", bytes));
    EXPECT_TRUE(fs::is_directory(GetExecutableDir()));
    EXPECT_GT(WallClockSeconds(), 1700000000);
}
