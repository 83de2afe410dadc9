/*
 * Picks the writer for an output's extension and gathers frames in a fixed block that goes to the
 * subclass's WriteBlock when full or drained. A failed write leaves the block full and the failure
 * flag set, so every later write fails at once until ResetBlock clears both.
 */
#include "audio/OutputSink.h"

#include "audio/EncoderSink.h"
#include "audio/FlacSink.h"
#include "audio/OutputFormat.h"
#include "audio/WavSink.h"

#include <algorithm>

std::unique_ptr<OutputSink> OutputSink::ForPath(const std::string& path,
                                                std::optional<double> quality, int threads)
{
    const OutputFormat* format = OutputFormat::ForName(path);
    if (format == nullptr || format->codec == OutputCodec::Wav)
        return std::make_unique<WavSink>();
    if (format->codec == OutputCodec::Flac)
        return std::make_unique<FlacSink>();
    return std::make_unique<EncoderSink>(*format, quality.value_or(format->quality.defaultValue),
                                         threads);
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
        // Takes only what fits in the block: with 1000 gathered and 100 given, 24 are taken now,
        // the full block is drained on the next pass, then the other 76 are taken.
        const size_t take = std::min(n - done, kBlockFrames - m_nFill);
        std::copy_n(frames + done, take, m_block + m_nFill);
        m_nFill += take;
        done += take;
    }
    return done;
}

int OutputSink::WriteFloatFrames(const float* samples, size_t n)
{
    // The gathered 16-bit frames are written first, so the float frames follow them in order.
    if (Drain() != 0)
        return 1;
    if (n != 0 && WriteFloatBlock(samples, n) != 0) {
        // As Drain leaves a failed output: every later frame fails at once.
        m_bFailed = true;
        m_nFill = kBlockFrames;
        return 1;
    }
    return 0;
}

void OutputSink::ResetBlock()
{
    m_nFill = 0;
    m_bFailed = false;
}
