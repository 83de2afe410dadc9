/*
 * Holds one scratch file per object, made at construction in /dev/shm when that folder exists and
 * is writable, otherwise in the system's temporary folder, and unlinked on destruction. If
 * creation fails the path stays empty and every Write returns false. Write truncates the file and
 * writes all the bytes, so each input replaces the last.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

// One scratch file per process, in memory when /dev/shm is there, rewritten per input.
class ScratchFile
{
public:
    ScratchFile()
    {
        const std::filesystem::path folder =
            std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "velmira_fuzz_XXXXXX").string();
        // mkstemp fills in the X's in place and creates the file exclusively. The descriptor is
        // closed at once because each Write reopens the file.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
        }
    }
    ~ScratchFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // Copies are deleted so that only one object unlinks the path.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool Write(const uint8_t* data, size_t size) const
    {
        if (m_path.empty())
            return false;
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = true;
        // write may put fewer bytes than asked, so the loop advances. A result of 0 or -1 ends it
        // with ok false.
        while (ok && size > 0) {
            const ssize_t put = ::write(fd, data, size);
            ok = put > 0;
            if (ok) {
                data += put;
                size -= static_cast<size_t>(put);
            }
        }
        // A failed close also counts as a failed write.
        return ::close(fd) == 0 && ok;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
