/*
 * Places one pass's tone and music at the pass's first frame and writes finished frames to the
 * output at their absolute position. The subclass chooses whether music is decoded ahead and
 * consumes the excerpt's window of earlier music, so both producers start from the same state.
 */
#include "engine/run/MixProducer.h"

#include "engine/run/MixCursor.h"
#include "engine/run/RunOutput.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/MixMusic.h"

MixProducer::Outcome MixProducer::Place()
{
    const Pass& pass = m_parts.pass;
    MixCursor::PlaceTone(m_tone, m_parts.params, pass.first);
    MixMusic::Options options;
    options.readAhead = ReadsAhead();
    MixCursor::PlaceLevel(options, m_parts.params);
    // An excerpt begins after frame 0, so the music is also asked for up to LevelFollower::kSlots
    // frames before it; TakeWindow then reads the Lead() frames that actually precede the first
    // frame.
    const bool excerpt = pass.first > 0;
    MixMusic& music = m_parts.music;
    if (!music.Place(m_parts.params.entries, m_parts.params.fadeSeconds, pass.first,
                     excerpt ? LevelFollower::kSlots : 0, options))
        return Outcome::MusicFailed;
    if (music.AtEnd())
        return Outcome::Going;
    if (!excerpt) {
        BeganPart();
        return Outcome::Going;
    }
    return TakeWindow(music.Lead());
}

size_t MixProducer::Write(const Frame* frames, size_t n)
{
    // The sum is widened to 64 bits so that first + written cannot wrap in 32 bits.
    return m_parts.output.Write(frames, n, uint64_t{m_parts.pass.first} + m_parts.pass.written);
}
