/*
 * Lays out a mix entry by entry, with the fade held as a frame count. BeginEntry consumes the
 * handed-over flag that HandOver set during the previous entry, so calls must follow the playlist
 * order. Plan drives that sequence when every length is known. TotalFrames and Locate read the
 * spans Plan returns.
 */
#include "engine/model/MixPlan.h"

#include <cstddef>

MixPlan::MixPlan(int fadeSeconds) : m_nFadeFrames(static_cast<uint32_t>(fadeSeconds) * kRate)
{
}

EntrySpan MixPlan::BeginEntry(uint32_t entryFrames, bool last)
{
    EntrySpan span;
    span.handedOver = m_bHandedOver;
    m_bHandedOver = false;
    span.ownFrames = entryFrames;
    // A 5 s fade is 220500 frames; a 1000000-frame entry that was handed over keeps 779500 own
    // frames and, unless last, crosses at 559000.
    if (span.handedOver)
        span.ownFrames = entryFrames > m_nFadeFrames ? entryFrames - m_nFadeFrames : 0;
    // Without a fade, or with an own part shorter than it, the next entry follows this one.
    if (!last && m_nFadeFrames > 0 && span.ownFrames >= m_nFadeFrames)
        span.crossStart = span.ownFrames - m_nFadeFrames;
    return span;
}

std::vector<EntrySpan> MixPlan::Plan(const std::vector<uint32_t>& entryFrames, int fadeSeconds)
{
    MixPlan plan(fadeSeconds);
    std::vector<EntrySpan> spans;
    for (std::size_t i = 0; i < entryFrames.size(); ++i) {
        EntrySpan span = plan.BeginEntry(entryFrames[i], i + 1 == entryFrames.size());
        // The last entry's cross start is always kNoCrossfade, so entryFrames[i + 1] is only read
        // when a next entry exists.
        if (span.crossStart != EntrySpan::kNoCrossfade && plan.CrossesInto(entryFrames[i + 1]))
            plan.HandOver();
        else
            span.crossStart = EntrySpan::kNoCrossfade;
        spans.push_back(span);
    }
    return spans;
}

uint64_t MixPlan::TotalFrames(const std::vector<EntrySpan>& spans)
{
    uint64_t total = 0;
    for (const EntrySpan& span : spans)
        total += span.ownFrames;
    return total;
}

MixPosition MixPlan::Locate(const std::vector<EntrySpan>& spans, uint32_t frame)
{
    MixPosition position;
    uint32_t start = 0; // output frame where the own part of position.entry begins
    for (const EntrySpan& span : spans) {
        // start never passes frame, so the unsigned difference cannot wrap.
        if (frame - start < span.ownFrames) {
            position.frameInEntry = frame - start;
            return position;
        }
        start += span.ownFrames;
        // Taken from the span just passed: a cross-fade from crossStart to the part's end read
        // that many frames of the next entry; kNoCrossfade gives 0.
        position.handOverFrames =
            span.crossStart < span.ownFrames ? span.ownFrames - span.crossStart : 0;
        ++position.entry;
    }
    position.frameInEntry = 0;
    return position;
}
