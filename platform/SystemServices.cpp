/*
 * Small, independent wrappers over POSIX calls, /proc and std::filesystem. The only state they
 * keep is ProcessStartMark's boot id, which is read once per process.
 */
#include "platform/SystemServices.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>

int64_t WallClockSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool GetFreeDiskBytes(const std::string& path, uint64_t& bytes)
{
    struct statvfs info
    {
    };
    if (::statvfs(path.c_str(), &info) != 0)
        return false;
    // f_bfree counts blocks reserved for the superuser too, multiplied by the fragment size.
    bytes = static_cast<uint64_t>(info.f_bfree) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

std::string GetExecutableDir()
{
    char buffer[PATH_MAX];
    // readlink does not add a terminating null, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // An executable in the root folder gives "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool NamesSameFile(const std::string& a, const std::string& b)
{
    if (IsSameFile(a, b))
        return true;
    // An empty path returns false here, before weakly_canonical can see it.
    if (a.empty() || b.empty())
        return false;
    std::error_code errorA;
    std::error_code errorB;
    // weakly_canonical resolves the existing part of the path and lexically normalises the rest.
    // For example, "out/../mix.wav" and "mix.wav" compare equal before either exists.
    const std::filesystem::path fullA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path fullB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && fullA == fullB;
}

void OpenMissingStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only descriptors that fcntl reports as EBADF (not open) are filled.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor: this one, as those below are open.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // If the lowest free descriptor turned out to be another number, that extra descriptor is
        // closed again.
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

std::string GetStateDir()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is ignored, as the XDG rules require.
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/velmira";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/velmira";
    return std::string();
}

int64_t CurrentProcessId()
{
    return ::getpid();
}

std::string ProcessStartMark(int64_t pid)
{
    // pid_t is an int, so ids outside 1..INT_MAX cannot name a process.
    if (pid <= 0 || pid > INT_MAX)
        return {};
    std::string stat;
    if (!std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat)) {
        // No /proc: whether the id is taken is all there is to know. Signal 0 only checks:
        // EPERM means the process exists under another user.
        const bool exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
        // "running" is given only when /proc itself is absent. With /proc present, a missing stat
        // file means no such process, and the result is empty.
        return exists && !std::filesystem::exists("/proc/self/stat") ? "running" : "";
    }
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields
    // are counted from its last ')'. The state is field 3, the start time (clock ticks
    // since the boot) field 22.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return "running";
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    std::string state;
    std::string started;
    // After the last ')', the first field is field 3 (the state), so counting starts there.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 3)
            state = field;
        if (number == 22)
            started = field;
    }
    // Z is a zombie and X is a dead process; both count as ended.
    if (state == "Z" || state == "X")
        return {};
    // The boot id is read once per process, and the static initialisation is safe across threads.
    static const std::string boot = [] {
        std::string id;
        std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), id);
        return id;
    }();
    // For example, a boot id B and start time 12345 give "B/12345".
    return started.empty() ? "running" : boot + "/" + started;
}
