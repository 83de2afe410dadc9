#include "engine/measure/BeatCheck.h"

#include "engine/measure/BandDecimator.h"
#include "engine/measure/BeatFinder.h"
#include "platform/EveryCore.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Frames read at a time: a stretch decodes while the one before is worked out. Large enough
// that every core has a few windows of each.
constexpr size_t kStretchFrames = size_t{1} << 19;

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
                }
            });
            for (const BeatWindow& window : results)
                found(window);
        }
        history.DropBefore(startOf(windowNumber));
    };

    const uint64_t total = source.GetFrameCount();
    uint64_t read = 0;
    std::vector<Frame> stretch[2];
    const auto readNext = [&](std::vector<Frame>& into) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(kStretchFrames, total - read));
        into.resize(n);
        read += n;
        return n == 0 ? SourceError::None : source.Read(into.data(), n);
    };
    SourceError error = readNext(stretch[0]);
    int current = 0;
    while (error == SourceError::None && !stretch[current].empty()) {
        std::vector<Frame>& frames = stretch[current];
        std::vector<Frame>& ahead = stretch[1 - current];
        auto next = std::async(std::launch::async, [&] { return readNext(ahead); });
        const auto* samples = reinterpret_cast<const int16_t*>(frames.data());
        ForEachOnEveryCore(2, [&](size_t channel) {
            if (channel == 0) {
                left.Push(samples, frames.size(), 2, history.left);
                return;
            }
            // The power in the same pieces as the channel, while they are in the cache.
            constexpr size_t kPiece = size_t{1} << 13;
            for (size_t at = 0; at < frames.size(); at += kPiece) {
                const size_t n = std::min(kPiece, frames.size() - at);
                right.Push(samples + 2 * at + 1, n, 2, history.right);
                AddPower(frames.data() + at, n, powerSum, powerFrames, history.power);
            }
        });
        work(false);
        error = next.get();
        if (progress && !progress(total > 0 ? static_cast<double>(read) / total : 1.0))
            return SourceError::Cancelled;
        current = 1 - current;
    }
    if (error != SourceError::None)
        return error;
    left.Finish(history.left);
    right.Finish(history.right);
    if (powerFrames > 0)
        history.power.push_back(static_cast<float>(powerSum * kPowerScale));
    work(true);
    return SourceError::None;
}
