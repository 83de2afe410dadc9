#pragma once

#include "audio/OutputFormat.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVPacket;

// Encodes a stream in fixed segments on several threads at once and hands the packets on
// in the stream's order, as one encoder would. Segment k holds the codec frames that code
// the mix's frames [k L, (k + 1) L), L being the format's segment length; its encoder is
// fed from the format's pre-roll before that (so that its state has settled where the
// segment begins) to its tail after it (so that its last frames are coded as in a running
// stream), and only the segment's own packets are kept. The segment length is the format's,
// never the number of threads, so every number of threads makes the same packets.
//
// The packets' time stamps count the codec's samples from the mix's first frame less the
// encoder's delay, as one encoder's do. Only the stream's first packet carries the delay,
// only the last segment's the padding at its end. Results are FFmpeg's: 0, or a negative
// AVERROR (the first failure, the writer's own when it failed).
class SegmentEncoder
{
public:
    // Takes the next packet of the stream (on one of the encoding threads, one at a time).
    using Writer = std::function<int(AVPacket*)>;

    SegmentEncoder();
    ~SegmentEncoder();
    SegmentEncoder(const SegmentEncoder&) = delete;
    SegmentEncoder& operator=(const SegmentEncoder&) = delete;

    // Whether `format` is coded in segments for frames at sampleRate: it has a segment
    // length, and its segments and overlap fall on whole samples at the codec's rate.
    static bool Segments(const OutputFormat& format, int sampleRate, int codecRate);

    // Starts `threads` encoding threads for a stream of `format` at `quality`.
    void Start(const OutputFormat& format, double quality, int sampleRate, int codecRate,
               bool globalHeader, int threads, Writer write);
    // Appends n frames (2n interleaved samples); waits while the threads are behind.
    int Push(const float* samples, size_t n);
    // Encodes the segments left, hands every packet on and stops the threads.
    int Finish();
    // Stops the threads, dropping what is not encoded yet.
    void Stop();

private:
    struct Segment;

    void Work();
    int EncodeSegment(Segment& segment) const;
    void OpenNext(std::unique_lock<std::mutex>& lock);
    void Submit(std::unique_ptr<Segment> segment);
    void WriteDone(std::unique_lock<std::mutex>& lock);
    void Join();

    const OutputFormat* m_pFormat = nullptr;
    double m_quality = 0.0;
    int m_nRate = 0;
    int m_nCodecRate = 0;
    bool m_bGlobalHeader = false;
    Writer m_write;
    size_t m_nMaxBuffers = 0;

    // The writing thread's own.
    uint64_t m_nPushed = 0;   // frames appended
    uint64_t m_nNextOpen = 0; // the next segment to begin filling
    std::deque<std::unique_ptr<Segment>> m_open;

    std::mutex m_mutex;
    std::condition_variable m_queued;  // a segment to encode, or the end
    std::condition_variable m_settled; // a buffer free, a segment written, or a failure
    std::deque<std::unique_ptr<Segment>> m_queue;
    std::map<uint64_t, std::unique_ptr<Segment>> m_done; // encoded, waiting for their turn
    std::vector<std::vector<float>> m_buffers;           // sample buffers free for new segments
    size_t m_nBuffers = 0;                               // made so far
    uint64_t m_nNextWrite = 0;
    bool m_bWriting = false;
    bool m_bClosed = false;
    int m_nError = 0;
    std::vector<std::thread> m_threads;
};
