#include "engine/measure/TruePeakMeter.h"

#include "engine/model/MixUnits.h"

#include <algorithm>

namespace {

// The true peak of either channel of the frames of the last call that added frames.
double LastPeak(ebur128_state* state)
{
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double channelPeak = 0.0;
        if (ebur128_prev_true_peak(state, channel, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    return peak;
}

} // namespace

TruePeakMeter::~TruePeakMeter()
{
    Stop();
}

void TruePeakMeter::Start(int threads, PeakProfile* profile)
{
    Stop();
    m_pProfile = profile;
    const auto count = static_cast<size_t>(std::max(threads, 1));
    m_slots.assign(count * kSlotsPerThread, Slot());
    for (Slot& slot : m_slots)
        slot.samples.assign(size_t{2} * (kHistoryFrames + kStretchFrames), 0);
    m_pFilling = m_slots.front().samples.data();
    m_nFill = 0;
    m_nHistory = 0;
    m_nHanded = 0;
    m_nTaken = 0;
    m_bClosing = false;
    m_dPeak = 0.0;
    for (size_t k = 0; k < count; ++k) {
        ebur128_state* state = ebur128_init(2, kOutputRate, EBUR128_MODE_TRUE_PEAK);
        m_states.push_back(state);
        m_threads.emplace_back([this, state] { Measure(state); });
    }
}

void TruePeakMeter::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bClosing = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    for (ebur128_state*& state : m_states)
        if (state != nullptr)
            ebur128_destroy(&state);
    m_states.clear();
}

void TruePeakMeter::HandOver()
{
    if (m_nFill == 0)
        return;
    std::unique_lock lock(m_mutex);
    Slot& filled = m_slots[m_nHanded % m_slots.size()];
    filled.history = m_nHistory;
    filled.count = m_nFill;
    filled.first = m_nHanded * kStretchFrames;
    filled.busy = true;
    Slot& next = m_slots[(m_nHanded + 1) % m_slots.size()];
    ++m_nHanded;
    m_changed.notify_all();
    m_changed.wait(lock, [&next] { return !next.busy; });
    lock.unlock();
    // The next stretch starts after the last frames of this one, which the filter must have
    // seen first. The threads only read the filled slot meanwhile.
    m_nHistory = std::min(kHistoryFrames, m_nFill);
    std::copy_n(m_pFilling + 2 * (kHistoryFrames + m_nFill - m_nHistory), 2 * m_nHistory,
                next.samples.data() + 2 * (kHistoryFrames - m_nHistory));
    m_pFilling = next.samples.data();
    m_nFill = 0;
}

// A thread: takes the stretches in order, whichever is next, until Stop. Each is measured
// after its history in a call of its own, so that the filter's memory holds exactly the
// frames before the stretch and the peak read is the stretch's alone.
void TruePeakMeter::Measure(ebur128_state* state)
{
    KWeighting weighting[2];
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_bClosing || m_nTaken < m_nHanded; });
        if (m_nTaken == m_nHanded)
            return;
        Slot& slot = m_slots[m_nTaken % m_slots.size()];
        ++m_nTaken;
        lock.unlock();
        const int16_t* samples = slot.samples.data() + 2 * (kHistoryFrames - slot.history);
        if (slot.history != 0)
            ebur128_add_frames_short(state, samples, slot.history);
        double peak = 0.0;
        if (m_pProfile != nullptr) {
            peak = Profile(state, weighting, samples + 2 * slot.history, slot);
        } else {
            ebur128_add_frames_short(state, samples + 2 * slot.history, slot.count);
            peak = LastPeak(state);
        }
        lock.lock();
        m_dPeak = std::max(m_dPeak, peak);
        slot.busy = false;
        m_changed.notify_all();
    }
}

double TruePeakMeter::Profile(ebur128_state* state, KWeighting (&weighting)[2],
                              const int16_t* samples, const Slot& slot)
{
    // A stretch starts on a block of either size: kStretchFrames is a multiple of both.
    static_assert(kStretchFrames % PeakProfile::kEnergyFrames == 0);
    constexpr double kScale = 1.0 / 32768.0;
    // The weighting starts at rest on the frames before the stretch, whichever thread
    // measures it, so that the energies are the same on any number of threads.
    for (KWeighting& filter : weighting)
        filter.Rest();
    for (uint32_t k = slot.history; k > 0; --k) {
        weighting[0].Next(samples[-2 * static_cast<int>(k)] * kScale);
        weighting[1].Next(samples[-2 * static_cast<int>(k) + 1] * kScale);
    }
    double stretchPeak = 0.0;
    for (uint32_t done = 0; done < slot.count; done += PeakProfile::kEnergyFrames) {
        const uint32_t frames = std::min(PeakProfile::kEnergyFrames, slot.count - done);
        for (uint32_t k = 0; k < frames; k += PeakProfile::kPeakFrames) {
            const int16_t* block = samples + 2 * (done + k);
            ebur128_add_frames_short(state, block, std::min(PeakProfile::kPeakFrames, frames - k));
            const double peak = LastPeak(state);
            m_pProfile->SetPeak((slot.first + done + k) / PeakProfile::kPeakFrames, peak);
            stretchPeak = std::max(stretchPeak, peak);
        }
        double squares = 0.0;
        for (uint32_t k = 0; k < frames; ++k) {
            const double left = weighting[0].Next(samples[2 * (done + k)] * kScale);
            const double right = weighting[1].Next(samples[2 * (done + k) + 1] * kScale);
            squares += left * left + right * right;
        }
        m_pProfile->SetEnergy((slot.first + done) / PeakProfile::kEnergyFrames, squares);
    }
    return stretchPeak;
}

double TruePeakMeter::Finish()
{
    HandOver();
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] {
            return std::none_of(m_slots.begin(), m_slots.end(),
                                [](const Slot& slot) { return slot.busy; });
        });
    }
    Stop();
    return m_dPeak;
}
