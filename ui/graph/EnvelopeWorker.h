#pragma once

#include "engine/measure/EnvelopeCache.h"
#include "engine/model/PlaylistEntry.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// Works out the music's level over a whole mix (MusicEnvelope) on a thread of its own, for the
// curve editor. Only the latest request's results arrive (LevelsReady, on the window's thread);
// a request, a cancel or the worker's end asks the work before it to stop without waiting for
// it. The levels of the music's parts worked out so far are kept across requests.
class EnvelopeWorker : public QObject
{
    Q_OBJECT

public:
    explicit EnvelopeWorker(QObject* parent = nullptr);
    // Stops every thread; waits for the one still working on the latest request.
    ~EnvelopeWorker() override;

    EnvelopeWorker(const EnvelopeWorker&) = delete;
    EnvelopeWorker& operator=(const EnvelopeWorker&) = delete;

    // Starts working out the level of this music for columns columns.
    void Request(const std::vector<PlaylistEntry>& entries, int fadeSeconds, int columns);
    // The result on its way is dropped; true when a thread was still working for it.
    bool Cancel();

signals:
    // The levels for the latest request (0 .. 32768 a column): first, when something still
    // has to be read, right but for the cross-fades still being read (final false); then the
    // final levels.
    void LevelsReady(const std::vector<int>& levels, bool final);

private:
    void OnLevels(uint64_t generation, const std::vector<int>& levels, bool final);
    // Asks the current thread to stop and keeps it until a result comes, so that nothing waits
    // for it.
    void Retire();

    uint64_t m_generation = 0; // counts requests and cancels: a result of an older one is dropped
    // Shared with the threads, which may outlive a request.
    std::shared_ptr<EnvelopeCache> m_cache = std::make_shared<EnvelopeCache>();
    std::jthread m_worker;
    std::vector<std::jthread> m_stopped; // asked to stop, joined when a result comes
};
