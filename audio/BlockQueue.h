#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

// A bounded ring of blocks of interleaved stereo float samples between one writing thread
// and one reading thread. The blocks are allocated once: handing a block on allocates
// nothing. The writer waits while every block is full, the reader while every block is
// empty.
class BlockQueue
{
public:
    BlockQueue(size_t blocks, size_t framesPerBlock);
    BlockQueue(const BlockQueue&) = delete;
    BlockQueue& operator=(const BlockQueue&) = delete;

    size_t FramesPerBlock() const { return m_nFramesPerBlock; }

    // Writer: the next block to fill (room for FramesPerBlock frames), once one is free;
    // null once the reader has stopped.
    float* BeginPush();
    // Hands the block on, holding `frames` frames.
    void EndPush(size_t frames);
    // No more blocks: the reader takes those queued, then sees the end.
    void Close();

    // Reader: the next full block and its frames, once there is one; null at the end.
    const float* BeginPop(size_t& frames);
    // Gives the block back to the writer.
    void EndPop();
    // The reader takes no more blocks: a waiting writer and every later BeginPush get null.
    void Stop();

    // Empty and open again, for a new stream; neither thread may be using the queue.
    void Reset();

private:
    const size_t m_nBlocks;
    const size_t m_nFramesPerBlock;
    std::unique_ptr<float[]> m_pSamples;
    std::unique_ptr<size_t[]> m_pFrames;
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_emptied;
    size_t m_nHead = 0;  // the next block to read
    size_t m_nCount = 0; // full blocks
    bool m_bClosed = false;
    bool m_bStopped = false;
};
