#pragma once

#include "audio/FrameSource.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// Another source read ahead on a thread of its own: its frames decoded (and resampled) while
// the reader mixes the frames before them, handed over in order through a ring of kBlocks
// blocks of kBlockFrames frames (memory stays bounded: about two seconds). The reader sees what
// reading the source itself gives: the same frames, the same failure after the same frames,
// the same count delivered. Only for a source whose ContinueAlone changes nothing
// (KeepsFramesOnContinue): the frames are read before the reader says where it continues.
class AheadSource final : public FrameSource
{
public:
    static constexpr size_t kBlockFrames = 8192;
    static constexpr size_t kBlocks = 12;

    explicit AheadSource(std::unique_ptr<FrameSource> source);
    ~AheadSource() override;
    AheadSource(const AheadSource&) = delete;
    AheadSource& operator=(const AheadSource&) = delete;

    uint64_t GetFrameCount() const override { return m_nFrames; }
    SourceError Read(Frame* dst, size_t n) override;
    void ContinueAlone() override {}
    bool KeepsFramesOnContinue() const override { return true; }
    // As of the frames read so far, block by block.
    uint64_t GetConcealedPackets() const override { return m_nConcealed; }

private:
    // What one read of the source gave.
    struct Block
    {
        std::vector<Frame> frames;
        size_t count = 0; // frames read before any failure
        SourceError error = SourceError::None;
        SourceFailure failure;
        uint64_t concealed = 0;
    };

    void Decode(const std::stop_token& stop);

    std::unique_ptr<FrameSource> m_source; // read by the decoding thread alone
    const uint64_t m_nFrames;
    std::vector<Block> m_blocks;
    std::mutex m_mutex;
    std::condition_variable_any m_filled;  // a block was read, or the last one
    std::condition_variable_any m_emptied; // the reader gave a block back
    size_t m_nHead = 0;                    // the block the reader takes from
    size_t m_nFull = 0;                    // blocks read and not yet given back
    bool m_bDone = false;                  // the decoding thread reads no more

    // The reader's own.
    size_t m_nAt = 0;                        // next frame of the head block
    SourceError m_error = SourceError::None; // the failure reached: every later read gives it
    uint64_t m_nConcealed = 0;

    std::jthread m_thread; // last: stopped and joined first
};
