/*
 * Drives the mix's music part by part. Place builds the lane, beat and shift stages and stands the
 * sources at a frame. Read hands out frames up to the next joint: it cross-fades the next entry in
 * over the part's last fade frames, then applies the shift, the lane level and the beat gain, in
 * that order. BeginNext moves on once Read returns 0 at PartDone. Every failure is kept in
 * m_failure. With silenceFailures the failing source is dropped and read as silence; otherwise the
 * calls return false, or 0 frames, from then on.
 */
#include "engine/sound/MixMusic.h"

#include "audio/AheadSource.h"
#include "audio/RoundedSample.h"
#include "engine/sound/Crossfade.h"

#include <algorithm>
#include <cmath>

MixMusic::MixMusic() : m_incoming(kFadeBlock)
{
}

std::unique_ptr<FrameSource> MixMusic::OpenEntry(const PlaylistEntry& entry, SourceFailure& failure)
{
    // A length counted when the entry was added is not counted again.
    SourceOptions options;
    options.knownFrames = entry.frames;
    std::unique_ptr<FrameSource> source = OpenFrameSource(entry.path, failure, options);
    // Shorter than when it joined the playlist: cut or rewritten since.
    if (source != nullptr && source->GetFrameCount() < entry.frames) {
        source.reset();
        failure = {SourceError::Changed, {}, 0};
    }
    return source;
}

void MixMusic::Close()
{
    m_current.reset();
    m_next.reset();
}

void MixMusic::Clear()
{
    // Dropping the entries and the options makes PartCount 0, so AtEnd holds and Read gives 0
    // until the next Place.
    Close();
    m_entries = nullptr;
    m_options = {};
    m_failure = {};
    m_nEntry = 0;
    m_nFrameInEntry = 0;
    m_nOwnFrames = 0;
}

bool MixMusic::Place(const std::vector<PlaylistEntry>& entries, int fadeSeconds, uint32_t frame,
                     uint32_t lead, Options options)
{
    Close();
    m_entries = &entries;
    m_options = options;
    m_failure = {};
    // A fresh plan, so no hand-over from an earlier mix carries into this one.
    m_plan = MixPlan(fadeSeconds);
    m_nFadeFrames = m_plan.FadeFrames();
    m_nLead = 0;
    m_nEntry = 0;
    m_nFrameInEntry = 0;
    m_nOwnFrames = 0;
    m_nCrossStart = EntrySpan::kNoCrossfade;
    m_bCrossActive = false;
    m_pLevel.reset();
    m_nLevelPiece = 0;
    m_nOutFrame = 0;
    if (options.level != nullptr) {
        // The lane is in percent and the scale is 0.01, so 100 % reads as a gain of 1.0.
        m_pLevel = std::make_unique<LaneTrack>(*options.level, options.totalFrames,
                                               FrameSource::kRate, 0.01);
        // A lane flat at 100 % changes no sample, so no track is kept. Without a beat gain either,
        // Read then skips ApplyLevel.
        if (m_pLevel->IsFlat() && options.level->Evaluate(0.0) == 100.0)
            m_pLevel.reset();
    }
    m_pBeatGain.reset();
    if (options.beat != nullptr && options.musicBeatDepth > 0 &&
        (options.musicBeat == MusicBeat::Pulse || options.musicBeat == MusicBeat::Swell))
        m_pBeatGain =
            std::make_unique<MusicBeatGain>(*options.beat, options.totalFrames, FrameSource::kRate,
                                            options.musicBeat, options.musicBeatDepth / 100.0);
    m_pShift.reset();
    if (options.beat != nullptr && options.musicBeatDepth > 0 &&
        options.musicBeat == MusicBeat::Shift)
        m_pShift =
            std::make_unique<MusicShift>(entries, fadeSeconds, options.readAhead, *options.beat,
                                         options.totalFrames, options.musicBeatDepth / 100.0);
    // The sources are placed first because PlaceSources sets m_nOutFrame, the frame the shift must
    // stand at.
    if (!PlaceSources(entries, fadeSeconds, frame, lead))
        return false;
    if (m_pShift != nullptr)
        m_pShift->Place(m_nOutFrame);
    return true;
}

