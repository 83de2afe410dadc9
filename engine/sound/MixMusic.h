#pragma once

#include "audio/Frame.h"
#include "audio/FrameSource.h"
#include "engine/model/MixPlan.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/sound/LaneTrack.h"
#include "engine/sound/MusicBeatGain.h"
#include "engine/sound/MusicShift.h"

#include <cstdint>
#include <memory>
#include <vector>

// Why the mix's music stopped: the entry whose source failed, and what it said.
struct MusicFailure
{
    int entry = -1;
    SourceFailure failure;
    // The entry could not be opened; with SourceError::Changed it was shorter than when it
    // joined the playlist.
    bool opening = false;

    bool Failed() const { return failure.error != SourceError::None; }
};

// How MixMusic reads.
struct MixMusicOptions
{
    // Music that takes decoding is decoded on a thread of its own, ahead of the reader
    // (AheadSource), where that gives the same frames.
    bool readAhead = false;
    // A source that fails is silence from the failing read on (the whole read: its
    // frames before the failure too) and the music goes on; the failure is kept all the same.
    bool silenceFailures = false;
    // The music lane (percent; borrowed while Place runs) over a mix of totalFrames: every
    // frame read is brought to its level, so that whoever reads the music hears it as it is
    // heard. Null, or flat at 100 %, for the music as it is.
    const CBeatCurve* level = nullptr;
    uint32_t totalFrames = 0;
    // Frames of silence after the last entry's own part: the mix's tail, read as one more
    // part, past the entries (Entry() is their count there).
    uint32_t tailFrames = 0;
    // The beat laid on the music (MusicBeatGain, MusicShift), at the beat curve's (borrowed
    // while Place runs) beat and phase; depth in percent. Off, or a null curve, for none.
    MusicBeat musicBeat = MusicBeat::Off;
    int musicBeatDepth = 0;
    const CBeatCurve* beat = nullptr;
};

// The music of a mix from any output frame on, as the render run, the preview and the
// envelope all hear it: each entry opened when its own part begins, cross-faded into the next
// over the fade's last frames of the part, the next one handed over to go on alone. The plan
// is the run's (MixPlan), each entry's part measured on its opened source.
//
// Reads come in blocks that end at each joint: where the cross-fade into the next entry
// starts and where an entry's own part ends. At a part's end the caller begins the next one
// (BeginNext), so that whatever starts afresh with an entry (the level follower, a chunk's
// mark) starts there. A tail is a part of its own after the last entry's, of silence. Only this
// class (and the length count when an entry is added) opens a
// playlist entry's source. Nothing is allocated while the music is read.
class MixMusic
{
public:
    using Options = MixMusicOptions;

    // Frames of the incoming entry read at a time during a cross-fade.
    static constexpr uint32_t kFadeBlock = 4096;

    MixMusic();
    MixMusic(const MixMusic&) = delete;
    MixMusic& operator=(const MixMusic&) = delete;

    // Stands `lead` frames before output frame `frame` of the mix of the entries (borrowed
    // until the next Place) with the fade, or at the start of the own part that holds the
    // frame where that is nearer (Lead says how far). Frame 0 begins at the first entry, even
    // one without frames. False after a failure.
    bool Place(const std::vector<PlaylistEntry>& entries, int fadeSeconds, uint32_t frame,
               uint32_t lead = 0, Options options = {});
    // Frames between where Place stood and the frame it was asked for.
    uint32_t Lead() const { return m_nLead; }

    // Up to n frames of music into out, no further than the next joint: the frames read, 0
    // at a part's end, past the last entry and after a failure (the frames before the failing
    // one are given).
    uint32_t Read(Frame* out, uint32_t n);
    // The own part of the entry playing has gone out.
    bool PartDone() const { return m_nFrameInEntry >= m_nOwnFrames; }
    // Begins the next entry's own part once this one is done (past the last entry: AtEnd).
    // False after a failure.
    bool BeginNext();
    bool AtEnd() const { return m_nEntry >= PartCount(); }
    // The part playing is the tail after the entries.
    bool InTail() const { return m_nEntry == EntryCount() && m_options.tailFrames > 0; }

    // Where the next frame comes from: the entry, its place in the entry's own part, and the
    // part's length.
    int Entry() const { return m_nEntry; }
    uint32_t FrameInEntry() const { return m_nFrameInEntry; }
    uint32_t EntryFrames() const { return m_nOwnFrames; }

    bool Failed() const { return m_failure.Failed(); }
    const MusicFailure& Failure() const { return m_failure; }
    // Closes the sources.
    void Close();
    // Closes the sources and forgets the mix and any failure: at the end of no music.
    void Clear();

    // An entry's source as the mix reads it: its length as counted when it was added, and
    // refused as Changed when it is shorter now. Null with failure filled when refused.
    static std::unique_ptr<FrameSource> OpenEntry(const PlaylistEntry& entry,
                                                  SourceFailure& failure);

private:
    int EntryCount() const
    {
        return m_entries != nullptr ? static_cast<int>(m_entries->size()) : 0;
    }
    // The entries' parts, and the tail's if there is one.
    int PartCount() const { return EntryCount() + (m_options.tailFrames > 0 ? 1 : 0); }
    // Place's part that stands the sources at the frame.
    bool PlaceSources(const std::vector<PlaylistEntry>& entries, int fadeSeconds, uint32_t frame,
                      uint32_t lead);
    bool Open(int entry, std::unique_ptr<FrameSource>& source);
    bool Skip(int entry, std::unique_ptr<FrameSource>& source, uint64_t frames);
    // Takes n frames of source into dst; false after a failure (kept). With silenceFailures
    // the block is silence then, the source dropped, and true.
    bool ReadFrom(int entry, std::unique_ptr<FrameSource>& source, Frame* dst, uint32_t n,
                  uint32_t& good);
    bool BeginPart();
    bool StartCrossfade();
    uint32_t LengthOf(int entry, const FrameSource* source) const;
    // Brings frames out[0 .. n), the first at output frame m_nOutFrame, to the music lane
    // and the beat's level.
    void ApplyLevel(Frame* out, uint32_t n);

    const std::vector<PlaylistEntry>* m_entries = nullptr;
    Options m_options;
    MixPlan m_plan{0};
    uint32_t m_nFadeFrames = 0;
    uint32_t m_nLead = 0;

    // Entry m_nEntry plays, m_nFrameInEntry frames into its own part of m_nOwnFrames.
    std::unique_ptr<FrameSource> m_current;
    std::unique_ptr<FrameSource> m_next; // during a cross-fade
    int m_nEntry = 0;
    uint32_t m_nFrameInEntry = 0;
    uint32_t m_nOwnFrames = 0;
    uint32_t m_nCrossStart = EntrySpan::kNoCrossfade;
    bool m_bCrossActive = false;
    std::vector<Frame> m_incoming;              // the next entry's frames of a cross-fade's block
    std::unique_ptr<LaneTrack> m_pLevel;        // the music lane; null when it is flat at 100 %
    std::unique_ptr<MusicBeatGain> m_pBeatGain; // the pulse or the swell; null for neither
    std::unique_ptr<MusicShift> m_pShift;       // the shift; null without
    int m_nLevelPiece = 0;
    uint32_t m_nOutFrame = 0; // the output frame the next Read starts with

    MusicFailure m_failure;
};
