#include "engine/model/MixPlan.h"

#include <cstddef>

MixPlan::MixPlan(int fadeSeconds)
    : m_nFadeFrames(static_cast<uint32_t>(fadeSeconds) * kRate), m_nFadeSeconds(fadeSeconds)
{
}

EntrySpan MixPlan::BeginEntry(uint32_t entryFrames, bool last)
{
    EntrySpan span;
    span.handedOver = m_bHandedOver;
    m_bHandedOver = false;
    span.ownFrames = entryFrames;
    if (span.handedOver)
        span.ownFrames = entryFrames > m_nFadeFrames ? entryFrames - m_nFadeFrames : 0;
    if (last)
        return span;
    // Whole seconds of the own part; shorter than the fade: no cross-fade.
    const uint32_t secs = span.ownFrames / kRate;
    const auto fade = static_cast<uint32_t>(m_nFadeSeconds);
    if (secs >= fade)
        span.crossStart = (secs - fade) * kRate;
    return span;
}

std::vector<EntrySpan> MixPlan::Plan(const std::vector<uint32_t>& entryFrames, int fadeSeconds)
{
    MixPlan plan(fadeSeconds);
    std::vector<EntrySpan> spans;
    for (std::size_t i = 0; i < entryFrames.size(); ++i) {
        EntrySpan span = plan.BeginEntry(entryFrames[i], i + 1 == entryFrames.size());
        // A cross start at the part's very end is never reached.
        if (span.crossStart < span.ownFrames && plan.CrossesInto(entryFrames[i + 1]))
            plan.HandOver();
        else
            span.crossStart = EntrySpan::kNoCrossfade;
        spans.push_back(span);
    }
    return spans;
}

MixPosition MixPlan::Locate(const std::vector<EntrySpan>& spans, uint32_t frame)
{
    MixPosition position;
    uint32_t start = 0; // output frame where the own part of position.entry begins
    for (const EntrySpan& span : spans) {
        if (frame - start < span.ownFrames) {
            position.frameInEntry = frame - start;
            return position;
        }
        start += span.ownFrames;
        position.handOverFrames =
            span.crossStart < span.ownFrames ? span.ownFrames - span.crossStart : 0;
        ++position.entry;
    }
    position.frameInEntry = 0;
    return position;
}
