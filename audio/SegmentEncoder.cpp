#include "audio/SegmentEncoder.h"

#include "audio/PacketEncoder.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
}

// One segment of the stream: the mix's frames [from, to) fed to its encoder, of whose
// packets those coding [keepFrom, keepTo) are kept (all from keepFrom on in the last).
struct SegmentEncoder::Segment
{
    uint64_t index = 0;
    uint64_t from = 0;
    uint64_t keepFrom = 0;
    uint64_t keepTo = 0;
    uint64_t to = 0;
    bool last = false;
    std::vector<float> samples; // 2 (to - from) once filled
    size_t filled = 0;          // frames
    std::vector<AVPacket*> packets;

    ~Segment()
    {
        for (AVPacket*& packet : packets)
            av_packet_free(&packet);
    }
};

SegmentEncoder::SegmentEncoder() = default;

SegmentEncoder::~SegmentEncoder()
{
    Stop();
}

bool SegmentEncoder::Segments(const OutputFormat& format, int sampleRate, int codecRate)
{
    const auto whole = [&](uint64_t frames) {
        return frames * static_cast<uint64_t>(codecRate) % static_cast<uint64_t>(sampleRate) == 0;
    };
    // At most two segments take the same frame: one ends after the next has begun.
    return format.segmentFrames != 0 &&
           format.segmentPreRoll + format.segmentTail < format.segmentFrames && sampleRate > 0 &&
           whole(format.segmentFrames) && whole(format.segmentPreRoll) && whole(format.segmentTail);
}

void SegmentEncoder::Start(const OutputFormat& format, double quality, int sampleRate,
                           int codecRate, bool globalHeader, int threads, Writer write)
{
    Stop();
    m_pFormat = &format;
    m_quality = quality;
    m_nRate = sampleRate;
    m_nCodecRate = codecRate;
    m_bGlobalHeader = globalHeader;
    m_write = std::move(write);
    const size_t workers = static_cast<size_t>(std::max(threads, 1));
    // One segment per thread being encoded, and the two being filled at an overlap.
    m_nMaxBuffers = workers + 2;
    m_nPushed = 0;
    m_nNextOpen = 0;
    m_nNextWrite = 0;
    m_bWriting = false;
    m_bClosed = false;
    m_nError = 0;
    for (size_t k = 0; k < workers; ++k)
        m_threads.emplace_back(&SegmentEncoder::Work, this);
}

// Begins filling the next segment, once a buffer is free and the segments waiting to be
// written are few enough.
void SegmentEncoder::OpenNext(std::unique_lock<std::mutex>& lock)
{
    const uint64_t length = m_pFormat->segmentFrames;
    const uint64_t index = m_nNextOpen++;
    m_settled.wait(lock, [&] {
        return m_nError != 0 || ((!m_buffers.empty() || m_nBuffers < m_nMaxBuffers) &&
                                 index < m_nNextWrite + 2 * m_nMaxBuffers);
    });
    if (m_nError != 0)
        return;
    auto segment = std::make_unique<Segment>();
    segment->index = index;
    segment->keepFrom = index * length;
    segment->keepTo = segment->keepFrom + length;
    segment->from = index == 0 ? 0 : segment->keepFrom - m_pFormat->segmentPreRoll;
    segment->to = segment->keepTo + m_pFormat->segmentTail;
    if (m_buffers.empty()) {
        ++m_nBuffers;
        segment->samples.resize(2 * (length + m_pFormat->segmentPreRoll + m_pFormat->segmentTail));
    } else {
        segment->samples = std::move(m_buffers.back());
        m_buffers.pop_back();
    }
    m_open.push_back(std::move(segment));
}

int SegmentEncoder::Push(const float* samples, size_t n)
{
    while (n != 0) {
        const uint64_t at = m_nPushed;
        const uint64_t length = m_pFormat->segmentFrames;
        const uint64_t preRoll = m_pFormat->segmentPreRoll;
        uint64_t nextFrom = m_nNextOpen == 0 ? 0 : m_nNextOpen * length - preRoll;
        if (nextFrom == at) {
            std::unique_lock lock(m_mutex);
            OpenNext(lock);
            if (m_nError != 0)
                return m_nError;
            nextFrom = m_nNextOpen * length - preRoll;
        }
        uint64_t piece = std::min<uint64_t>(n, nextFrom - at);
        for (const auto& segment : m_open)
            piece = std::min(piece, segment->to - at);
        for (const auto& segment : m_open) {
            std::copy_n(samples, 2 * piece, segment->samples.data() + 2 * segment->filled);
            segment->filled += piece;
        }
        m_nPushed += piece;
        samples += 2 * piece;
        n -= piece;
        while (!m_open.empty() &&
               m_open.front()->from + m_open.front()->filled == m_open.front()->to) {
            Submit(std::move(m_open.front()));
            m_open.pop_front();
        }
    }
    std::lock_guard lock(m_mutex);
    return m_nError;
}

