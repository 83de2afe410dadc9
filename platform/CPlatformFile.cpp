/*
 * Wraps one POSIX descriptor for buffered binary I/O with advisory locking. OpenRead and Create
 * both go through OpenLocked, which opens, checks the file's kind, locks, truncates and then
 * switches back to blocking mode; OpenStandardOutput only duplicates descriptor 1. A reader keeps
 * its own position and serves bytes from a read-ahead window in m_pBuffer, refilled with pread, so
 * Seek on a reader makes no system call. A writer fills the same buffer through the inline Write,
 * and WriteThrough, Flush and Close drain it with WriteAll. Any write failure goes through
 * FailWrites, which keeps later writes failing until KeepBytes or Close.
 */
#include "platform/CPlatformFile.h"

#include "platform/FileError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Regular files only when reading: a directory cannot be read, and a device or pipe
// may never end or block forever.
bool IsReadable(const struct stat& info)
{
    return S_ISREG(info.st_mode);
}

// Writing also accepts character devices (/dev/null as a sink); pipes would block and
// a block device is never an output file.
bool IsWritable(const struct stat& info)
{
    return S_ISREG(info.st_mode) || S_ISCHR(info.st_mode);
}

} // namespace

CPlatformFile::~CPlatformFile()
{
    Close();
}

int CPlatformFile::OpenLocked(const std::string& path, int flags, int lockKind)
{
    // Close comes first so that reopening an open object flushes it and releases the earlier
    // descriptor and its lock.
    Close();
    m_nError = 0;
    // Non-blocking open: opening a pipe must not wait for its other end.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A link where none is followed is no regular file.
        m_nError = errno == ELOOP && (flags & O_NOFOLLOW) ? file_error::kNotRegularFile : errno;
        return 1;
    }
    struct stat info
    {
    };
    // Only OpenRead passes O_RDONLY; O_ACCMODE isolates the access mode from the other flags.
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    int error = 0;
    // The chain stops at the first failing step, so truncation happens only after the lock is
    // held. O_NONBLOCK is cleared last, so later reads and writes block normally. With LOCK_NB,
    // flock fails with EWOULDBLOCK instead of waiting for another holder.
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!(reading ? IsReadable(info) : IsWritable(info)))
        error = file_error::kNotRegularFile;
    // Devices are shared by every process on the machine: only regular files are locked.
    else if (S_ISREG(info.st_mode) && ::flock(fd, lockKind | LOCK_NB) != 0)
        error = errno;
    else if (!reading && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        error = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    // On failure the descriptor is closed, which also drops any lock it took, and m_fd stays -1.
    if (error != 0) {
        ::close(fd);
        m_nError = error;
        return 1;
    }
    // The buffer is allocated once per object and kept across Close, so later opens reuse it.
    if (!m_pBuffer)
        m_pBuffer = std::make_unique<uint8_t[]>(kBufferSize);
    m_fd = fd;
    return 0;
}

int CPlatformFile::OpenRead(const std::string& path, bool followLinks)
{
    if (OpenLocked(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), LOCK_SH) != 0)
        return 1;
    // A reader starts at offset 0 with an empty read-ahead window.
    m_nPosition = 0;
    m_nAheadStart = 0;
    m_nAheadLength = 0;
    return 0;
}

int CPlatformFile::Create(const std::string& path)
{
    // Truncated only once the exclusive lock is held, so a file still being read by
    // another CPlatformFile is never cut short.
    if (OpenLocked(path, O_WRONLY | O_CREAT, LOCK_EX) != 0)
        return 1;
    // A nonzero m_nSpace turns on the inline Write fast path. Readers keep 0, so their Write calls
    // reach WriteThrough, which returns 1.
    m_bWriting = true;
    m_nBuffered = 0;
    m_nSpace = kBufferSize;
    return 0;
}

int CPlatformFile::OpenStandardOutput()
{
    Close();
    m_nError = 0;
    // The duplicate is numbered 3 or above, so closing it never closes descriptor 1 itself. It is
    // not locked, truncated or checked for its kind.
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        m_nError = errno;
        return 1;
    }
    if (!m_pBuffer)
        m_pBuffer = std::make_unique<uint8_t[]>(kBufferSize);
    m_fd = fd;
    m_bWriting = true;
    m_nBuffered = 0;
    m_nSpace = kBufferSize;
    return 0;
}

int64_t CPlatformFile::GetSize() const
{
    struct stat info
    {
    };
    // On a writer, st_size leaves out bytes still waiting in the buffer.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int CPlatformFile::KeepBytes(int64_t length)
{
    if (m_fd < 0 || !m_bWriting)
        return 1;
    // The sticky error and the buffered bytes are dropped first. For example, KeepBytes(1000) cuts
    // the file to 1000 bytes, and the next Write lands at offset 1000.
    m_bWriteError = false;
    m_nBuffered = 0;
    m_nSpace = kBufferSize;
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0 ||
        ::lseek(m_fd, static_cast<off_t>(length), SEEK_SET) != length) {
        FailWrites(errno);
        return 1;
    }
    return 0;
}

