#include "platform/TempFile.h"

#include "platform/FileError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;

// Bytes of the target's name kept in the temporary name, so that the dot, the suffix
// and the name together stay within the 255 bytes a file name may have.
constexpr size_t kNameBytesKept = 200;

std::string ResolveLink(const std::string& target)
{
    struct stat info
    {
    };
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    char resolved[PATH_MAX];
    return ::realpath(target.c_str(), resolved) != nullptr ? std::string(resolved) : target;
}

// A hidden name beside the target: "." + its name + "." + six random characters.
std::string TempNameFor(const std::string& target, std::mt19937& random)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > kNameBytesKept) {
        size_t cut = kNameBytesKept;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kChars[random() % (sizeof kChars - 1)];
    return folder + "." + name + "." + suffix;
}

bool SameInode(int fd, const std::string& path, bool followLinks)
{
    struct stat byFd
    {
    };
    struct stat byPath
    {
    };
    const int found = followLinks ? ::stat(path.c_str(), &byPath) : ::lstat(path.c_str(), &byPath);
    return ::fstat(fd, &byFd) == 0 && found == 0 && byFd.st_dev == byPath.st_dev &&
           byFd.st_ino == byPath.st_ino;
}

} // namespace

TempFile::~TempFile()
{
    Remove();
}

int TempFile::Create(const std::string& target, bool followLinks)
{
    Remove();
    m_bFollowLinks = followLinks;
    m_target = followLinks ? ResolveLink(target) : target;
    const int noFollow = followLinks ? 0 : O_NOFOLLOW;
    struct stat info
    {
    };
    // A few rounds at most: another program may create or replace the target between
    // the steps below.
    for (int attempt = 0; attempt < 8 && m_lockFd < 0; ++attempt) {
        const int found =
            followLinks ? ::stat(m_target.c_str(), &info) : ::lstat(m_target.c_str(), &info);
        if (found == 0 && S_ISLNK(info.st_mode)) {
            // Not followed: the link itself is replaced, whatever it points to stays.
            if (::unlink(m_target.c_str()) != 0 && errno != ENOENT)
                return errno;
            continue;
        }
        if (found == 0) {
            if (S_ISDIR(info.st_mode))
                return EISDIR;
            if (!S_ISREG(info.st_mode))
                return file_error::kNotRegularFile;
        }
        m_bCreatedTarget = false;
        int fd = ::open(m_target.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            m_bCreatedTarget = true;
        } else if (errno == EEXIST) {
            fd = ::open(m_target.c_str(), kOpenFlags | O_NONBLOCK | noFollow);
            if (fd < 0 && (errno == ENOENT || (errno == ELOOP && !followLinks)))
                continue;
        }
        if (fd < 0)
            return errno;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return file_error::kNotRegularFile;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        // A run that finished just now may have renamed its file over the target.
        if (SameInode(fd, m_target, followLinks))
            m_lockFd = fd;
        else
            ::close(fd);
    }
    if (m_lockFd < 0)
        return EWOULDBLOCK;

    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = TempNameFor(m_target, random);
        const int fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            const int error = errno;
            Remove();
            return error;
        }
        if (!m_bCreatedTarget)
            ::fchmod(fd, info.st_mode & 07777);
        ::close(fd);
        m_path = path;
        return 0;
    }
    Remove();
    return EEXIST;
}

int TempFile::RenameOverTarget()
{
    if (m_path.empty())
        return ENOENT;
    // The data reaches the disk before the name does: after a power cut the target holds
    // the old file or the whole new one, never an empty one.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced && syncError != EINVAL)
        return syncError;
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        return errno;
    m_path.clear();
    m_bCreatedTarget = false;
    Release();
    return 0;
}

void TempFile::Remove()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    if (m_bCreatedTarget && m_lockFd >= 0 && SameInode(m_lockFd, m_target, m_bFollowLinks)) {
        struct stat info
        {
        };
        if (::fstat(m_lockFd, &info) == 0 && info.st_size == 0)
            ::unlink(m_target.c_str());
    }
    m_bCreatedTarget = false;
    Release();
}

void TempFile::Release()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}
