#include "engine/measure/BeatCheck.h"

#include "engine/measure/BandDecimator.h"
#include "engine/measure/BeatFinder.h"
#include "platform/EveryCore.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Frames read at a time: small enough that a piece is still in the cache when it is filtered,
// and the queue of pieces decoded ahead holds a few seconds, for the windows' bursts of work.
constexpr size_t kPieceFrames = size_t{1} << 15;
constexpr size_t kPiecesAhead = 16;

// The pieces between the reader, which fills them, and the work, which empties them: a fixed
// set, handed back and forth in order.
class PieceQueue
{
public:
    struct Full
    {
        std::vector<Frame>* piece = nullptr;
        SourceError error = SourceError::None;
        bool last = false; // the file's end: no piece follows
    };

    PieceQueue() : m_pieces(kPiecesAhead)
    {
        for (std::vector<Frame>& piece : m_pieces) {
            piece.reserve(kPieceFrames);
            m_empty.push_back(&piece);
        }
    }

    // An empty piece for the reader; null once stopped.
    std::vector<Frame>* TakeEmpty()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bStopped || !m_empty.empty(); });
        if (m_bStopped)
            return nullptr;
        std::vector<Frame>* piece = m_empty.front();
        m_empty.pop_front();
        return piece;
    }
    void PutFull(std::vector<Frame>* piece, SourceError error, bool last)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_full.push_back({piece, error, last});
        }
        m_changed.notify_all();
    }
    // The next piece read, in order; waits for the reader.
    Full TakeFull()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_full.empty(); });
        const Full full = m_full.front();
        m_full.pop_front();
        return full;
    }
    void GiveBack(std::vector<Frame>* piece)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_empty.push_back(piece);
        }
        m_changed.notify_all();
    }
    // The reader takes no more pieces.
    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bStopped = true;
        }
        m_changed.notify_all();
    }

private:
    std::vector<std::vector<Frame>> m_pieces;
    std::deque<std::vector<Frame>*> m_empty;
    std::deque<Full> m_full;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bStopped = false;
};

// The band's samples not yet behind every window still to come, from band sample `at` on.
struct BandHistory
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> power; // the sum of (l^2 + r^2) / 2 over the band sample's frames
    uint64_t at = 0;

    uint64_t End() const { return at + left.size(); }
    void DropBefore(uint64_t sample)
    {
        if (sample <= at)
            return;
        const auto n = static_cast<std::ptrdiff_t>(std::min<uint64_t>(sample - at, left.size()));
        left.erase(left.begin(), left.begin() + n);
        right.erase(right.begin(), right.begin() + n);
        power.erase(power.begin(),
                    power.begin() +
                        std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(power.size())));
        at += static_cast<uint64_t>(n);
    }
};

// The band sample's l^2 + r^2 summed in whole 16-bit steps is exact; this scales it to the
// mean square of both ears' full-scale samples (before the division by the frames).
constexpr double kPowerScale = 1.0 / (2.0 * 32768.0 * 32768.0);

// l^2 + r^2 of frames summed over each band sample's kFactor frames, appended to out as they
// complete; `sum` and `count` carry the band sample being gathered from one call to the next.
void AddPower(const Frame* frames, size_t n, int64_t& sum, size_t& count, std::vector<float>& out)
{
    constexpr auto kGroup = static_cast<size_t>(BandDecimator::kFactor);
    const auto square = [](const Frame& f) {
        // Each square is at most 2^30: their sum fits 32 unsigned bits.
        return static_cast<uint32_t>(int32_t{f.left} * f.left) +
               static_cast<uint32_t>(int32_t{f.right} * f.right);
    };
    size_t i = 0;
    for (; i < n && count > 0 && count < kGroup; ++i, ++count)
        sum += square(frames[i]);
    if (count == kGroup) {
        out.push_back(static_cast<float>(static_cast<double>(sum) * kPowerScale));
        sum = 0;
        count = 0;
    }
    for (; i + kGroup <= n; i += kGroup) {
        uint64_t group = 0;
        for (size_t k = 0; k < kGroup; ++k)
            group += square(frames[i + k]);
        out.push_back(static_cast<float>(static_cast<double>(group) * kPowerScale));
    }
    for (; i < n; ++i, ++count)
        sum += square(frames[i]);
}

} // namespace

double BeatCheck::BandRate()
{
    return static_cast<double>(FrameSource::kRate) / BandDecimator::kFactor;
}