bool MixMusic::PlaceSources(const std::vector<PlaylistEntry>& entries, int fadeSeconds,
                            uint32_t frame, uint32_t lead)
{
    // Frame 0 needs no search or skip: the first entry's part begins as it is.
    if (frame == 0)
        return BeginPart();

    std::vector<uint32_t> lengths;
    lengths.reserve(entries.size());
    for (const PlaylistEntry& entry : entries)
        lengths.push_back(entry.frames);
    // Finds the entry that holds the frame, using the lengths counted when the entries were added.
    const std::vector<EntrySpan> spans = MixPlan::Plan(lengths, fadeSeconds);
    const MixPosition at = MixPlan::Locate(spans, frame);
    m_nEntry = at.entry;
    if (AtEnd())
        return true;
    if (InTail()) {
        // Past the music: the window before the frame reaches back no further than the tail's
        // start, where the follower starts afresh as at any part's.
        const auto intoTail = static_cast<uint32_t>(frame - MixPlan::TotalFrames(spans));
        BeginPart();
        m_nLead = std::min(intoTail, lead);
        m_nFrameInEntry = intoTail - m_nLead;
        m_nOutFrame = frame - m_nLead;
        return true;
    }
    // This entry began during the cross-fade from the one before. It is opened and skipped past
    // the frames it played in that fade, and the plan is told, so that BeginPart keeps this source
    // instead of opening it again.
    if (spans[static_cast<size_t>(m_nEntry)].handedOver) {
        if (!Open(m_nEntry, m_current) || !Skip(m_nEntry, m_current, at.handOverFrames))
            return false;
        m_plan.HandOver();
    }
    if (!BeginPart())
        return false;
    // For example, frame 10000 with frameInEntry 3000 and lead 5000 gives a lead of 3000: reading
    // starts at the part's first frame, output frame 7000.
    m_nLead = std::min(at.frameInEntry, lead);
    m_nFrameInEntry = at.frameInEntry - m_nLead;
    m_nOutFrame = frame - m_nLead;
    if (!Skip(m_nEntry, m_current, m_nFrameInEntry))
        return false;
    // Strictly past crossStart, the fade is already under way, so the next entry is opened and
    // skipped the same distance into it. At exactly crossStart, Read starts the fade itself.
    if (m_nFrameInEntry > m_nCrossStart) {
        if (!StartCrossfade())
            return false;
        if (m_bCrossActive && !Skip(m_nEntry + 1, m_next, m_nFrameInEntry - m_nCrossStart))
            return false;
    }
    return true;
}

bool MixMusic::BeginNext()
{
    // The next entry, open only when it was cross-faded into, carries on as the current one.
    m_current = std::move(m_next);
    if (m_bCrossActive) {
        m_plan.HandOver();
        m_bCrossActive = false;
    }
    ++m_nEntry;
    return BeginPart();
}

// The own part of entry m_nEntry begins: opened, or handed over by the cross-fade into it.
bool MixMusic::BeginPart()
{
    if (AtEnd())
        return true;
    if (InTail()) {
        m_current.reset();
        m_nOwnFrames = m_options.tailFrames;
        m_nCrossStart = EntrySpan::kNoCrossfade;
        m_bCrossActive = false;
        m_nFrameInEntry = 0;
        return true;
    }
    // When the plan hands over, m_current already holds the source the cross-fade left running.
    if (!m_plan.HandsOver() && !Open(m_nEntry, m_current))
        return false;
    // The part is measured on the opened source. A null source, dropped under silenceFailures, is
    // measured by its counted length.
    const EntrySpan span =
        m_plan.BeginEntry(LengthOf(m_nEntry, m_current.get()), m_nEntry == EntryCount() - 1);
    m_nOwnFrames = span.ownFrames;
    // Continue where the cross-fade into this entry left it.
    if (span.handedOver && m_current != nullptr)
        m_current->ContinueAlone();
    m_nCrossStart = span.crossStart;
    m_bCrossActive = false;
    m_nFrameInEntry = 0;
    return true;
}

bool MixMusic::StartCrossfade()
{
    // Set before Open, so that if the open fails under silenceFailures the fade still runs,
    // against the silence ReadFrom gives for a null source.
    m_bCrossActive = true;
    if (!Open(m_nEntry + 1, m_next))
        return false;
    if (!m_plan.CrossesInto(LengthOf(m_nEntry + 1, m_next.get()))) {
        // Shorter than the fade: no cross-fade; it will start at its first frame.
        m_next.reset();
        m_bCrossActive = false;
        m_nCrossStart = EntrySpan::kNoCrossfade;
    }
    return true;
}

