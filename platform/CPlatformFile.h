#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// A small binary file: shared reading with writers shut out, or exclusive writing.
// Sharing is enforced with advisory locks (flock), which every CPlatformFile honours:
// readers hold a shared lock, the writer an exclusive one. One buffer serves as
// read-ahead or as write-behind, so that small reads and writes cost no system call.
// Results follow the file layer's convention: 0 for success, 1 for failure; GetError
// tells why the last operation failed.
class CPlatformFile
{
public:
    enum class SeekFrom
    {
        Begin,
        Current
    };

    // Bytes moved by one system call at most when reading ahead or writing out.
    static constexpr size_t kBufferSize = 64 * 1024;

    CPlatformFile() = default;
    ~CPlatformFile();
    CPlatformFile(const CPlatformFile&) = delete;
    CPlatformFile& operator=(const CPlatformFile&) = delete;

    // Opens an existing regular file for reading; fails for directories, devices and
    // pipes, and while any writer holds the file. Without followLinks a symbolic link
    // fails too (file_error::kNotRegularFile) instead of opening the file it points to.
    int OpenRead(const std::string& path, bool followLinks = true);
    // Creates the file, or cuts an existing one to length 0, for writing; fails while any
    // reader or writer holds it. Character devices (/dev/null) are accepted as sinks.
    int Create(const std::string& path);
    // Writes to the program's standard output (a duplicate of descriptor 1, not locked).
    // Seek fails there when it is a pipe.
    int OpenStandardOutput();

    // The new position from the start of the file, or -1 on failure (the position then
    // stays). Pending output is written first.
    int64_t Seek(int64_t offset, SeekFrom from);
    // Bytes read into buffer: n, fewer at the end of the file, or -1 on an error.
    int64_t Read(void* buffer, int64_t n);

    // Appends n bytes at the current position. Returns 1 once any write to this file has
    // failed (the state is sticky until the file is closed), else 0.
    int Write(const void* data, size_t n)
    {
        if (n != 0 && n <= m_nSpace) {
            std::memcpy(m_pBuffer.get() + m_nBuffered, data, n);
            m_nBuffered += n;
            m_nSpace -= n;
            return 0;
        }
        return WriteThrough(data, n);
    }
    // Hands all buffered output to the system; 1 when it cannot be written.
    int Flush();
    // Writes what is buffered and closes. 0, or 1 when buffered bytes could not be written
    // or the system reports an error on close. Nothing happens when the file is not open.
    int Close();

    // The length of the open file in bytes, or -1.
    int64_t GetSize() const;
    // After a failed write: forgets the error and the bytes still buffered, so that the
    // bytes that did reach the file can be kept; then sets the file's length (cutting
    // it) and positions at its end. 1 when that fails.
    int KeepBytes(int64_t length);

    bool IsOpen() const { return m_fd >= 0; }
    bool HasWriteError() const { return m_bWriteError; }
    // Why the last failure happened: an errno value or a file_error code (FileError.h);
    // 0 when nothing failed since the file was opened.
    int GetError() const { return m_nError; }

private:
    int OpenLocked(const std::string& path, int flags, int lockKind);
    int64_t ReadAt(uint8_t* out, int64_t n, int64_t position);
    int WriteThrough(const void* data, size_t n);
    int WriteAll(const uint8_t* data, size_t n);
    void FailWrites(int error);

    int m_fd = -1;
    bool m_bWriting = false;
    bool m_bWriteError = false;
    int m_nError = 0;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    // Reading: the file position, and the file bytes [m_nAheadStart, + m_nAheadLength)
    // held in m_pBuffer.
    int64_t m_nPosition = 0;
    int64_t m_nAheadStart = 0;
    int64_t m_nAheadLength = 0;
    // Writing: bytes waiting in m_pBuffer, and the room left (0 unless the file is open
    // for writing without error).
    size_t m_nBuffered = 0;
    size_t m_nSpace = 0;
};
