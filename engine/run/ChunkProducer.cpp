#include "engine/run/ChunkProducer.h"

#include "engine/run/RunProgress.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/MixMusic.h"

#include <algorithm>

ChunkProducer::ChunkProducer(const Parts& parts)
    : MixProducer(parts), m_workers(parts.params.jobs, parts.params.jobs * kChunksPerWorker + 1,
                                    kChunkFrames, parts.gain, parts.params.totalFrames,
                                    [&progress = parts.progress] { return progress.GoOn(); })
{
}

MixProducer::Outcome ChunkProducer::TakeWindow(uint32_t frames)
{
    MixMusic& music = m_parts.music;
    m_pWindow = std::make_unique<RenderChunk>(LevelFollower::kSlots);
    m_pWindow->Begin(0, m_tone, nullptr,
                     {0, music.Entry(), music.FrameInEntry(), music.EntryFrames()});
    for (uint32_t read = 0; read < frames;) {
        const uint32_t n = music.Read(m_pWindow->Tail(), frames - read);
        if (n == 0)
            return Outcome::MusicFailed;
        m_pWindow->Appended(n);
        read += n;
    }
    return Outcome::Going;
}

void ChunkProducer::BeganPart()
{
    FillingChunk().BeginEntry(m_parts.music.Entry(), m_parts.music.EntryFrames());
}

RenderChunk& ChunkProducer::FillingChunk()
{
    RenderChunk& chunk = m_workers.Chunk(m_nFilling);
    if (!chunk.IsBegun()) {
        const MixMusic& music = m_parts.music;
        const RenderChunk* previous =
            m_nFilling > 0 ? &m_workers.Chunk(m_nFilling - 1) : m_pWindow.get();
        chunk.Begin(m_parts.pass.first + m_nQueued, m_tone, previous,
                    {0, music.Entry(), music.FrameInEntry(), music.EntryFrames()});
    }
    return chunk;
}

MixProducer::Outcome ChunkProducer::Produce()
{
    MixMusic& music = m_parts.music;
    Pass& pass = m_parts.pass;
    RenderChunk& chunk = FillingChunk();
    const int i = music.Entry();
    const uint32_t first = music.FrameInEntry();
    const uint32_t n = music.Read(chunk.Tail(), std::min(chunk.Room(), pass.frames - m_nQueued));
    // The first figures go out as the first frames are read, as early as the one-thread run
    // shows them: nothing is written yet either way.
    if (m_nQueued == 0 && n > 0)
        m_parts.progress.Check(pass.written, i, first, music.EntryFrames());
    chunk.Appended(n);
    m_nQueued += n;
    // After a failed read the frames before the failing one still go out, as with one job.
    if (music.Failed())
        return Outcome::MusicFailed;
    if (m_nQueued >= pass.frames)
        pass.going = false;
    return chunk.IsFull() ? SubmitChunk() : Outcome::Going;
}

MixProducer::Outcome ChunkProducer::SubmitChunk()
{
    m_tone.Skip(m_workers.Chunk(m_nFilling).Count());
    m_workers.Submit(m_nFilling++);
    // The workers ask the host as they render, so a stop comes after frames were rendered
    // (the reader is held only by the ring).
    if (m_workers.IsStopped()) {
        m_parts.pass.going = false;
        return Outcome::Going;
    }
    // Whatever is rendered goes out at once; with every chunk taken, the oldest is waited for.
    const auto slots = static_cast<uint64_t>(m_workers.Slots());
    while (m_nWritten < m_nFilling && !m_bGap &&
           (m_nFilling - m_nWritten == slots || m_workers.IsRendered(m_nWritten)))
        if (const Outcome outcome = WriteChunk(m_nWritten); outcome != Outcome::Going)
            return outcome;
    return Outcome::Going;
}

MixProducer::Outcome ChunkProducer::WriteChunk(uint64_t n)
{
    Pass& pass = m_parts.pass;
    const bool whole = m_workers.WaitFor(n);
    RenderChunk& chunk = m_workers.Chunk(n);
    const uint32_t count = chunk.Rendered();
    const Frame* out = chunk.Outputs();
    constexpr uint32_t kEvery = RunProgress::kEvery;
    uint32_t k = 0;
    while (k < count) {
        // Written in stretches that end on the frames whose number (but the first) is a
        // multiple of kEvery, where the progress is looked at.
        const uint32_t toCheck =
            pass.written % kEvery == 0 && pass.written != 0 ? 0 : kEvery - pass.written % kEvery;
        const uint32_t stretch = std::min(count - k, toCheck + 1);
        const size_t written = Write(out + k, stretch);
        if (written < stretch) {
            pass.written += static_cast<uint32_t>(written);
            m_workers.Stop();
            m_bGap = true;
            pass.going = false;
            return Outcome::WriteFailed;
        }
        k += stretch;
        pass.written += stretch - 1;
        if (pass.written % kEvery == 0 && pass.written != 0) {
            const RenderChunk::Mark& mark = chunk.MarkOf(k - 1);
            m_parts.progress.Check(pass.written, mark.entry,
                                   mark.frameInEntry + (k - 1 - mark.offset), mark.entryFrames);
        }
        pass.written += 1;
    }
    chunk.Release();
    ++m_nWritten;
    // Stopped: every frame up to the first one not rendered is kept, nothing after it.
    if (!whole) {
        m_bGap = true;
        pass.going = false;
    }
    return Outcome::Going;
}

MixProducer::Outcome ChunkProducer::Finish()
{
    if (m_workers.Chunk(m_nFilling).IsBegun())
        m_workers.Submit(m_nFilling++);
    while (m_nWritten < m_nFilling && !m_bGap)
        if (const Outcome outcome = WriteChunk(m_nWritten); outcome != Outcome::Going)
            return outcome;
    return Outcome::Going;
}