uint32_t MixMusic::Read(Frame* out, uint32_t n)
{
    // A failure stops reading only when it is not being silenced.
    if (AtEnd() || PartDone() || (Failed() && !m_options.silenceFailures))
        return 0;
    if (InTail()) {
        n = std::min(n, m_nOwnFrames - m_nFrameInEntry);
        std::fill_n(out, n, Frame{});
        m_nFrameInEntry += n;
        m_nOutFrame += n;
        return n;
    }
    // The next entry is opened at the first read at or past the fade's start.
    if (m_nFrameInEntry >= m_nCrossStart && !m_bCrossActive && !StartCrossfade())
        return 0;
    uint32_t end = m_nOwnFrames;
    // Before the fade a read stops at crossStart, so the fade always begins a block. For example,
    // a part of 10000 frames with crossStart 8000, read at 7000 with n = 4096, gives 1000 frames.
    if (!m_bCrossActive && m_nCrossStart > m_nFrameInEntry)
        end = std::min(end, m_nCrossStart);
    n = std::min(n, end - m_nFrameInEntry);
    if (m_bCrossActive)
        n = std::min(n, kFadeBlock);
    uint32_t good = n;
    ReadFrom(m_nEntry, m_current, out, n, good);
    if (m_bCrossActive && good > 0) {
        // A failure of the next entry's read counts where it comes first.
        ReadFrom(m_nEntry + 1, m_next, m_incoming.data(), good, good);
        // How far into the fade this block starts, which places each frame on the fade's curve.
        const uint32_t since = m_nFrameInEntry - m_nCrossStart;
        for (uint32_t k = 0; k < good; ++k)
            out[k] = CrossfadeFrame(out[k], m_incoming[k], since + k, m_nFadeFrames);
    }
    if (m_pShift != nullptr)
        m_pShift->Apply(out, good);
    if (m_pLevel != nullptr || m_pBeatGain != nullptr)
        ApplyLevel(out, good);
    // Only the good frames move the position, so after a failure the next frame is the failing
    // one.
    m_nFrameInEntry += good;
    m_nOutFrame += good;
    return good;
}

void MixMusic::ApplyLevel(Frame* out, uint32_t n)
{
    // Rounded to the nearest step without a call; the gain is at most 1, so no sample grows.
    const auto scaled = [](int16_t sample, double gain) {
        return static_cast<int16_t>((sample * gain + kRoundToWhole) - kRoundToWhole);
    };
    constexpr uint32_t kBlock = MusicBeatGain::kBlock;
    double gains[kBlock];
    // Split into blocks of kBlock because MusicBeatGain::Apply takes no more at once. Each gain
    // starts at the lane's value, or 1 without a lane, and the beat multiplies in.
    for (uint32_t at = 0; at < n; at += kBlock) {
        const uint32_t m = std::min(kBlock, n - at);
        // Read advances m_nOutFrame only after this call, so it still names this read's first
        // frame.
        const uint32_t first = m_nOutFrame + at;
        for (uint32_t k = 0; k < m; ++k)
            gains[k] = m_pLevel != nullptr ? m_pLevel->At(first + k, m_nLevelPiece) : 1.0;
        if (m_pBeatGain != nullptr)
            m_pBeatGain->Apply(first, gains, m);
        Frame* frames = out + at;
        for (uint32_t k = 0; k < m; ++k)
            frames[k] = Frame{scaled(frames[k].left, gains[k]), scaled(frames[k].right, gains[k])};
    }
}

bool MixMusic::ReadFrom(int entry, std::unique_ptr<FrameSource>& source, Frame* dst, uint32_t n,
                        uint32_t& good)
{
    if (source == nullptr) { // only with silenceFailures
        std::fill_n(dst, n, Frame{});
        return true;
    }
    // The frames delivered before this read tell how many of this block came before the failure.
    const uint64_t before = source->GetDelivered();
    if (source->Read(dst, n) == SourceError::None)
        return true;
    m_failure = {entry, source->GetFailure(), false};
    if (m_options.silenceFailures) {
        source.reset();
        std::fill_n(dst, n, Frame{});
        return true;
    }
    const uint64_t at = m_failure.failure.atFrame;
    // For example, 1000 delivered before and a failure at frame 1300 keep 300 frames. A failure at
    // or before 1000 keeps none. good never grows, so the incoming read cannot outrun the current
    // one.
    good = at > before ? static_cast<uint32_t>(std::min<uint64_t>(at - before, good)) : 0;
    return false;
}

bool MixMusic::Open(int entry, std::unique_ptr<FrameSource>& source)
{
    SourceFailure failure;
    source = OpenEntry((*m_entries)[static_cast<size_t>(entry)], failure);
    if (source == nullptr) {
        m_failure = {entry, failure, true};
        // Under silenceFailures the entry goes on as a null source, which reads as silence.
        return m_options.silenceFailures;
    }
    // Reading ahead applies only when both checks hold, so the frames stay the same as reading
    // directly.
    if (m_options.readAhead && source->TakesDecoding() && source->KeepsFramesOnContinue())
        source = std::make_unique<AheadSource>(std::move(source));
    return true;
}

bool MixMusic::Skip(int entry, std::unique_ptr<FrameSource>& source, uint64_t frames)
{
    // A null source was already silenced, so there is nothing to skip.
    if (source == nullptr || source->Skip(frames) == SourceError::None)
        return true;
    m_failure = {entry, source->GetFailure(), false};
    if (!m_options.silenceFailures)
        return false;
    source.reset();
    return true;
}

uint32_t MixMusic::LengthOf(int entry, const FrameSource* source) const
{
    if (source == nullptr)
        return (*m_entries)[static_cast<size_t>(entry)].frames;
    const uint64_t frames = source->GetFrameCount();
    // Lengths past 32 bits are clamped to the largest uint32_t.
    return frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
}
