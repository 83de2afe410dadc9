/*
 * A decoding thread fills a ring of blocks from the wrapped source, and Read drains the ring in
 * order on the caller's thread. The mutex guards only the head index, the full count and the done
 * flag. The decoder writes only the block after the full ones and the reader copies only from the
 * head block, so no block is used by both sides at once. Each block records its frame count, error
 * and failure. The reader therefore takes on the failure only after delivering the frames read
 * before it.
 */
#include "audio/AheadSource.h"

#include <algorithm>

AheadSource::AheadSource(std::unique_ptr<FrameSource> source)
    : m_source(std::move(source)), m_nFrames(m_source->GetFrameCount()), m_blocks(kBlocks)
{
    for (Block& block : m_blocks)
        block.frames.resize(kBlockFrames);
    m_thread = std::jthread([this](std::stop_token stop) { Decode(stop); });
}

AheadSource::~AheadSource()
{
    // Only asks for the stop; the stop token wakes the decoder's wait on m_emptied, and the
    // jthread member's destructor joins it.
    m_thread.request_stop();
}

void AheadSource::Decode(const std::stop_token& stop)
{
    // Past its length a source gives silence: only its frames are read here.
    uint64_t left = m_nFrames;
    while (left > 0) {
        size_t tail = 0;
        {
            std::unique_lock lock(m_mutex);
            // The wait returns false when a stop is requested, which ends the thread without
            // filling another block.
            if (!m_emptied.wait(lock, stop, [this] { return m_nFull < kBlocks; }))
                return;
            tail = (m_nHead + m_nFull) % kBlocks;
        }
        // The reader touches only the blocks between the head and the full ones.
        Block& block = m_blocks[tail];
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, left));
        const uint64_t before = m_source->GetDelivered();
        block.error = m_source->Read(block.frames.data(), n);
        // On failure only the frames the source counted as delivered during this read are kept:
        // asking 8192 while GetDelivered goes from 16384 to 19000 gives a count of 2616.
        block.count = block.error == SourceError::None
                          ? n
                          : static_cast<size_t>(m_source->GetDelivered() - before);
        block.failure = m_source->GetFailure();
        block.concealed = m_source->GetConcealedPackets();
        left -= n;
        const std::lock_guard lock(m_mutex);
        ++m_nFull;
        // An error or the last frames end decoding; m_bDone lets a reader waiting on m_filled see
        // that nothing more will come.
        if (block.error != SourceError::None || left == 0)
            m_bDone = true;
        m_filled.notify_one();
        if (m_bDone)
            return;
    }
    const std::lock_guard lock(m_mutex);
    m_bDone = true;
    m_filled.notify_one();
}

SourceError AheadSource::Read(Frame* dst, size_t n)
{
    for (size_t i = 0; i < n;) {
        // Once an error is reached or every frame is delivered, the rest of dst is silence and
        // each later Read returns the same value, None at the end.
        if (m_error != SourceError::None || m_nDelivered >= m_nFrames) {
            std::fill(dst + i, dst + n, Frame{});
            return m_error;
        }
        {
            std::unique_lock lock(m_mutex);
            m_filled.wait(lock, [this] { return m_nFull > 0 || m_bDone; });
            if (m_nFull == 0) { // cannot be, with frames left: silence, as past the end
                std::fill(dst + i, dst + n, Frame{});
                return SourceError::None;
            }
        }
        Block& block = m_blocks[m_nHead];
        const size_t take = std::min(n - i, block.count - m_nAt);
        std::copy_n(block.frames.begin() + static_cast<std::ptrdiff_t>(m_nAt), take, dst + i);
        m_nAt += take;
        i += take;
        m_nDelivered += take;
        if (m_nAt < block.count)
            continue;
        // The block's concealed count and error take effect only after all its frames are copied,
        // matching what reading the source directly would report.
        m_nConcealed = block.concealed;
        if (block.error != SourceError::None) {
            m_error = block.error;
            m_failure = block.failure;
        }
        m_nAt = 0;
        const std::lock_guard lock(m_mutex);
        m_nHead = (m_nHead + 1) % kBlocks;
        --m_nFull;
        m_emptied.notify_one();
    }
    return SourceError::None;
}
