/*
 * One lock covers the head index, the full count and the closed and stopped flags. The sample
 * memory is used outside the lock, since the writer only touches the block after the full ones and
 * the reader only the head block. Each Begin call waits on its condition variable. Each End call
 * moves the count under the lock and wakes the other side, so each thread pairs every Begin with
 * its End.
 */
#include "audio/BlockQueue.h"

BlockQueue::BlockQueue(size_t blocks, size_t framesPerBlock)
    : m_nBlocks(blocks), m_nFramesPerBlock(framesPerBlock),
      m_pSamples(std::make_unique<float[]>(blocks * framesPerBlock * 2)),
      m_pFrames(std::make_unique<size_t[]>(blocks))
{
}

float* BlockQueue::BeginPush()
{
    std::unique_lock lock(m_mutex);
    m_emptied.wait(lock, [this] { return m_bStopped || m_nCount < m_nBlocks; });
    if (m_bStopped)
        return nullptr;
    const size_t tail = (m_nHead + m_nCount) % m_nBlocks;
    return m_pSamples.get() + tail * m_nFramesPerBlock * 2;
}

void BlockQueue::EndPush(size_t frames)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pFrames[(m_nHead + m_nCount) % m_nBlocks] = frames;
        ++m_nCount;
    }
    m_filled.notify_one();
}

void BlockQueue::Close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    m_filled.notify_one();
}

const float* BlockQueue::BeginPop(size_t& frames)
{
    std::unique_lock lock(m_mutex);
    m_filled.wait(lock, [this] { return m_bStopped || m_bClosed || m_nCount > 0; });
    // After Close the reader still drains the queued blocks; null comes once none is left, or at
    // once after Stop.
    if (m_bStopped || m_nCount == 0)
        return nullptr;
    frames = m_pFrames[m_nHead];
    return m_pSamples.get() + m_nHead * m_nFramesPerBlock * 2;
}

void BlockQueue::EndPop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_nHead = (m_nHead + 1) % m_nBlocks;
        --m_nCount;
    }
    m_emptied.notify_one();
}

void BlockQueue::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStopped = true;
    }
    m_emptied.notify_one();
    m_filled.notify_one();
}

void BlockQueue::Reset()
{
    const std::lock_guard lock(m_mutex);
    m_nHead = 0;
    m_nCount = 0;
    m_bClosed = false;
    m_bStopped = false;
}