void SegmentEncoder::Submit(std::unique_ptr<Segment> segment)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(segment));
    }
    m_queued.notify_one();
}

int SegmentEncoder::Finish()
{
    const uint64_t end = m_nPushed;
    // The segments begun whose own frames the mix reached; the last of them keeps every
    // packet to the end, with the encoder's padding.
    while (!m_open.empty() && m_open.back()->index != 0 && m_open.back()->keepFrom >= end) {
        std::lock_guard lock(m_mutex);
        m_buffers.push_back(std::move(m_open.back()->samples));
        m_open.pop_back();
    }
    if (!m_open.empty())
        m_open.back()->last = true;
    for (auto& segment : m_open) {
        segment->to = end;
        Submit(std::move(segment));
    }
    m_open.clear();
    Join();
    std::lock_guard lock(m_mutex);
    return m_nError;
}

void SegmentEncoder::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_nError == 0 && !m_threads.empty())
            m_nError = AVERROR_EXIT;
    }
    m_open.clear();
    Join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_done.clear();
}

void SegmentEncoder::Join()
{
    {
        std::lock_guard lock(m_mutex);
        m_bClosed = true;
    }
    m_queued.notify_all();
    m_settled.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

// An encoding thread: segments in the order they were filled; each one encoded is handed
// on as soon as every segment before it has been.
void SegmentEncoder::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] { return !m_queue.empty() || m_bClosed; });
        if (m_queue.empty())
            return;
        std::unique_ptr<Segment> segment = std::move(m_queue.front());
        m_queue.pop_front();
        int code = 0;
        if (m_nError == 0) {
            lock.unlock();
            code = EncodeSegment(*segment);
            lock.lock();
        }
        if (code < 0 && m_nError == 0)
            m_nError = code;
        m_buffers.push_back(std::move(segment->samples));
        m_done[segment->index] = std::move(segment);
        WriteDone(lock);
        m_settled.notify_all();
    }
}

// Hands on the packets of the segments encoded, in order, unless another thread is doing so.
void SegmentEncoder::WriteDone(std::unique_lock<std::mutex>& lock)
{
    if (m_bWriting)
        return;
    m_bWriting = true;
    for (auto next = m_done.find(m_nNextWrite); next != m_done.end();
         next = m_done.find(m_nNextWrite)) {
        std::unique_ptr<Segment> segment = std::move(next->second);
        m_done.erase(next);
        const bool write = m_nError == 0;
        lock.unlock();
        int code = 0;
        for (AVPacket* packet : segment->packets)
            if (write && code >= 0)
                code = m_write(packet);
        segment.reset();
        lock.lock();
        if (code < 0 && m_nError == 0)
            m_nError = code;
        ++m_nNextWrite;
        m_settled.notify_all();
    }
    m_bWriting = false;
}

int SegmentEncoder::EncodeSegment(Segment& segment) const
{
    // Mix frames to codec samples: whole, as Segments made sure for every segment's ends.
    const auto codecSamples = [this](uint64_t frames) {
        return static_cast<int64_t>(frames * static_cast<uint64_t>(m_nCodecRate) /
                                    static_cast<uint64_t>(m_nRate));
    };
    const int64_t offset = codecSamples(segment.from);
    const int64_t keepFrom = codecSamples(segment.keepFrom);
    const int64_t keepTo =
        segment.last ? std::numeric_limits<int64_t>::max() : codecSamples(segment.keepTo);
    PacketEncoder encoder;
    int64_t delay = 0;
    const auto take = [&](AVPacket* packet) {
        // Where the packet's sound begins in the stream, the encoder's delay counted in.
        const int64_t begins = packet->pts + offset + delay;
        if (begins < keepFrom || begins >= keepTo)
            return 0;
        AVPacket* kept = av_packet_alloc();
        if (kept == nullptr)
            return AVERROR(ENOMEM);
        av_packet_move_ref(kept, packet);
        kept->pts += offset;
        kept->dts += offset;
        // The delay at the stream's start and the padding at its end are the stream's: an
        // encoder of a segment inside it records neither.
        if (!segment.last && begins != 0)
            av_packet_free_side_data(kept);
        segment.packets.push_back(kept);
        return 0;
    };
    int code = encoder.Open(*m_pFormat, m_quality, m_nRate, m_bGlobalHeader, take);
    if (code < 0)
        return code;
    delay = encoder.Context()->initial_padding;
    code = encoder.Encode(segment.samples.data(), segment.to - segment.from);
    return code < 0 ? code : encoder.End();
}
