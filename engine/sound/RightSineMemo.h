#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The right channel's sines, kept by frequency. The right channel restarts its time at every
// re-tune, so a frequency it has used before gives the very same arguments, and so the very
// same values, frame for frame: on a plateau of the curve every re-tune meets a frequency met
// before, and no right sine is taken again. A memo holds what its owner's state decides, so
// two generators in the same state are equal whatever their memos hold. It keeps nothing
// until Reserve gives it storage (when a mix is set up, never while frames are made); a copy
// starts empty and without storage, and an assignment empties it but keeps its storage.
class RightSineMemo
{
public:
    static constexpr int kSlots = 4;          // frequencies kept, the oldest given up first
    static constexpr int kPartials = 3;       // the fundamental and two harmonics
    static constexpr uint32_t kFrames = 6144; // a re-tune comes within 11 cycles of >= 100 Hz

    RightSineMemo() = default;
    RightSineMemo(const RightSineMemo& other);
    RightSineMemo& operator=(const RightSineMemo& other);

    bool operator==(const RightSineMemo&) const { return true; }

    void Reserve();

    // The frequency in use from now on.
    void Select(double frequency);
    // The value of partial k (1 .. kPartials) at right frame j, if kept; else null.
    const double* Find(int k, uint32_t j) const
    {
        const Slot& slot = m_slots[m_nCurrent];
        return j < slot.filled[k - 1] ? &m_values[Index(m_nCurrent, k, j)] : nullptr;
    }
    // Keeps the value of partial k at right frame j when it is the next one in order.
    void Keep(int k, uint32_t j, double value)
    {
        Slot& slot = m_slots[m_nCurrent];
        if (j == slot.filled[k - 1] && j < m_nCapacity) {
            m_values[Index(m_nCurrent, k, j)] = value;
            slot.filled[k - 1] = j + 1;
        }
    }

private:
    struct Slot
    {
        double frequency = -1.0;
        uint32_t filled[kPartials] = {}; // frames kept from frame 0 on, per partial
    };

    static std::size_t Index(int slot, int k, uint32_t j)
    {
        return (static_cast<std::size_t>(slot) * kPartials + static_cast<std::size_t>(k - 1)) *
                   kFrames +
               j;
    }
    void Clear();

    std::vector<double> m_values;
    uint32_t m_nCapacity = 0; // frames a partial keeps: kFrames once reserved
    Slot m_slots[kSlots];
    int m_nCurrent = 0;
    int m_nOldest = 0;
};
