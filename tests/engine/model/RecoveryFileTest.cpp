#include "engine/model/RecoveryFile.h"
#include "platform/SystemServices.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

MixDocument SmallMix(const fixture::TempDir& dir)
{
    MixDocument mix;
    mix.playlist = {dir.Path("a.wav")};
    mix.settings.beatMode = BeatMode::Slider;
    return mix;
}

bool Listed(const std::string& stateDir, const std::string& path)
{
    const std::vector<std::string> found = OrphanedRecoveryFiles(stateDir);
    return std::find(found.begin(), found.end(), path) != found.end();
}

// A child that waits until its pipe closes, then ends without being waited for: a zombie.
class Child
{
public:
    Child()
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            char byte;
            while (::read(fds[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        m_write = fds[1];
    }
    ~Child()
    {
        End();
        ::waitpid(m_pid, nullptr, 0);
    }
    // Ends the child and waits until it is a zombie, without reaping it.
    void End()
    {
        if (m_write < 0)
            return;
        ::close(m_write);
        m_write = -1;
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_write = -1;
};

// A run is told by its id and its start: a file stays hidden while the process that wrote it
// runs, and is offered once it has ended (even while it is a zombie) or when another process
// (a later start, another boot) holds its id.
TEST(RecoveryFile, OwnerIsTheProcessThatWroteItNotItsIdAlone)
{
    const fixture::TempDir dir;
    const std::string stateDir = dir.Path("state");
    const MixDocument mix = SmallMix(dir);
    std::string error;

    Child child;
    const std::string childs = RecoveryFilePath(stateDir, child.Pid());
    ASSERT_TRUE(WriteRecoveryFile(childs, mix, {child.Pid(), 1700000000, ""}, error)) << error;
    EXPECT_FALSE(Listed(stateDir, childs));
    child.End();
    EXPECT_TRUE(Listed(stateDir, childs));

    // The parent runs, but it is not the run that wrote these.
    const std::string reused = RecoveryFilePath(stateDir, ::getppid());
    RecoveryInfo info{::getppid(), 1700000000, "", "another-boot/12345"};
    ASSERT_TRUE(WriteRecoveryFile(reused, mix, info, error)) << error;
    EXPECT_TRUE(Listed(stateDir, reused));
    info.started.clear(); // the parent's own mark
    ASSERT_TRUE(WriteRecoveryFile(reused, mix, info, error)) << error;
    EXPECT_FALSE(Listed(stateDir, reused));
    RecoveryInfo read;
    MixDocument readMix;
    ASSERT_TRUE(ReadRecoveryFile(reused, readMix, read, error)) << error;
    EXPECT_EQ(read.started, ProcessStartMark(::getppid()));
    EXPECT_FALSE(read.started.empty());

    // An older program's file, without a mark, belongs to any live process with its id.
    nlohmann::json json = nlohmann::json::parse(fixture::ReadBytes(reused));
    json["recovery"].erase("started");
    const std::string text = json.dump();
    fixture::WriteBytes(reused, fixture::Bytes(text.begin(), text.end()));
    EXPECT_FALSE(Listed(stateDir, reused));
}

// The file is written as a mix file is, never through a link; what lies under a recovery
// file's name is read only when it is a regular file of a mix file's size, without blocking,
// and listed all the same so that it is told of.
TEST(RecoveryFile, WrittenAndReadWithoutTrustingWhatLiesThere)
{
    const fixture::TempDir dir;
    const std::string stateDir = dir.Path("state");
    fs::create_directories(stateDir);
    const MixDocument mix = SmallMix(dir);
    std::string error;

    const std::string victim = dir.Write("victim.txt", {'k', 'e', 'e', 'p'});
    const std::string linked = RecoveryFilePath(stateDir, 2147483646);
    fs::create_symlink(victim, linked);
    ASSERT_TRUE(WriteRecoveryFile(linked, mix, {2147483646, 1700000000, ""}, error)) << error;
    EXPECT_EQ(fixture::ReadBytes(victim), (fixture::Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(linked)));
    MixDocument read;
    RecoveryInfo info;
    ASSERT_TRUE(ReadRecoveryFile(linked, read, info, error)) << error;
    EXPECT_EQ(read, mix);

    struct Case
    {
        const char* what;
        int64_t pid;
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe", 2147483640, "not a regular file"},
        {"a link to a device", 2147483641, "not a regular file"},
        {"a link to a mix", 2147483642, "not a regular file"},
        {"a huge file", 2147483643, "too large for a mix file"},
        {"a folder", 2147483644, "is a folder"},
    };
    const std::string path0 = RecoveryFilePath(stateDir, cases[0].pid);
    ASSERT_EQ(::mkfifo(path0.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", RecoveryFilePath(stateDir, cases[1].pid));
    fs::create_symlink(linked, RecoveryFilePath(stateDir, cases[2].pid));
    fs::resize_file(dir.Write("huge", {}), 17 * 1024 * 1024);
    fs::rename(dir.Path("huge"), RecoveryFilePath(stateDir, cases[3].pid));
    fs::create_directory(RecoveryFilePath(stateDir, cases[4].pid));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = RecoveryFilePath(stateDir, c.pid);
        EXPECT_TRUE(Listed(stateDir, path));
        EXPECT_FALSE(ReadRecoveryFile(path, read, info, error));
        EXPECT_EQ(error, path + ": " + c.reason);
    }
}

// A time no calendar shows reads as the file's last change.
TEST(RecoveryFile, SavedAtBeyondTheCalendarReadsAsTheFilesTime)
{
    const fixture::TempDir dir;
    const std::string path = RecoveryFilePath(dir.Path("state"), 2147483646);
    const MixDocument mix = SmallMix(dir);
    std::string error;
    for (const int64_t savedAt : {int64_t{1700000000}, int64_t{0}, int64_t{INT64_MAX},
                                  int64_t{INT64_MIN}, int64_t{-1}, int64_t{253402300800}}) {
        SCOPED_TRACE(savedAt);
        ASSERT_TRUE(WriteRecoveryFile(path, mix, {2147483646, savedAt, ""}, error)) << error;
        MixDocument read;
        RecoveryInfo info;
        ASSERT_TRUE(ReadRecoveryFile(path, read, info, error)) << error;
        if (savedAt >= 0 && savedAt < 253402300800)
            EXPECT_EQ(info.savedAt, savedAt);
        else
            EXPECT_NEAR(static_cast<double>(info.savedAt), static_cast<double>(WallClockSeconds()),
                        5.0);
    }
}

} // namespace
