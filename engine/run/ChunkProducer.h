#pragma once

#include "engine/run/MixProducer.h"
#include "engine/run/RenderChunk.h"
#include "engine/run/RenderWorkers.h"

#include <cstdint>
#include <memory>

// A pass made in chunks: the run's thread reads the music into the chunks of a ring, a pool
// of workers mixes them, and the run's thread writes them in order as they are done, telling
// the progress as the one-thread run tells it.
class ChunkProducer : public MixProducer
{
public:
    // Frames of one chunk (about 1.5 s), and chunks per worker in the ring: one rendered, one
    // waiting.
    static constexpr uint32_t kChunkFrames = 65536;
    static constexpr int kChunksPerWorker = 2;

    // The workers' threads and the ring stand before the pass begins.
    explicit ChunkProducer(const Parts& parts);

    void BeganPart() override;
    // Reads the music of the next frames into the chunk being filled: up to the chunk's end,
    // the next joint or the pass's end.
    Outcome Produce() override;
    // The frames read before a failure are written as the one-thread run writes them.
    Outcome Finish() override;

private:
    bool ReadsAhead() const override { return true; }
    Outcome TakeWindow(uint32_t frames) override;

    RenderChunk& FillingChunk();
    Outcome SubmitChunk();
    Outcome WriteChunk(uint64_t n);

    // An excerpt's music before its first chunk.
    std::unique_ptr<RenderChunk> m_pWindow;
    RenderWorkers m_workers;
    uint64_t m_nFilling = 0; // the chunk being filled
    uint64_t m_nWritten = 0; // chunks written
    uint32_t m_nQueued = 0;  // output frames read into chunks
    bool m_bGap = false;     // a chunk was left unrendered: nothing after it is written
};
