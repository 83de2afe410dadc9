#pragma once

#include "engine/model/MixUnits.h"

#include <cstdint>
#include <vector>

// One entry's part of a mix, in output frames at 44100 Hz.
struct EntrySpan
{
    static constexpr uint32_t kNoCrossfade = 0xFFFFFFFFu;

    // Output frames of the entry's own part: its whole length, less the fade when the entry was
    // cross-faded into (those frames went out during the cross-fade).
    uint32_t ownFrames = 0;
    // The own part continues where the cross-fade into the entry left it.
    bool handedOver = false;
    // Frame of the own part at which the next entry's cross-fade starts: the fade's frames
    // before the part's end, so that it lasts exactly the fade, to the end of the part.
    // kNoCrossfade for the last entry, without a fade and for a part shorter than the fade;
    // it happens only when the next entry is at least as long as the fade.
    uint32_t crossStart = kNoCrossfade;
};

// Where one output frame of a mix falls in its layout.
struct MixPosition
{
    int entry = 0;             // whose own part holds the frame; the entries' count past the last
    uint32_t frameInEntry = 0; // the frame's place in that own part
    // Frames of the entry read during the cross-fade into it (0 when it was not cross-faded
    // into): its own part continues from there.
    uint32_t handOverFrames = 0;
};

// The layout of a mix from its entries' lengths and the fade: which frames of which entry go
// out, and where one entry is cross-faded into the next. The render run applies it entry by
// entry as it opens each file; Plan lays out a whole mix whose lengths are known. Every frame of
// every entry is heard: the mix lasts the sum of the own parts (TotalFrames).
class MixPlan
{
public:
    explicit MixPlan(int fadeSeconds);

    // The next entry's span, from its whole length in output frames.
    EntrySpan BeginEntry(uint32_t entryFrames, bool last);
    // At the cross start of the current entry: whether the next entry, nextFrames long, is
    // cross-faded in (else it starts at its first frame after this entry's end).
    bool CrossesInto(uint32_t nextFrames) const { return nextFrames >= m_nFadeFrames; }
    // The cross-fade into the next entry ran: its own part is handed over.
    void HandOver() { m_bHandedOver = true; }
    // The entry to begin next was cross-faded into: it is open already.
    bool HandsOver() const { return m_bHandedOver; }

    uint32_t FadeFrames() const { return m_nFadeFrames; }

    // Every entry's span in order; a span's cross start is kNoCrossfade where no cross-fade
    // takes place.
    static std::vector<EntrySpan> Plan(const std::vector<uint32_t>& entryFrames, int fadeSeconds);
    // Output frames of the mix the spans make: the sum of their own parts.
    static uint64_t TotalFrames(const std::vector<EntrySpan>& spans);
    // Where output frame `frame` falls in the spans Plan laid out.
    static MixPosition Locate(const std::vector<EntrySpan>& spans, uint32_t frame);

private:
    static constexpr uint32_t kRate = kOutputRate;

    uint32_t m_nFadeFrames;
    bool m_bHandedOver = false;
};