int64_t CPlatformFile::Seek(int64_t offset, SeekFrom from)
{
    if (m_fd < 0)
        return -1;
    if (m_bWriting) {
        // Buffered bytes must reach the file before the offset moves, or they would land at the
        // new position.
        if (Flush() != 0)
            return -1;
        const off_t position = ::lseek(m_fd, static_cast<off_t>(offset),
                                       from == SeekFrom::Begin ? SEEK_SET : SEEK_CUR);
        if (position < 0) {
            m_nError = errno;
            return -1;
        }
        return static_cast<int64_t>(position);
    }
    // A reader only moves its logical position, so seeking past the end is allowed and the next
    // Read returns 0. For example, at position 100, Seek(-150, Current) gives -50, returns -1 and
    // leaves the position at 100.
    int64_t position = offset;
    if (from == SeekFrom::Current && __builtin_add_overflow(m_nPosition, offset, &position))
        return -1;
    if (position < 0)
        return -1;
    m_nPosition = position;
    return position;
}

int64_t CPlatformFile::Read(void* buffer, int64_t n)
{
    if (m_fd < 0 || m_bWriting || n < 0)
        return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < n) {
        // This is where the position falls inside the window; it is negative after a seek back.
        // For example, with a window starting at 4096 and the position at 5000, copying starts at
        // buffer[904].
        const int64_t ahead = m_nPosition - m_nAheadStart;
        if (ahead >= 0 && ahead < m_nAheadLength) {
            const int64_t take = std::min(n - total, m_nAheadLength - ahead);
            std::memcpy(out + total, m_pBuffer.get() + ahead, static_cast<size_t>(take));
            total += take;
            m_nPosition += take;
            continue;
        }
        // Large reads go straight into the caller's buffer.
        const bool direct = n - total >= static_cast<int64_t>(kBufferSize);
        const int64_t got = direct ? ReadAt(out + total, n - total, m_nPosition)
                                   : ReadAt(m_pBuffer.get(), kBufferSize, m_nPosition);
        // An error returns -1 even when part of the request was already copied and m_nPosition has
        // moved past it.
        if (got < 0)
            return -1;
        // End of file: the loop ends and the short total is returned.
        if (got == 0)
            break;
        if (direct) {
            total += got;
            m_nPosition += got;
        } else {
            m_nAheadStart = m_nPosition;
            m_nAheadLength = got;
        }
    }
    return total;
}

// Up to n bytes from the file at position, fewer only at its end; -1 on an error.
int64_t CPlatformFile::ReadAt(uint8_t* out, int64_t n, int64_t position)
{
    // The clamp keeps position + total within int64_t. For example, at position INT64_MAX - 10, at
    // most 10 bytes are asked for.
    n = std::min(n, INT64_MAX - position);
    int64_t total = 0;
    while (total < n) {
        // pread reads at an explicit offset and leaves the descriptor's offset alone. Short reads
        // loop until n bytes or end of file.
        const ssize_t got = ::pread(m_fd, out + total, static_cast<size_t>(n - total),
                                    static_cast<off_t>(position + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_nError = errno;
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// 0, or the errno value of the write that failed.
int CPlatformFile::WriteAll(const uint8_t* data, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(m_fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        // A zero-byte write for a nonzero request is reported as EIO so that the loop cannot spin
        // forever.
        if (put == 0)
            return EIO;
        data += put;
        n -= static_cast<size_t>(put);
    }
    return 0;
}

void CPlatformFile::FailWrites(int error)
{
    // With m_nSpace at 0, every Write goes to WriteThrough, which returns 1 while m_bWriteError is
    // set.
    m_bWriteError = true;
    m_nError = error;
    m_nBuffered = 0;
    m_nSpace = 0;
}

int CPlatformFile::WriteThrough(const void* data, size_t n)
{
    if (!m_bWriting || m_bWriteError)
        return 1;
    if (n == 0)
        return 0;
    // The bytes do not fit the room left, so the buffer is emptied first to keep the output in
    // order. For example, with 10 bytes free, writing 100 flushes and then buffers the 100.
    if (Flush() != 0)
        return 1;
    if (n < kBufferSize) {
        std::memcpy(m_pBuffer.get(), data, n);
        m_nBuffered = n;
        m_nSpace = kBufferSize - n;
        return 0;
    }
    // A request of at least kBufferSize bytes bypasses the buffer and is written straight from the
    // caller's data.
    if (const int error = WriteAll(static_cast<const uint8_t*>(data), n); error != 0) {
        FailWrites(error);
        return 1;
    }
    return 0;
}

int CPlatformFile::Flush()
{
    if (m_bWriteError)
        return 1;
    if (m_nBuffered == 0)
        return 0;
    if (const int error = WriteAll(m_pBuffer.get(), m_nBuffered); error != 0) {
        FailWrites(error);
        return 1;
    }
    m_nBuffered = 0;
    m_nSpace = kBufferSize;
    return 0;
}

int CPlatformFile::Close()
{
    if (m_fd < 0)
        return 0;
    // The descriptor is closed even when the flush fails, and that flush failure stays in the
    // result.
    int result = Flush();
    // EINTR from close is not reported as a failure.
    if (::close(m_fd) != 0 && errno != EINTR) {
        m_nError = errno;
        result = 1;
    }
    // All state goes back to closed, but m_pBuffer is kept for the next open.
    m_fd = -1;
    m_bWriting = false;
    m_bWriteError = false;
    m_nBuffered = 0;
    m_nSpace = 0;
    m_nPosition = 0;
    m_nAheadStart = 0;
    m_nAheadLength = 0;
    return result;
}
