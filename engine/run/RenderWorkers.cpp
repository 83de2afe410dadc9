/*
 * A pool of threads renders chunks held in a fixed ring of slots. The caller fills slot n % slots
 * and submits it; workers take submissions in order, marking each slot Rendering and then
 * Rendered. WaitFor blocks until a slot is done or the run has stopped. One mutex guards the
 * states and counters: m_work wakes workers and m_rendered wakes waiters. A false answer from the
 * caller's goOn stops the whole pool.
 */
#include "engine/run/RenderWorkers.h"

#include "engine/sound/LevelFollower.h"

#include <algorithm>

RenderWorkers::RenderWorkers(int threads, int slots, uint32_t chunkFrames, const LevelGain& gain,
                             uint32_t totalFrames, std::function<bool()> goOn)
    : m_states(static_cast<size_t>(slots), State::Filling), m_gain(gain),
      m_nTotalFrames(totalFrames), m_goOn(std::move(goOn))
{
    for (int s = 0; s < slots; ++s)
        m_chunks.push_back(std::make_unique<RenderChunk>(chunkFrames));
    for (int t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { Work(); });
}

int RenderWorkers::DefaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown; one thread is used then, otherwise
    // at most kMaxThreads.
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
}

RenderWorkers::~RenderWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        // Closing ends each worker's loop; stopping makes goOn answer false, so a render under way
        // ends at its next check and join returns.
        m_bStopped = true;
        m_bClosing = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void RenderWorkers::Submit(uint64_t n)
{
    {
        const std::lock_guard lock(m_mutex);
        m_states[n % m_states.size()] = State::Queued;
        // Workers take every number below m_nSubmitted in order, so submissions are expected in
        // order.
        m_nSubmitted = n + 1;
    }
    m_work.notify_one();
}

bool RenderWorkers::WaitFor(uint64_t n)
{
    const size_t slot = n % m_states.size();
    std::unique_lock lock(m_mutex);
    m_rendered.wait(lock, [&] {
        return m_states[slot] == State::Rendered ||
               (m_bStopped && m_states[slot] != State::Rendering);
    });
    // Reports success only for a complete render; a render cut short by goOn leaves Rendered()
    // below Count().
    return m_states[slot] == State::Rendered &&
           m_chunks[slot]->Rendered() == m_chunks[slot]->Count();
}

bool RenderWorkers::IsRendered(uint64_t n)
{
    const std::lock_guard lock(m_mutex);
    return m_states[n % m_states.size()] == State::Rendered;
}

void RenderWorkers::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStopped = true;
    }
    m_rendered.notify_all();
}

bool RenderWorkers::IsStopped()
{
    const std::lock_guard lock(m_mutex);
    return m_bStopped;
}

void RenderWorkers::Work()
{
    LevelFollower level;
    const std::function<bool()> goOn = [this] {
        {
            const std::lock_guard lock(m_mutex);
            if (m_bStopped)
                return false;
        }
        if (m_goOn())
            return true;
        // The host's refusal stops every worker and wakes every waiter.
        Stop();
        return false;
    };
    std::unique_lock lock(m_mutex);
    while (true) {
        // A stop leaves queued chunks untaken, while closing is honoured even when stopped.
        m_work.wait(lock, [&] { return m_bClosing || (!m_bStopped && m_nTaken < m_nSubmitted); });
        if (m_bClosing)
            return;
        const size_t slot = m_nTaken++ % m_states.size();
        m_states[slot] = State::Rendering;
        // The lock is dropped while rendering, so submits, waits and the other workers go on
        // meanwhile.
        lock.unlock();
        m_chunks[slot]->Render(level, m_gain, m_nTotalFrames, goOn);
        lock.lock();
        m_states[slot] = State::Rendered;
        m_rendered.notify_all();
    }
}
