#pragma once

#include "engine/run/RenderChunk.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LevelGain;

// A pool of threads rendering the chunks of one mix. One thread (the run's) fills the chunks
// in order, submits them and takes them back in the same order; the workers render whichever
// is next. The chunks are a ring: chunk n lives in slot n % slots, so at most `slots` chunks
// are between filling and writing, and nothing is allocated once the pool stands.
class RenderWorkers
{
public:
    // goOn is asked by every worker every RenderChunk::kCheckFrames frames, from several
    // threads at once; false stops the pool.
    RenderWorkers(int threads, int slots, uint32_t chunkFrames, const LevelGain& gain,
                  uint32_t totalFrames, std::function<bool()> goOn);
    ~RenderWorkers();
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;

    // Most workers a run takes, and as many as the machine has cores (at least 1).
    static constexpr int kMaxThreads = 64;
    static int DefaultThreads();

    int Slots() const { return static_cast<int>(m_chunks.size()); }
    RenderChunk& Chunk(uint64_t n) { return *m_chunks[n % m_chunks.size()]; }
    // Hands chunk n, the one after the last submitted, to the workers.
    void Submit(uint64_t n);
    // Waits until chunk n (submitted) is rendered, or, once the pool is stopped, until no
    // worker renders it any more. True when all its frames are rendered.
    bool WaitFor(uint64_t n);
    bool IsRendered(uint64_t n);
    // Every worker stops at its next check; chunks not yet taken stay unrendered.
    void Stop();
    bool IsStopped();

private:
    enum class State
    {
        Filling,
        Queued,
        Rendering,
        Rendered,
    };

    void Work();

    std::vector<std::unique_ptr<RenderChunk>> m_chunks;
    std::vector<State> m_states; // by slot
    const LevelGain& m_gain;
    uint32_t m_nTotalFrames;
    std::function<bool()> m_goOn;
    std::mutex m_mutex;
    std::condition_variable m_work;     // a chunk was submitted, or the pool stops
    std::condition_variable m_rendered; // a worker let go of a chunk
    uint64_t m_nSubmitted = 0;
    uint64_t m_nTaken = 0;
    bool m_bStopped = false;
    bool m_bClosing = false;
    std::vector<std::thread> m_threads;
};
