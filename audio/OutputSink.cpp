#include "audio/OutputSink.h"

#include "audio/FlacSink.h"
#include "audio/WavSink.h"

#include <algorithm>
#include <cctype>

bool OutputSink::IsFlacName(const std::string& path)
{
    static constexpr char kExtension[] = ".flac";
    constexpr size_t length = sizeof kExtension - 1;
    return path.size() >= length &&
           std::equal(path.end() - length, path.end(), kExtension, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::unique_ptr<OutputSink> OutputSink::ForPath(const std::string& path)
{
    if (IsFlacName(path))
        return std::make_unique<FlacSink>();
    return std::make_unique<WavSink>();
}

int OutputSink::Drain()
{
    if (m_bFailed)
        return 1;
    if (m_nFill != 0 && WriteBlock(m_block, m_nFill) != 0) {
        // Left full, so that every later frame comes back here and fails at once.
        m_bFailed = true;
        return 1;
    }
    m_nFill = 0;
    return 0;
}

size_t OutputSink::WriteFrames(const Frame* frames, size_t n)
{
    size_t done = 0;
    while (done < n) {
        if (m_nFill == kBlockFrames && Drain() != 0)
            return done;
        const size_t take = std::min(n - done, kBlockFrames - m_nFill);
        std::copy_n(frames + done, take, m_block + m_nFill);
        m_nFill += take;
        done += take;
    }
    return done;
}

void OutputSink::ResetBlock()
{
    m_nFill = 0;
    m_bFailed = false;
}
