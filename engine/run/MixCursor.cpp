#include "engine/run/MixCursor.h"

#include "engine/sound/Crossfade.h"

#include <algorithm>
#include <functional>

namespace {

// Nothing stops a block of the cursor halfway.
const std::function<bool()> kGoOn = [] { return true; };

} // namespace

MixCursor::MixCursor()
    : m_window(LevelFollower::kSlots), m_blocks{RenderChunk(kBlockFrames),
                                                RenderChunk(kBlockFrames)}
{
}

bool MixCursor::Place(const MixParams& params, uint32_t frame)
{
    m_params = params;
    m_failure = {};
    m_nFailedEntry = -1;
    m_current.reset();
    m_next.reset();
    m_bCrossActive = false;
    m_pOut = nullptr;
    m_nOutAt = 0;
    m_previous = nullptr;
    std::vector<uint32_t> lengths;
    for (const PlaylistEntry& entry : m_params.entries)
        lengths.push_back(entry.frames);
    m_spans = MixPlan::Plan(lengths, m_params.fadeSeconds);
    m_nFadeFrames = MixPlan(m_params.fadeSeconds).FadeFrames();
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    frame = std::min(frame, m_params.totalFrames);
    PlaceTone(m_tone, m_params, frame);
    m_nNextFirst = frame;
    m_nDelivered = frame;

    const MixPosition position = MixPlan::Locate(m_spans, frame);
    m_nEntry = position.entry;
    m_nFrameInEntry = 0;
    if (frame >= m_params.totalFrames || m_nEntry >= static_cast<int>(m_spans.size()))
        return true;
    // The level follower's window: the music of the own part just before the frame.
    const uint32_t window =
        std::min(position.frameInEntry, static_cast<uint32_t>(LevelFollower::kSlots));
    if (!Open(m_nEntry, m_current))
        return false;
    if (m_spans[static_cast<size_t>(m_nEntry)].handedOver) {
        if (!Skip(m_nEntry, *m_current, position.handOverFrames))
            return false;
        m_current->ContinueAlone();
    }
    m_nFrameInEntry = position.frameInEntry - window;
    if (!Skip(m_nEntry, *m_current, m_nFrameInEntry))
        return false;
    m_window.Begin(frame - window, m_tone, nullptr, Where());
    for (uint32_t k = 0; k < window; ++k) {
        Frame music;
        if (!ReadMusic(music))
            return false;
        m_window.Append(music);
    }
    m_previous = &m_window;
    return true;
}

bool MixCursor::SameMusic(const MixParams& a, const MixParams& b)
{
    return a.fadeSeconds == b.fadeSeconds && a.totalFrames == b.totalFrames &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const PlaylistEntry& x, const PlaylistEntry& y) {
                          return x.path == y.path && x.frames == y.frames;
                      });
}

void MixCursor::Retune(const MixParams& params)
{
    m_params.sound = params.sound;
    m_params.curve = params.curve;
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    PlaceTone(m_tone, m_params, m_nNextFirst);
}

uint32_t MixCursor::Read(Frame* out, uint32_t n)
{
    uint32_t done = 0;
    while (done < n) {
        if ((m_pOut == nullptr || m_nOutAt == m_pOut->Count()) && !RenderBlock())
            break;
        const uint32_t take = std::min(n - done, m_pOut->Count() - m_nOutAt);
        for (uint32_t k = 0; k < take; ++k)
            out[done + k] = m_pOut->Output(m_nOutAt + k);
        done += take;
        m_nOutAt += take;
        m_nDelivered += take;
    }
    return done;
}

