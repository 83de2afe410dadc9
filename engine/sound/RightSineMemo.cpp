/*
 * Holds each of the right channel's recent frequencies in a slot, with Select choosing the current
 * slot. Copying and assigning start with empty slots rather than copying them.
 */
#include "engine/sound/RightSineMemo.h"

RightSineMemo::RightSineMemo(const RightSineMemo&)
{
}

RightSineMemo& RightSineMemo::operator=(const RightSineMemo&)
{
    Clear();
    return *this;
}

void RightSineMemo::Reserve()
{
    // Allocates only on the first call; later calls keep the storage as it is.
    if (m_nCapacity == 0) {
        m_values.resize(static_cast<std::size_t>(kSlots) * kPartials * kFrames);
        m_nCapacity = kFrames;
    }
}

void RightSineMemo::Clear()
{
    for (Slot& slot : m_slots)
        slot = Slot();
    m_nCurrent = 0;
    m_nOldest = 0;
}

void RightSineMemo::Select(double frequency)
{
    for (int s = 0; s < kSlots; ++s) {
        if (m_slots[s].frequency == frequency) {
            m_nCurrent = s;
            return;
        }
    }
    // A new frequency replaces slots round-robin, not by least recent use: with four slots, the
    // fifth new frequency takes the first slot even if it was selected last.
    m_nCurrent = m_nOldest;
    m_nOldest = (m_nOldest + 1) % kSlots;
    m_slots[m_nCurrent] = Slot();
    m_slots[m_nCurrent].frequency = frequency;
}