SourceError BeatCheck::Run(FrameSource& source, const Found& found, const Progress& progress) const
{
    const double rate = BandRate();
    const auto windowSamples = static_cast<size_t>(std::lround(m_settings.windowSeconds * rate));
    // Window k starts at band sample round(k * step): no rounding gathers along the file.
    const double step = std::max(1.0, m_settings.stepSeconds * rate);
    uint64_t windowNumber = 0;
    const auto startOf = [&](uint64_t k) {
        return static_cast<uint64_t>(std::llround(static_cast<double>(k) * step));
    };
    const size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<BeatFinder>> finders(threads);

    BandDecimator left;
    BandDecimator right;
    BandHistory history;
    // The band sample being gathered: l^2 + r^2 summed in whole 16-bit steps (exact), and its
    // frames so far.
    int64_t powerSum = 0;
    size_t powerFrames = 0;
    bool anyWindow = false;
    std::vector<BeatWindow> results;
    std::vector<uint64_t> starts;

    // Works out every window that lies whole in the history, then lets go of what no later
    // window needs. With `last`, one window over a file shorter than a window.
    const auto work = [&](bool last) {
        starts.clear();
        for (; startOf(windowNumber) + windowSamples <= history.End(); ++windowNumber)
            starts.push_back(startOf(windowNumber));
        size_t length = windowSamples;
        if (last && !anyWindow && starts.empty() &&
            history.End() >= static_cast<uint64_t>(std::lround(rate))) {
            starts.push_back(0);
            length = static_cast<size_t>(history.End());
        }
        if (!starts.empty()) {
            anyWindow = true;
            results.assign(starts.size(), BeatWindow{});
            const size_t groups = std::min(threads, starts.size());
            ForEachOnEveryCore(groups, [&](size_t g) {
                if (!finders[g])
                    finders[g] = std::make_unique<BeatFinder>(rate, windowSamples);
                for (size_t i = g; i < starts.size(); i += groups) {
                    const auto at = static_cast<size_t>(starts[i] - history.at);
                    double power = 0.0;
                    for (size_t k = at; k < at + length && k < history.power.size(); ++k)
                        power += history.power[k];
                    power /= static_cast<double>(length) * BandDecimator::kFactor;
                    const double time = (static_cast<double>(starts[i]) + length / 2.0) / rate;
                    results[i] = finders[g]->Find(history.left.data() + at,
                                                  history.right.data() + at, length, time, power);
                    results[i].span = static_cast<double>(length) / rate;
                }
            });
            for (const BeatWindow& window : results)
                found(window);
        }
        history.DropBefore(startOf(windowNumber));
    };

    const uint64_t total = source.GetFrameCount();
    PieceQueue queue;
    // The reader: decodes piece after piece ahead of the work, as far as the queue holds.
    std::jthread reader([&] {
        uint64_t read = 0;
        for (;;) {
            const auto n = static_cast<size_t>(std::min<uint64_t>(kPieceFrames, total - read));
            std::vector<Frame>* piece = queue.TakeEmpty();
            if (piece == nullptr)
                return; // stopped
            piece->resize(n);
            const SourceError error = n == 0 ? SourceError::None : source.Read(piece->data(), n);
            read += n;
            queue.PutFull(piece, error, n == 0 || error != SourceError::None);
            if (n == 0 || error != SourceError::None)
                return;
        }
    });
    // However the work ends, the reader is let go before it is joined.
    struct StopOnExit
    {
        PieceQueue& queue;
        ~StopOnExit() { queue.Stop(); }
    } stopOnExit{queue};
    uint64_t done = 0;
    // Windows are worked out once every core has one (or the file has ended), so that they
    // run side by side.
    const auto ready = [&] {
        return startOf(windowNumber + threads - 1) + windowSamples <= history.End();
    };
    for (;;) {
        PieceQueue::Full full = queue.TakeFull();
        if (full.error != SourceError::None)
            return full.error;
        const std::vector<Frame>& frames = *full.piece;
        const auto* samples = reinterpret_cast<const int16_t*>(frames.data());
        left.Push(samples, frames.size(), 2, history.left);
        right.Push(samples + 1, frames.size(), 2, history.right);
        AddPower(frames.data(), frames.size(), powerSum, powerFrames, history.power);
        done += frames.size();
        queue.GiveBack(full.piece);
        if (full.last)
            break;
        if (ready())
            work(false);
        if (progress && !progress(total > 0 ? static_cast<double>(done) / total : 1.0))
            return SourceError::Cancelled;
    }
    reader.join();
    left.Finish(history.left);
    right.Finish(history.right);
    if (powerFrames > 0)
        history.power.push_back(static_cast<float>(powerSum * kPowerScale));
    work(true);
    return SourceError::None;
}