bool MixCursor::RenderBlock()
{
    const auto entries = static_cast<int>(m_spans.size());
    const uint32_t total = m_params.totalFrames;
    if (Failed() || m_nNextFirst >= total)
        return false;
    while (m_nEntry < entries &&
           m_nFrameInEntry >= m_spans[static_cast<size_t>(m_nEntry)].ownFrames)
        if (!NextEntry())
            return false;
    if (m_nEntry >= entries)
        return false;
    RenderChunk& block = m_blocks[m_nBlock];
    block.Begin(m_nNextFirst, m_tone, m_previous, Where());
    const uint32_t count = std::min(kBlockFrames, total - m_nNextFirst);
    // After a failure the frames read before it are still played.
    while (block.Count() < count) {
        if (m_nFrameInEntry >= m_spans[static_cast<size_t>(m_nEntry)].ownFrames) {
            if (!NextEntry() || m_nEntry >= entries)
                break;
            block.BeginEntry(m_nEntry, m_spans[static_cast<size_t>(m_nEntry)].ownFrames);
            continue;
        }
        Frame music;
        if (!ReadMusic(music))
            break;
        block.Append(music);
    }
    if (block.Count() == 0)
        return false;
    block.Render(m_level, m_gain, total, kGoOn);
    m_tone.Skip(block.Count());
    m_previous = &block;
    m_pOut = &block;
    m_nOutAt = 0;
    m_nNextFirst += block.Count();
    m_nBlock = 1 - m_nBlock;
    return true;
}

bool MixCursor::ReadMusic(Frame& music)
{
    const uint32_t crossStart = m_spans[static_cast<size_t>(m_nEntry)].crossStart;
    if (m_nFrameInEntry >= crossStart && !m_bCrossActive && !StartCrossfade())
        return false;
    if (m_current->Read(&music, 1) != SourceError::None) {
        m_failure = m_current->GetFailure();
        m_nFailedEntry = m_nEntry;
        return false;
    }
    if (m_bCrossActive) {
        Frame next;
        if (m_next->Read(&next, 1) != SourceError::None) {
            m_failure = m_next->GetFailure();
            m_nFailedEntry = m_nEntry + 1;
            return false;
        }
        music = CrossfadeFrame(music, next, m_nFrameInEntry - crossStart, m_nFadeFrames);
    }
    ++m_nFrameInEntry;
    return true;
}

bool MixCursor::StartCrossfade()
{
    const uint32_t crossStart = m_spans[static_cast<size_t>(m_nEntry)].crossStart;
    if (!Open(m_nEntry + 1, m_next) || !Skip(m_nEntry + 1, *m_next, m_nFrameInEntry - crossStart))
        return false;
    m_bCrossActive = true;
    return true;
}

bool MixCursor::NextEntry()
{
    ++m_nEntry;
    m_nFrameInEntry = 0;
    if (m_bCrossActive) {
        // The cross-fade ran to the end of the own part: the next entry goes on alone.
        m_current = std::move(m_next);
        m_bCrossActive = false;
        m_current->ContinueAlone();
        return true;
    }
    m_current.reset();
    return m_nEntry >= static_cast<int>(m_spans.size()) || Open(m_nEntry, m_current);
}

bool MixCursor::Open(int entry, std::unique_ptr<FrameSource>& source)
{
    const PlaylistEntry& item = m_params.entries[static_cast<size_t>(entry)];
    SourceOptions options;
    options.knownFrames = item.frames;
    source = OpenFrameSource(item.path, m_failure, options);
    // Shorter than when it joined the playlist: cut or rewritten since.
    if (source != nullptr && source->GetFrameCount() < item.frames) {
        source.reset();
        m_failure = {SourceError::Changed, {}, 0};
    }
    if (source != nullptr)
        return true;
    m_nFailedEntry = entry;
    return false;
}

bool MixCursor::Skip(int entry, FrameSource& source, uint64_t frames)
{
    if (source.Skip(frames) == SourceError::None)
        return true;
    m_failure = source.GetFailure();
    m_nFailedEntry = entry;
    return false;
}

void MixCursor::PlaceTone(CToneGenerator& tone, const MixParams& params, uint32_t frame)
{
    tone = CToneGenerator();
    tone.m_nSampleRate = kOutputRate;
    tone.m_sound = params.sound;
    tone.m_pCurve = params.curve;
    tone.m_nTotalFrames = params.totalFrames;
    tone.Start();
    tone.Skip(frame);
}

RenderChunk::Mark MixCursor::Where() const
{
    const uint32_t own = m_nEntry < static_cast<int>(m_spans.size())
                             ? m_spans[static_cast<size_t>(m_nEntry)].ownFrames
                             : 0;
    return {0, m_nEntry, m_nFrameInEntry, own};
}
