/*
 * Runs MusicEnvelope on a jthread for each request and posts its levels back to this object's
 * thread as queued calls. Each posting carries the generation that was current when its request
 * began. Request and Cancel raise the generation and move the running thread to m_stopped without
 * joining it. OnLevels drops stale postings and, on a final result, releases the retired threads.
 * The cache is captured as a shared_ptr, so a retired thread keeps it alive.
 */
#include "ui/graph/EnvelopeWorker.h"

#include "engine/measure/MusicEnvelope.h"

#include <optional>
#include <utility>

EnvelopeWorker::EnvelopeWorker(QObject* parent) : QObject(parent)
{
}

EnvelopeWorker::~EnvelopeWorker()
{
    m_worker.request_stop();
    for (std::jthread& worker : m_stopped)
        worker.request_stop();
    // Only the latest thread is joined here. Clearing m_stopped joins the retired ones, since a
    // jthread's destructor does.
    if (m_worker.joinable())
        m_worker.join();
    m_stopped.clear();
}

void EnvelopeWorker::Request(const std::vector<PlaylistEntry>& entries, int fadeSeconds,
                             int columns)
{
    const uint64_t generation = ++m_generation;
    Retire();
    m_worker = std::jthread([this, entries, fadeSeconds, columns, generation,
                             cache = m_cache](std::stop_token stop) {
        // Handed to the window's thread; dropped there if the worker is gone by then.
        const auto post = [this, generation](const std::vector<int>& levels, bool final) {
            QMetaObject::invokeMethod(
                this, [this, generation, levels, final] { OnLevels(generation, levels, final); },
                Qt::QueuedConnection);
        };
        const std::optional<std::vector<int>> levels =
            MusicEnvelope(entries, fadeSeconds, columns, stop, cache.get(),
                          [&post](const std::vector<int>& early) { post(early, false); });
        if (levels)
            post(*levels, true);
    });
}

bool EnvelopeWorker::Cancel()
{
    ++m_generation;
    const bool working = m_worker.joinable();
    Retire();
    return working;
}

void EnvelopeWorker::OnLevels(uint64_t generation, const std::vector<int>& levels, bool final)
{
    if (generation != m_generation)
        return;
    // Stopped threads end at their next block, if they have not already.
    if (final)
        m_stopped.clear();
    emit LevelsReady(levels, final);
}

void EnvelopeWorker::Retire()
{
    if (!m_worker.joinable())
        return;
    m_worker.request_stop();
    m_stopped.push_back(std::move(m_worker));
}
